// Weak constraints during propagation: the cost of the violated weak
// constraints is kept up to date, an interpretation whose cost can no longer
// lead to an acceptable model is pruned, and a weak constraint with one open
// literal whose violation would make the cost unacceptable has that literal
// derived so that it is satisfied (branch and bound).
//
// Costs compare level by level from the highest level down.  While a better
// model is sought a cost must be strictly below the best cost; once the
// optimum is known, models of equal cost are enumerated.  The cost records
// keep a sum only for the levels in use (cost.h), so a comparison walks
// those; each weak constraint knows the slot of its level.
//
// The passes over every weak constraint test many weights against one cost:
// the cost is compared with the best cost once, and a weight added at a
// slot above their first difference makes it greater, one added below it
// changes nothing, and one added at the first difference decides there or,
// when the sums become equal, at the next difference further down.  With
// the best cost <[5:1],[2:2]> and the cost <[3:1],[2:2]> (first difference
// at level 1, the cost below), a weight of 1 at level 2 makes it greater, a
// weight of 1 at level 1 keeps it below, and a weight of 2 at level 1 makes
// it equal at both levels.
//
// A lookahead whose record the memo may keep notes its tests (CostReads).
// A test of base + v (the lookahead's base cost and what it added since)
// comes out as it did for every base and best cost under which the
// greatest v found acceptable stays acceptable and the least found
// unacceptable stays unacceptable: v below v' makes base + v below
// base + v', level by level from the highest.
#include "generator/weak_constraints.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace ostrel::generator {

WeakConstraintBound::WeakConstraintBound(const SearchProgram& program, PropagationCore& core,
                                         const COST& zeroCost, const COST& costBound, const COST& initialCost,
                                         bool costBoundGiven)
    : prog(program), core(core), levels(zeroCost.levelCount()), zeroCost_(zeroCost),
      weakState(program.weakConstraints.size(), ClauseState{}), costBound(costBound),
      initialCost_(initialCost), optimumKnown_(levels == 0), costBoundGiven(costBoundGiven)
{
    weakSlot.reserve(program.weakLevel.size());
    for (const std::uint32_t level : program.weakLevel)
        weakSlot.push_back(zeroCost_.slotOf(level));
    core.setViolatedWeak(&violated, &violatedAt);
}

void WeakConstraintBound::startRun()
{
    if (!optimumKnown_) {
        bestCost_ = std::make_unique<COST>(costBound);
        if (costBoundGiven)
            optimumKnown_ = true;
    }
}

void WeakConstraintBound::InitWeakConstraints(GINTERPRET& I)
{
    violated.clear();
    violatedAt.clear();
    violatedCount = 0;
    for (std::uint32_t w = 0; w < prog.weakConstraints.size(); ++w) {
        if (initClauseState(prog.weakConstraints, w, I, weakState[w])) {
            violated.push_back(w);
            violatedAt.push_back(static_cast<std::uint32_t>(I.trail.size()));
            ++violatedCount;
            addWeight(w, I);
        }
    }
}

void WeakConstraintBound::addWeight(std::uint32_t w, GINTERPRET& I)
{
    const std::uint32_t slot = weakSlot[w];
    if (slot == COST::NO_SLOT)
        return;
    if (I.logging)
        I.costTrail.emplace_back(static_cast<int>(slot), I.currentCost[slot]);
    I.currentCost[slot] += prog.weakWeight[w];
}

bool WeakConstraintBound::costAcceptable(const COST& c) const
{
    if (!bestCost_ || bestCost_->levelCount() == 0)
        return true;
    return acceptable(compareCost(c, *bestCost_));
}

// c with weak constraint w's weight added, against the best cost; compared
// in place, without building the sum.
int WeakConstraintBound::compareWith(const COST& c, std::uint32_t w) const
{
    const std::uint32_t slot = weakSlot[w];
    const std::size_t n = std::min(c.weights.size(), bestCost_->weights.size());
    for (std::size_t i = n; i-- > 0;) {
        std::uint64_t v = c.weights[i];
        if (i == slot)
            v += prog.weakWeight[w];
        if (v != bestCost_->weights[i])
            return v > bestCost_->weights[i] ? 1 : -1;
    }
    return 0;
}

bool WeakConstraintBound::costAcceptableWith(const COST& c, std::uint32_t w) const
{
    if (!bestCost_ || bestCost_->levelCount() == 0)
        return true;
    return acceptable(compareWith(c, w));
}

WeakConstraintBound::PreparedComparison WeakConstraintBound::prepareComparison(const COST& c) const
{
    PreparedComparison p;
    p.cost = &c;
    if (!bestCost_ || bestCost_->levelCount() == 0) {
        p.alwaysAcceptable = true;
        return p;
    }
    const COST& best = *bestCost_;
    // The highest slot below `below` where c and the best cost differ.
    auto differenceBelow = [&](std::uint32_t below) {
        while (below-- > 0)
            if (c[below] != best[below])
                return below;
        return COST::NO_SLOT;
    };
    p.first = differenceBelow(std::min(c.slotCount(), best.slotCount()));
    if (p.first == COST::NO_SLOT)
        return p;
    p.firstSign = c[p.first] > best[p.first] ? 1 : -1;
    const std::uint32_t next = differenceBelow(p.first);
    if (next != COST::NO_SLOT)
        p.nextSign = c[next] > best[next] ? 1 : -1;
    return p;
}

