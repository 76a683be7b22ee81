// Propagation over rules and constraints.
//
// Every change of a truth code is queued as (new code, atom); the handler of
// the code walks the atom's occurrence lists and updates the counters of the
// rules and constraints it meets.  From the counters it sees at once when a
// clause is satisfied, violated or has one open literal left, and derives
// that literal.  Besides, each atom counts the rules that can still support
// it (potentialSupport): at 0 an undefined atom is false, at 1 a true or
// must-be-true atom forces that last rule to support it.
//
// For  a v b :- c.  with c true and b false, the rule has one open literal:
// a is made true.  For a must-be-true atom a whose only rule is that one,
// b is made false and c must-be-true.
#include "generator/model_generator.h"

// --- assignment primitives ------------------------------------------------

void MODEL_GENERATOR::Propagate_Derive_False(std::uint32_t a, GINTERPRET& I)
{
    ++counters.k[9];
    I.setTruthValue(a, TV_FALSE);
    propagationQueue.emplace_back(TV_FALSE, a);
}

void MODEL_GENERATOR::Propagate_Derive_MustBeTrue(std::uint32_t a, GINTERPRET& I)
{
    ++counters.k[9];
    ++counters.k[3];
    if (potentialSupport[a] == 2)
        ++counters.k[4];
    else if (potentialSupport[a] == 3)
        ++counters.k[5];
    I.setTruthValue(a, TV_MUST_BE_TRUE);
    ++I.mustBeTrueCount;
    propagationQueue.emplace_back(TV_MUST_BE_TRUE, a);
}

void MODEL_GENERATOR::Promote(std::uint32_t a, GINTERPRET& I)
{
    ++counters.k[0];
    if (potentialSupport[a] == 2)
        ++counters.k[1];
    else if (potentialSupport[a] == 3)
        ++counters.k[2];
    I.setTruthValue(a, TV_TRUE_FROM_MBT);
    --I.mustBeTrueCount;
    propagationQueue.emplace_back(TV_TRUE_FROM_MBT, a);
}

void MODEL_GENERATOR::MakeTrue(std::uint32_t a, GINTERPRET& I)
{
    ++counters.k[9];
    I.setTruthValue(a, TV_TRUE);
    propagationQueue.emplace_back(TV_TRUE, a);
}

// --- the queue loop ---------------------------------------------------------

bool MODEL_GENERATOR::Propagate(GINTERPRET& I)
{
    for (;;) {
        weakInferencePending = false;
        while (queueHead < propagationQueue.size()) {
            auto [kind, a] = propagationQueue[queueHead++];
            bool ok = true;
            switch (kind) {
            case TV_FALSE:
                ok = PropagateFalse(a, I);
                break;
            case TV_MUST_BE_TRUE:
                ok = PropagateMustBeTrue(a, I);
                break;
            case TV_TRUE_FROM_MBT:
                ok = PropagateTrueFromMustBeTrue(a, I);
                break;
            case TV_TRUE:
                ok = PropagatePositiveFromUndefined(a, I);
                break;
            default:
                break;
            }
            if (!ok) {
                propagationQueue.clear();
                queueHead = 0;
                ClearSupportCheckQueue();
                return false;
            }
        }
        propagationQueue.clear();
        queueHead = 0;
        if (supportCheckActive && !RunQueuedSupportChecks(I)) {
            propagationQueue.clear();
            queueHead = 0;
            ClearSupportCheckQueue();
            return false;
        }
        if (weakInferencePending && !wellFoundedOnly)
            WeakConstraintPass(I);
        if (propagationQueue.empty()) {
#ifdef OSTREL_CHECKED
            VerifyCounters(I);
#endif
            return true;
        }
    }
}

