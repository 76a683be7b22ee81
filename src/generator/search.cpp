// The backtracking search.
//
// After the initial propagation, each level of the recursion chooses a
// literal, tries it in a nested level (assign, propagate, recurse, undo),
// then asserts its complement at its own level and chooses again, until no
// candidate is left: the interpretation is then total and is a candidate
// model.  Each branch point splits the remaining interpretations in two
// disjoint halves, so no interpretation is visited twice.
//
// The candidates come from the rules: an unsatisfied rule whose positive
// body is true offers the first open atom of its negative body (to be made
// false), or, when its whole body is true, the first open head atom (to be
// made true).  An atom is thus only chosen true where a rule supports it.
//
// With weak constraints the search is branch and bound: every model found
// lowers the best cost, and propagation prunes interpretations that cannot
// beat it; a model whose cost equals the cost of the deterministic part is
// optimal, and from then on the models of that cost are enumerated.
#include <algorithm>
#include <tuple>

#include "generator/model_generator.h"

void MODEL_GENERATOR::UndoLevel(GINTERPRET& I)
{
    if (memoEnabled)
        ForgetUndoneLookaheads(I);
    I.undoTrails();
    undo.leaveLevel();
    if (memoEnabled)
        MemoAfterUndo(I);
}

void MODEL_GENERATOR::Run()
{
    lastCandidateLevel = lastCheckLevel = 0;
    timers[GeneratorTimer::Total].start();
    timers[GeneratorTimer::FirstAnswerSet].start();
    stopCode = StopCode::None;
    GINTERPRET I(prog.atomCount, TV_UNDEFINED, costLevels);
    if (initialCost->levelCount() == costLevels)
        I.currentCost = *initialCost;
    runStartCost = I.currentCost;
    level = 0;
    std::fill(chosenAtoms.begin(), chosenAtoms.end(), 0);
    chosenList.clear();
    InitDataStructures(I);
    ResetHeadCycleFreeFlags();
    initiallyInconsistent = !InitialPropagation(I);
    *initialCost = I.currentCost;
    ResetLookaheadMemo(I);
    if (!initiallyInconsistent) {
        level = 1;
        I.logging = true;
        Search(I);
        I.logging = false;
    }
    if (answerSetsPrinted == 0)
        timers[GeneratorTimer::FirstAnswerSet].stop();
    timers[GeneratorTimer::Total].stop();
    undo.restoreAll();
    propagationQueue.clear();
    queueHead = 0;
    forcedQueue.clear();
    std::fill(chosenAtoms.begin(), chosenAtoms.end(), 0);
    chosenList.clear();
    ClearSupportCheckQueue();
    unfoundedSetValid = false;
    unfoundedSetRules.clear();
    memoEnabled = false;
    std::vector<LookaheadRecord>().swap(lookaheadMemo);
    std::vector<std::vector<std::pair<std::uint32_t, std::uint32_t>>>().swap(memoWatchers);
    std::vector<std::uint32_t>().swap(memoStamp);
}

bool MODEL_GENERATOR::InitialPropagation(GINTERPRET& I)
{
    if (!optimumKnown) {
        bestCost = std::make_unique<COST>(*costBound);
        if (costBoundGiven)
            optimumKnown = true;
    }
    for (std::uint32_t a = 0; a < prog.atomCount; ++a) {
        if (potentialSupport[a] != 0 || prog.isAggregate(a) || I.truth[a] != TV_UNDEFINED)
            continue;
        if (!inSomeBody[a]) {
            I.setTruthValue(a, TV_FALSE);
        } else {
            ++counters.k[9];
            I.setTruthValue(a, TV_FALSE);
            propagationQueue.emplace_back(TV_FALSE, a);
        }
    }
    for (std::uint32_t r = 0; r < prog.rules.size(); ++r) {
        const RuleState& s = ruleState[r];
        if (s.undefinedHead + s.undefinedPositive + s.undefinedNegative - s.mustBeTruePositive <= 1 &&
            !Propagate_DeriveFromRule(r, I))
            return false;
    }
    if (!wellFoundedOnly) {
        const auto& K = prog.constraints;
        for (std::uint32_t c = 0; c < K.size(); ++c) {
            const ClauseState& s = constraintState[c];
            std::uint32_t open = s.undefinedPositive + s.undefinedNegative;
            if (open >= 2)
                continue;
            if (open == 0)
                return false;
            if (s.undefinedPositive == 1) {
                for (std::uint32_t i = K.start[c]; i < K.neg[c]; ++i)
                    if (I.truth[K.lits[i]] == TV_UNDEFINED) {
                        Propagate_Derive_False(K.lits[i], I);
                        break;
                    }
            } else {
                for (std::uint32_t i = K.neg[c]; i < K.start[c + 1]; ++i)
                    if (I.truth[K.lits[i]] == TV_UNDEFINED) {
                        Propagate_Derive_MustBeTrue(K.lits[i], I);
                        break;
                    }
            }
        }
        for (std::uint32_t w = 0; w < prog.weakConstraints.size(); ++w) {
            const ClauseState& s = weakState[w];
            if (s.undefinedPositive + s.undefinedNegative == 1 && !costAcceptableWith(I.currentCost, w))
                DeriveRemainingWeakLiteral(w, I);
        }
    }
    return Propagate(I);
}

