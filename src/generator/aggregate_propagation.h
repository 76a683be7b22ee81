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
class ComparedBounds;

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
    // Aggregate atom A just became false (must-be-true): the step above, and
    // the atoms over its function whose guards lie within A's (contain A's)
    // become false (must-be-true) too.  False when I is inconsistent.
    bool PropagateDecidedAggregate(std::uint32_t A, GINTERPRET& I, bool mustBeTrue);

    // --- what a lookahead reads of the aggregates ------------------------------
    // A lookahead whose record the memo may keep has its reads noted: every
    // function whose state it read, with the box of search-level states
    // over which its steps come out the same, and the element atoms whose
    // codes its steps read.  For #count, #sum, #min and #max the box spans
    // the bounds for which each comparison made comes out the same (a
    // #count or #sum element moves a bound by the same amount wherever it
    // starts; a #max element raises a bound to its value unless it is
    // higher already, a #min element lowers one); for #times (products)
    // the box is the state the lookahead started from, all four fields,
    // and where its product saturated at the start, the product kept at
    // the search level stays saturated after the lookahead's elements.
    // The record holds wherever the state stays in the box and the element
    // atoms read keep their codes (they watch the record as the atoms it
    // assigned do): a lookahead in which an aggregate step assigned an
    // atom, recomputed an extreme from the codes or read more elements
    // than a few notes that its reads are not confined to those.
    struct BoundsBox {
        std::int64_t lowerMin, lowerMax, upperMin, upperMax;
        // For the functions whose box is one state: its extra fields.
        bool exact;
        std::int64_t extraUndef, extraTrue;
        // For #times whose product saturated at the start: the least bound
        // of the logarithm of the product kept at the search level
        // (TimesUpperBound) for which it stays saturated in the lookahead.
        std::int64_t productLogMin;
        // For #max (#min): the undefined extreme stays above (below) the
        // values of the elements the lookahead decided, which it read.
        std::int64_t extraUndefMin, extraUndefMax;
        // The bounds for which the comparisons that matter only while an
        // aggregate atom of the function is not true come out the same: on
        // an atom read undefined or must-be-true, whether it is surely
        // true, and the must-be-true step.  A record holds in them, or
        // once every such atom is true (a true atom's step asks only
        // whether it is surely false).
        std::int64_t openLowerMin, openLowerMax, openUpperMin, openUpperMax;
    };
    struct FunctionRead {
        std::uint32_t function;
        // The bounds when the lookahead first read the function.
        std::int64_t searchLower, searchUpper;
        BoundsBox box;
        // For #times: the product kept at the search level, once read.
        bool productRead;
        std::int64_t searchProductLog, searchProductExact;
    };
    // Whether f's state now lies in the box.
    bool inBox(std::uint32_t f, const BoundsBox& box) const
    {
        const AggregateState& s = aggregateState[f];
        return s.lower >= box.lowerMin && s.lower <= box.lowerMax && s.upper >= box.upperMin &&
               s.upper <= box.upperMax &&
               (!box.exact || (s.extraUndef == box.extraUndef && s.extraTrue == box.extraTrue)) &&
               s.extraUndef >= box.extraUndefMin && s.extraUndef <= box.extraUndefMax &&
               (box.productLogMin == INT64_MIN || timesProduct_[f].logBound >= box.productLogMin);
    }
    // Whether f's bounds lie in the open part of the box.
    bool inOpenBox(std::uint32_t f, const BoundsBox& box) const
    {
        const AggregateState& s = aggregateState[f];
        return s.lower >= box.openLowerMin && s.lower <= box.openLowerMax && s.upper >= box.openUpperMin &&
               s.upper <= box.openUpperMax;
    }
    void startNotingReads()
    {
        noting_ = true;
        boundsOnly_ = true;
        functionReads_.clear();
        elementReads_.clear();
        notFalseReads_.clear();
        if (++readSerial_ == 0) {
            std::fill(readStamp_.begin(), readStamp_.end(), 0);
            std::fill(elementReadStamp_.begin(), elementReadStamp_.end(), 0);
            readSerial_ = 1;
        }
    }
    void stopNotingReads() { noting_ = false; }
    // Whether the lookahead read nothing of the aggregates but the bounds
    // of the functions listed.
    bool readBoundsOnly() const { return boundsOnly_; }
    const std::vector<FunctionRead>& functionReads() const { return functionReads_; }
    const std::vector<std::uint32_t>& elementReads() const { return elementReads_; }
    // The element atoms on which an answer rests only as long as they are
    // not false (two elements in the guards of a must-be-true #max): the
    // record holds while none of them becomes false, whatever else they
    // become.
    const std::vector<std::uint32_t>& notFalseReads() const { return notFalseReads_; }
    // The function whose state holds the cell, for the readers of the undo
    // stack (the product kept for a #times function counts as its state):
    // false when none does.
    bool functionOfCell(const std::uint32_t* cell, std::uint32_t& f) const
    {
        const char* at = reinterpret_cast<const char*>(cell);
        const char* base = reinterpret_cast<const char*>(aggregateState.data());
        if (at >= base && at < base + aggregateState.size() * sizeof(AggregateState)) {
            f = static_cast<std::uint32_t>((at - base) / sizeof(AggregateState));
            return true;
        }
        const char* products = reinterpret_cast<const char*>(timesProduct_.data());
        if (at >= products && at < products + timesProduct_.size() * sizeof(TimesProduct)) {
            f = static_cast<std::uint32_t>((at - products) / sizeof(TimesProduct));
            return true;
        }
        return false;
    }

    // Checked builds: the #count and #sum bounds recomputed from the codes.
    void Verify(const GINTERPRET& I) const;
    // lower, upper: the bounds; extraUndef, extraTrue: the undefined and
    // true extremes of #min and #max (for #times: the open zeros and the
    // product).  Every element outside [openFirst, openEnd) is decided in
    // I, and false for #min and #max: the walks over undefined elements
    // start inside, and move an end inwards past the decided (false)
    // elements they meet there.
    struct AggregateState {
        std::int64_t lower, upper, extraUndef, extraTrue;
        std::uint32_t openFirst, openEnd;
        bool operator==(const AggregateState&) const = default;
    };
    const std::vector<AggregateState>& undoableState() const { return aggregateState; }