bool MODEL_GENERATOR::PropagateForced(GINTERPRET& I)
{
    bool contradiction = false;
    for (std::size_t i = 0; i < forcedQueue.size() && !contradiction; ++i) {
        auto [kind, a] = forcedQueue[i];
        int code = I.truth[a];
        if (kind == TV_FALSE) {
            if (code == TV_UNDEFINED)
                Propagate_Derive_False(a, I);
            else if (code != TV_FALSE)
                contradiction = true;
        } else if (kind == TV_MUST_BE_TRUE) {
            if (code == TV_UNDEFINED)
                Propagate_Derive_MustBeTrue(a, I);
            else if (code == TV_FALSE)
                contradiction = true;
        }
    }
    forcedQueue.clear();
    if (contradiction) {
        propagationQueue.clear();
        queueHead = 0;
        return false;
    }
    return Propagate(I);
}

// --- steps on rules -----------------------------------------------------------

// Rule r can no longer support head atom h.
bool MODEL_GENERATOR::WithdrawSupport(std::uint32_t h, GINTERPRET& I)
{
    WriteCell(potentialSupport[h], potentialSupport[h] - 1);
    if (supportCheckActive && I.truth[h] != TV_FALSE)
        QueueComponentForSupportCheck(h);
    switch (potentialSupport[h]) {
    case 1:
        if (I.isTrueOrMBT(h))
            return Propagate_OnePotentiallySupportingRule(h, I);
        break;
    case 0:
        // No rule can support h any more.  A true h is no answer-set atom
        // either: with positive candidates alone, an atom can be chosen true
        // from a rule whose "not" literal it then falsifies itself.
        if (I.truth[h] == TV_UNDEFINED)
            Propagate_Derive_False(h, I);
        else if (I.isTrueOrMBT(h))
            return false;
        break;
    case 2:
        if (I.truth[h] == TV_MUST_BE_TRUE) {
            ++counters.k[4];
            ++counters.k[2];
        }
        break;
    case 3:
        if (I.truth[h] == TV_MUST_BE_TRUE)
            ++counters.k[5];
        break;
    default:
        break;
    }
    return true;
}

// Rule r stops supporting the atom its supportedHead designates.
bool MODEL_GENERATOR::LoseSupportedAtom(std::uint32_t r, GINTERPRET& I)
{
    RuleState& s = ruleState[r];
    std::uint32_t u = prog.rules.lits[prog.rules.start[r] + s.supportedHead - 1];
    WriteCell(potentialSupport[u], potentialSupport[u] - 1);
    if (supportCheckActive)
        QueueComponentForSupportCheck(u);
    if (potentialSupport[u] == 0)
        return false;
    WriteCell(s.supportedHead, 0);
    return true;
}

bool MODEL_GENERATOR::Propagate_RuleBecomesSatisfiedByBody(std::uint32_t r, GINTERPRET& I)
{
    if (supportCheckActive && ruleHasCheckedHead[r])
        SupportLost(r, UINT32_MAX);
    RuleState& s = ruleState[r];
    if (s.satisfied == 0) {
        ++counters.k[6];
        if (s.undefinedHead == 0 || s.undefinedPositive + s.undefinedNegative == s.mustBeTruePositive)
            ++counters.k[7];
        WriteCell(s.satisfied, 1);
        const auto& R = prog.rules;
        for (std::uint32_t i = R.start[r]; i < R.pos[r]; ++i)
            if (!WithdrawSupport(R.lits[i], I))
                return false;
        return true;
    }
    if (s.satisfied == 2)
        WriteCell(s.satisfied, 3);
    if (s.supportedHead != 0)
        return LoseSupportedAtom(r, I);
    return true;
}

bool MODEL_GENERATOR::Propagate_RuleSatisfaction_AdjustPotentialSupport(std::uint32_t r, std::uint32_t t,
                                                                        GINTERPRET& I)
{
    const auto& R = prog.rules;
    for (std::uint32_t i = R.start[r]; i < R.pos[r]; ++i) {
        std::uint32_t h = R.lits[i];
        if (h == t)
            WriteCell(ruleState[r].supportedHead, i - R.start[r] + 1);
        else if (!WithdrawSupport(h, I))
            return false;
    }
    return true;
}

