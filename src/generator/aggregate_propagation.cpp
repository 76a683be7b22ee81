// Propagation over aggregates.
//
// Every ground aggregate function keeps the bounds [lower, upper] of its
// value over all completions of the interpretation.  When an element atom is
// decided the bounds move; an aggregate atom whose guards the bounds already
// rule out is false, one whose guards contain both bounds is true.  When an
// aggregate atom is false or must-be-true, element atoms are derived so that
// the value lands outside, or inside, the guards.
//
// For 2 <= #count{X : p(X)} <= 3 over four undefined elements, once one
// element is false (upper 3) and two are true (lower 2) the atom is true.
//
// A derivation costs what it decides: the walks over the undefined
// elements start inside the open window of the function, outside which
// every element is decided, and move its ends past the decided elements
// they meet there.  For  :- #count{X : p(X)} > 10.  the eleventh element
// made true derives the others false in one walk that leaves the window
// empty; the changes of those elements, as they are propagated, find
// nothing open and read no element again.
#include <algorithm>
#include <climits>

#include "generator/aggregate_propagation.h"
#include "representation/aggregate.h"

#include "generator/propagation.h"

namespace ostrel::generator {

namespace {
constexpr std::int64_t productLimit = AGGREGATEFUNCTION::saturated;
struct Guards {
    std::int64_t Lg, Ug, L, U;
};
Guards guardsOf(const SearchProgram::AggregateAtom& A)
{
    Guards g;
    g.Lg = A.lowerGuard;
    // The upper guard that is not written, 2147483647, bounds nothing: a sum
    // or product beyond 32 bits still lies below it.
    g.Ug = A.upperGuard == INT_MAX ? productLimit : A.upperGuard;
    g.L = g.Lg + (A.lowerStrict ? 1 : 0);
    g.U = g.Ug - (A.upperStrict ? 1 : 0);
    return g;
}
// Bounds are 64-bit: sums and counts of 32-bit values are exact, and
// products saturate where the grounder's do, far above every 32-bit guard.
// A saturated upper bound stays saturated when an element becomes false.
std::int64_t product(std::int64_t a, std::int64_t b)
{
    const __int128 p = static_cast<__int128>(a) * b;
    return p > productLimit ? productLimit : p < -productLimit ? -productLimit : static_cast<std::int64_t>(p);
}
// For #min and #max: whether an element is true or must-be-true (the set is
// not empty) and whether an element is still open.  Without the first the set
// may still turn out empty, where the aggregate has no value.
struct Extent {
    bool someTrue, someOpen;
};
Extent extentOf(std::uint8_t kind, const AggregatePropagation::AggregateState& s)
{
    if (kind == AGG_MIN)
        return {s.extraTrue != INT_MAX, s.extraUndef != INT_MAX && s.extraUndef != INT_MIN};
    return {s.extraTrue != INT_MIN, s.extraUndef != INT_MIN};
}
// Whether exactly one element of F with a value in [low, high] is not false.
// The set ascends by value: the elements in range are found by a binary
// search, and the count stops at two.
bool OneNotFalseBetween(const SearchProgram& prog, const SearchProgram::Function& F, std::int64_t low,
                        std::int64_t high, const GINTERPRET& I)
{
    const std::int32_t* values = prog.elementValue.data();
    const std::int32_t* from = std::lower_bound(values + F.firstElement, values + F.endElement, low);
    unsigned notFalse = 0;
    for (std::uint32_t e = static_cast<std::uint32_t>(from - values); e < F.endElement; ++e) {
        if (prog.elementValue[e] > high)
            break;
        if (I.truth[prog.elementAtom[e]] != TV_FALSE && ++notFalse == 2)
            return false;
    }
    return notFalse == 1;
}

// The one undefined element of F with a value below `bound`, when no
// element there is true or must-be-true; otherwise -1.  The set ascends by
// value: the elements below the bound come first, and the walk stops once
// the answer is no.
std::int64_t SoleOpenBelow(const SearchProgram& prog, const SearchProgram::Function& F, std::int64_t bound,
                           const GINTERPRET& I)
{
    std::int64_t sole = -1;
    for (std::uint32_t e = F.firstElement; e < F.endElement && prog.elementValue[e] < bound; ++e) {
        const std::uint32_t a = prog.elementAtom[e];
        if (I.isTrueOrMBT(a))
            return -1;
        if (I.truth[a] == TV_UNDEFINED) {
            if (sole >= 0)
                return -1;
            sole = e;
        }
    }
    return sole;
}

// The bounds of a function as one step compares them.  Where the
// lookahead's reads are noted, each comparison also narrows the box of the
// read to the search-level bounds for which it comes out the same: the
// bounds differ from the search level's by what the lookahead has moved,
// so comparing the lower bound with c is comparing the search level's with
// c minus that.  Every comparison is one of the two at-least tests, so
// that an equality narrows the box from both sides.
class ComparedBounds {
public:
    ComparedBounds(std::int64_t lower, std::int64_t upper, AggregatePropagation::FunctionRead* read)
        : lower(lower), upper(upper), read(read)
    {}
    bool lowerAtLeast(std::int64_t c)
    {
        const bool holds = lower >= c;
        if (read)
            narrow(read->box.lowerMin, read->box.lowerMax, c - (lower - read->searchLower), holds);
        return holds;
    }
    bool upperAtLeast(std::int64_t c)
    {
        const bool holds = upper >= c;
        if (read)
            narrow(read->box.upperMin, read->box.upperMax, c - (upper - read->searchUpper), holds);
        return holds;
    }
    bool lowerIs(std::int64_t c)
    {
        const bool atLeast = lowerAtLeast(c);
        const bool above = lowerAtLeast(c + 1);
        return atLeast && !above;
    }
    bool upperIs(std::int64_t c)
    {
        const bool atLeast = upperAtLeast(c);
        const bool above = upperAtLeast(c + 1);
        return atLeast && !above;
    }

private:
    // The search-level bound must stay at least k, or below it.
    static void narrow(std::int64_t& min, std::int64_t& max, std::int64_t k, bool atLeast)
    {
        if (atLeast)
            min = std::max(min, k);
        else
            max = std::min(max, k - 1);
    }
    const std::int64_t lower, upper;
    AggregatePropagation::FunctionRead* const read;
};
} // namespace

AggregatePropagation::AggregatePropagation(const SearchProgram& program, const OccurrenceLists& lists,
                                           PropagationCore& core)
    : prog(program), lists(lists), core(core), aggregateState(program.functions.size(), AggregateState{}),
      readStamp_(program.functions.size(), 0), readAt_(program.functions.size(), 0)
{
    // (a read's place stays put while the steps of one element use it)
    functionReads_.reserve(program.functions.size());
}

AggregatePropagation::FunctionRead* AggregatePropagation::noteReadOf(std::uint32_t f)
{
    if (readStamp_[f] != readSerial_) {
        readStamp_[f] = readSerial_;
        readAt_[f] = static_cast<std::uint32_t>(functionReads_.size());
        const AggregateState& s = aggregateState[f];
        const std::uint8_t kind = prog.functions[f].kind;
        if (kind == AGG_COUNT || kind == AGG_SUM)
            functionReads_.push_back({f, s.lower, s.upper, {INT64_MIN, INT64_MAX, INT64_MIN, INT64_MAX, false, 0, 0}});
        else
            functionReads_.push_back(
                {f, s.lower, s.upper, {s.lower, s.lower, s.upper, s.upper, true, s.extraUndef, s.extraTrue}});
    }
    return &functionReads_[readAt_[f]];
}

void AggregatePropagation::resetBounds()
{
    for (std::uint32_t f = 0; f < prog.functions.size(); ++f) {
        const auto& F = prog.functions[f];
        aggregateState[f] = {F.lower, F.upper, F.extraUndef, F.extraTrue, F.firstElement, F.endElement};
    }
}

std::int64_t AggregatePropagation::TimesUpperBound(std::uint32_t f, const GINTERPRET& I) const
{
    const auto& F = prog.functions[f];
    std::int64_t p = 1;
    for (std::uint32_t e = F.firstElement; e < F.endElement; ++e) {
        const std::uint32_t atom = prog.elementAtom[e];
        const std::int64_t w = prog.elementValue[e];
        if (w == 0 && I.isTrueOrMBT(atom))
            return 0;
        if (w > 0 && !I.isFalse(atom))
            p = product(p, w);
    }
    return p;
}

void AggregatePropagation::UpdateBounds(std::uint32_t f, std::int32_t v, bool becameTrue, const GINTERPRET& I)
{
    AggregateState& s = aggregateState[f];
    switch (prog.functions[f].kind) {
    case AGG_COUNT:
        if (becameTrue)
            s.lower += 1;
        else
            s.upper -= 1;
        break;
    case AGG_SUM:
        if (becameTrue)
            s.lower += v;
        else
            s.upper -= v;
        break;
    case AGG_MAX:
        if (becameTrue && v > s.extraTrue)
            s.extraTrue = v;
        s.lower = s.extraTrue;
        s.upper = std::max(s.extraUndef, s.extraTrue);
        break;
    case AGG_MIN:
        if (becameTrue && (s.extraTrue == INT_MAX || v < s.extraTrue))
            s.extraTrue = v;
        s.lower = std::min(s.extraUndef, s.extraTrue);
        s.upper = s.extraTrue;
        break;
    case AGG_TIMES:
        // extraTrue is the product of the true values, extraUndef the
        // number of open elements of value 0: while one is open the value
        // can still be 0, so the lower bound stays 0.
        if (s.lower == 0 && s.upper == 0 && s.extraTrue == 0)
            break;
        if (becameTrue) {
            if (v == 0 && s.extraUndef > 0)
                --s.extraUndef;
            if (s.lower != 0)
                s.lower = product(s.lower, v);
            else
                s.extraTrue = product(s.extraTrue, v);
            if (s.extraTrue == 0)
                s.upper = 0;
        } else if (v == 0) {
            if (s.extraUndef > 0)
                --s.extraUndef;
            if (s.extraUndef == 0)
                s.lower = s.extraTrue;
        } else if (prog.functions[f].upper < productLimit) {
            s.upper = s.upper / v;
        } else {
            readBeyondBounds();
            // A product that saturated at the start cannot be divided back:
            // it is recounted from the elements that are not false, so that
            // it falls below the guards again once enough of them are false.
            // The recount reads I, which may already hold elements whose
            // change is still queued, so it is never mixed with divisions.
            s.upper = TimesUpperBound(f, I);
        }
        break;
    default:
        break;
    }
}

void AggregatePropagation::RecomputeMinUndef(std::uint32_t f, GINTERPRET& I)
{
    readBeyondBounds();
    AggregateState& s = aggregateState[f];
    const auto& F = prog.functions[f];
    s.extraUndef = INT_MAX;
    bool undefFound = false, trueFound = false;
    for (std::uint32_t e = F.firstElement; e < F.endElement && !(undefFound && trueFound); ++e) {
        std::uint32_t atom = prog.elementAtom[e];
        // (from the true minimum up no element can lower it)
        trueFound = trueFound || prog.elementValue[e] >= s.extraTrue;
        if (!undefFound && I.truth[atom] == TV_UNDEFINED) {
            s.extraUndef = prog.elementValue[e];
            undefFound = true;
        } else if (!trueFound && I.isTrueOrMBT(atom)) {
            if (prog.elementValue[e] < s.extraTrue)
                s.extraTrue = prog.elementValue[e];
            trueFound = true;
        }
    }
}

void AggregatePropagation::RecomputeMaxUndef(std::uint32_t f, GINTERPRET& I)
{
    readBeyondBounds();
    AggregateState& s = aggregateState[f];
    const auto& F = prog.functions[f];
    s.extraUndef = INT_MIN;
    bool undefFound = false, trueFound = false;
    for (std::uint32_t e = F.endElement; e-- > F.firstElement && !(undefFound && trueFound);) {
        std::uint32_t atom = prog.elementAtom[e];
        // (from the true maximum down no element can raise it)
        trueFound = trueFound || prog.elementValue[e] <= s.extraTrue;
        if (!undefFound && I.truth[atom] == TV_UNDEFINED) {
            s.extraUndef = prog.elementValue[e];
            undefFound = true;
        } else if (!trueFound && I.isTrueOrMBT(atom)) {
            if (prog.elementValue[e] > s.extraTrue)
                s.extraTrue = prog.elementValue[e];
            trueFound = true;
        }
    }
}

template <bool Descending, class StepFn>
void AggregatePropagation::WalkOpen(std::uint32_t f, const GINTERPRET& I, StepFn step)
{
    readBeyondBounds();
    AggregateState& s = aggregateState[f];
    // The end of the window the walk starts from, and where it moves to.
    std::uint32_t& from = Descending ? s.openEnd : s.openFirst;
    std::uint32_t moved = from;
    bool atEdge = true;
    for (std::uint32_t k = 0, open = s.openEnd - s.openFirst; k < open; ++k) {
        const std::uint32_t e = Descending ? s.openEnd - 1 - k : s.openFirst + k;
        if (I.truth[prog.elementAtom[e]] == TV_UNDEFINED) {
            const Step r = step(e);
            if (r == Step::Stop)
                break;
            atEdge = atEdge && r == Step::Derived;
        }
        if (atEdge)
            moved = Descending ? e : e + 1;
    }
    if (moved != from)
        core.undo().write(from, moved);
}

void AggregatePropagation::DeriveAllOpen(std::uint32_t A, int code, GINTERPRET& I)
{
    readBeyondBounds();
    const std::uint32_t f = prog.aggregateAtoms[static_cast<std::uint32_t>(prog.aggregateOf[A])].function;
    AggregateState& s = aggregateState[f];
    if (s.openFirst == s.openEnd)
        return;
    const Reason why = reasonFor(A);
    for (std::uint32_t e = s.openFirst; e < s.openEnd; ++e) {
        const std::uint32_t atom = prog.elementAtom[e];
        if (I.truth[atom] != TV_UNDEFINED)
            continue;
        if (code == TV_FALSE)
            core.Propagate_Derive_False(atom, I, why);
        else
            core.Propagate_Derive_MustBeTrue(atom, I, why);
    }
    core.undo().write(s.openFirst, s.openEnd);
}

// What a derivation over aggregate atom A read: A and every element of its
// function.  Past a few dozen elements the search does not trace it (each
// traced entry would list every element again).
Reason AggregatePropagation::reasonFor(std::uint32_t A) const
{
    const auto& atom = prog.aggregateAtoms[static_cast<std::uint32_t>(prog.aggregateOf[A])];
    const auto& F = prog.functions[atom.function];
    return F.endElement - F.firstElement <= tracedElements ? Reason::aggregate(A) : Reason::unknown();
}

bool AggregatePropagation::PropagateInAggregate(std::uint32_t e, GINTERPRET& I, bool becameTrue)
{
    if (core.wellFoundedOnly())
        return true;
    for (const std::uint32_t *it = lists.aggregateOccurrences.begin(e),
                             *itEnd = lists.aggregateOccurrences.end(e);
         it != itEnd; ++it) {
        std::uint32_t element = *it;
        std::uint32_t f = lists.elementFunction[element];
        std::int32_t v = prog.elementValue[element];
        FunctionRead* const read = noteRead(f);
        AggregateState& s = aggregateState[f];
        std::uint8_t kind = prog.functions[f].kind;
        // The cells the update can change are saved: for #count and #sum
        // one bound, for the others every field.
        if (kind == AGG_COUNT || kind == AGG_SUM) {
            std::int64_t& moved = becameTrue ? s.lower : s.upper;
            core.undo().write(moved, moved);
        } else {
            core.undo().write(s.lower, s.lower);
            core.undo().write(s.upper, s.upper);
            core.undo().write(s.extraUndef, s.extraUndef);
            core.undo().write(s.extraTrue, s.extraTrue);
        }
        if (kind == AGG_MAX && v == s.extraUndef)
            RecomputeMaxUndef(f, I);
        else if (kind == AGG_MIN && v == s.extraUndef)
            RecomputeMinUndef(f, I);
        UpdateBounds(f, v, becameTrue, I);

        for (const std::uint32_t *at = lists.aggregateAtomsOf.begin(f),
                                 *atEnd = lists.aggregateAtomsOf.end(f);
             at != atEnd; ++at) {
            std::uint32_t A = *at;
            const auto& atom = prog.aggregateAtoms[static_cast<std::uint32_t>(prog.aggregateOf[A])];
            Guards g = guardsOf(atom);
            ComparedBounds b(s.lower, s.upper, read);
            int code = I.truth[A];
            bool surelyFalse = g.L > g.U || !b.upperAtLeast(g.L) || b.lowerAtLeast(g.U + 1);
            bool surelyTrue = !surelyFalse && b.lowerAtLeast(g.L) && !b.upperAtLeast(g.U + 1);
            if (kind == AGG_MIN || kind == AGG_MAX) {
                // Over an empty set no instance with the aggregate fires: the
                // atom is false there, or true when it occurs only negated.
                const Extent x = extentOf(kind, s);
                if (!x.someTrue && !x.someOpen) {
                    surelyTrue = atom.holdsWhenEmpty;
                    surelyFalse = !atom.holdsWhenEmpty;
                } else if (!x.someTrue && atom.holdsWhenEmpty) {
                    surelyFalse = false;
                } else if (!x.someTrue) {
                    surelyTrue = false;
                }
            }
            if (surelyFalse) {
                if (I.isTrueOrMBT(A))
                    return core.failOn(reasonFor(A), A);
                if (code == TV_UNDEFINED) {
                    readBeyondBounds();
                    core.Propagate_Derive_False(A, I, reasonFor(A));
                }
                PropagateFalseAggregate(A, I);
            } else if (surelyTrue) {
                if (code == TV_FALSE)
                    return core.failOn(reasonFor(A), A);
                if (code == TV_MUST_BE_TRUE || code == TV_UNDEFINED)
                    readBeyondBounds();
                if (code == TV_MUST_BE_TRUE)
                    core.Promote(A, I, reasonFor(A));
                else if (code == TV_UNDEFINED)
                    core.MakeTrue(A, I, reasonFor(A));
            } else if (code == TV_MUST_BE_TRUE) {
                PropagateMustBeTrueAggregate(A, I);
            } else if (code == TV_FALSE) {
                PropagateFalseAggregate(A, I);
            }
        }
    }
    return true;
}

void AggregatePropagation::PropagateFalseAggregate(std::uint32_t A, GINTERPRET& I)
{
    if (core.wellFoundedOnly())
        return;
    const auto& atom = prog.aggregateAtoms[static_cast<std::uint32_t>(prog.aggregateOf[A])];
    const std::uint32_t f = atom.function;
    if (allDecided(f))
        return;
    const auto& F = prog.functions[f];
    const Guards g = guardsOf(atom);
    const std::int64_t lo = aggregateState[f].lower, up = aggregateState[f].upper;
    FunctionRead* const read = noteRead(f);

    switch (F.kind) {
    case AGG_COUNT: {
        ComparedBounds b(lo, up, read);
        if (b.lowerAtLeast(g.Lg) && b.upperIs(g.Ug + 1))
            DeriveAllOpen(A, TV_MUST_BE_TRUE, I);
        else if (!b.upperAtLeast(g.Ug + 1) && b.lowerIs(g.Lg - 1))
            DeriveAllOpen(A, TV_FALSE, I);
        break;
    }
    case AGG_MAX:
        PropagateFalseMax(A, I);
        break;
    case AGG_MIN: {
        if (g.L <= lo && up <= g.U)
            break;
        if (g.L > g.U || up < g.L || g.U < lo)
            break;
        readBeyondBounds();
        bool someTrue = false;
        for (std::uint32_t e = F.firstElement; e < F.endElement && !someTrue; ++e)
            someTrue = I.truth[prog.elementAtom[e]] > 3;
        if (!someTrue)
            break;
        if (lo >= g.Lg) {
            // The set ascends by value: the walk ends at the first value
            // above Ug, and the elements below Lg stay open.
            WalkOpen<false>(f, I, [&](std::uint32_t e) {
                const std::int64_t w = prog.elementValue[e];
                if (w > g.Ug)
                    return Step::Stop;
                if (w < g.Lg)
                    return Step::Passed;
                core.Propagate_Derive_False(prog.elementAtom[e], I, reasonFor(A));
                return Step::Derived;
            });
        } else if (up <= g.Ug) {
            // The one open element below Lg, when nothing there is true or
            // must-be-true, is derived must-be-true.
            if (const std::int64_t sole = SoleOpenBelow(prog, F, g.Lg, I); sole >= 0)
                core.Propagate_Derive_MustBeTrue(prog.elementAtom[static_cast<std::uint32_t>(sole)], I,
                                                 reasonFor(A));
        }
        break;
    }
    case AGG_SUM:
        WalkOpen<true>(f, I, [&](std::uint32_t e) {
            const std::int64_t w = prog.elementValue[e];
            if (up <= g.Ug && lo + w >= g.Lg) {
                core.Propagate_Derive_False(prog.elementAtom[e], I, reasonFor(A));
                return Step::Derived;
            }
            if (lo < g.Lg || up - w > g.Ug)
                return Step::Stop;
            core.Propagate_Derive_MustBeTrue(prog.elementAtom[e], I, reasonFor(A));
            return Step::Derived;
        });
        break;
    case AGG_TIMES:
        WalkOpen<true>(f, I, [&](std::uint32_t e) {
            const std::int64_t w = prog.elementValue[e];
            if (up <= g.Ug && product(lo, w) >= g.Lg) {
                core.Propagate_Derive_False(prog.elementAtom[e], I, reasonFor(A));
                return Step::Derived;
            }
            if (w < 1 || lo < g.Lg || up / w > g.Ug)
                return Step::Stop;
            core.Propagate_Derive_MustBeTrue(prog.elementAtom[e], I, reasonFor(A));
            return Step::Derived;
        });
        break;
    default:
        break;
    }
}

void AggregatePropagation::PropagateFalseMax(std::uint32_t A, GINTERPRET& I)
{
    readBeyondBounds();
    const auto& atom = prog.aggregateAtoms[static_cast<std::uint32_t>(prog.aggregateOf[A])];
    const std::uint32_t f = atom.function;
    const auto& F = prog.functions[f];
    const Guards g = guardsOf(atom);
    const std::int64_t lo = aggregateState[f].lower, up = aggregateState[f].upper;

    bool someTrue = false;
    for (std::uint32_t e = F.firstElement; e < F.endElement && !someTrue; ++e)
        someTrue = I.truth[prog.elementAtom[e]] > 3;
    if (!someTrue)
        return;
    if (lo >= g.Lg) {
        std::int64_t remembered = -1;
        bool toStep3 = false;
        for (std::uint32_t e = F.endElement; e-- > F.firstElement;) {
            if (prog.elementValue[e] <= g.Ug)
                break;
            std::uint32_t a = prog.elementAtom[e];
            if (I.isTrueOrMBT(a)) {
                toStep3 = true;
                break;
            }
            if (I.truth[a] == TV_UNDEFINED) {
                if (remembered >= 0) {
                    toStep3 = true;
                    break;
                }
                remembered = e;
            }
        }
        if (!toStep3 && remembered >= 0) {
            core.Propagate_Derive_MustBeTrue(prog.elementAtom[static_cast<std::uint32_t>(remembered)], I,
                                             reasonFor(A));
            return;
        }
    }
    if (up > g.Ug)
        return;
    // The open element below Lg becomes must-be-true when it is the only
    // one there and nothing there is true or must-be-true.
    const bool soleBelow = SoleOpenBelow(prog, F, g.Lg, I) >= 0;
    // Open elements in the guards are derived false, top down; the walk
    // ends at the first open element below Lg, the only one that may still
    // be derived.
    WalkOpen<true>(f, I, [&](std::uint32_t e) {
        const std::int64_t w = prog.elementValue[e];
        if (w > g.Ug)
            return Step::Passed;
        if (w >= g.Lg) {
            core.Propagate_Derive_False(prog.elementAtom[e], I, reasonFor(A));
            return Step::Derived;
        }
        if (soleBelow)
            core.Propagate_Derive_MustBeTrue(prog.elementAtom[e], I, reasonFor(A));
        return Step::Stop;
    });
}

void AggregatePropagation::PropagateMustBeTrueAggregate(std::uint32_t A, GINTERPRET& I)
{
    if (core.wellFoundedOnly() || I.truth[A] > 3)
        return;
    const auto& atom = prog.aggregateAtoms[static_cast<std::uint32_t>(prog.aggregateOf[A])];
    const std::uint32_t f = atom.function;
    if (allDecided(f))
        return;
    const auto& F = prog.functions[f];
    const Guards g = guardsOf(atom);
    const std::int64_t lo = aggregateState[f].lower, up = aggregateState[f].upper;
    FunctionRead* const read = noteRead(f);

    switch (F.kind) {
    case AGG_COUNT: {
        ComparedBounds b(lo, up, read);
        if (b.lowerIs(g.Ug))
            DeriveAllOpen(A, TV_FALSE, I);
        else if (b.upperIs(g.Lg))
            DeriveAllOpen(A, TV_MUST_BE_TRUE, I);
        break;
    }
    case AGG_MAX: {
        // The elements above Ug are derived false; the open element in the
        // guards is derived must-be-true when no other element there can
        // still hold.  The elements below Lg are left as they are, so the
        // walk ends at the first of them.  The derivations above Ug do not
        // change the count in the guards: it is taken once.
        const bool mayStayEmpty = atom.holdsWhenEmpty && !extentOf(F.kind, aggregateState[f]).someTrue;
        int soleInGuards = -1; // unknown, then 0 or 1
        WalkOpen<true>(f, I, [&](std::uint32_t e) {
            const std::int64_t w = prog.elementValue[e];
            if (w > g.Ug) {
                core.Propagate_Derive_False(prog.elementAtom[e], I, reasonFor(A));
                return Step::Derived;
            }
            if (w < g.Lg)
                return Step::Stop;
            if (soleInGuards < 0)
                soleInGuards = OneNotFalseBetween(prog, F, g.Lg, g.Ug, I) ? 1 : 0;
            if (soleInGuards == 0 || mayStayEmpty)
                return Step::Passed;
            core.Propagate_Derive_MustBeTrue(prog.elementAtom[e], I, reasonFor(A));
            return Step::Stop;
        });
        break;
    }
    case AGG_SUM:
        WalkOpen<true>(f, I, [&](std::uint32_t e) {
            const std::int64_t w = prog.elementValue[e];
            if (lo + w > g.Ug) {
                core.Propagate_Derive_False(prog.elementAtom[e], I, reasonFor(A));
                return Step::Derived;
            }
            if (up - w >= g.Lg)
                return Step::Stop;
            core.Propagate_Derive_MustBeTrue(prog.elementAtom[e], I, reasonFor(A));
            return Step::Derived;
        });
        break;
    case AGG_TIMES:
        WalkOpen<true>(f, I, [&](std::uint32_t e) {
            const std::int64_t w = prog.elementValue[e];
            if (product(lo, w) > g.Ug) {
                core.Propagate_Derive_False(prog.elementAtom[e], I, reasonFor(A));
                return Step::Derived;
            }
            if (w < 1 || up / w >= g.Lg)
                return Step::Stop;
            core.Propagate_Derive_MustBeTrue(prog.elementAtom[e], I, reasonFor(A));
            return Step::Derived;
        });
        break;
    default:
        break;
    }
}

} // namespace ostrel::generator