// The plain candidate search: scans the rules from the cursor, wrapping
// around once, for an unsatisfied rule whose positive body is true.
bool MODEL_GENERATOR::FindPlainCandidate(std::uint32_t& cursor, std::uint32_t& atom, bool& complement,
                                         const GINTERPRET& I) const
{
    const auto& R = prog.rules;
    const std::uint32_t n = R.size();
    for (std::uint32_t k = 0; k < n; ++k) {
        std::uint32_t r = cursor + k < n ? cursor + k : cursor + k - n;
        const RuleState& s = ruleState[r];
        if (s.satisfied != 0 || s.undefinedPositive != 0)
            continue;
        if (opts.negPTs && s.undefinedNegative != 0) {
            for (std::uint32_t i = R.neg[r]; i < R.start[r + 1]; ++i)
                if (I.truth[R.lits[i]] == TV_UNDEFINED) {
                    cursor = r;
                    atom = R.lits[i];
                    complement = true;
                    return true;
                }
            continue;
        }
        for (std::uint32_t i = R.start[r]; i < R.pos[r]; ++i)
            if (I.truth[R.lits[i]] == TV_UNDEFINED) {
                cursor = r;
                atom = R.lits[i];
                complement = false;
                return true;
            }
    }
    return false;
}

void MODEL_GENERATOR::Search(GINTERPRET& I)
{
    if (level > maxRecursionLevel) {
        maxRecursionLevel = level;
        if (opts.statsLevel > 1)
            levelVisits.push_back(1);
    } else if (opts.statsLevel > 1 && level >= 1 && level - 1 < levelVisits.size()) {
        ++levelVisits[level - 1];
    }

    if (!ForwardPartialCheck(I))
        return;

    // The first candidate: the front of the lookahead's cache, or the plain
    // scan over the rules.
    std::uint32_t cursor = 0, atom = 0;
    bool complement = false;
    HeuristicPT pt(*this, I);
    timers[GeneratorTimer::Lookahead].start();
    bool found;
    if (opts.OH) {
        ClearCandidateArrays();
        const bool consistent = pt.createPTs();
        if (criterionFailed()) {
            timers[GeneratorTimer::Lookahead].stop();
            return;
        }
        if (!consistent) {
            ++pruningLookaheads;
            timers[GeneratorTimer::Lookahead].stop();
            return;
        }
        if (pt.cache.empty()) {
            found = false;
        } else if (!NextFromCache(pt, found) || criterionFailed()) {
            timers[GeneratorTimer::Lookahead].stop();
            return;
        }
    } else {
        found = FindPlainCandidate(cursor, atom, complement, I);
        if (found)
            ++choicePoints;
    }
    timers[GeneratorTimer::Lookahead].stop();
    if (!found) {
        HandleCandidate(I);
        return;
    }

    bool consistentBranch = false;
    COST before;
    for (;;) {
        bool literalFirst = true;
        if (opts.OH) {
            const HeuristicItem& front = pt.cache.front();
            atom = front.atom;
            complement = front.complementFlag;
            // The complement goes first when its lookahead looked better.
            if (opts.canChooseComplPT && front.complement && !opts.criteria.empty() &&
                comparator().compareRecords(front.counters, *front.complement) < 0)
                literalFirst = false;
            if (criterionFailed())
                return;
        }
        if (!optimumKnown)
            before = I.currentCost;
        SearchBranch(consistentBranch, literalFirst, atom, complement, I);
        if (unwinding())
            return;
        if (stopCode == StopCode::NotMinimal) {
            if (checks.modelCheck && !chosenList.empty()) {
                if (BacktrackingCheck(I))
                    return;
            } else {
                stopCode = StopCode::None;
            }
        }
        if (!optimumKnown && bestCost) {
            if (I.currentCost == *bestCost)
                return;
            if (compareCost(before, *bestCost) > 0) {
                const auto& K = prog.weakConstraints;
                for (std::uint32_t w = 0; w < K.size(); ++w) {
                    if (weakState[w].satisfied == 0 && possibleInferenceFromWeakConstraint(w, I.currentCost))
                        DeriveRemainingWeakLiteral(w, I);
                }
            }
        }
        // The other side, at this level: false after a positive literal,
        // must-be-true after a negative one (mirrored when the complement
        // went first).
        const bool otherIsFalse = (literalFirst != complement);
        const int code = I.truth[atom];
        if (code != TV_UNDEFINED) {
            bool agrees = otherIsFalse ? code == TV_FALSE : (code > 3 || code == TV_MUST_BE_TRUE);
            if (!agrees)
                return;
        } else if (otherIsFalse) {
            Propagate_Derive_False(atom, I);
        } else {
            Propagate_Derive_MustBeTrue(atom, I);
        }
        if (!Propagate(I))
            return;
        timers[GeneratorTimer::Lookahead].start();
        bool consistent = true;
        if (opts.OH) {
            pt.cache.erase(pt.cache.begin());
            consistent = NextFromCache(pt, found) && !criterionFailed();
        } else {
            found = FindPlainCandidate(cursor, atom, complement, I);
        }
        timers[GeneratorTimer::Lookahead].stop();
        if (!consistent)
            return;
        if (!found) {
            HandleCandidate(I);
            return;
        }
    }
}