// Head atom t of rule r became true (code 4 or 8).
bool MODEL_GENERATOR::HeadAtomBecameTrue(std::uint32_t r, std::uint32_t t, GINTERPRET& I)
{
    if (supportCheckActive && ruleHasCheckedHead[r])
        SupportLost(r, t);
    RuleState& s = ruleState[r];
    if (s.satisfied == 1) {
        WriteCell(s.satisfied, 3);
        return true;
    }
    if (s.satisfied != 0) {
        if (s.supportedHead != 0)
            return LoseSupportedAtom(r, I);
        return true;
    }
    ++counters.k[6];
    if (s.undefinedHead == 0 || s.undefinedPositive + s.undefinedNegative == s.mustBeTruePositive)
        ++counters.k[7];
    WriteCell(s.satisfied, 2);
    if (s.undefinedPositive == 0 && s.undefinedNegative == 0 && !headCycleFree[r])
        ++counters.k[10];
    return Propagate_RuleSatisfaction_AdjustPotentialSupport(r, t, I);
}

bool MODEL_GENERATOR::Propagate_DeriveFromRule(std::uint32_t r, GINTERPRET& I)
{
    const auto& R = prog.rules;
    const RuleState& s = ruleState[r];
    auto firstWithCode = [&](std::uint32_t from, std::uint32_t to, int code) -> std::int64_t {
        for (std::uint32_t i = from; i < to; ++i)
            if (I.truth[R.lits[i]] == code)
                return R.lits[i];
        return -1;
    };
    if (s.mustBeTruePositive != 0) {
        if (s.undefinedHead == 1) {
            std::int64_t h = firstWithCode(R.start[r], R.pos[r], TV_UNDEFINED);
            if (h >= 0)
                Propagate_Derive_MustBeTrue(static_cast<std::uint32_t>(h), I);
            return true;
        }
        if (s.undefinedPositive - s.mustBeTruePositive == 1) {
            if (!wellFoundedOnly) {
                std::int64_t b = firstWithCode(R.pos[r], R.neg[r], TV_UNDEFINED);
                if (b >= 0)
                    Propagate_Derive_False(static_cast<std::uint32_t>(b), I);
            }
            return true;
        }
    } else {
        if (s.undefinedHead == 1) {
            for (std::uint32_t i = R.start[r]; i < R.pos[r]; ++i) {
                std::uint32_t h = R.lits[i];
                int code = I.truth[h];
                if (code == TV_UNDEFINED || code == TV_MUST_BE_TRUE) {
                    if (code == TV_UNDEFINED)
                        MakeTrue(h, I);
                    else
                        Promote(h, I);
                    if (inHeadCycle(h))
                        ++counters.k[11];
                    break;
                }
            }
            return true;
        }
        if (s.undefinedPositive == 1) {
            if (!wellFoundedOnly) {
                std::int64_t b = firstWithCode(R.pos[r], R.neg[r], TV_UNDEFINED);
                if (b >= 0)
                    Propagate_Derive_False(static_cast<std::uint32_t>(b), I);
            }
            return true;
        }
    }
    if (s.undefinedNegative != 1)
        return false; // every head atom false and the body true
    if (!wellFoundedOnly) {
        std::int64_t b = firstWithCode(R.neg[r], R.start[r + 1], TV_UNDEFINED);
        if (b >= 0)
            Propagate_Derive_MustBeTrue(static_cast<std::uint32_t>(b), I);
    }
    return true;
}