bool WeakConstraintBound::acceptableWith(const PreparedComparison& compared, std::uint32_t w) const
{
    if (compared.alwaysAcceptable)
        return true;
    const std::uint32_t slot = weakSlot[w];
    const std::uint32_t weight = prog.weakWeight[w];
    const std::uint32_t n = std::min(compared.cost->slotCount(), bestCost_->slotCount());
    int comparison;
    if (weight == 0 || slot >= n || (compared.first != COST::NO_SLOT && slot < compared.first)) {
        comparison = compared.firstSign;
    } else if (compared.first == COST::NO_SLOT || slot > compared.first) {
        comparison = 1; // equal sums there, and the weight is not 0
    } else {
        const std::uint64_t v = (*compared.cost)[slot] + weight, best = (*bestCost_)[slot];
        comparison = v != best ? (v > best ? 1 : -1) : compared.nextSign;
    }
    return acceptable(comparison);
}

bool WeakConstraintBound::unaffordable(const PreparedComparison& compared, std::uint32_t w) const
{
    const bool result = !acceptableWith(compared, w);
#ifdef OSTREL_CHECKED
    if (result == costAcceptableWith(*compared.cost, w)) {
        std::fprintf(stderr, "prepared cost comparison differs from the comparison of weak constraint %u\n",
                     w);
        std::abort();
    }
#endif
    return result;
}

bool WeakConstraintBound::possibleInferenceFromWeakConstraint(std::uint32_t w, const COST& c) const
{
    if (core.wellFoundedOnly())
        return false;
    const ClauseState& s = weakState[w];
    if (s.undefinedPositive + s.undefinedNegative != 1)
        return false;
    return !costAcceptableWith(c, w);
}

void WeakConstraintBound::WeakConstraintSatisfied(std::uint32_t w)
{
    ClauseState& s = weakState[w];
    if (s.satisfied != 0)
        return;
    core.undo().write(s.satisfied, 1);
    const std::uint32_t slot = weakSlot[w];
    if (core.counters().satisfiedWeight && slot != COST::NO_SLOT)
        (*core.counters().satisfiedWeight)[slot] += prog.weakWeight[w];
}

// Derives the one open literal of weak constraint w so that w is satisfied.
void WeakConstraintBound::DeriveRemainingWeakLiteral(std::uint32_t w, GINTERPRET& I)
{
    const auto& K = prog.weakConstraints;
    if (weakState[w].undefinedPositive == 1) {
        for (std::uint32_t i = K.start[w]; i < K.neg[w]; ++i)
            if (I.truth[K.lits[i]] == TV_UNDEFINED) {
                core.Propagate_Derive_False(K.lits[i], I, boundReason(w, I));
                return;
            }
    } else {
        for (std::uint32_t i = K.neg[w]; i < K.start[w + 1]; ++i)
            if (I.truth[K.lits[i]] == TV_UNDEFINED) {
                core.Propagate_Derive_MustBeTrue(K.lits[i], I, boundReason(w, I));
                return;
            }
    }
}

// The cost is the weight of the violated weak constraints; against the
// bound, which only tightens during a run, an inference or a failure drawn
// from it rests on their literals (and on w's own).
Reason WeakConstraintBound::boundReason(std::uint32_t w, const GINTERPRET& I)
{
    if (!core.recordingReasons(I))
        return Reason::unknown();
    return core.weakBoundReason(w, violatedCount);
}

// A literal of unsatisfied weak constraint w became true.
bool WeakConstraintBound::WeakConstraintStep(std::uint32_t w, GINTERPRET& I)
{
    const ClauseState& s = weakState[w];
    std::uint32_t open = s.undefinedPositive + s.undefinedNegative;
    if (!core.wellFoundedOnly() && open == 1) {
        const bool affordable = costAcceptableWith(I.currentCost, w);
        if (notingReads)
            noteComparison(I.currentCost, w, affordable);
        if (!affordable)
            DeriveRemainingWeakLiteral(w, I);
        return true;
    }
    if (open != 0)
        return true;
    if (violated.size() <= violatedCount) {
        violated.resize(violatedCount + 1);
        violatedAt.resize(violatedCount + 1);
    }
    violated[violatedCount] = w;
    violatedAt[violatedCount] = static_cast<std::uint32_t>(I.trail.size());
    core.undo().write(violatedCount, violatedCount + 1);
    addWeight(w, I);
    const bool acceptableNow = costAcceptable(I.currentCost);
    if (notingReads)
        noteComparison(I.currentCost, none, acceptableNow);
    if (!acceptableNow)
        return core.failOn(boundReason(ReasonTrail::none, I), ReasonTrail::none);
    weakInferencePending = true;
    return true;
}