void MODEL_GENERATOR::SearchBranch(bool& consistentBranch, bool literalFirst, std::uint32_t atom,
                                   bool complement, GINTERPRET& I)
{
    I.trail.emplace_back(-1, 0);
    I.costTrail.emplace_back(-1, 0);
    const std::size_t chosenLength = chosenList.size();
    ++level;
    undo.enterLevel();
#ifdef OSTREL_CHECKED
    auto snapshot = std::make_tuple(ruleState, constraintState, weakState, potentialSupport, aggregateState,
                                    source, lostCount, lostProcessed);
    std::vector<int> truthBefore(I.truth);
    unsigned mbtBefore = I.mustBeTrueCount;
    COST costBefore = I.currentCost;
#endif

    ++counters.k[9];
    if (literalFirst && !complement) {
        I.setTruthValue(atom, TV_TRUE);
        propagationQueue.emplace_back(TV_TRUE, atom);
        chosenAtoms[atom] = 1;
        chosenList.push_back(atom);
        if (inHeadCycle(atom))
            ++counters.k[11];
    } else if (literalFirst == complement) {
        // negative literal itself, or the complement of a positive literal
        I.setTruthValue(atom, TV_FALSE);
        propagationQueue.emplace_back(TV_FALSE, atom);
    } else {
        ++counters.k[3];
        if (potentialSupport[atom] == 2)
            ++counters.k[4];
        else if (potentialSupport[atom] == 3)
            ++counters.k[5];
        I.setTruthValue(atom, TV_MUST_BE_TRUE);
        ++I.mustBeTrueCount;
        propagationQueue.emplace_back(TV_MUST_BE_TRUE, atom);
    }

    if (Propagate(I)) {
        if (!consistentBranch) {
            consistentBranch = true;
            ++internalChoicePoints;
        }
        Search(I);
        if (unwinding())
            return;
    } else {
        ++inconsistentChoices;
    }

    --level;
    UndoLevel(I);
#ifdef OSTREL_CHECKED
    if (snapshot != std::make_tuple(ruleState, constraintState, weakState, potentialSupport, aggregateState,
                                    source, lostCount, lostProcessed) ||
        truthBefore != I.truth || mbtBefore != I.mustBeTrueCount || !(costBefore == I.currentCost))
        VerifyUndoFailure();
#endif
    while (chosenList.size() > chosenLength) {
        chosenAtoms[chosenList.back()] = 0;
        chosenList.pop_back();
    }
}