// A rule with a true body and a must-be-true head atom supports that atom,
// unless another head atom is (or becomes) true.
bool MODEL_GENERATOR::MustBeTruePromotion(std::uint32_t r, GINTERPRET& I)
{
    const RuleState& s = ruleState[r];
    if (s.mustBeTrueHead == 0 || s.undefinedPositive != 0 || s.undefinedNegative != 0 || wellFoundedOnly)
        return true;
    const auto& R = prog.rules;
    for (std::uint32_t i = R.start[r]; i < R.pos[r]; ++i) {
        std::uint32_t h = R.lits[i];
        int code = I.truth[h];
        if (code > 3)
            return true;
        if (code != TV_MUST_BE_TRUE)
            continue;
        if (potentialSupport[h] == 1 && s.mustBeTrueHead > 1)
            return false;
        for (std::uint32_t j = i + 1; j < R.pos[r]; ++j)
            if (I.truth[R.lits[j]] > 3)
                return true;
        Promote(h, I);
        if (inHeadCycle(h))
            ++counters.k[11];
        chosenAtoms[h] = 1;
        chosenList.push_back(h);
        return true;
    }
    return true;
}

// The unit check of an unsatisfied rule, or (promoteOtherwise) the
// must-be-true promotion when the rule is not unit.
bool MODEL_GENERATOR::RuleUnitOrPromote(std::uint32_t r, GINTERPRET& I, bool promoteOtherwise)
{
    const RuleState& s = ruleState[r];
    if (s.undefinedHead + s.undefinedPositive + s.undefinedNegative - s.mustBeTruePositive < 2)
        return Propagate_DeriveFromRule(r, I);
    if (promoteOtherwise)
        return MustBeTruePromotion(r, I);
    return true;
}

bool MODEL_GENERATOR::Propagate_OnePotentiallySupportingRule(std::uint32_t a, GINTERPRET& I)
{
    const auto& R = prog.rules;
    std::int64_t found = -1;
    for (const std::uint32_t *it = headOccurrences.begin(a), *itEnd = headOccurrences.end(a); it != itEnd;
         ++it) {
        const RuleState& s = ruleState[*it];
        if (s.supportedHead != 0) {
            if (R.lits[R.start[*it] + s.supportedHead - 1] == a) {
                found = *it;
                break;
            }
        } else if (s.satisfied == 0) {
            found = *it;
            break;
        }
    }
    if (found < 0)
        return true;
    std::uint32_t r = static_cast<std::uint32_t>(found);
    if (ruleState[r].mustBeTrueHead > 1)
        return false;
    for (std::uint32_t i = R.pos[r]; i < R.neg[r]; ++i)
        if (I.truth[R.lits[i]] == TV_FALSE)
            return false;
    for (std::uint32_t i = R.neg[r]; i < R.start[r + 1]; ++i)
        if (I.isTrueOrMBT(R.lits[i]))
            return false;
    for (std::uint32_t i = R.start[r]; i < R.pos[r]; ++i) {
        std::uint32_t h = R.lits[i];
        if (h == a || I.truth[h] == TV_FALSE)
            continue;
        if (I.truth[h] != TV_UNDEFINED)
            return false;
        Propagate_Derive_False(h, I);
    }
    for (std::uint32_t i = R.pos[r]; i < R.neg[r]; ++i) {
        std::uint32_t b = R.lits[i];
        int code = I.truth[b];
        if (code == TV_FALSE)
            return false;
        if (code == TV_UNDEFINED)
            Propagate_Derive_MustBeTrue(b, I);
    }
    for (std::uint32_t i = R.neg[r]; i < R.start[r + 1]; ++i) {
        std::uint32_t b = R.lits[i];
        int code = I.truth[b];
        if (code == TV_FALSE)
            continue;
        if (code != TV_UNDEFINED)
            return false;
        Propagate_Derive_False(b, I);
    }
    return true;
}

// --- steps on constraints ---------------------------------------------------------

bool MODEL_GENERATOR::ConstraintUnitStep(std::uint32_t c, GINTERPRET& I)
{
    const ClauseState& s = constraintState[c];
    std::uint32_t open = s.undefinedPositive + s.undefinedNegative;
    if (open > 1)
        return true;
    if (open == 0)
        return false;
    if (!wellFoundedOnly)
        Propagate_DeriveFromConstraint(c, I);
    return true;
}

