// Propagation over aggregates: the running bounds of every ground aggregate
// function over the current interpretation, moved when an element atom is
// decided, and the inferences drawn from them on aggregate atoms and, when
// an aggregate atom is false or must-be-true, on element atoms.
#pragma once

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
    template <class StepFn>
    void WalkOpenAscending(std::uint32_t f, const GINTERPRET& I, StepFn step);
    template <class StepFn>
    void WalkOpenDescending(std::uint32_t f, const GINTERPRET& I, StepFn step);
    // Every undefined element of A's function derived false (code
    // TV_FALSE) or must-be-true, in the order of the set.
    void DeriveAllOpen(std::uint32_t A, int code, GINTERPRET& I);

    const SearchProgram& prog;
    const OccurrenceLists& lists;
    PropagationCore& core;
    // Per function, its state above.
    std::vector<AggregateState> aggregateState;
};

} // namespace ostrel::generator