void MODEL_GENERATOR::HandleCandidate(GINTERPRET& I)
{
    ++candidates;
    lastCandidateLevel = level;
    // Every atom still undefined is false.  Must-be-true atoms are passed
    // over rather than ending the candidate at once: a must-be-true
    // aggregate atom can still become true when its open elements turn
    // false.  An ordinary one cannot, so any left at the end mean no model.
    for (std::uint32_t a = 0; a < prog.atomCount; ++a) {
        if (I.truth[a] != TV_UNDEFINED)
            continue;
        Propagate_Derive_False(a, I);
        if (!Propagate(I)) {
            unfoundedSetValid = false;
            return;
        }
    }
    if (I.mustBeTrueCount != 0) {
        unfoundedSetValid = false;
        return;
    }
    bool modelCheckFailed = false;
    if (checks.modelCheck && !chosenList.empty() && !(checks.supportCheck && checks.headCycleFree)) {
        ++modelChecks;
        timers[GeneratorTimer::ModelCheck].start();
        bool minimal = CallModelChecker(I);
        timers[GeneratorTimer::ModelCheck].stop();
        if (!minimal) {
            modelCheckFailed = true;
            if (unfoundedSetValid)
                SetUnfoundedWitness(I);
            stopCode = StopCode::NotMinimal;
            unfoundedSetRules.clear();
        }
    }
    if (checkCallback && stopCode != StopCode::NotMinimal) {
        timers[GeneratorTimer::Callbacks].start();
        bool accepted = checkCallback(this, groundInterpretationTrue, &I);
        timers[GeneratorTimer::Callbacks].stop();
        if (!accepted) {
            stopCode = StopCode::NotMinimal;
            unfoundedSetValid = false;
        }
    }
    if (stopCode != StopCode::NotMinimal)
        ModelFound(I);
    if (!modelCheckFailed)
        unfoundedSetValid = false;
}

bool MODEL_GENERATOR::CallModelChecker(GINTERPRET& I)
{
    const ModelCheckerHooks& checker = opts.modelChecker;
    if (!checker.modelCheck)
        return true;
    I.logging = false;
    bool minimal = checker.modelCheck(I, rules, checks.headCycleFree, depgraph.get(), chosenAtoms.data(),
                                      opts.modelCheckMethod, unfoundedSet.data(), &unfoundedSetValid);
    I.logging = true;
    return minimal;
}

// The first atom of the last unfounded set that is true or must-be-true.
void MODEL_GENERATOR::SetUnfoundedWitness(const GINTERPRET& I)
{
    for (std::uint32_t a = 0; a < prog.atomCount; ++a)
        if (unfoundedSet[a] && I.isTrueOrMBT(a)) {
            unfoundedWitness = a;
            return;
        }
}

// Forward partial check: once a candidate was rejected and a level on the
// way back passed its check, the partial interpretation is checked again a
// third of the way from that level down to the level of the last candidate.
// False when it is not minimal (stopCode is then NotMinimal).
bool MODEL_GENERATOR::ForwardPartialCheck(GINTERPRET& I)
{
    if (!checks.modelCheck || !opts.OPf || chosenList.empty() || !hasHeadCycle)
        return true;
    const unsigned b = lastCheckLevel, c = lastCandidateLevel;
    if (b == 0)
        return true;
    const unsigned t = b + (c - b) / 3;
    if (t <= b || level != t)
        return true;
    ++forwardChecks;
    timers[GeneratorTimer::PartialCheck].start();
    bool minimal = CallModelChecker(I);
    timers[GeneratorTimer::PartialCheck].stop();
    if (minimal)
        return true;
    ++forwardChecksFailed;
    stopCode = StopCode::NotMinimal;
    unfoundedSetRules.clear();
    SetUnfoundedWitness(I);
    return false;
}

