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
//
// A step that would read every element to find that it does nothing is
// answered from the bounds where they settle it, and otherwise reads as
// few elements as the answer rests on.  For  :- #max{X : p(X)} < 3.  (a
// false atom) the step over an element made false does nothing once some
// element above 2 is true or must-be-true (lo > 2), and while none is, it
// does nothing unless some element is true at all; where it would derive
// the one open element above 2, two open ones found above 2 show that it
// does not.  Whether some element is true (a code above 3: must-be-true
// does not count) is asked last, and answered from the element found true
// before, the element at the true extreme, or the elements logged on the
// trail since the function was last found with none true or must-be-true
// (`quietSince_`, restored by the undo).  The saturated product of #times
// is kept likewise from the trail, exact below the saturation.  For
// ok :- #max{X : q(X)} >= N-2.  (a must-be-true atom) the walk over the
// elements in the guards does nothing while two of them are not false,
// whichever they are: that is asked first.
//
// The step over an aggregate atom asks whether it is surely false and,
// unless it is or the atom is true, whether it is surely true, each
// comparison only where the answer rests on it: a lookahead's record then
// holds for every bound that gives the same answers.
//
// Atoms over one function whose guards nest decide one another where the
// search or a rule decides one of them (LinkNestedGuards), and a false
// #min or #max atom that holds over the empty set needs a set that is not
// empty (DeriveOnlyElementLeft).
#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <tuple>

#include "generator/aggregate_propagation.h"
#include "representation/aggregate.h"

#include "generator/propagation.h"