void WeakConstraintBound::WeakConstraintPass(GINTERPRET& I)
{
    // Nothing to derive while even the heaviest weak constraint of each
    // slot could still be violated.
    if (maxWeightAtSlot.empty()) {
        maxWeightAtSlot.assign(zeroCost_.slotCount(), 0);
        heaviestAtSlot.assign(zeroCost_.slotCount(), UINT32_MAX);
        for (std::uint32_t w = 0; w < prog.weakConstraints.size(); ++w) {
            const std::uint32_t slot = weakSlot[w];
            if (slot != COST::NO_SLOT &&
                (heaviestAtSlot[slot] == UINT32_MAX || prog.weakWeight[w] > maxWeightAtSlot[slot])) {
                maxWeightAtSlot[slot] = prog.weakWeight[w];
                heaviestAtSlot[slot] = w;
            }
        }
    }
    const PreparedComparison compared = prepareComparison(I.currentCost);
    bool possible = false;
    for (std::uint32_t slot = 0; slot < heaviestAtSlot.size() && !possible; ++slot) {
        if (heaviestAtSlot[slot] == UINT32_MAX)
            continue;
        possible = unaffordable(compared, heaviestAtSlot[slot]);
        if (notingReads)
            noteComparison(I.currentCost, heaviestAtSlot[slot], !possible);
    }
    if (!possible)
        return;
    if (notingReads)
        reads.everyConstraintRead = true;
    for (std::uint32_t w = 0; w < prog.weakConstraints.size(); ++w) {
        const ClauseState& s = weakState[w];
        if (s.satisfied == 0 && s.undefinedPositive + s.undefinedNegative == 1 && unaffordable(compared, w))
            DeriveRemainingWeakLiteral(w, I);
    }
}

void WeakConstraintBound::startNotingReads(const COST& base)
{
    notingReads = true;
    reads.base.resize(base.weights.size());
    std::copy(base.weights.begin(), base.weights.end(), reads.base.begin());
    reads.acceptableRead = reads.unacceptableRead = reads.everyConstraintRead = false;
}

void WeakConstraintBound::noteComparison(const COST& c, std::uint32_t w, bool acceptable)
{
    const std::uint32_t slot = w != none ? weakSlot[w] : COST::NO_SLOT;
    const std::uint64_t weight = slot != COST::NO_SLOT ? prog.weakWeight[w] : 0;
    std::vector<std::uint64_t>& extreme = acceptable ? reads.greatestAcceptable : reads.leastUnacceptable;
    bool& read = acceptable ? reads.acceptableRead : reads.unacceptableRead;
    if (read) {
        // The cost tested against the one noted, from the highest slot.
        int order = 0;
        for (std::uint32_t i = c.slotCount(); i-- > 0 && order == 0;) {
            const std::uint64_t v = c[i] + (i == slot ? weight : 0);
            if (v != extreme[i])
                order = v < extreme[i] ? -1 : 1;
        }
        if (acceptable ? order <= 0 : order >= 0)
            return;
    }
    read = true;
    extreme.resize(c.weights.size());
    std::copy(c.weights.begin(), c.weights.end(), extreme.begin());
    if (slot != COST::NO_SLOT)
        extreme[slot] += weight;
}

bool WeakConstraintBound::acceptableAbove(const COST& base, const std::uint64_t* v) const
{
    if (!bestCost_ || bestCost_->levelCount() == 0)
        return true;
    const COST& best = *bestCost_;
    int comparison = 0;
    for (std::uint32_t i = std::min(base.slotCount(), best.slotCount()); i-- > 0;) {
        const std::uint64_t sum = base[i] + v[i];
        if (sum != best[i]) {
            comparison = sum > best[i] ? 1 : -1;
            break;
        }
    }
    return acceptable(comparison);
}

void WeakConstraintBound::InitialInferences(GINTERPRET& I)
{
    const PreparedComparison compared = prepareComparison(I.currentCost);
    for (std::uint32_t w = 0; w < prog.weakConstraints.size(); ++w) {
        const ClauseState& s = weakState[w];
        if (s.undefinedPositive + s.undefinedNegative == 1 && unaffordable(compared, w))
            DeriveRemainingWeakLiteral(w, I);
    }
}

// possibleInferenceFromWeakConstraint for every unsatisfied weak constraint.
void WeakConstraintBound::InferFromBound(GINTERPRET& I)
{
    if (core.wellFoundedOnly())
        return;
    const PreparedComparison compared = prepareComparison(I.currentCost);
    for (std::uint32_t w = 0; w < prog.weakConstraints.size(); ++w) {
        const ClauseState& s = weakState[w];
        if (s.satisfied == 0 && s.undefinedPositive + s.undefinedNegative == 1 && unaffordable(compared, w))
            DeriveRemainingWeakLiteral(w, I);
    }
}

} // namespace ostrel::generator
