// The weak-constraint bound: the counters of every weak constraint, the
// cost records of optimisation (the cost bound, the cost of the facts and
// of the deterministic part, the best cost so far), and the branch-and-bound
// inferences that propagation draws from them.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "generator/ground_program.h"
#include "generator/propagation.h"
#include "representation/search_interpretation.h"

namespace ostrel::generator {

class WeakConstraintBound {
public:
    // zeroCost: a record of the run's cost levels with every sum 0, whose
    // slots the weak constraints' weights are added to.
    WeakConstraintBound(const SearchProgram& program, PropagationCore& core, const COST& zeroCost,
                        const COST& costBound, const COST& initialCost, bool costBoundGiven);

    // --- optimisation state ------------------------------------------------
    unsigned costLevels() const { return levels; }
    // A record of the run's cost levels with every sum 0.
    const COST& zeroCost() const { return zeroCost_; }
    // The cost of the best model is known to be optimal: models of that
    // cost are being enumerated.  Set at the start when there are no cost
    // levels; never cleared.
    bool optimumKnown() const { return optimumKnown_; }
    void setOptimumKnown() { optimumKnown_ = true; }
    // The cost of the facts, and after an initial propagation the cost of
    // the deterministic part; a model of that cost is optimal.
    const COST& initialCost() const { return initialCost_; }
    void setInitialCost(const COST& cost) { initialCost_ = cost; }
    // The pruning bound: the cost bound at first, then the cost of the last
    // model found.  Null before the first run.
    const COST* bestCost() const { return bestCost_.get(); }
    // At the start of the initial propagation: the bound starts from the
    // cost bound while the optimum is not known ("-costbound=" makes it
    // known at once).
    void startRun();
    // A model of cost c was accepted.
    void modelFound(const COST& c)
    {
        if (!optimumKnown_ && bestCost_)
            *bestCost_ = c;
    }

    // --- cost tests ----------------------------------------------------------
    // Whether c may still lead to an acceptable model: below the best cost,
    // or not above it once the optimum is known.
    bool costAcceptable(const COST& c) const;
    // The same for c with weak constraint w's weight added.
    bool costAcceptableWith(const COST& c, std::uint32_t w) const;
    // Whether violating w, its one open literal left, would make c
    // unacceptable.
    bool possibleInferenceFromWeakConstraint(std::uint32_t w, const COST& c) const;

    // --- propagation ------------------------------------------------------------
    // Counters of every weak constraint from I; the weights of the violated
    // ones are added to I's cost.
    void InitWeakConstraints(GINTERPRET& I);
    // A literal of w became false.
    void WeakConstraintSatisfied(std::uint32_t w);
    // A literal of w (positive or under "not") became true.
    bool LiteralBecameTrue(std::uint32_t w, bool positive, GINTERPRET& I)
    {
        ClauseState& s = weakState[w];
        if (s.satisfied != 0)
            return true;
        if (positive)
            core.undo().write(s.undefinedPositive, s.undefinedPositive - 1);
        else
            core.undo().write(s.undefinedNegative, s.undefinedNegative - 1);
        return WeakConstraintStep(w, I);
    }
    // Derives the one open literal of weak constraint w so that w is
    // satisfied.
    void DeriveRemainingWeakLiteral(std::uint32_t w, GINTERPRET& I);
    // Every weak constraint with one open literal whose violation I's cost
    // cannot afford has that literal derived: once after a weak constraint
    // became violated (the pass), at the initial propagation, and after a
    // branch that ended above the best cost.
    void WeakConstraintPass(GINTERPRET& I);
    void InitialInferences(GINTERPRET& I);
    void InferFromBound(GINTERPRET& I);
    // A weak constraint became violated during this pass of propagation.
    bool inferencePending() const { return weakInferencePending; }
    void clearPendingInference() { weakInferencePending = false; }