private:
    static constexpr std::uint32_t tracedElements = 64;
    Reason reasonFor(std::uint32_t A) const;
    bool PropagateNestedGuards(std::uint32_t A, GINTERPRET& I, bool mustBeTrue);
    bool DeriveOnlyElementLeft(std::uint32_t A, GINTERPRET& I, FunctionRead* read);
    void PropagateFalseMax(std::uint32_t A, GINTERPRET& I, ComparedBounds& b, FunctionRead* read);
    // Whether some element of f is true (a code above 3: must-be-true
    // does not count), with what the answer rests on noted in `read`.
    bool someElementTrue(std::uint32_t f, const GINTERPRET& I, FunctionRead* read);
    // Whether the set of a false #min or #max atom A cannot be empty: A
    // holds over the empty set, so that it is false only over a set that is
    // not, or some element is true.
    bool notEmpty(const SearchProgram::AggregateAtom& A, std::uint32_t f, const GINTERPRET& I,
                  FunctionRead* read)
    {
        return A.holdsWhenEmpty || someElementTrue(f, I, read);
    }
    // For #min and #max: the trail position from which on the function
    // was last found quiet, no element true or must-be-true, saved on the
    // undo stack (unknownQuiet: not found yet).  Those that are now are
    // among the atoms logged since: sinceQuiet looks there, where that is
    // known and takes no more steps than `walkInstead`.
    static constexpr std::uint32_t unknownQuiet = UINT32_MAX, noElement = UINT32_MAX;
    struct ElementsSince {
        bool known, trueOrMBT;
        // A true element, or noElement.
        std::uint32_t trueOne;
        // The largest value of those true or must-be-true (of #min: the
        // least).
        std::int32_t extreme;
    };
    ElementsSince sinceQuiet(std::uint32_t f, const GINTERPRET& I, std::uint32_t walkInstead);
    // f is quiet now.
    void markQuiet(std::uint32_t f, const GINTERPRET& I);
    std::int64_t SoleOpenBelow(std::uint32_t f, std::int64_t bound, const GINTERPRET& I);
    // How many elements of f with values in [low, high] are not false,
    // counted up to two; where two are, the answer rests on those two
    // staying not false.
    unsigned NotFalseInGuards(std::uint32_t f, std::int64_t low, std::int64_t high, const GINTERPRET& I);
#ifdef OSTREL_CHECKED
    void verifyAbove(std::uint32_t f, std::int64_t value, const GINTERPRET& I, bool someHolds) const;
