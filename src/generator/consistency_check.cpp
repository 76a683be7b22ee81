// Checked builds only: recounts every counter of the search state from the
// interpretation and compares it with the value propagation maintained
// incrementally.  Called after each successful propagation; the search also
// compares the whole state before a branch with the state after its undo.
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "generator/aggregate_propagation.h"
#include "generator/propagation.h"
#include "generator/weak_constraints.h"

namespace ostrel::generator {

namespace {
[[noreturn]] void fail(const char* what, std::uint32_t index)
{
    std::fprintf(stderr, "search state check failed: %s %u\n", what, index);
    std::abort();
}

// The counters of clause c recounted from I; true when it is violated.
bool verifyClause(const GroundClauseList& K, std::uint32_t c, const ClauseState& state, const GINTERPRET& I,
                  bool weak)
{
    std::uint32_t uP = 0, uN = 0;
    bool falseLit = false;
    for (std::uint32_t i = K.start[c]; i < K.neg[c]; ++i) {
        int code = I.truth[K.lits[i]];
        if (code == TV_UNDEFINED)
            ++uP;
        else if (code == TV_FALSE)
            falseLit = true;
    }
    for (std::uint32_t i = K.neg[c]; i < K.start[c + 1]; ++i) {
        int code = I.truth[K.lits[i]];
        if (code == TV_UNDEFINED)
            ++uN;
        else if (code != TV_FALSE)
            falseLit = true;
    }
    if (state.satisfied != (falseLit ? 1u : 0u))
        fail(weak ? "weak constraint satisfied flag" : "constraint satisfied flag", c);
    if (state.satisfied != 0)
        return false;
    if (uP != state.undefinedPositive || uN != state.undefinedNegative)
        fail(weak ? "weak constraint counts" : "constraint counts", c);
    if (!weak && uP + uN == 0)
        fail("violated constraint", c);
    return uP + uN == 0;
}
} // namespace

void PropagationCore::VerifyCounters(const GINTERPRET& I) const
{
    const auto& R = prog.rules;
    std::vector<std::int32_t> support(prog.atomCount, 0);
    unsigned mbt = 0;
    for (std::uint32_t a = 0; a < prog.atomCount; ++a)
        if (I.truth[a] == TV_MUST_BE_TRUE)
            ++mbt;
    if (mbt != I.mustBeTrueCount)
        fail("must-be-true count", mbt);

    for (std::uint32_t r = 0; r < R.size(); ++r) {
        const RuleState& s = ruleState_[r];
        std::uint32_t uH = 0, mH = 0, uP = 0, mP = 0, uN = 0, trueHeads = 0;
        bool falseBody = false;
        for (std::uint32_t i = R.start[r]; i < R.pos[r]; ++i) {
            int c = I.truth[R.lits[i]];
            if (c == TV_UNDEFINED || c == TV_MUST_BE_TRUE)
                ++uH;
            if (c == TV_MUST_BE_TRUE)
                ++mH;
            if (c > 3)
                ++trueHeads;
        }
        for (std::uint32_t i = R.pos[r]; i < R.neg[r]; ++i) {
            int c = I.truth[R.lits[i]];
            if (c == TV_UNDEFINED || c == TV_MUST_BE_TRUE)
                ++uP;
            if (c == TV_MUST_BE_TRUE)
                ++mP;
            if (c == TV_FALSE)
                falseBody = true;
        }
        for (std::uint32_t i = R.neg[r]; i < R.start[r + 1]; ++i) {
            int c = I.truth[R.lits[i]];
            if (c == TV_UNDEFINED)
                ++uN;
            else if (c != TV_FALSE)
                falseBody = true;
        }
        std::uint32_t satisfied = (falseBody ? 1u : 0u) | (trueHeads ? 2u : 0u);
        if (satisfied != s.satisfied)
            fail("rule satisfied flag", r);
        if (s.satisfied == 0 || s.satisfied == 2) {
            if (uP != s.undefinedPositive || uN != s.undefinedNegative)
                fail("rule body counts", r);
        }
        if (s.satisfied == 0) {
            if (uH != s.undefinedHead || mH != s.mustBeTrueHead || mP != s.mustBeTruePositive)
                fail("rule head or must-be-true counts", r);
            if (uH == 0 && uP == mP && uN == 0)
                fail("violated rule left unsatisfied", r);
        }
        if (s.supportedHead != 0 && (s.satisfied != 2 || trueHeads != 1))
            fail("rule supports an atom without being satisfied by it alone", r);
        for (std::uint32_t i = R.start[r]; i < R.pos[r]; ++i) {
            if (s.supportedHead != 0) {
                if (i - R.start[r] + 1 == s.supportedHead)
                    ++support[R.lits[i]];
            } else if (s.satisfied == 0) {
                ++support[R.lits[i]];
            }
        }
    }
    for (std::uint32_t a = 0; a < prog.atomCount; ++a)
        if (support[a] != potentialSupport_[a])
            fail("potential support of atom", a);

    for (std::uint32_t c = 0; c < prog.constraints.size(); ++c)
        verifyClause(prog.constraints, c, constraintState(c), I, false);
    // The open parts: each literal's entries are its own constraints, the
    // entries and the positions of the literals point at each other, a
    // constraint outside an open part is satisfied and one inside is not,
    // unless the lookahead's own level satisfied it or the atom had a value
    // on the search level.
    const auto& K = prog.constraints;
    std::vector<int> searchTruth(I.truth);
    if (!logSatisfiedConstraints_)
        for (std::size_t t = I.trail.size(); t-- > 0 && I.trail[t].first >= 0;)
            searchTruth[static_cast<std::uint32_t>(I.trail[t].first)] = I.trail[t].second;
    for (std::uint32_t key = 0; key < openCount_.size(); ++key) {
        const std::uint32_t first = openStart_[key], open = first + openCount_[key];
        const bool exact = searchTruth[key / 2] == TV_UNDEFINED;
        if (open > openStart_[key + 1])
            fail("open constraints beyond the literal's entries", key);
        for (std::uint32_t e = first; e < openStart_[key + 1]; ++e) {
            const std::uint32_t c = openConstraints_[e], i = entrySlot_[e];
            if (c >= K.size() || i < K.start[c] || i >= K.start[c + 1] || slotEntry_[i] != e ||
                (i < K.neg[c] ? positiveKey(K.lits[i]) : negativeKey(K.lits[i])) != key)
                fail("open constraint entry", e);
            const UndoStack::Stamp stamp = satisfiedAt_[c];
            const bool satisfied = undo_.live(stamp);
            const bool lookaheadOwn = !logSatisfiedConstraints_ && stamp.depth == undo_.depth();
            if (e < open ? exact && satisfied && !lookaheadOwn : !satisfied || lookaheadOwn)
                fail(e < open ? "satisfied constraint left open" : "unsatisfied constraint closed", c);
        }
    }
    // A lookahead that walks the open constraints of a literal made true
    // sorts them back into the order of its list: by constraint number.
    for (std::uint32_t a = 0; a < prog.atomCount; ++a) {
        const AtomListBounds::Range list = lists.of(a)[PositiveConstraintList];
        if (!std::is_sorted(list.begin(), list.end()))
            fail("constraint list out of order", a);
    }
    weak->Verify(I);
    aggregates->Verify(I);
}

// The cost of I less the weights of the violated weak constraints is the
// cost the run started from.
void WeakConstraintBound::Verify(const GINTERPRET& I) const
{
    COST rest = I.currentCost;
    for (std::uint32_t w = 0; w < prog.weakConstraints.size(); ++w) {
        if (!verifyClause(prog.weakConstraints, w, weakState[w], I, true))
            continue;
        if (weakSlot[w] != COST::NO_SLOT)
            rest[weakSlot[w]] -= prog.weakWeight[w];
    }
    if (runStartCost.slotCount() == rest.slotCount() && !(rest == runStartCost))
        fail("cost of the violated weak constraints over levels", rest.levelCount());
}

// #count and #sum bounds follow from the element codes alone; outside its
// open window every element of a function is decided.
void AggregatePropagation::Verify(const GINTERPRET& I) const
{
    for (std::uint32_t f = 0; f < prog.functions.size(); ++f) {
        const auto& F = prog.functions[f];
        const AggregateState& s = aggregateState[f];
        if (s.openFirst < F.firstElement || s.openFirst > s.openEnd || s.openEnd > F.endElement)
            fail("open window of function", f);
        const bool falseOutside = F.kind == AGG_MIN || F.kind == AGG_MAX;
        for (std::uint32_t e = F.firstElement; e < F.endElement; ++e)
            if ((e < s.openFirst || e >= s.openEnd) &&
                (I.truth[prog.elementAtom[e]] == TV_UNDEFINED ||
                 (falseOutside && I.truth[prog.elementAtom[e]] != TV_FALSE)))
                fail("open window of function", f);
        // A #min or #max function over a set that is not empty is settled:
        // its bounds follow from its extremes.
        if ((F.kind == AGG_MIN || F.kind == AGG_MAX) && F.firstElement != F.endElement) {
            const bool settled =
                F.kind == AGG_MIN ? s.lower == std::min(s.extraUndef, s.extraTrue) && s.upper == s.extraTrue
                                  : s.lower == s.extraTrue && s.upper == std::max(s.extraUndef, s.extraTrue);
            if (!settled)
                fail("extremes of function", f);
        }
        if ((F.kind != AGG_COUNT && F.kind != AGG_SUM) || lists.aggregateAtomsOf.empty(f))
            continue;
        std::int64_t lo = F.lower, up = F.upper;
        for (std::uint32_t e = F.firstElement; e < F.endElement; ++e) {
            int code = I.truth[prog.elementAtom[e]];
            std::int64_t w = F.kind == AGG_COUNT ? 1 : prog.elementValue[e];
            if (code > 3 || code == TV_MUST_BE_TRUE)
                lo += w;
            else if (code == TV_FALSE)
                up -= w;
        }
        if (lo != aggregateState[f].lower || up != aggregateState[f].upper)
            fail("aggregate bounds of function", f);
    }
}

} // namespace ostrel::generator
