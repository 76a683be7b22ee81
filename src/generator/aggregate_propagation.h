// Propagation over aggregates: the running bounds of every ground aggregate
// function over the current interpretation, moved when an element atom is
// decided, and the inferences drawn from them on aggregate atoms and, when
// an aggregate atom is false or must-be-true, on element atoms.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "generator/conflict_reasons.h"
#include "generator/ground_program.h"
#include "generator/occurrence_lists.h"
#include "representation/search_interpretation.h"

namespace ostrel::generator {

class PropagationCore;

class AggregatePropagation {
public:
    AggregatePropagation(const SearchProgram& program, const OccurrenceLists& lists, PropagationCore& core);

    // The bounds the grounder left, at the start of a run.
    void resetBounds();
    // e's code just changed (becameTrue: must-be-true or true, else false):
    // moves the bounds of every function over e and re-examines their
    // aggregate atoms.  False when I is inconsistent.
    bool PropagateInAggregate(std::uint32_t e, GINTERPRET& I, bool becameTrue);
    // Aggregate atom A is false (must-be-true): derives element atoms.
    void PropagateFalseAggregate(std::uint32_t A, GINTERPRET& I);
    void PropagateMustBeTrueAggregate(std::uint32_t A, GINTERPRET& I);

    // --- what a lookahead reads of the aggregates ------------------------------
    // A lookahead whose record the memo may keep has its reads noted: every
    // function whose state it read, with the box of search-level states
    // over which its steps come out the same.  A #count or #sum element
    // moves a bound by the same amount wherever it starts, so there the box
    // spans the bounds for which each comparison made comes out the same;
    // for #min, #max and #times (extremes and products) the box is the
    // state the lookahead started from, all four fields.  Its record holds
    // wherever the state stays in the box, as long as the steps did nothing
    // but read the state: a lookahead in which an aggregate step assigned
    // an atom or read the elements' codes notes that its reads are not
    // confined to the state.
    struct BoundsBox {
        std::int64_t lowerMin, lowerMax, upperMin, upperMax;
        // For the functions whose box is one state: its extra fields.
        bool exact;
        std::int64_t extraUndef, extraTrue;
    };
    struct FunctionRead {
        std::uint32_t function;
        // The bounds when the lookahead first read the function.
        std::int64_t searchLower, searchUpper;
        BoundsBox box;
    };
    // Whether f's state now lies in the box.
    bool inBox(std::uint32_t f, const BoundsBox& box) const
    {
        const AggregateState& s = aggregateState[f];
        return s.lower >= box.lowerMin && s.lower <= box.lowerMax && s.upper >= box.upperMin &&
               s.upper <= box.upperMax &&
               (!box.exact || (s.extraUndef == box.extraUndef && s.extraTrue == box.extraTrue));
    }
    void startNotingReads()
    {
        noting_ = true;
        boundsOnly_ = true;
        functionReads_.clear();
        if (++readSerial_ == 0) {
            std::fill(readStamp_.begin(), readStamp_.end(), 0);
            readSerial_ = 1;
        }
    }
    void stopNotingReads() { noting_ = false; }
    // Whether the lookahead read nothing of the aggregates but the bounds
    // of the functions listed.
    bool readBoundsOnly() const { return boundsOnly_; }
    const std::vector<FunctionRead>& functionReads() const { return functionReads_; }
    // The function whose state holds the cell, for the readers of the undo
    // stack: false when none does.
    bool functionOfCell(const std::uint32_t* cell, std::uint32_t& f) const
    {
        const char* at = reinterpret_cast<const char*>(cell);
        const char* base = reinterpret_cast<const char*>(aggregateState.data());
        if (at < base || at >= base + aggregateState.size() * sizeof(AggregateState))
            return false;
        f = static_cast<std::uint32_t>((at - base) / sizeof(AggregateState));
        return true;
    }

    // Checked builds: the #count and #sum bounds recomputed from the codes.
    void Verify(const GINTERPRET& I) const;
    // lower, upper: the bounds; extraUndef, extraTrue: the undefined and
    // true extremes of #min and #max (for #times: the open zeros and the
    // product).  Every element outside [openFirst, openEnd) is decided in
    // I: the walks over undefined elements start inside, and move an end
    // inwards past the decided elements they meet there.
    struct AggregateState {
        std::int64_t lower, upper, extraUndef, extraTrue;
        std::uint32_t openFirst, openEnd;
        bool operator==(const AggregateState&) const = default;
    };
    const std::vector<AggregateState>& undoableState() const { return aggregateState; }

private:
    static constexpr std::uint32_t tracedElements = 64;
    Reason reasonFor(std::uint32_t A) const;
    void PropagateFalseMax(std::uint32_t A, GINTERPRET& I);
    void RecomputeMinUndef(std::uint32_t f, GINTERPRET& I);
    void RecomputeMaxUndef(std::uint32_t f, GINTERPRET& I);
    void UpdateBounds(std::uint32_t f, std::int32_t v, bool becameTrue, const GINTERPRET& I);
    // #times: the product of the elements that are not false, from I.
    std::int64_t TimesUpperBound(std::uint32_t f, const GINTERPRET& I) const;

    // The walks over the undefined elements of function f, in the order of
    // its set or against it: step(e) is called for each undefined element
    // e and tells what it did.  A walk passes the decided elements, and
    // moves the end of the open window it starts from past those it meets
    // before the first element it leaves undefined (the ones it derives
    // are decided from then on).
    enum class Step { Derived, Passed, Stop };
    template <bool Descending, class StepFn>
    void WalkOpen(std::uint32_t f, const GINTERPRET& I, StepFn step);
    // Every undefined element of A's function derived false (code
    // TV_FALSE) or must-be-true, in the order of the set.
    void DeriveAllOpen(std::uint32_t A, int code, GINTERPRET& I);
    // Whether every element of f is decided (its open window is empty):
    // then no step derives an element, and the steps over an aggregate
    // atom of f end at once.  Which elements are open is more than the
    // bounds tell, so a lookahead's record does not rest on it.
    bool allDecided(std::uint32_t f)
    {
        const AggregateState& s = aggregateState[f];
        if (s.openFirst != s.openEnd)
            return false;
        readBeyondBounds();
        return true;
    }

    // The noted read of f in the lookahead (made at its first read, before
    // the state changes), or null when reads are not noted (any more).
    FunctionRead* noteRead(std::uint32_t f)
    {
        return noting_ ? noteReadOf(f) : nullptr;
    }
    FunctionRead* noteReadOf(std::uint32_t f);
    // A step did more than compare the bounds: the lookahead's record will
    // not be kept, and its further reads need no notes.
    void readBeyondBounds()
    {
        boundsOnly_ = false;
        noting_ = false;
    }

    const SearchProgram& prog;
    const OccurrenceLists& lists;
    PropagationCore& core;
    // Per function, its state above.
    std::vector<AggregateState> aggregateState;
    // The reads of the lookahead being noted; per function, the serial of
    // the last lookahead that read it and the place of its read.
    bool noting_ = false, boundsOnly_ = true;
    std::vector<FunctionRead> functionReads_;
    std::vector<std::uint32_t> readStamp_, readAt_;
    std::uint32_t readSerial_ = 0;
};

} // namespace ostrel::generator
