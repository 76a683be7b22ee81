// Weak constraints during propagation: the cost of the violated weak
// constraints is kept up to date, an interpretation whose cost can no longer
// lead to an acceptable model is pruned, and a weak constraint with one open
// literal whose violation would make the cost unacceptable has that literal
// derived so that it is satisfied (branch and bound).
//
// Costs compare level by level from the highest level down.  While a better
// model is sought a cost must be strictly below the best cost; once the
// optimum is known, models of equal cost are enumerated.
#include "generator/weak_constraints.h"

#include <algorithm>

namespace ostrel::generator {

WeakConstraintBound::WeakConstraintBound(const SearchProgram& program, PropagationCore& core,
                                         unsigned costLevels, const COST& costBound, const COST& initialCost,
                                         bool costBoundGiven)
    : prog(program), core(core), levels(costLevels), weakState(program.weakConstraints.size(), ClauseState{}),
      costBound(costBound), initialCost_(initialCost), optimumKnown_(costLevels == 0),
      costBoundGiven(costBoundGiven)
{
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
            std::uint32_t lvl = prog.weakLevel[w];
            if (lvl >= 1 && lvl <= I.currentCost.levelCount()) {
                if (I.logging)
                    I.costTrail.emplace_back(static_cast<int>(lvl), I.currentCost[lvl - 1]);
                I.currentCost[lvl - 1] += prog.weakWeight[w];
            }
        }
    }
}

bool WeakConstraintBound::costAcceptable(const COST& c) const
{
    if (!bestCost_ || bestCost_->levelCount() == 0)
        return true;
    int cmp = compareCost(c, *bestCost_);
    return optimumKnown_ ? cmp <= 0 : cmp < 0;
}

// Whether c with weak constraint w's weight added is acceptable; compared
// in place, without building the sum.
bool WeakConstraintBound::costAcceptableWith(const COST& c, std::uint32_t w) const
{
    if (!bestCost_ || bestCost_->levelCount() == 0)
        return true;
    const std::uint32_t lvl = prog.weakLevel[w];
    const std::size_t n = std::min(c.weights.size(), bestCost_->weights.size());
    int cmp = 0;
    for (std::size_t i = n; i-- > 0;) {
        std::uint64_t v = c.weights[i];
        if (i + 1 == lvl)
            v += prog.weakWeight[w];
        if (v != bestCost_->weights[i]) {
            cmp = v > bestCost_->weights[i] ? 1 : -1;
            break;
        }
    }
    return optimumKnown_ ? cmp <= 0 : cmp < 0;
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
    std::uint32_t lvl = prog.weakLevel[w];
    if (core.counters().satisfiedWeight && lvl >= 1 && lvl <= core.counters().satisfiedWeight->levelCount())
        (*core.counters().satisfiedWeight)[lvl - 1] += prog.weakWeight[w];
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
        if (!costAcceptableWith(I.currentCost, w))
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
    std::uint32_t lvl = prog.weakLevel[w];
    if (lvl >= 1 && lvl <= I.currentCost.levelCount()) {
        if (I.logging)
            I.costTrail.emplace_back(static_cast<int>(lvl), I.currentCost[lvl - 1]);
        I.currentCost[lvl - 1] += prog.weakWeight[w];
    }
    if (!costAcceptable(I.currentCost))
        return core.failOn(boundReason(ReasonTrail::none, I), ReasonTrail::none);
    weakInferencePending = true;
    return true;
}

void WeakConstraintBound::WeakConstraintPass(GINTERPRET& I)
{
    // Nothing to derive while even the heaviest weak constraint of each
    // level could still be violated.
    if (maxWeightAtLevel.empty()) {
        maxWeightAtLevel.assign(levels, 0);
        heaviestAtLevel.assign(levels, UINT32_MAX);
        for (std::uint32_t w = 0; w < prog.weakConstraints.size(); ++w) {
            const std::uint32_t lvl = prog.weakLevel[w];
            if (lvl >= 1 && lvl <= levels &&
                (heaviestAtLevel[lvl - 1] == UINT32_MAX || prog.weakWeight[w] > maxWeightAtLevel[lvl - 1])) {
                maxWeightAtLevel[lvl - 1] = prog.weakWeight[w];
                heaviestAtLevel[lvl - 1] = w;
            }
        }
    }
    bool possible = false;
    for (std::uint32_t l = 0; l < levels && !possible; ++l)
        possible = heaviestAtLevel[l] != UINT32_MAX && !costAcceptableWith(I.currentCost, heaviestAtLevel[l]);
    if (!possible)
        return;
    for (std::uint32_t w = 0; w < prog.weakConstraints.size(); ++w) {
        const ClauseState& s = weakState[w];
        if (s.satisfied == 0 && s.undefinedPositive + s.undefinedNegative == 1 &&
            !costAcceptableWith(I.currentCost, w))
            DeriveRemainingWeakLiteral(w, I);
    }
}

void WeakConstraintBound::InitialInferences(GINTERPRET& I)
{
    for (std::uint32_t w = 0; w < prog.weakConstraints.size(); ++w) {
        const ClauseState& s = weakState[w];
        if (s.undefinedPositive + s.undefinedNegative == 1 && !costAcceptableWith(I.currentCost, w))
            DeriveRemainingWeakLiteral(w, I);
    }
}

void WeakConstraintBound::InferFromBound(GINTERPRET& I)
{
    for (std::uint32_t w = 0; w < prog.weakConstraints.size(); ++w) {
        if (weakState[w].satisfied == 0 && possibleInferenceFromWeakConstraint(w, I.currentCost))
            DeriveRemainingWeakLiteral(w, I);
    }
}

} // namespace ostrel::generator