bool MODEL_GENERATOR::Propagate_DeriveFromConstraint(std::uint32_t c, GINTERPRET& I)
{
    const auto& K = prog.constraints;
    const ClauseState& s = constraintState[c];
    if (s.undefinedPositive == 1) {
        if (!wellFoundedOnly)
            for (std::uint32_t i = K.start[c]; i < K.neg[c]; ++i)
                if (I.truth[K.lits[i]] == TV_UNDEFINED) {
                    Propagate_Derive_False(K.lits[i], I);
                    break;
                }
        return true;
    }
    if (s.undefinedNegative != 1)
        return false;
    if (!wellFoundedOnly)
        for (std::uint32_t i = K.neg[c]; i < K.start[c + 1]; ++i)
            if (I.truth[K.lits[i]] == TV_UNDEFINED) {
                Propagate_Derive_MustBeTrue(K.lits[i], I);
                break;
            }
    return true;
}

// --- the four handlers ---------------------------------------------------------------

bool MODEL_GENERATOR::PropagateFalse(std::uint32_t a, GINTERPRET& I)
{
    if (prog.isAggregate(a))
        PropagateFalseAggregate(a, I);
    else if (!aggregateOccurrences.empty(a) && !PropagateInAggregate(a, I, false))
        return false;

    for (const std::uint32_t *it = positiveBodyOccurrences.begin(a), *itEnd = positiveBodyOccurrences.end(a);
         it != itEnd; ++it)
        if (!Propagate_RuleBecomesSatisfiedByBody(*it, I))
            return false;
    for (const std::uint32_t *it = positiveConstraintOccurrences.begin(a),
                             *itEnd = positiveConstraintOccurrences.end(a);
         it != itEnd; ++it) {
        if (constraintState[*it].satisfied == 0) {
            WriteCell(constraintState[*it].satisfied, 1);
            ++counters.k[6];
            ++counters.k[7];
        }
    }
    for (const std::uint32_t *it = positiveWeakOccurrences.begin(a), *itEnd = positiveWeakOccurrences.end(a);
         it != itEnd; ++it)
        WeakConstraintSatisfied(*it);
    for (const std::uint32_t *it = negativeBodyOccurrences.begin(a), *itEnd = negativeBodyOccurrences.end(a);
         it != itEnd; ++it) {
        std::uint32_t r = *it;
        RuleState& s = ruleState[r];
        if (s.satisfied != 0 && s.satisfied != 2)
            continue;
        WriteCell(s.undefinedNegative, s.undefinedNegative - 1);
        if (s.satisfied == 2) {
            if (s.undefinedPositive == 0 && s.undefinedNegative == 0 && !headCycleFree[r])
                ++counters.k[10];
            continue;
        }
        if (!RuleUnitOrPromote(r, I, true))
            return false;
        if (s.undefinedPositive + s.undefinedNegative == s.mustBeTruePositive)
            ++counters.k[8];
    }
    for (const std::uint32_t *it = headOccurrences.begin(a), *itEnd = headOccurrences.end(a); it != itEnd;
         ++it) {
        RuleState& s = ruleState[*it];
        if (s.satisfied != 0)
            continue;
        WriteCell(s.undefinedHead, s.undefinedHead - 1);
        if (!RuleUnitOrPromote(*it, I, false))
            return false;
        if (s.undefinedHead == 0)
            ++counters.k[8];
    }
    for (const std::uint32_t *it = negativeConstraintOccurrences.begin(a),
                             *itEnd = negativeConstraintOccurrences.end(a);
         it != itEnd; ++it) {
        ClauseState& s = constraintState[*it];
        if (s.satisfied != 0)
            continue;
        WriteCell(s.undefinedNegative, s.undefinedNegative - 1);
        if (!ConstraintUnitStep(*it, I))
            return false;
    }
    for (const std::uint32_t *it = negativeWeakOccurrences.begin(a), *itEnd = negativeWeakOccurrences.end(a);
         it != itEnd; ++it) {
        ClauseState& s = weakState[*it];
        if (s.satisfied != 0)
            continue;
        WriteCell(s.undefinedNegative, s.undefinedNegative - 1);
        if (!WeakConstraintStep(*it, I))
            return false;
    }
    return true;
}