namespace ostrel::generator {

namespace {
constexpr std::int64_t productLimit = AGGREGATEFUNCTION::saturated;
constexpr std::int64_t noMinimum = SearchProgram::Function::noMinimum;
// The guards as the steps compare them, both inclusive.  (The grounder
// makes integer guards inclusive, except a strict lower guard of
// 2147483647, which only here, in 64 bits, becomes 2147483648.)
struct Guards {
    std::int64_t Lg, Ug;
};
Guards guardsOf(const SearchProgram::AggregateAtom& A)
{
    Guards g;
    g.Lg = std::int64_t{A.lowerGuard} + (A.lowerStrict ? 1 : 0);
    // An aggregate without an upper guard is bounded by nothing above: Ug is
    // then a number no bound passes (products saturate there, and sums of
    // fewer than 2^31 values below 2^31 stay below it), which no program
    // can write or reach.
    g.Ug = !A.upperWritten ? productLimit : std::int64_t{A.upperGuard} - (A.upperStrict ? 1 : 0);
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
// The least lo >= 0 with product(lo, w) >= c, for w >= 0: INT64_MIN where
// every lo reaches c, INT64_MAX where none does (the product saturates).
std::int64_t leastFactor(std::int64_t c, std::int64_t w)
{
    if (c <= 0)
        return INT64_MIN;
    if (w == 0 || c > productLimit)
        return INT64_MAX;
    return (c + w - 1) / w;
}
// The elements of F with a value in [low, high] that are not false,
// counted up to two (0, 1 or 2), those counted in `found`.  The set
// ascends by value: the elements in range are found by a binary search.
unsigned NotFalseBetween(const SearchProgram& prog, const SearchProgram::Function& F, std::int64_t low,
                         std::int64_t high, const GINTERPRET& I, std::uint32_t (&found)[2])
{
    const std::int32_t* values = prog.elementValue.data();
    const std::int32_t* from = std::lower_bound(values + F.firstElement, values + F.endElement, low);
    unsigned notFalse = 0;
    for (auto e = static_cast<std::uint32_t>(from - values); e < F.endElement && values[e] <= high; ++e)
        if (I.truth[prog.elementAtom[e]] != TV_FALSE) {
            found[notFalse] = e;
            if (++notFalse == 2)
                break;
        }
    return notFalse;
}

// The elements already true at grounding are not in the set: the function
// keeps only the extreme of their values (extraTrue as the grounder left
// it: the largest for #max, the least for #min), which never changes.
bool trueAtGrounding(const SearchProgram::Function& F)
{
    return F.kind == AGG_MAX ? F.extraTrue != INT_MIN : F.extraTrue != F.noMinimum;
}
bool trueAtGroundingBetween(const SearchProgram::Function& F, std::int64_t low, std::int64_t high)
{
    return trueAtGrounding(F) && F.extraTrue >= low && F.extraTrue <= high;
}

} // namespace

// The bounds of a function as one step compares them.  Where the
// lookahead's reads are noted, each comparison also narrows the box of the
// read to the search-level bounds for which it comes out the same.  Every
// comparison is one of the two at-least tests, so that an equality narrows
// the box from both sides.  How a bound the lookahead compares follows
// from the search level's depends on the function:
// - #count and #sum: the bounds differ from the search level's by what the
//   lookahead has moved, so comparing the lower bound with c is comparing
//   the search level's with c minus that;
// - #max: the lookahead's bounds are the search level's raised to the
//   largest value it made true or must-be-true (t), max(b, t); a comparison
//   that holds on a bound the lookahead raised holds for every b (t alone
//   reaches c), any other comes out as b's own comparison with c;
// - #min: the mirror, min(b, t): a comparison that fails on a bound the
//   lookahead lowered fails for every b (for #min and #max the box also
//   keeps the undefined extreme from reaching the value of an element the
//   lookahead decided: there the update would recompute it);
// - #times: the box is the state the lookahead started from.
// (A #min or #max function over a set that is not empty is settled: its
// lower bound is min(extraUndef, extraTrue) or extraTrue, its upper bound
// extraTrue or max(extraUndef, extraTrue); the checked build verifies it.
// A lookahead that recomputes an extreme from the codes is not kept.)
class ComparedBounds {
public:
    // (open: the comparisons narrow the open part of the box)
    ComparedBounds(std::int64_t lower, std::int64_t upper, std::uint8_t kind,
                   AggregatePropagation::FunctionRead* read, bool open = false)
        : lower(lower), upper(upper), kind(kind), read(read), open(open)
    {}
    bool lowerAtLeast(std::int64_t c)
    {
        const bool holds = lower >= c;
        if (read) {
            AggregatePropagation::BoundsBox& box = read->box;
            narrow(open ? box.openLowerMin : box.lowerMin, open ? box.openLowerMax : box.lowerMax, lower,
                   read->searchLower, c, holds);
        }
        return holds;
    }
    bool upperAtLeast(std::int64_t c)
    {
        const bool holds = upper >= c;
        if (read) {
            AggregatePropagation::BoundsBox& box = read->box;
            narrow(open ? box.openUpperMin : box.upperMin, open ? box.openUpperMax : box.upperMax, upper,
                   read->searchUpper, c, holds);
        }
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
    // The comparison of `bound` (`search` at the search level) with c came
    // out `atLeast`: the search-level bound must stay at least k, or below
    // it, for the k that makes the comparison come out the same.
    void narrow(std::int64_t& min, std::int64_t& max, std::int64_t bound, std::int64_t search, std::int64_t c,
                bool atLeast) const
    {
        std::int64_t k = c;
        switch (kind) {
        case AGG_COUNT:
        case AGG_SUM:
            k = c - (bound - search);
            break;
        case AGG_MAX:
            if (atLeast && bound > search)
                return;
            break;
        case AGG_MIN:
            if (!atLeast && bound < search)
                return;
            break;
        default:
            // (the box is one state already)
            return;
        }
        if (atLeast)
            min = std::max(min, k);
        else
            max = std::min(max, k - 1);
    }
    const std::int64_t lower, upper;
    const std::uint8_t kind;
    AggregatePropagation::FunctionRead* const read;
    const bool open;
};

namespace {
// For #min and #max: whether an element is true or must-be-true (the set is
// not empty) and whether an element is still open.  Without the first the set
// may still turn out empty, where the aggregate has no value.  Read from the
// bounds of the settled function: the extreme of the true elements is the
// lower bound of #max and the upper bound of #min, and where no element is
// true the other bound is the extreme of the open ones.  (someOpen is read
// only where someTrue is false: openWhereNoneTrue is its answer there.)
struct Extent {
    bool someTrue, someOpen;
};
bool someTrueIn(std::uint8_t kind, ComparedBounds& b)
{
    return kind == AGG_MIN ? !b.upperAtLeast(noMinimum) : b.lowerAtLeast(std::int64_t{INT_MIN} + 1);
}
bool openWhereNoneTrue(std::uint8_t kind, ComparedBounds& b)
{
    return kind == AGG_MIN ? !b.lowerAtLeast(noMinimum) && b.lowerAtLeast(std::int64_t{INT_MIN} + 1)
                           : b.upperAtLeast(std::int64_t{INT_MIN} + 1);
}
Extent extentOf(std::uint8_t kind, ComparedBounds& b)
{
    const bool someTrue = someTrueIn(kind, b);
    return {someTrue, !someTrue && openWhereNoneTrue(kind, b)};
}
} // namespace

AggregatePropagation::AggregatePropagation(const SearchProgram& program, const OccurrenceLists& lists,
                                           PropagationCore& core)
    : prog(program), lists(lists), core(core), aggregateState(program.functions.size(), AggregateState{}),
      readStamp_(program.functions.size(), 0), readAt_(program.functions.size(), 0),
      elementReadStamp_(program.elementValue.size(), 0), lastTrue_(program.functions.size(), UINT32_MAX),
      quietSince_(program.functions.size(), unknownQuiet),
      timesProduct_(program.functions.size(), TimesProduct{unknownQuiet, 0, 0})
{
    // (a read's place stays put while the steps of one element use it)
    functionReads_.reserve(program.functions.size());
    elementReads_.reserve(readElementsNoted);
    notFalseReads_.reserve(readElementsNoted);
    LinkNestedGuards();
}

// Aggregate atoms over one function whose guards nest.  The value of the
// function lies within the guards of the outer atom wherever it lies within
// those of the inner one, so the inner atom is false where the outer one is
// false, and the outer one true where the inner one is true.  Over #min
// and #max the same holds between atoms of the same value over the empty
// set (false for both, or true for both).  The bounds tell this where they
// decide an atom; where the search or a rule decides one, the atoms next to
// it in its chains are derived, and they pass it on along the chain.  For
//   h(X) :- d(X), not #times{V : a(V)} <= X.
// the choice that the aggregate is false for X = 8 makes it false for
// every X below 8, where each would otherwise be a choice of its own.
// The chains hold the atoms with the same lower guard, ordered by the upper
// one, and those with the same upper guard, ordered by the lower one.
void AggregatePropagation::LinkNestedGuards()
{
    struct Atom {
        std::uint32_t function;
        bool holdsWhenEmpty;
        std::int64_t L, U;
        std::uint32_t index;
    };
    std::vector<Atom> atoms;
    atoms.reserve(prog.aggregateAtoms.size());
    for (std::uint32_t i = 0; i < prog.aggregateAtoms.size(); ++i) {
        const auto& A = prog.aggregateAtoms[i];
        const Guards g = guardsOf(A);
        atoms.push_back({A.function, A.holdsWhenEmpty, g.Lg, g.Ug, i});
    }
    nested_.assign(prog.aggregateAtoms.size(), NestedNeighbours{{noAtom, noAtom}, {noAtom, noAtom}});
    if (atoms.size() < 2)
        return;
    std::vector<std::uint32_t> atomOf(prog.aggregateAtoms.size(), noAtom);
    for (std::uint32_t a = 0; a < prog.atomCount; ++a)
        if (prog.isAggregate(a))
            atomOf[static_cast<std::uint32_t>(prog.aggregateOf[a])] = a;
    // chain 0: the same lower guard, inner first (the upper guard
    // ascending); chain 1: the same upper guard, inner first (the lower
    // guard descending).
    for (int chain = 0; chain < 2; ++chain) {
        auto fixed = [&](const Atom& x) { return chain == 0 ? x.L : x.U; };
        auto moving = [&](const Atom& x) { return chain == 0 ? x.U : -x.L; };
        std::sort(atoms.begin(), atoms.end(), [&](const Atom& x, const Atom& y) {
            return std::tuple(x.function, x.holdsWhenEmpty, fixed(x), moving(x), x.index) <
                   std::tuple(y.function, y.holdsWhenEmpty, fixed(y), moving(y), y.index);
        });
        for (std::size_t k = 1; k < atoms.size(); ++k) {
            const Atom &inner = atoms[k - 1], &outer = atoms[k];
            if (inner.function != outer.function || inner.holdsWhenEmpty != outer.holdsWhenEmpty ||
                fixed(inner) != fixed(outer))
                continue;
            nested_[outer.index].inner[chain] = atomOf[inner.index];
            nested_[inner.index].outer[chain] = atomOf[outer.index];
        }
    }
}

bool AggregatePropagation::PropagateDecidedAggregate(std::uint32_t A, GINTERPRET& I, bool mustBeTrue)
{
    if (mustBeTrue)
        PropagateMustBeTrueAggregate(A, I);
    else
        PropagateFalseAggregate(A, I);
    return PropagateNestedGuards(A, I, mustBeTrue);
}

bool AggregatePropagation::PropagateNestedGuards(std::uint32_t A, GINTERPRET& I, bool mustBeTrue)
{
    if (core.wellFoundedOnly())
        return true;
    const NestedNeighbours& n = nested_[static_cast<std::uint32_t>(prog.aggregateOf[A])];
    const std::uint32_t* next = mustBeTrue ? n.outer : n.inner;
    if (next[0] == noAtom && next[1] == noAtom)
        return true;
    // (the codes read are those of the function's aggregate atoms: they
    // watch a lookahead's record wherever the function's state is read)
    noteRead(prog.aggregateAtoms[static_cast<std::uint32_t>(prog.aggregateOf[A])].function);
    for (int k = 0; k < 2; ++k) {
        const std::uint32_t B = next[k];
        if (B == noAtom)
            continue;
        const int code = I.truth[B];
        if (code == TV_UNDEFINED) {
            if (mustBeTrue)
                core.Propagate_Derive_MustBeTrue(B, I, reasonFor(A));
            else
                core.Propagate_Derive_False(B, I, reasonFor(A));
        } else if (mustBeTrue ? code == TV_FALSE : I.isTrueOrMBT(B)) {
            return core.failOn(reasonFor(A), B);
        }
    }
    return true;
}

AggregatePropagation::FunctionRead* AggregatePropagation::noteReadOf(std::uint32_t f)
{
    if (readStamp_[f] != readSerial_) {
        readStamp_[f] = readSerial_;
        readAt_[f] = static_cast<std::uint32_t>(functionReads_.size());
        const AggregateState& s = aggregateState[f];
        const std::uint8_t kind = prog.functions[f].kind;
        if (kind != AGG_TIMES)
            functionReads_.push_back(
                {f,
                 s.lower,
                 s.upper,
                 {INT64_MIN, INT64_MAX, INT64_MIN, INT64_MAX, false, 0, 0, INT64_MIN, INT64_MIN, INT64_MAX,
                  INT64_MIN, INT64_MAX, INT64_MIN, INT64_MAX},
                 false,
                 0,
                 0});
        else
            functionReads_.push_back({f,
                                      s.lower,
                                      s.upper,
                                      {s.lower, s.lower, s.upper, s.upper, true, s.extraUndef, s.extraTrue,
                                       INT64_MIN, INT64_MIN, INT64_MAX, INT64_MIN, INT64_MAX, INT64_MIN,
                                       INT64_MAX},
                                      false,
                                      0,
                                      0});
    }
    return &functionReads_[readAt_[f]];
}

// (inline: every update of a #min, #max or #times function passes here)
inline __attribute__((always_inline)) void AggregatePropagation::saveChanged(std::int64_t& field,
                                                                             std::int64_t old)
{
    if (field == old)
        return;
    const std::int64_t now = field;
    field = old;
    core.undo().write(field, now);
}

void AggregatePropagation::resetBounds()
{
    for (std::uint32_t f = 0; f < prog.functions.size(); ++f) {
        const auto& F = prog.functions[f];
        aggregateState[f] = {F.lower, F.upper, F.extraUndef, F.extraTrue, F.firstElement, F.endElement};
    }
    std::fill(quietSince_.begin(), quietSince_.end(), unknownQuiet);
    std::fill(timesProduct_.begin(), timesProduct_.end(), TimesProduct{unknownQuiet, 0, 0});
}

// The one undefined element of f with a value below `bound`, when no
// element there is true or must-be-true; otherwise -1.  The set ascends by
// value: the elements below the bound come first (from the open window on:
// those before it are false), and the walk stops once the answer is no.
// The answer no rests on the true or must-be-true element met, or on the
// two undefined ones: those are read (false elements becoming open would
// not change it).  An answer that rests on every element below the bound
// being false is not kept.
std::int64_t AggregatePropagation::SoleOpenBelow(std::uint32_t f, std::int64_t bound, const GINTERPRET& I)
{
    const auto& F = prog.functions[f];
    // An element true at grounding below the bound answers no.  The
    // function keeps the least such value of #min and the largest of #max;
    // for #max that tells where this is asked: at a false atom with nothing
    // open or true above its upper guard, where an element true at grounding
    // at or above the lower guard leaves the atom true.
    if (trueAtGrounding(F) && F.extraTrue < bound)
        return -1;
    std::int64_t sole = -1;
    for (std::uint32_t e = aggregateState[f].openFirst; e < F.endElement && prog.elementValue[e] < bound;
         ++e) {
        const std::uint32_t a = prog.elementAtom[e];
        if (I.isTrueOrMBT(a)) {
            noteElementRead(e);
            return -1;
        }
        if (I.truth[a] == TV_UNDEFINED) {
            noteElementRead(e);
            if (sole >= 0)
                return -1;
            sole = e;
        }
    }
    if (sole < 0)
        readBeyondBounds();
    return sole;
}

unsigned AggregatePropagation::NotFalseInGuards(std::uint32_t f, std::int64_t low, std::int64_t high,
                                                const GINTERPRET& I)
{
    std::uint32_t found[2];
    const unsigned notFalse = NotFalseBetween(prog, prog.functions[f], low, high, I, found);
    if (notFalse == 2 && noting_) {
        if (notFalseReads_.size() + 2 > readElementsNoted) {
            readBeyondBounds();
        } else {
            notFalseReads_.push_back(prog.elementAtom[found[0]]);
            notFalseReads_.push_back(prog.elementAtom[found[1]]);
        }
    }
    return notFalse;
}

// The element found true last is tried first; then the elements assigned
// since the function was last found quiet (sinceQuiet), or the open window
// (the elements outside are false).  In a lookahead whose reads are noted,
// a true element found is read: its atom watches the record, and while it
// stays true the answer stays yes.  The answer no is read from the bounds
// where they show that no element was true or must-be-true at the search
// level (the box keeps them so): the elements true now are then the
// lookahead's own.  Otherwise no tells more than the bounds (a
// must-be-true element may become true without moving them).  Where reads
// are not noted, the walk over the window moves its ends past the false
// elements it meets there.
bool AggregatePropagation::someElementTrue(std::uint32_t f, const GINTERPRET& I, FunctionRead* read)
{
    const auto& F = prog.functions[f];
    // An element true at grounding stays true whatever the search does.
    if (trueAtGrounding(F))
        return true;
    AggregateState& s = aggregateState[f];
    std::uint32_t& last = lastTrue_[f];
    bool found = last < F.endElement && I.truth[prog.elementAtom[last]] > 3;
    // The elements at the true extreme, true or must-be-true, may be true.
    if (const std::int64_t extreme = F.kind == AGG_MAX ? s.lower : s.upper;
        !found && extreme != (F.kind == AGG_MAX ? INT_MIN : noMinimum)) {
        const std::int32_t* values = prog.elementValue.data();
        for (auto e = static_cast<std::uint32_t>(
                 std::lower_bound(values + F.firstElement, values + F.endElement, extreme) - values);
             !found && e < F.endElement && values[e] == extreme; ++e)
            if (I.truth[prog.elementAtom[e]] > 3) {
                last = e;
                found = true;
            }
    }
    if (!found) {
        const ElementsSince since = sinceQuiet(f, I, s.openEnd - s.openFirst);
        if (since.known) {
            found = since.trueOne != noElement;
            if (found)
                last = since.trueOne;
        } else {
            std::uint32_t first = s.openFirst, end = s.openEnd;
            if (!noting_) {
                while (first < end && I.truth[prog.elementAtom[first]] == TV_FALSE)
                    ++first;
                while (end > first && I.truth[prog.elementAtom[end - 1]] == TV_FALSE)
                    --end;
                if (first != s.openFirst)
                    core.undo().write(s.openFirst, first);
                if (end != s.openEnd)
                    core.undo().write(s.openEnd, end);
            }
            bool trueOrMBT = false;
            for (std::uint32_t e = first; e < end; ++e) {
                const int code = I.truth[prog.elementAtom[e]];
                trueOrMBT = trueOrMBT || code == TV_MUST_BE_TRUE;
                if (code > 3) {
                    last = e;
                    found = trueOrMBT = true;
                    break;
                }
            }
            if (!trueOrMBT)
                markQuiet(f, I);
        }
    }
    if (!read)
        return found;
    if (found) {
        noteElementRead(last);
    } else if (F.firstElement == F.endElement) {
        readBeyondBounds();
    } else if (F.kind == AGG_MAX && read->searchLower == INT_MIN &&
               prog.elementValue[F.firstElement] != INT_MIN) {
        // (an element of value INT_MIN leaves the lower bound where it is)
        read->box.lowerMax = std::min<std::int64_t>(read->box.lowerMax, INT_MIN);
    } else if (F.kind == AGG_MIN && read->searchUpper == noMinimum) {
        read->box.upperMin = std::max(read->box.upperMin, noMinimum);
    } else {
        readBeyondBounds();
    }
    return found;
}

namespace {
// Calls fn(e) for each element e of function f whose atom is `atom`.
template <class Fn>
inline void forElementsOf(const OccurrenceLists& lists, std::uint32_t atom, std::uint32_t f, Fn fn)
{
    const std::uint32_t* end = lists.aggregateOccurrences.end(atom);
    for (const std::uint32_t* it = lists.aggregateOccurrences.begin(atom); it != end; ++it)
        if (lists.elementFunction[*it] == f)
            fn(*it);
}
} // namespace

// Every code an element takes after its function was found quiet is
// logged on the trail from there, until the undo of the level that found
// it, which restores the position saved before.  (Without logging, at the
// start of a run, nothing is kept.)
AggregatePropagation::ElementsSince AggregatePropagation::sinceQuiet(std::uint32_t f, const GINTERPRET& I,
                                                                     std::uint32_t walkInstead)
{
    std::uint32_t& since = quietSince_[f];
    if (!I.logging || since == unknownQuiet || since > I.trail.size() || I.trail.size() - since > walkInstead)
        return {false, false, noElement, 0};
    const bool max = prog.functions[f].kind == AGG_MAX;
    ElementsSince found{true, false, noElement, 0};
    for (std::size_t i = since, end = I.trail.size(); i < end; ++i) {
        const int a = I.trail[i].first;
        if (a < 0 || !I.isTrueOrMBT(static_cast<std::uint32_t>(a)))
            continue;
        const auto atom = static_cast<std::uint32_t>(a);
        forElementsOf(lists, atom, f, [&](std::uint32_t e) {
            const std::int32_t v = prog.elementValue[e];
            if (!found.trueOrMBT || (max ? v > found.extreme : v < found.extreme))
                found.extreme = v;
            found.trueOrMBT = true;
            if (I.truth[atom] > 3 && found.trueOne == noElement)
                found.trueOne = e;
        });
    }
    if (!found.trueOrMBT)
        markQuiet(f, I);
#ifdef OSTREL_CHECKED
    bool trueOrMBT = false, someTrue = false;
    std::int32_t extreme = 0;
    for (std::uint32_t e = prog.functions[f].firstElement; e < prog.functions[f].endElement; ++e) {
        if (I.isTrueOrMBT(prog.elementAtom[e])) {
            const std::int32_t v = prog.elementValue[e];
            extreme = !trueOrMBT ? v : max ? std::max(extreme, v) : std::min(extreme, v);
            trueOrMBT = true;
        }
        someTrue = someTrue || I.truth[prog.elementAtom[e]] > 3;
    }
    if (trueOrMBT != found.trueOrMBT || someTrue != (found.trueOne != noElement) ||
        (trueOrMBT && extreme != found.extreme)) {
        std::fprintf(stderr, "elements of function %u assigned since it was quiet differ from a walk\n", f);
        std::abort();
    }
#endif
    return found;
}

void AggregatePropagation::markQuiet(std::uint32_t f, const GINTERPRET& I)
{
    const auto now = static_cast<std::uint32_t>(I.trail.size());
    if (I.logging && quietSince_[f] != now)
        core.undo().write(quietSince_[f], now);
}

std::int64_t AggregatePropagation::TimesRecount(std::uint32_t f, const GINTERPRET& I) const
{
    const auto& F = prog.functions[f];
    // (the elements true at grounding are not in the set: their product is
    // the one the grounder left)
    std::int64_t p = F.extraTrue;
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

namespace {
// A lower bound of 256 log2(w), for 1 <= w < 2^63: w = m 2^(k-8) with m in
// [256, 512) (m rounded down where k > 8), and a table of 256 log2(m)
// rounded down (less one for the rounding of the logarithm).
std::int64_t logLowerBound(std::int64_t w)
{
    static const auto table = [] {
        std::array<std::int16_t, 256> t{};
        for (int m = 256; m < 512; ++m)
            t[static_cast<std::size_t>(m - 256)] =
                static_cast<std::int16_t>(std::floor(256 * std::log2(static_cast<double>(m)))) - 1;
        return t;
    }();
    const int k = std::bit_width(static_cast<std::uint64_t>(w)) - 1;
    const std::int64_t m = k >= 8 ? w >> (k - 8) : w << (8 - k);
    return std::max<std::int64_t>(0, 256 * (k - 8) + table[static_cast<std::size_t>(m - 256)]);
}
} // namespace

// The product of the values that are not false, from the one kept where the
// trail last passed: the elements made false since are logged on the trail
// from there (their codes stay false until the undo of their level, which
// restores what was kept before).  The first is kept for the empty trail.
// The product is kept exact below the saturation, and as a lower bound of
// its logarithm above it: where that bound reaches the saturation, so does
// the product; otherwise it is recounted.  A function with elements of value 0, or a run without
// logging (its start), recounts every time.  (Called only where the product
// saturated at the start.)
//
// In a lookahead whose reads are noted, the product is read from the one
// kept at the search level, which takes in every element made false there
// (each made false since the start of the search was recounted), less the
// lookahead's own: below the saturation the search level's is its upper
// bound, which the box holds; where the lookahead found it saturated by
// the bound of its logarithm, the box keeps the search level's bound high
// enough for that.  A recount over every element is not kept.
std::int64_t AggregatePropagation::TimesUpperBound(std::uint32_t f, const GINTERPRET& I, FunctionRead* read)
{
    const auto& F = prog.functions[f];
    if (!I.logging || prog.elementValue[F.firstElement] < 1) {
        readBeyondBounds();
        return TimesRecount(f, I);
    }
    TimesProduct& kept = timesProduct_[f];
    const auto now = static_cast<std::uint32_t>(I.trail.size());
    if (kept.at == unknownQuiet) {
        // The product where the trail was empty, at the start of the search
        // (which nothing undoes): of the elements that are not false now,
        // and of those made false since.
        std::vector<char> madeFalse(F.endElement - F.firstElement, 0);
        for (const auto& [a, old] : I.trail)
            if (a >= 0 && I.isFalse(static_cast<std::uint32_t>(a)))
                forElementsOf(lists, static_cast<std::uint32_t>(a), f,
                              [&](std::uint32_t e) { madeFalse[e - F.firstElement] = 1; });
        // (from the product of the elements true at grounding, which are
        // not in the set)
        kept = {0, logLowerBound(F.extraTrue), F.extraTrue};
        for (std::uint32_t e = F.firstElement; e < F.endElement; ++e)
            if (!I.isFalse(prog.elementAtom[e]) || madeFalse[e - F.firstElement]) {
                kept.logBound += logLowerBound(prog.elementValue[e]);
                kept.exact = product(kept.exact, prog.elementValue[e]);
            }
    }
    if (read && !read->productRead) {
        read->productRead = true;
        read->searchProductLog = kept.logBound;
        read->searchProductExact = kept.exact;
    }
    TimesProduct next = kept;
    bool recounted = false;
    {
        next.at = now;
        for (std::size_t i = kept.at; i < now; ++i) {
            const int a = I.trail[i].first;
            if (a < 0 || !I.isFalse(static_cast<std::uint32_t>(a)))
                continue;
            forElementsOf(lists, static_cast<std::uint32_t>(a), f, [&](std::uint32_t e) {
                next.logBound -= logLowerBound(prog.elementValue[e]);
                if (next.exact < productLimit)
                    next.exact /= prog.elementValue[e];
            });
        }
        if (next.exact >= productLimit && next.logBound < saturatedLog) {
            next.exact = TimesRecount(f, I);
            recounted = true;
        }
    }
    if (read) {
        if (recounted || (next.exact < productLimit && (read->searchProductExact >= productLimit ||
                                                        read->searchProductExact != read->searchUpper)))
            readBeyondBounds();
        else if (next.exact >= productLimit)
            read->box.productLogMin =
                std::max(read->box.productLogMin, saturatedLog + (read->searchProductLog - next.logBound));
    }
    if (next.at != kept.at)
        core.undo().write(kept.at, next.at);
    if (next.logBound != kept.logBound)
        core.undo().write(kept.logBound, next.logBound);
    if (next.exact != kept.exact)
        core.undo().write(kept.exact, next.exact);
#ifdef OSTREL_CHECKED
    if (next.exact != TimesRecount(f, I)) {
        std::fprintf(stderr, "product kept for function %u differs from a recount\n", f);
        std::abort();
    }
#endif
    return next.exact;
}

void AggregatePropagation::UpdateBounds(std::uint32_t f, std::int32_t v, bool becameTrue, const GINTERPRET& I,
                                        FunctionRead* read)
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
        if (becameTrue && v < s.extraTrue)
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
            // A product that saturated at the start cannot be divided back:
            // it is recounted from the elements that are not false, so that
            // it falls below the guards again once enough of them are false.
            // The recount reads I, which may already hold elements whose
            // change is still queued, so it is never mixed with divisions.
            s.upper = TimesUpperBound(f, I, read);
        }
        break;
    default:
        break;
    }
}

// The walks start inside the open window (the elements outside are false).
// The walk finds the undefined extreme, the first undefined element, and
// raises the true extreme to the first true or must-be-true element beyond
// it, which is the extreme of those: where the elements true or
// must-be-true since the function was quiet are known (sinceQuiet), that
// is taken from them, and the walk stops at the first undefined element.
// It moves the end of the window past the false elements it meets first.
void AggregatePropagation::RecomputeMinUndef(std::uint32_t f, GINTERPRET& I)
{
    readBeyondBounds();
    AggregateState& s = aggregateState[f];
    const ElementsSince since = sinceQuiet(f, I, s.openEnd - s.openFirst);
    if (since.known && since.trueOrMBT && since.extreme < s.extraTrue)
        s.extraTrue = since.extreme;
    s.extraUndef = noMinimum;
    bool undefFound = false, trueFound = since.known;
    std::uint32_t e = s.openFirst, moved = s.openFirst;
    for (; e < s.openEnd && !(undefFound && trueFound); ++e) {
        std::uint32_t atom = prog.elementAtom[e];
        if (moved == e && I.truth[atom] == TV_FALSE)
            moved = e + 1;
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
    if (moved != s.openFirst)
        core.undo().write(s.openFirst, moved);
    // (a walk over the whole window that found nothing true or
    // must-be-true, with none at the true minimum either, finds f quiet)
    if (!since.known && !trueFound && e == s.openEnd)
        markQuiet(f, I);
}

void AggregatePropagation::RecomputeMaxUndef(std::uint32_t f, GINTERPRET& I)
{
    readBeyondBounds();
    AggregateState& s = aggregateState[f];
    const ElementsSince since = sinceQuiet(f, I, s.openEnd - s.openFirst);
    if (since.known && since.trueOrMBT && since.extreme > s.extraTrue)
        s.extraTrue = since.extreme;
    s.extraUndef = INT_MIN;
    bool undefFound = false, trueFound = since.known;
    std::uint32_t e = s.openEnd, moved = s.openEnd;
    while (e > s.openFirst && !(undefFound && trueFound)) {
        --e;
        std::uint32_t atom = prog.elementAtom[e];
        if (moved == e + 1 && I.truth[atom] == TV_FALSE)
            moved = e;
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
    if (moved != s.openEnd)
        core.undo().write(s.openEnd, moved);
    if (!since.known && !trueFound && e == s.openFirst)
        markQuiet(f, I);
}

template <bool Descending, class StepFn>
void AggregatePropagation::WalkOpen(std::uint32_t f, const GINTERPRET& I, StepFn step)
{
    readBeyondBounds();
    AggregateState& s = aggregateState[f];
    // The end of the window the walk starts from, and where it moves to.
    // (For #min and #max only false elements are left outside; their
    // walks derive only false elements and go on.)
    std::uint32_t& from = Descending ? s.openEnd : s.openFirst;
    std::uint32_t moved = from;
    bool atEdge = true;
    const bool falseOutside = leavesFalseOutside(f);
    for (std::uint32_t k = 0, open = s.openEnd - s.openFirst; k < open; ++k) {
        const std::uint32_t e = Descending ? s.openEnd - 1 - k : s.openFirst + k;
        const int code = I.truth[prog.elementAtom[e]];
        if (code == TV_UNDEFINED) {
            const Step r = step(e);
            if (r == Step::Stop)
                break;
            atEdge = atEdge && r == Step::Derived;
        } else if (falseOutside && code != TV_FALSE) {
            atEdge = false;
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
        // The cells the update changes are saved: for #count and #sum the
        // one bound it moves; for the others the fields that differ after
        // it (most updates of #min and #max change none).
        if (kind == AGG_COUNT || kind == AGG_SUM) {
            std::int64_t& moved = becameTrue ? s.lower : s.upper;
            core.undo().write(moved, moved);
            UpdateBounds(f, v, becameTrue, I, read);
        } else {
            const AggregateState before = s;
            if (kind == AGG_MAX && v == s.extraUndef)
                RecomputeMaxUndef(f, I);
            else if (kind == AGG_MIN && v == s.extraUndef)
                RecomputeMinUndef(f, I);
            else if (read && kind == AGG_MAX)
                // (no recompute: the search level's undefined maximum stays
                // above v, as an element open there it is at least v)
                read->box.extraUndefMin =
                    std::max<std::int64_t>(read->box.extraUndefMin, v + std::int64_t{1});
            else if (read && kind == AGG_MIN)
                read->box.extraUndefMax =
                    std::min<std::int64_t>(read->box.extraUndefMax, v - std::int64_t{1});
            UpdateBounds(f, v, becameTrue, I, read);
            saveChanged(s.lower, before.lower);
            saveChanged(s.upper, before.upper);
            saveChanged(s.extraUndef, before.extraUndef);
            saveChanged(s.extraTrue, before.extraTrue);
        }

        for (const std::uint32_t *at = lists.aggregateAtomsOf.begin(f),
                                 *atEnd = lists.aggregateAtomsOf.end(f);
             at != atEnd; ++at) {
            std::uint32_t A = *at;
            const auto& atom = prog.aggregateAtoms[static_cast<std::uint32_t>(prog.aggregateOf[A])];
            Guards g = guardsOf(atom);
            const int code = I.truth[A];
            // The step asks whether A is surely false and, unless it is or
            // A is true, whether A is surely true: each comparison only
            // where the answer rests on it.  Over an empty set of #min or
            // #max no instance with the aggregate fires: the atom is false
            // there, or true when it occurs only negated.
            const bool minMax = kind == AGG_MIN || kind == AGG_MAX;
            auto outside = [&](ComparedBounds& c) {
                return g.Lg > g.Ug || !c.upperAtLeast(g.Lg) || c.lowerAtLeast(g.Ug + 1);
            };
            auto inside = [&](ComparedBounds& c) { return c.lowerAtLeast(g.Lg) && !c.upperAtLeast(g.Ug + 1); };
            // (the extent of extentOf, each part asked where needed: an open
            // element tells the set is not empty whether some is true or not)
            ComparedBounds b(s.lower, s.upper, kind, read);
            const bool surelyFalse =
                !minMax               ? outside(b)
                : atom.holdsWhenEmpty ? someTrueIn(kind, b) && outside(b)
                                      : outside(b) || (!openWhereNoneTrue(kind, b) && !someTrueIn(kind, b));
            if (surelyFalse) {
                if (I.isTrueOrMBT(A))
                    return core.failOn(reasonFor(A), A);
                if (code == TV_UNDEFINED)
                    core.Propagate_Derive_False(A, I, reasonFor(A));
                PropagateFalseAggregate(A, I);
                continue;
            }
            if (code > 3)
                continue;
            // Once A is true, nothing below matters: on an A undefined or
            // must-be-true the comparisons narrow the open part of the box.
            ComparedBounds t(s.lower, s.upper, kind, read, code != TV_FALSE);
            const bool surelyTrue = !minMax                ? inside(t)
                                    : !atom.holdsWhenEmpty ? someTrueIn(kind, t) && inside(t)
                                    : someTrueIn(kind, t)
                                        ? inside(t)
                                        : !openWhereNoneTrue(kind, t) || (!outside(t) && inside(t));
            if (surelyTrue) {
                if (code == TV_FALSE)
                    return core.failOn(reasonFor(A), A);
                if (code == TV_MUST_BE_TRUE)
                    core.Promote(A, I, reasonFor(A));
                else
                    core.MakeTrue(A, I, reasonFor(A));
            } else if (code == TV_MUST_BE_TRUE) {
                narrowOpen_ = true;
                PropagateMustBeTrueAggregate(A, I);
                narrowOpen_ = false;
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

    ComparedBounds b(lo, up, F.kind, read);
    switch (F.kind) {
    case AGG_COUNT:
        if (b.lowerAtLeast(g.Lg) && b.upperIs(g.Ug + 1))
            DeriveAllOpen(A, TV_MUST_BE_TRUE, I);
        else if (!b.upperAtLeast(g.Ug + 1) && b.lowerIs(g.Lg - 1))
            DeriveAllOpen(A, TV_FALSE, I);
        break;
    case AGG_MAX:
        PropagateFalseMax(A, I, b, read);
        break;
    case AGG_MIN: {
        if (atom.holdsWhenEmpty && DeriveOnlyElementLeft(A, I, read))
            break;
        // Nothing happens unless some element is true; that is asked where
        // something would happen otherwise (the steps before only read).
        if (b.lowerAtLeast(g.Lg) && !b.upperAtLeast(g.Ug + 1))
            break;
        if (g.Lg > g.Ug || !b.upperAtLeast(g.Lg) || b.lowerAtLeast(g.Ug + 1))
            break;
        if (b.lowerAtLeast(g.Lg)) {
            if (!notEmpty(atom, f, I, read))
                break;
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
        } else if (!b.upperAtLeast(g.Ug + 1)) {
            // The one open element below Lg, when nothing there is true or
            // must-be-true, is derived must-be-true.
            if (const std::int64_t sole = SoleOpenBelow(f, g.Lg, I);
                sole >= 0 && notEmpty(atom, f, I, read)) {
                readBeyondBounds();
                core.Propagate_Derive_MustBeTrue(prog.elementAtom[static_cast<std::uint32_t>(sole)], I,
                                                 reasonFor(A));
            }
        }
        break;
    }
    case AGG_SUM: {
        // The walk stops at its first open element, deriving nothing, when
        // it would for the largest value of the set (the tests are monotone
        // in the value): then it is not made.
        const std::int64_t top = prog.elementValue[F.endElement - 1];
        if ((b.upperAtLeast(g.Ug + 1) || !b.lowerAtLeast(g.Lg - top)) &&
            (!b.lowerAtLeast(g.Lg) || b.upperAtLeast(g.Ug + top + 1)))
            break;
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
    }
    case AGG_TIMES: {
        // As for #sum: the product with the largest value, and the walk
        // stops wherever lo < Lg.  (Values are never negative.)
        const std::int64_t top = prog.elementValue[F.endElement - 1];
        if (prog.elementValue[F.firstElement] >= 0 &&
            (b.upperAtLeast(g.Ug + 1) || !b.lowerAtLeast(leastFactor(g.Lg, top))) && !b.lowerAtLeast(g.Lg))
            break;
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
    }
    default:
        break;
    }
}

// A false #min or #max atom that holds over the empty set says that the set
// is not empty.  Where no element is true or must-be-true and one element
// alone is not false, that element is derived must-be-true.  The elements
// outside the open window are false: the first and the last element of the
// window that are not false tell whether one is left (moving the window's
// ends past the false ones, where reads are not noted).  Two of them answer
// no while neither becomes false, whichever they are.
bool AggregatePropagation::DeriveOnlyElementLeft(std::uint32_t A, GINTERPRET& I, FunctionRead* read)
{
    const std::uint32_t f = prog.aggregateAtoms[static_cast<std::uint32_t>(prog.aggregateOf[A])].function;
    AggregateState& s = aggregateState[f];
    ComparedBounds b(s.lower, s.upper, prog.functions[f].kind, read);
    if (someTrueIn(prog.functions[f].kind, b))
        return false;
    std::uint32_t first = s.openFirst, end = s.openEnd;
    while (first < end && I.truth[prog.elementAtom[first]] == TV_FALSE)
        ++first;
    while (end > first && I.truth[prog.elementAtom[end - 1]] == TV_FALSE)
        --end;
    if (!noting_) {
        if (first != s.openFirst)
            core.undo().write(s.openFirst, first);
        if (end != s.openEnd)
            core.undo().write(s.openEnd, end);
    }
    if (end - first >= 2) {
        if (noting_) {
            if (notFalseReads_.size() + 2 > readElementsNoted) {
                readBeyondBounds();
            } else {
                notFalseReads_.push_back(prog.elementAtom[first]);
                notFalseReads_.push_back(prog.elementAtom[end - 1]);
            }
        }
        return false;
    }
    readBeyondBounds();
    if (first == end || I.truth[prog.elementAtom[first]] != TV_UNDEFINED)
        return false;
    core.Propagate_Derive_MustBeTrue(prog.elementAtom[first], I, reasonFor(A));
    return true;
}

void AggregatePropagation::PropagateFalseMax(std::uint32_t A, GINTERPRET& I, ComparedBounds& b,
                                             FunctionRead* read)
{
    const auto& atom = prog.aggregateAtoms[static_cast<std::uint32_t>(prog.aggregateOf[A])];
    const std::uint32_t f = atom.function;
    const auto& F = prog.functions[f];
    const Guards g = guardsOf(atom);
    if (atom.holdsWhenEmpty && DeriveOnlyElementLeft(A, I, read))
        return;

    // Nothing happens unless some element is true; that is asked last, where
    // something would happen otherwise (the steps before only read).
    //
    // A true or must-be-true element above Ug (lo > Ug) ends the walk of
    // step 2 and leaves up above Ug: nothing follows, whatever the codes.
    if (b.lowerAtLeast(g.Ug + 1)) {
#ifdef OSTREL_CHECKED
        verifyAbove(f, g.Ug, I, true);
#endif
        return;
    }
    if (b.upperAtLeast(g.Ug + 1)) {
        // Step 3 does nothing.  Step 2 derives the one open element above
        // Ug where no element there is true or must-be-true.  A true or
        // must-be-true element above Ug, or two open ones, make it do
        // nothing whichever they are: the walk looks for them upwards from
        // Ug, where a search that decides the largest values first leaves
        // them open longest, and reads them (false elements becoming open
        // would not change the answer).
        if (!b.lowerAtLeast(g.Lg))
            return;
        std::int64_t remembered = -1;
        const std::int32_t* values = prog.elementValue.data();
        const std::int32_t* above = std::upper_bound(values + F.firstElement, values + F.endElement, g.Ug);
        for (auto e = static_cast<std::uint32_t>(above - values); e < F.endElement; ++e) {
            const std::uint32_t a = prog.elementAtom[e];
            if (I.isTrueOrMBT(a) || (I.truth[a] == TV_UNDEFINED && remembered >= 0)) {
                noteElementRead(e);
                return;
            }
            if (I.truth[a] == TV_UNDEFINED) {
                noteElementRead(e);
                remembered = e;
            }
        }
        // (one open element above Ug, or none, where the answer rests on
        // all the others being false)
        readBeyondBounds();
        if (remembered >= 0 && notEmpty(atom, f, I, read))
            core.Propagate_Derive_MustBeTrue(prog.elementAtom[static_cast<std::uint32_t>(remembered)], I,
                                             reasonFor(A));
        return;
    }
    // Where up <= Ug every element above Ug is false (none is open, true or
    // must-be-true): step 2 would remember none.  Step 3:
#ifdef OSTREL_CHECKED
    verifyAbove(f, g.Ug, I, false);
#endif
    if (!notEmpty(atom, f, I, read))
        return;
    readBeyondBounds();
    // The open element below Lg becomes must-be-true when it is the only
    // one there and nothing there is true or must-be-true.
    const bool soleBelow = SoleOpenBelow(f, g.Lg, I) >= 0;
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

#ifdef OSTREL_CHECKED
// What the bounds of a #max function tell of the elements above a value:
// one of them is true or must-be-true where the lower bound is above it
// (`someHolds`), and all are false where the upper bound is not.
void AggregatePropagation::verifyAbove(std::uint32_t f, std::int64_t value, const GINTERPRET& I,
                                       bool someHolds) const
{
    const auto& F = prog.functions[f];
    bool holds = false, allFalse = true;
    for (std::uint32_t e = F.firstElement; e < F.endElement; ++e)
        if (prog.elementValue[e] > value) {
            holds = holds || I.isTrueOrMBT(prog.elementAtom[e]);
            allFalse = allFalse && I.isFalse(prog.elementAtom[e]);
        }
    if (someHolds ? !holds : !allFalse) {
        std::fprintf(stderr, "bounds of function %u differ from the elements above %lld\n", f,
                     static_cast<long long>(value));
        std::abort();
    }
}
#endif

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

    ComparedBounds b(lo, up, F.kind, read, narrowOpen_);
    switch (F.kind) {
    case AGG_COUNT:
        if (b.lowerIs(g.Ug))
            DeriveAllOpen(A, TV_FALSE, I);
        else if (b.upperIs(g.Lg))
            DeriveAllOpen(A, TV_MUST_BE_TRUE, I);
        break;
    case AGG_MAX: {
        // The elements above Ug are derived false; the open element in the
        // guards is derived must-be-true when no other element there can
        // still hold.  The elements below Lg are left as they are, so the
        // walk ends at the first of them.  The derivations above Ug do not
        // change the count in the guards: it is taken once.
        const bool mayStayEmpty = atom.holdsWhenEmpty && !extentOf(F.kind, b).someTrue;
        // (an element true at grounding in the guards already holds the
        // value there)
        auto sole = [&](unsigned notFalse) { return !trueAtGroundingBetween(F, g.Lg, g.Ug) && notFalse == 1; };
        int soleInGuards = -1; // unknown, then 0 or 1
        // Where no open element lies above Ug (up <= Ug), the walk derives
        // nothing when the atom may stay empty or two elements in the guards
        // are not false, whichever they are: that is answered without it.
        if (!b.upperAtLeast(g.Ug + 1)) {
            if (mayStayEmpty)
                break;
            const unsigned notFalse = NotFalseInGuards(f, g.Lg, g.Ug, I);
            if (notFalse == 2)
                break;
            soleInGuards = sole(notFalse) ? 1 : 0;
        }
        WalkOpen<true>(f, I, [&](std::uint32_t e) {
            const std::int64_t w = prog.elementValue[e];
            if (w > g.Ug) {
                core.Propagate_Derive_False(prog.elementAtom[e], I, reasonFor(A));
                return Step::Derived;
            }
            if (w < g.Lg)
                return Step::Stop;
            if (soleInGuards < 0) {
                std::uint32_t found[2];
                soleInGuards = sole(NotFalseBetween(prog, F, g.Lg, g.Ug, I, found)) ? 1 : 0;
            }
            if (soleInGuards == 0 || mayStayEmpty)
                return Step::Passed;
            core.Propagate_Derive_MustBeTrue(prog.elementAtom[e], I, reasonFor(A));
            return Step::Stop;
        });
        break;
    }
    case AGG_SUM: {
        // (as for a false atom: the first open element stops the walk for
        // every value up to the largest)
        const std::int64_t top = prog.elementValue[F.endElement - 1];
        if (!b.lowerAtLeast(g.Ug - top + 1) && b.upperAtLeast(g.Lg + top))
            break;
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
    }
    case AGG_TIMES: {
        const std::int64_t top = prog.elementValue[F.endElement - 1];
        if (prog.elementValue[F.firstElement] >= 0 && !b.lowerAtLeast(leastFactor(g.Ug + 1, top)) &&
            (top < 1 || b.upperAtLeast(g.Lg * top)))
            break;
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
    }
    default:
        break;
    }
}

} // namespace ostrel::generator