    // --- what a lookahead reads of the costs ----------------------------------
    // While reads are noted (a lookahead whose record the memo may keep),
    // its tests of costs against the best cost are folded into the greatest
    // cost found acceptable and the least found unacceptable, beside the
    // cost the lookahead started from (`base`); the file note says why the
    // two decide every test.  A pass over every weak constraint (some
    // violation became unaffordable) reads the counters of all of them.
    struct CostReads {
        std::vector<std::uint64_t> base, greatestAcceptable, leastUnacceptable;
        bool acceptableRead = false, unacceptableRead = false;
        bool everyConstraintRead = false;
    };
    void startNotingReads(const COST& base);
    void stopNotingReads() { notingReads = false; }
    const CostReads& costReads() const { return reads; }
    // Whether base + v (one sum per slot of base) is acceptable now.
    bool acceptableAbove(const COST& base, const std::uint64_t* v) const;

    // Checked builds: the counters and the cost recounted from I, against
    // the cost the run started from.
    void setRunStartCost(const COST& c) { runStartCost = c; }
    void Verify(const GINTERPRET& I) const;
    const std::vector<ClauseState>& undoableState() const { return weakState; }

private:
    // A cost c compared with the best cost once, for the test of many weak
    // constraints' weights added to it (acceptableWith).  It holds while c
    // and the best cost stay as they are: the passes derive literals, which
    // only queues them.
    struct PreparedComparison {
        bool alwaysAcceptable = false;       // no best cost or no levels
        std::uint32_t first = COST::NO_SLOT; // highest slot where c and the best cost differ
        int firstSign = 0;                   // c against the best cost there; 0 when they are equal
        int nextSign = 0;                    // the same at the next slot below first where they differ
        const COST* cost = nullptr;
    };
    PreparedComparison prepareComparison(const COST& c) const;
    // costAcceptableWith(c, w) for the c of `compared`, in constant time.
    bool acceptableWith(const PreparedComparison& compared, std::uint32_t w) const;
    // Whether w's weight at its slot makes c unacceptable (the test of the
    // passes), checked against costAcceptableWith in checked builds.
    bool unaffordable(const PreparedComparison& compared, std::uint32_t w) const;
    // c with w's weight added, against the best cost: -1, 0 or 1.
    int compareWith(const COST& c, std::uint32_t w) const;
    bool acceptable(int comparison) const { return optimumKnown_ ? comparison <= 0 : comparison < 0; }

    bool WeakConstraintStep(std::uint32_t w, GINTERPRET& I);
    // Folds a test of cost c, with weak constraint w's weight added unless
    // w is none, into the reads being noted.
    static constexpr std::uint32_t none = UINT32_MAX;
    void noteComparison(const COST& c, std::uint32_t w, bool acceptable);
    // Adds w's weight to I's cost, logged on the cost trail.
    void addWeight(std::uint32_t w, GINTERPRET& I);
    // What deriving w's open literal (or a failure, w = none) rests on:
    // w's literals and the weak constraints violated so far.
    Reason boundReason(std::uint32_t w, const GINTERPRET& I);

    const SearchProgram& prog;
    PropagationCore& core;
    unsigned levels;
    COST zeroCost_;
    // Per weak constraint: the slot of its level in the cost records
    // (COST::NO_SLOT: none).
    std::vector<std::uint32_t> weakSlot;
    std::vector<ClauseState> weakState;
    std::vector<std::uint32_t> maxWeightAtSlot, heaviestAtSlot; // per slot: the heaviest weak constraint
    bool weakInferencePending = false;
    COST costBound, initialCost_;
    std::unique_ptr<COST> bestCost_;
    bool optimumKnown_;
    bool costBoundGiven;
    COST runStartCost;
    // The weak constraints in the order they became violated, with the size
    // of the interpretation's trail at each violation: the first
    // violatedCount are those of the present interpretation.
    std::vector<std::uint32_t> violated, violatedAt;
    std::uint32_t violatedCount = 0;
    bool notingReads = false;
    CostReads reads;
};

} // namespace ostrel::generator