bool MODEL_GENERATOR::PropagateMustBeTrue(std::uint32_t a, GINTERPRET& I)
{
    if (prog.isAggregate(a))
        PropagateMustBeTrueAggregate(a, I);
    else if (!aggregateOccurrences.empty(a) && !PropagateInAggregate(a, I, true))
        return false;

    for (const std::uint32_t *it = negativeBodyOccurrences.begin(a), *itEnd = negativeBodyOccurrences.end(a);
         it != itEnd; ++it)
        if (!Propagate_RuleBecomesSatisfiedByBody(*it, I))
            return false;
    for (const std::uint32_t *it = negativeConstraintOccurrences.begin(a),
                             *itEnd = negativeConstraintOccurrences.end(a);
         it != itEnd; ++it) {
        if (constraintState[*it].satisfied == 0) {
            WriteCell(constraintState[*it].satisfied, 1);
            ++counters.k[6];
            ++counters.k[7];
        }
    }
    for (const std::uint32_t *it = negativeWeakOccurrences.begin(a), *itEnd = negativeWeakOccurrences.end(a);
         it != itEnd; ++it)
        WeakConstraintSatisfied(*it);
    if (potentialSupport[a] == 1 && !Propagate_OnePotentiallySupportingRule(a, I))
        return false;
    for (const std::uint32_t *it = headOccurrences.begin(a), *itEnd = headOccurrences.end(a); it != itEnd;
         ++it) {
        if (supportCheckActive && ruleHasCheckedHead[*it])
            SupportLost(*it, a); // the rule is used by a now
        RuleState& s = ruleState[*it];
        if (s.satisfied != 0)
            continue;
        WriteCell(s.mustBeTrueHead, s.mustBeTrueHead + 1);
        if (!MustBeTruePromotion(*it, I))
            return false;
    }
    for (const std::uint32_t *it = positiveBodyOccurrences.begin(a), *itEnd = positiveBodyOccurrences.end(a);
         it != itEnd; ++it) {
        RuleState& s = ruleState[*it];
        if (s.satisfied != 0)
            continue;
        WriteCell(s.mustBeTruePositive, s.mustBeTruePositive + 1);
        if (!RuleUnitOrPromote(*it, I, false))
            return false;
        if (s.undefinedPositive + s.undefinedNegative == s.mustBeTruePositive)
            ++counters.k[8];
    }
    for (const std::uint32_t *it = positiveConstraintOccurrences.begin(a),
                             *itEnd = positiveConstraintOccurrences.end(a);
         it != itEnd; ++it) {
        ClauseState& s = constraintState[*it];
        if (s.satisfied != 0)
            continue;
        WriteCell(s.undefinedPositive, s.undefinedPositive - 1);
        if (!ConstraintUnitStep(*it, I))
            return false;
    }
    for (const std::uint32_t *it = positiveWeakOccurrences.begin(a), *itEnd = positiveWeakOccurrences.end(a);
         it != itEnd; ++it) {
        ClauseState& s = weakState[*it];
        if (s.satisfied != 0)
            continue;
        WriteCell(s.undefinedPositive, s.undefinedPositive - 1);
        if (!WeakConstraintStep(*it, I))
            return false;
    }
    return true;
}