#endif
    void RecomputeMinUndef(std::uint32_t f, GINTERPRET& I);
    void RecomputeMaxUndef(std::uint32_t f, GINTERPRET& I);
    void UpdateBounds(std::uint32_t f, std::int32_t v, bool becameTrue, const GINTERPRET& I,
                      FunctionRead* read);
    // #times: the product of the elements that are not false, from I
    // (saturated), or 0 where an element of value 0 is true or
    // must-be-true; counted over every element by TimesRecount.
    std::int64_t TimesUpperBound(std::uint32_t f, const GINTERPRET& I, FunctionRead* read);
    // 256 log2 of the saturation: a product whose bound reaches it is
    // saturated.
    static constexpr std::int64_t saturatedLog = 256 * 62;
    std::int64_t TimesRecount(std::uint32_t f, const GINTERPRET& I) const;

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
    // A field of a function's state that an update moved from `old`: the
    // old value is saved on the undo stack.
    void saveChanged(std::int64_t& field, std::int64_t old);
    // Whether only false elements are left outside f's window (#min, #max).
    bool leavesFalseOutside(std::uint32_t f) const
    {
        const std::uint8_t kind = prog.functions[f].kind;
        return kind == AGG_MIN || kind == AGG_MAX;
    }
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

    // A step over an aggregate atom read undefined or must-be-true: its
    // comparisons narrow the open part of the box.
    bool narrowOpen_ = false;
    // The noted read of f in the lookahead (made at its first read, before
    // the state changes), or null when reads are not noted (any more).
    FunctionRead* noteRead(std::uint32_t f)
    {
        return noting_ ? noteReadOf(f) : nullptr;
    }
    FunctionRead* noteReadOf(std::uint32_t f);
    // A step read the code of element e's atom: the atom watches the
    // lookahead's record, up to readElementsNoted elements.
    void noteElementRead(std::uint32_t e)
    {
        if (!noting_ || elementReadStamp_[e] == readSerial_)
            return;
        elementReadStamp_[e] = readSerial_;
        if (elementReads_.size() == readElementsNoted)
            readBeyondBounds();
        else
            elementReads_.push_back(prog.elementAtom[e]);
    }
    // A step did more than compare the bounds and read a few elements: the
    // lookahead's record will not be kept, and its further reads need no
    // notes.
    void readBeyondBounds()
    {
        boundsOnly_ = false;
        noting_ = false;
    }

    const SearchProgram& prog;
    const OccurrenceLists& lists;
    PropagationCore& core;
    // Per aggregate atom (its index in prog.aggregateAtoms), its neighbours
    // in the two chains of nested guards it lies in (noAtom: none): the
    // atoms over its function, of its kind of emptiness, with the same lower
    // guard ordered by the upper one, and with the same upper guard ordered
    // by the lower one.  `inner` lie within its guards, `outer` contain them.
    static constexpr std::uint32_t noAtom = UINT32_MAX;
    struct NestedNeighbours {
        std::uint32_t inner[2], outer[2];
    };
    std::vector<NestedNeighbours> nested_;
    void LinkNestedGuards();
    // Per function, its state above.
    std::vector<AggregateState> aggregateState;
    // The reads of the lookahead being noted; per function, the serial of
    // the last lookahead that read it and the place of its read.
    bool noting_ = false, boundsOnly_ = true;
    std::vector<FunctionRead> functionReads_;
    std::vector<std::uint32_t> readStamp_, readAt_;
    std::uint32_t readSerial_ = 0;
    // The atoms of the elements read, and per element the serial of the
    // last lookahead that read it.
    static constexpr std::size_t readElementsNoted = 64;
    std::vector<std::uint32_t> elementReads_, elementReadStamp_, notFalseReads_;
    // Per function, the element found true last (a guess, checked), and
    // the position of the trail from which on it was last found quiet.
    std::vector<std::uint32_t> lastTrue_, quietSince_;
    // Per #times function whose product saturated at the start: the product
    // of the values that are not false when the trail had `at` entries
    // (unknownQuiet: not counted yet), exact (saturated), and a lower
    // bound of 256 log2 of it; saved on the undo stack.
    struct TimesProduct {
        std::uint32_t at;
        std::int64_t logBound, exact;
    };
    std::vector<TimesProduct> timesProduct_;
};

} // namespace ostrel::generator