// After a rejected candidate, on the way back: the level stays rejected
// (true) while the last unfounded set is still unfounded here, or while its
// partial interpretation fails the check; otherwise the search goes on at
// this level (false, stopCode cleared).
bool MODEL_GENERATOR::BacktrackingCheck(GINTERPRET& I)
{
    timers[GeneratorTimer::PartialCheck].start();
    ++backtrackingChecks;
    if (unfoundedSetValid && opts.modelChecker.checkUnfoundedSet && opts.modelChecker.recheckUnfoundedSet) {
        std::int64_t witness = -1;
        if (unfoundedWitness < prog.atomCount && unfoundedSet[unfoundedWitness] &&
            I.isTrueOrMBT(unfoundedWitness))
            witness = unfoundedWitness;
        for (std::uint32_t a = unfoundedWitness + 1; witness < 0 && a < prog.atomCount; ++a)
            if (unfoundedSet[a] && I.isTrueOrMBT(a))
                witness = a;
        if (witness >= 0) {
            unfoundedWitness = static_cast<unsigned>(witness);
            timers[GeneratorTimer::QuickCheck].start();
            bool stillUnfounded =
                unfoundedSetRules.empty()
                    ? opts.modelChecker.checkUnfoundedSet(unfoundedSet.data(), I, rules, &unfoundedSetRules)
                    : opts.modelChecker.recheckUnfoundedSet(unfoundedSet.data(), I, unfoundedSetRules);
            timers[GeneratorTimer::QuickCheck].stop();
            if (stillUnfounded) {
                ++quickChecks;
                timers[GeneratorTimer::PartialCheck].stop();
                return true;
            }
        }
    }
    bool minimal = CallModelChecker(I);
    unfoundedSetRules.clear();
    timers[GeneratorTimer::PartialCheck].stop();
    if (!minimal)
        return true;
    lastCheckLevel = level;
    stopCode = StopCode::None;
    return false;
}

void MODEL_GENERATOR::ModelFound(GINTERPRET& I)
{
    if (!optimumKnown && bestCost)
        *bestCost = I.currentCost;
    if (costLevels != 0 || hasWeakConstraints) {
        if (!bestModel)
            bestModel = std::make_unique<GINTERPRET>();
        bestModel->truth = I.truth;
        bestModel->mustBeTrueCount = I.mustBeTrueCount;
        bestModel->currentCost = I.currentCost;
    }
    if (optimumKnown) {
        ++answerSetsComputed;
    } else if (costLevels == 0 || I.currentCost == *initialCost) {
        optimumKnown = true;
        ++answerSetsComputed;
    }
    if (!answerSetCallback)
        return;
    AnswerSetReply reply = AnswerSetReply::Continue;
    timers[GeneratorTimer::Callbacks].start();
    if (!hasWeakConstraints)
        reply = answerSetCallback(this, groundInterpretationTrue, &I);
    else if (optimumKnown || traceCosts || costBoundGiven)
        reply = answerSetCallback(this, groundInterpretationTrue, bestModel.get());
    timers[GeneratorTimer::Callbacks].stop();
    TakeReply(reply);
}

void MODEL_GENERATOR::TakeReply(AnswerSetReply reply)
{
    if (reply == AnswerSetReply::Printed || reply == AnswerSetReply::PrintedAndStop) {
        if (++answerSetsPrinted == 1)
            timers[GeneratorTimer::FirstAnswerSet].stop();
        if (modelLimit != 0 && static_cast<unsigned>(modelLimit) == answerSetsPrinted)
            stopCode = StopCode::Stop;
    }
    if (reply == AnswerSetReply::Stop || reply == AnswerSetReply::PrintedAndStop)
        stopCode = StopCode::Stop;
}

void MODEL_GENERATOR::ReportBestModel()
{
    if (!answerSetCallback)
        return;
    const bool noneYet = answerSetsPrinted == 0;
    timers[GeneratorTimer::Total].start();
    if (noneYet)
        timers[GeneratorTimer::FirstAnswerSet].start();
    timers[GeneratorTimer::Callbacks].start();
    const AnswerSetReply reply = answerSetCallback(this, groundInterpretationTrue, bestModel.get());
    timers[GeneratorTimer::Callbacks].stop();
    TakeReply(reply);
    if (noneYet && answerSetsPrinted == 0)
        timers[GeneratorTimer::FirstAnswerSet].stop();
    timers[GeneratorTimer::Total].stop();
}

bool MODEL_GENERATOR::ComputeWellFounded(bool wf, GINTERPRET& result)
{
    wellFoundedOnly = wf;
    GINTERPRET I(prog.atomCount, TV_UNDEFINED, costLevels);
    runStartCost = I.currentCost;
    level = 0;
    std::fill(chosenAtoms.begin(), chosenAtoms.end(), 0);
    chosenList.clear();
    InitDataStructures(I);
    initiallyInconsistent = !InitialPropagation(I);
    undo.restoreAll();
    propagationQueue.clear();
    queueHead = 0;
    std::fill(chosenAtoms.begin(), chosenAtoms.end(), 0);
    chosenList.clear();
    ClearSupportCheckQueue();
    result = std::move(I);
    return !initiallyInconsistent;
}