bool MODEL_GENERATOR::PropagateTrueFromMustBeTrue(std::uint32_t a, GINTERPRET& I)
{
    for (const std::uint32_t *it = headOccurrences.begin(a), *itEnd = headOccurrences.end(a); it != itEnd;
         ++it)
        if (!HeadAtomBecameTrue(*it, a, I))
            return false;
    if (potentialSupport[a] == 1 && !Propagate_OnePotentiallySupportingRule(a, I))
        return false;
    for (const std::uint32_t *it = positiveBodyOccurrences.begin(a), *itEnd = positiveBodyOccurrences.end(a);
         it != itEnd; ++it) {
        std::uint32_t r = *it;
        RuleState& s = ruleState[r];
        if (s.satisfied != 0 && s.satisfied != 2)
            continue;
        WriteCell(s.undefinedPositive, s.undefinedPositive - 1);
        if (s.satisfied == 2) {
            if (s.undefinedPositive == 0 && s.undefinedNegative == 0 && !headCycleFree[r])
                ++counters.k[10];
            continue;
        }
        WriteCell(s.mustBeTruePositive, s.mustBeTruePositive - 1);
        if (!RuleUnitOrPromote(r, I, true))
            return false;
    }
    return true;
}

bool MODEL_GENERATOR::PropagatePositiveFromUndefined(std::uint32_t a, GINTERPRET& I)
{
    if (!aggregateOccurrences.empty(a) && !PropagateInAggregate(a, I, true))
        return false;
    for (const std::uint32_t *it = negativeBodyOccurrences.begin(a), *itEnd = negativeBodyOccurrences.end(a);
         it != itEnd; ++it)
        if (!Propagate_RuleBecomesSatisfiedByBody(*it, I))
            return false;
    for (const std::uint32_t *it = headOccurrences.begin(a), *itEnd = headOccurrences.end(a); it != itEnd;
         ++it)
        if (!HeadAtomBecameTrue(*it, a, I))
            return false;
    for (const std::uint32_t *it = negativeConstraintOccurrences.begin(a),
                             *itEnd = negativeConstraintOccurrences.end(a);
         it != itEnd; ++it) {
        if (constraintState[*it].satisfied == 0) {
            WriteCell(constraintState[*it].satisfied, 1);
            ++counters.k[6];
            ++counters.k[7];
        }
    }
    for (const std::uint32_t *it = negativeWeakOccurrences.begin(a), *itEnd = negativeWeakOccurrences.end(a);
         it != itEnd; ++it)
        WeakConstraintSatisfied(*it);
    if (potentialSupport[a] == 1 && !Propagate_OnePotentiallySupportingRule(a, I))
        return false;
    for (const std::uint32_t *it = positiveBodyOccurrences.begin(a), *itEnd = positiveBodyOccurrences.end(a);
         it != itEnd; ++it) {
        std::uint32_t r = *it;
        RuleState& s = ruleState[r];
        if (s.satisfied != 0 && s.satisfied != 2)
            continue;
        WriteCell(s.undefinedPositive, s.undefinedPositive - 1);
        if (s.satisfied == 2) {
            if (s.undefinedPositive == 0 && s.undefinedNegative == 0 && !headCycleFree[r])
                ++counters.k[10];
            continue;
        }
        if (!RuleUnitOrPromote(r, I, true))
            return false;
        if (s.undefinedPositive + s.undefinedNegative == s.mustBeTruePositive)
            ++counters.k[8];
    }
    for (const std::uint32_t *it = positiveConstraintOccurrences.begin(a),
                             *itEnd = positiveConstraintOccurrences.end(a);
         it != itEnd; ++it) {
        ClauseState& s = constraintState[*it];
        if (s.satisfied != 0)
            continue;
        WriteCell(s.undefinedPositive, s.undefinedPositive - 1);
        if (!ConstraintUnitStep(*it, I))
            return false;
    }
    for (const std::uint32_t *it = positiveWeakOccurrences.begin(a), *itEnd = positiveWeakOccurrences.end(a);
         it != itEnd; ++it) {
        ClauseState& s = weakState[*it];
        if (s.satisfied != 0)
            continue;
        WriteCell(s.undefinedPositive, s.undefinedPositive - 1);
        if (!WeakConstraintStep(*it, I))
            return false;
    }
    return true;
}
