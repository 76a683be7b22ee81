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
#include "generator/propagation.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "generator/aggregate_propagation.h"
#include "generator/support_check.h"
#include "generator/weak_constraints.h"
#include "representation/errors.h"

namespace ostrel::generator {

// --- assignment primitives ------------------------------------------------

void PropagationCore::assignMakingRoom(std::uint32_t a, int code, GINTERPRET& I, Reason why)
{
    if (I.logging) {
        const std::size_t at = I.trail.size();
        I.trail.emplace_back(static_cast<int>(a), I.truth[a]);
        if (reasonMode_ == ReasonMode::Defer)
            reasons_.defer(why);
        else if (reasonMode_ == ReasonMode::Record)
            reasons_.record(at, a, undo_.depth(), why);
    }
    I.truth[a] = code;
    propagationQueue.push_back({code, a});
}

void PropagationCore::Propagate_Derive_False(std::uint32_t a, GINTERPRET& I, Reason why)
{
    ++counters_.atomsDecided;
    assign(a, TV_FALSE, I, why);
}

inline void PropagationCore::DeriveMustBeTrue(std::uint32_t a, GINTERPRET& I, Reason why)
{
    ++counters_.atomsDecided;
    ++counters_.madeMustBeTrue;
    if (potentialSupport_[a] == 2)
        ++counters_.madeMustBeTrueWithTwoSupports;
    else if (potentialSupport_[a] == 3)
        ++counters_.madeMustBeTrueWithThreeSupports;
    ++I.mustBeTrueCount;
    assign(a, TV_MUST_BE_TRUE, I, why);
}

void PropagationCore::Propagate_Derive_MustBeTrue(std::uint32_t a, GINTERPRET& I, Reason why)
{
    DeriveMustBeTrue(a, I, why);
}

void PropagationCore::Promote(std::uint32_t a, GINTERPRET& I, Reason why)
{
    ++counters_.mustBeTrueMadeTrue;
    if (potentialSupport_[a] == 2)
        ++counters_.mustBeTrueMadeTrueWithTwoSupports;
    else if (potentialSupport_[a] == 3)
        ++counters_.mustBeTrueMadeTrueWithThreeSupports;
    --I.mustBeTrueCount;
    assign(a, TV_TRUE_FROM_MBT, I, why);
}

// Most calls come from the lookahead's false-atom short path, where the
// reasons are put off or not kept: recording one takes registers that the
// function would otherwise save on every call, so that path is a jump to
// a function of its own.
void PropagationCore::MakeTrue(std::uint32_t a, GINTERPRET& I, Reason why)
{
    ++counters_.atomsDecided;
    if (I.logging && reasonMode_ == ReasonMode::Record) {
        assignRecorded(a, TV_TRUE, I, why);
        return;
    }
    assign<false>(a, TV_TRUE, I, why);
}

void PropagationCore::assignRecorded(std::uint32_t a, int code, GINTERPRET& I, Reason why)
{
    assign(a, code, I, why);
}

void PropagationCore::assume(std::uint32_t a, int code, GINTERPRET& I)
{
    if (code == TV_MUST_BE_TRUE) {
        Propagate_Derive_MustBeTrue(a, I, Reason::choice());
        return;
    }
    ++counters_.atomsDecided;
    if (code == TV_TRUE && atomInHeadCycle(a))
        ++counters_.headCycleAtomsMadeTrue;
    assign(a, code, I, Reason::choice());
}

// --- the queue loop ---------------------------------------------------------

bool PropagationCore::Propagate(GINTERPRET& I)
{
    conflict_ = Reason::unknown();
    for (;;) {
        weak->clearPendingInference();
        // The position of the next item: a local, so that it stays in a
        // register while the handlers store into the counters (the queue
        // itself may move when it grows, and is read through its members).
        std::size_t head = 0;
        while (propagationQueue.holdsMoreThan(head)) {
            auto [kind, a] = propagationQueue[head++];
            // Made true directly and made false are the codes met most,
            // tested in that order.
            bool ok = true;
            if (kind == TV_TRUE)
                ok = PropagatePositiveFromUndefined(a, I);
            else if (kind == TV_FALSE)
                ok = PropagateFalse(a, I);
            else if (kind == TV_MUST_BE_TRUE)
                ok = PropagateMustBeTrue(a, I);
            else if (kind == TV_TRUE_FROM_MBT)
                ok = PropagateTrueFromMustBeTrue(a, I);
            if (!ok) {
                abandonQueues();
                return false;
            }
        }
        propagationQueue.clear();
        if (supportCheckActive && !support->RunQueuedSupportChecks(I)) {
            // The check recorded what its failure rests on.
            abandonQueues();
            return false;
        }
        if (weak->inferencePending() && !wellFoundedOnly_)
            weak->WeakConstraintPass(I);
        if (propagationQueue.empty()) {
#ifdef OSTREL_CHECKED
            VerifyCounters(I);
#endif
            return true;
        }
    }
}

void PropagationCore::abandonQueues()
{
    propagationQueue.clear();
    support->ClearSupportCheckQueue();
}

bool PropagationCore::PropagateForced(GINTERPRET& I)
{
    bool contradiction = false;
    for (std::size_t i = 0; i < forcedQueue.size() && !contradiction; ++i) {
        auto [kind, a] = forcedQueue[i];
        int code = I.truth[a];
        if (kind == TV_FALSE) {
            if (code == TV_UNDEFINED)
                Propagate_Derive_False(a, I, levelsReason(forcedReasons[i], I));
            else if (code != TV_FALSE)
                contradiction = true;
        } else if (kind == TV_MUST_BE_TRUE) {
            if (code == TV_UNDEFINED)
                Propagate_Derive_MustBeTrue(a, I, levelsReason(forcedReasons[i], I));
            else if (code == TV_FALSE)
                contradiction = true;
        }
        if (contradiction) {
            // The forced literal against the atom's value.
            conflictLevels_ = forcedReasons[i];
            conflict(Reason{ReasonKind::Levels, 0}, a);
        }
    }
    forcedQueue.clear();
    if (contradiction) {
        propagationQueue.clear();
        return false;
    }
    return Propagate(I);
}

// --- steps on rules -----------------------------------------------------------

// Rule r can no longer support head atom h.  Inline: most often h is false
// already, or undefined with rules left, and nothing follows.
inline bool PropagationCore::WithdrawSupport(std::uint32_t h, GINTERPRET& I)
{
    const std::int32_t left = potentialSupport_[h] - 1;
    undo_.write(potentialSupport_[h], left);
    if (logSupportChanges_)
        supportChanges_.push_back(h);
    const int code = I.truth[h];
    if (code == TV_FALSE)
        return true;
    if (supportCheckActive)
        support->QueueComponentForSupportCheck(h);
    if (left > 3 || (code == TV_UNDEFINED && left != 0))
        return true;
    return SupportDropped(h, I);
}

// What h's support count, just lowered, implies for an h that is not false.
bool PropagationCore::SupportDropped(std::uint32_t h, GINTERPRET& I)
{
    switch (potentialSupport_[h]) {
    case 1:
        if (I.isTrueOrMBT(h))
            return Propagate_OnePotentiallySupportingRule(h, I);
        break;
    case 0:
        // No rule can support h any more.  A true h is no answer-set atom
        // either: with positive candidates alone, an atom can be chosen true
        // from a rule whose "not" literal it then falsifies itself.
        if (I.truth[h] == TV_UNDEFINED)
            Propagate_Derive_False(h, I, Reason::support(h));
        else if (I.isTrueOrMBT(h))
            return conflict(Reason::support(h));
        break;
    case 2:
        if (I.truth[h] == TV_MUST_BE_TRUE) {
            ++counters_.madeMustBeTrueWithTwoSupports;
            ++counters_.mustBeTrueMadeTrueWithThreeSupports;
        }
        break;
    case 3:
        if (I.truth[h] == TV_MUST_BE_TRUE)
            ++counters_.madeMustBeTrueWithThreeSupports;
        break;
    default:
        break;
    }
    return true;
}

// Rule r stops supporting the atom its supportedHead designates (the word
// of its flags saved already when flagsSaved).
bool PropagationCore::LoseSupportedAtom(std::uint32_t r, GINTERPRET& I, bool flagsSaved)
{
    RuleState& s = ruleState_[r];
    std::uint32_t u = prog.rules.lits[prog.rules.start[r] + s.supportedHead - 1];
    // Room for the count and the flags, checked once.
    undo_.makeRoom(2);
    undo_.writeInRoom(potentialSupport_[u], potentialSupport_[u] - 1);
    if (logSupportChanges_)
        supportChanges_.push_back(u);
    if (supportCheckActive)
        support->QueueComponentForSupportCheck(u);
    if (potentialSupport_[u] == 0)
        return conflict(Reason::support(u));
    if (!flagsSaved)
        saveFlagsInRoom(s);
    s.supportedHead = 0;
    return true;
}

inline __attribute__((always_inline)) bool
PropagationCore::Propagate_RuleBecomesSatisfiedByBody(std::uint32_t r, GINTERPRET& I)
{
    return Propagate_RuleBecomesSatisfiedByBody(r, ruleState_[r], I);
}

// The same for a caller that holds the rule's state (s is ruleState_[r]).
inline __attribute__((always_inline)) bool
PropagationCore::Propagate_RuleBecomesSatisfiedByBody(std::uint32_t r, RuleState& s, GINTERPRET& I)
{
    // The support check reads a rule's one head atom from its soleHead.
    static_assert(noSoleHead == UINT32_MAX);
    if (s.shape & checkedHead)
        support->SupportLostFromAll(r, s.soleHead);
    if (s.satisfied == 0) {
        ++counters_.clausesSatisfied;
        if (s.undefinedHead == 0 || s.undefinedPositive + s.undefinedNegative == s.mustBeTruePositive)
            ++counters_.satisfiedWithSideDecided;
        saveFlags(s);
        s.satisfied = 1;
        // A rule with one head atom, the most common, names it in its
        // state: the program's arrays are not read.
        if (s.shape & oneHeadAtom)
            return WithdrawSupport(s.soleHead, I);
        // The head's bounds read once: the undo writes may alias any word.
        const auto& R = prog.rules;
        for (const std::uint32_t *h = R.lits.data() + R.start[r], *headEnd = R.lits.data() + R.pos[r];
             h != headEnd; ++h)
            if (!WithdrawSupport(*h, I))
                return false;
        return true;
    }
    // A rule supports an atom only while satisfied by its head alone.
    if (s.satisfied == 2) {
        saveFlags(s);
        s.satisfied = 3;
        if (s.supportedHead != 0)
            return LoseSupportedAtom(r, I, true);
    }
    return true;
}

// Propagate_DeriveFromRule past its test for a rule with nothing to derive.
bool PropagationCore::DeriveFromUnitRule(std::uint32_t r, GINTERPRET& I)
{
    const auto& R = prog.rules;
    const RuleState& s = ruleState_[r];
    const Reason why = Reason::rule(r);
    auto firstWithCode = [&](std::uint32_t from, std::uint32_t to, int code) -> std::int64_t {
        for (std::uint32_t i = from; i < to; ++i)
            if (I.truth[R.lits[i]] == code)
                return R.lits[i];
        return -1;
    };
    if (s.mustBeTruePositive != 0) {
        if (s.undefinedHead == 1) {
            // Propagate_DeriveFromRule returned already for a must-be-true
            // head atom: the one left is undefined.
            std::int64_t h = firstWithCode(R.start[r], R.pos[r], TV_UNDEFINED);
            if (h >= 0)
                Propagate_Derive_MustBeTrue(static_cast<std::uint32_t>(h), I, why);
            return true;
        }
        if (s.undefinedPositive - s.mustBeTruePositive == 1) {
            if (!wellFoundedOnly_) {
                std::int64_t b = firstWithCode(R.pos[r], R.neg[r], TV_UNDEFINED);
                if (b >= 0)
                    Propagate_Derive_False(static_cast<std::uint32_t>(b), I, why);
            }
            return true;
        }
    } else {
        if (s.undefinedHead == 1) {
            for (std::uint32_t i = R.start[r]; i < R.pos[r]; ++i) {
                std::uint32_t h = R.lits[i];
                int code = I.truth[h];
                if (code == TV_UNDEFINED || code == TV_MUST_BE_TRUE) {
                    if (code == TV_UNDEFINED) {
                        // MakeTrue, inlined: the unit step of a disjunctive
                        // rule with a head atom false.
                        ++counters_.atomsDecided;
                        assign(h, TV_TRUE, I, why);
                    } else {
                        Promote(h, I, why);
                    }
                    if (atomInHeadCycle(h))
                        ++counters_.headCycleAtomsMadeTrue;
                    break;
                }
            }
            return true;
        }
        if (s.undefinedPositive == 1) {
            if (!wellFoundedOnly_) {
                std::int64_t b = firstWithCode(R.pos[r], R.neg[r], TV_UNDEFINED);
                if (b >= 0)
                    Propagate_Derive_False(static_cast<std::uint32_t>(b), I, why);
            }
            return true;
        }
    }
    if (s.undefinedNegative != 1)
        return conflict(why); // every head atom false and the body true
    if (!wellFoundedOnly_) {
        std::int64_t b = firstWithCode(R.neg[r], R.start[r + 1], TV_UNDEFINED);
        if (b >= 0)
            Propagate_Derive_MustBeTrue(static_cast<std::uint32_t>(b), I, why);
    }
    return true;
}

#ifdef OSTREL_CHECKED
// Rule r, with one head atom not counted false and that one counted
// must-be-true, has no undefined head atom.
void PropagationCore::VerifyNoUndefinedHead(std::uint32_t r, const GINTERPRET& I) const
{
    const auto& R = prog.rules;
    for (std::uint32_t i = R.start[r]; i < R.pos[r]; ++i)
        if (I.truth[R.lits[i]] == TV_UNDEFINED) {
            std::fprintf(stderr, "rule %u: undefined head atom beside a counted must-be-true one\n", r);
            std::abort();
        }
}
#endif

// A rule with a true body and a must-be-true head atom supports that atom,
// unless another head atom is (or becomes) true.
// Inline: most rules it meets have no must-be-true head atom or an open
// body.
inline bool PropagationCore::MustBeTruePromotion(std::uint32_t r, GINTERPRET& I)
{
    const RuleState& s = ruleState_[r];
    if (s.mustBeTrueHead == 0 || s.undefinedPositive != 0 || s.undefinedNegative != 0 || wellFoundedOnly_)
        return true;
    return PromoteMustBeTrueHead(r, I);
}

// The rule's body is true and it has a must-be-true head atom.  Inline:
// about half the rules it meets have their first head atom true already
// (its handler not yet run), which leaves nothing to promote.
inline bool PropagationCore::PromoteMustBeTrueHead(std::uint32_t r, GINTERPRET& I)
{
    const auto& R = prog.rules;
    if (I.truth[R.lits[R.start[r]]] > 3)
        return true;
    return PromoteFirstMustBeTrueHead(r, I);
}

// The same from the rule's first head atom on.
bool PropagationCore::PromoteFirstMustBeTrueHead(std::uint32_t r, GINTERPRET& I)
{
    const RuleState& s = ruleState_[r];
    const auto& R = prog.rules;
    for (std::uint32_t i = R.start[r]; i < R.pos[r]; ++i) {
        std::uint32_t h = R.lits[i];
        int code = I.truth[h];
        if (code > 3)
            return true;
        if (code != TV_MUST_BE_TRUE)
            continue;
        if (potentialSupport_[h] == 1 && s.mustBeTrueHead > 1)
            return conflict(Reason::support(h));
        for (std::uint32_t j = i + 1; j < R.pos[r]; ++j)
            if (I.truth[R.lits[j]] > 3)
                return true;
        Promote(h, I, Reason::rule(r));
        if (atomInHeadCycle(h))
            ++counters_.headCycleAtomsMadeTrue;
        choose(h);
        return true;
    }
    return true;
}

// Whether rule r, with a among its head atoms, can still support a: it is
// unsatisfied, or satisfied by a alone.
inline bool PropagationCore::ruleSupports(std::uint32_t r, std::uint32_t a) const
{
    const RuleState& s = ruleState_[r];
    if (s.supportedHead != 0)
        return prog.rules.lits[prog.rules.start[r] + s.supportedHead - 1] == a;
    return s.satisfied == 0;
}

// Atom a, true or must-be-true, has one rule left that can support it: the
// rule must, so its other head atoms become false and its body true.
//
// The rule is found through a's hint, the rule the step found for a last
// time, which a lookahead most often meets again; the hint is any rule of
// a's head list, kept across backtracking.  A rule that supports a is
// counted in a's support, so with the count at one the hint, when it
// supports a, is the one rule the walk over a's head list would find.
bool PropagationCore::Propagate_OnePotentiallySupportingRule(std::uint32_t a, GINTERPRET& I)
{
    std::uint32_t r = supportHint_[a];
    if (!ruleSupports(r, a)) [[unlikely]] {
        const std::uint32_t *it = lists.headOccurrences.begin(a), *const itEnd = lists.headOccurrences.end(a);
        while (it != itEnd && !ruleSupports(*it, a))
            ++it;
        if (it == itEnd)
            return true;
        r = *it;
        supportHint_[a] = r;
    }
#ifdef OSTREL_CHECKED
    VerifySupportHint(a, r);
#endif
    const RuleState& s = ruleState_[r];
    if (s.mustBeTrueHead > 1)
        return conflict(Reason::support(a));
    // The rule's counters settle the body without reading it: a literal is
    // counted when its atom's handler has run, an atom keeps the side it
    // was counted on, and the rule can support a, so none was counted
    // false.  Unsatisfied, the rule counts its body atoms that are true or
    // must-be-true; satisfied by a alone, it counts only the true ones
    // (must-be-true body atoms then stop being counted).  With every "not"
    // atom false too, only the other head atoms are left to make false.
    if (s.undefinedNegative == 0 &&
        (s.satisfied == 0 ? s.undefinedPositive == s.mustBeTruePositive : s.undefinedPositive == 0)) {
        // One head atom not counted false, a itself: nothing to derive.  The
        // count stops when the rule is satisfied, by a here (made true after
        // the unit step of the rule, most often), and counts a unless a was
        // true before the search.
        if (s.undefinedHead == 1 && !(s.shape & headTrueAtStart)) {
#ifdef OSTREL_CHECKED
            VerifyOneSupportSettled(a, I);
#endif
            return true;
        }
#ifdef OSTREL_CHECKED
        VerifySupportingBodySettled(r, I);
#endif
        // Most often every other head atom is false already.
        const auto& R = prog.rules;
        const std::uint32_t* h = R.lits.data() + R.start[r];
        const std::uint32_t* const headEnd = R.lits.data() + R.pos[r];
        const int* const truth = I.truth.data();
        while (h != headEnd && (*h == a || truth[*h] == TV_FALSE))
            ++h;
        if (h == headEnd)
            return true;
        return FalsifyOtherHeadAtoms(r, a, static_cast<std::uint32_t>(h - R.lits.data()), I);
    }
    return SettleSupportingRule(r, a, I);
}

// The head atoms of a's supporting rule at positions from..end of `lits`
// other than a become false, in order (a true or must-be-true one fails).
inline __attribute__((always_inline)) bool
PropagationCore::FalsifyHeadAtomsBut(std::uint32_t a, const std::uint32_t* lits, std::uint32_t from,
                                     std::uint32_t end, GINTERPRET& I)
{
    const Reason why = Reason::support(a);
    const int* const truth = I.truth.data();
    for (std::uint32_t i = from; i < end; ++i) {
        const std::uint32_t h = lits[i];
        if (h == a || truth[h] == TV_FALSE)
            continue;
        if (truth[h] != TV_UNDEFINED)
            return conflict(why);
        Propagate_Derive_False(h, I, why);
    }
    return true;
}

// The supporting rule r of a has its body settled, and its head atoms
// before position `from` of the rule lists are a or false: every other head
// atom becomes false, in the head's order (a true or must-be-true one
// fails).
bool PropagationCore::FalsifyOtherHeadAtoms(std::uint32_t r, std::uint32_t a, std::uint32_t from,
                                            GINTERPRET& I)
{
    // The bounds read once: the undo writes may alias any word.
    return FalsifyHeadAtomsBut(a, prog.rules.lits.data(), from, prog.rules.pos[r], I);
}

// The supporting rule r of a with its body not settled by the counters:
// its literals are read.
bool PropagationCore::SettleSupportingRule(std::uint32_t r, std::uint32_t a, GINTERPRET& I)
{
    const Reason why = Reason::support(a);
    // The rule's bounds and the arrays read once: the undo writes of the
    // derivations may alias any word.
    const auto& R = prog.rules;
    const std::uint32_t first = R.start[r], positive = R.pos[r], negative = R.neg[r], end = R.start[r + 1];
    const std::uint32_t* const lits = R.lits.data();
    const int* const truth = I.truth.data();
    // One pass without calls first: a body literal false already fails,
    // and most often every other head atom is false, every body atom true
    // or must-be-true and every "not" atom false, which leaves nothing to
    // derive.
    {
        bool open = false;
        for (std::uint32_t i = positive; i < negative; ++i) {
            const int code = truth[lits[i]];
            if (code == TV_FALSE)
                return conflict(why);
            open |= code == TV_UNDEFINED;
        }
        for (std::uint32_t i = negative; i < end; ++i) {
            const int code = truth[lits[i]];
            if (code > 3 || code == TV_MUST_BE_TRUE)
                return conflict(why);
            open |= code == TV_UNDEFINED;
        }
        for (std::uint32_t i = first; i < positive && !open; ++i)
            open = lits[i] != a && truth[lits[i]] != TV_FALSE;
        if (!open)
            return true;
    }
    // A rule with one head atom (a) has no other to make false.
    if (positive - first > 1 && !FalsifyHeadAtomsBut(a, lits, first, positive, I))
        return false;
    for (std::uint32_t i = positive; i < negative; ++i) {
        const std::uint32_t b = lits[i];
        const int code = truth[b];
        if (code == TV_FALSE)
            return conflict(why);
        if (code == TV_UNDEFINED)
            DeriveMustBeTrue(b, I, why);
    }
    for (std::uint32_t i = negative; i < end; ++i) {
        const std::uint32_t b = lits[i];
        const int code = truth[b];
        if (code == TV_FALSE)
            continue;
        if (code != TV_UNDEFINED)
            return conflict(why);
        Propagate_Derive_False(b, I, why);
    }
    return true;
}

#ifdef OSTREL_CHECKED
// The hint's rule r is the first rule of a's head list that supports a.
void PropagationCore::VerifySupportHint(std::uint32_t a, std::uint32_t r) const
{
    for (const std::uint32_t *it = lists.headOccurrences.begin(a), *itEnd = lists.headOccurrences.end(a);
         it != itEnd; ++it)
        if (ruleSupports(*it, a)) {
            if (*it == r)
                return;
            break;
        }
    std::fprintf(stderr, "atom %u: support hint %u is not its first supporting rule\n", a, r);
    std::abort();
}

// The supporting rule r has every body atom true or must-be-true and every
// "not" atom false.
void PropagationCore::VerifySupportingBodySettled(std::uint32_t r, const GINTERPRET& I) const
{
    const auto& R = prog.rules;
    for (std::uint32_t i = R.pos[r]; i < R.start[r + 1]; ++i)
        if (i < R.neg[r] ? !I.isTrueOrMBT(R.lits[i]) : I.truth[R.lits[i]] != TV_FALSE) {
            std::fprintf(stderr, "supporting rule %u: body literal %u not settled\n", r, R.lits[i]);
            std::abort();
        }
}
#endif

#ifdef OSTREL_CHECKED
// The step for a, left out, would have found nothing to do: the rule that
// can still support a has no other must-be-true head atom, its other head
// atoms are false, its body atoms true or must-be-true and its "not" atoms
// false.
void PropagationCore::VerifyOneSupportSettled(std::uint32_t a, const GINTERPRET& I) const
{
    const auto& R = prog.rules;
    for (const std::uint32_t *it = lists.headOccurrences.begin(a), *itEnd = lists.headOccurrences.end(a);
         it != itEnd; ++it) {
        const std::uint32_t r = *it;
        const RuleState& s = ruleState_[r];
        const bool supports =
            s.supportedHead != 0 ? R.lits[R.start[r] + s.supportedHead - 1] == a : s.satisfied == 0;
        if (!supports)
            continue;
        bool settled = s.mustBeTrueHead <= 1;
        for (std::uint32_t i = R.start[r]; i < R.start[r + 1]; ++i) {
            const std::uint32_t b = R.lits[i];
            const int code = I.truth[b];
            if (i < R.pos[r])
                settled &= b == a || code == TV_FALSE;
            else if (i < R.neg[r])
                settled &= I.isTrueOrMBT(b);
            else
                settled &= code == TV_FALSE;
        }
        if (!settled) {
            std::fprintf(stderr, "atom %u made true: its one supporting rule %u is not settled\n", a, r);
            std::abort();
        }
        return;
    }
}
#endif

// --- steps on constraints ---------------------------------------------------------

// `literal` of each constraint of `list` became false: the constraints not
// yet satisfied are now, and counted.  In a lookahead only the literal's
// open part can hold a constraint not yet satisfied, and the list's bounds
// are read on a search level alone.  The list is not empty: the handlers
// test the atom's flags first, a byte they read anyway.
inline __attribute__((always_inline)) void PropagationCore::SatisfyConstraints(const AtomListBounds& L,
                                                                               OccurrenceKind kind,
                                                                               std::uint32_t literal,
                                                                               const GINTERPRET& I)
{
    if (logSatisfiedConstraints_) {
        SatisfyConstraintsOnSearchLevel(L[kind], literal, I);
        return;
    }
    SatisfyOpenConstraints(literal, false);
}

// The same in a lookahead.  A stamp's serial is read at its own offset from
// the array's base: read as a member of stamps[c], the compiler computes the
// stamp's address apart, an instruction more for each constraint met.  The
// stamp is stored as one 64-bit word.  Every constraint of the open part is
// counted first, and the few found satisfied already (one in five on
// queens, one in thirty on 3col) are taken back from the counters in
// memory: the loop keeps no count in a register, and with the handler's
// atom, interpretation and object it fits the registers a call may
// clobber, so that the false-atom handler saves none.  Two constraints a
// round, the odd one first: the loop's own steps are a third of a short
// round's.
//
// The false-atom handler's short path (cachedStamp) reads the stamp that
// the first false atom of the lookahead's level took, two loads where
// computing the stamp takes nine instructions; the other handlers, which
// would keep the stamp's word in a register more across their other
// steps, build it here.
inline __attribute__((always_inline)) void PropagationCore::SatisfyOpenConstraints(std::uint32_t literal,
                                                                                   bool cachedStamp)
{
    static_assert(sizeof(UndoStack::Stamp) == sizeof(std::uint64_t));
    static_assert(std::endian::native == std::endian::little && offsetof(UndoStack::Stamp, depth) == 0);
    char* const stamps = reinterpret_cast<char*>(satisfiedAt_.data());
    std::uint32_t serial;
    std::uint64_t word;
    if (cachedStamp) {
        // No level holds the serial of `never`.
        if (lookaheadStamp_.serial == UndoStack::never.serial) [[unlikely]]
            lookaheadStamp_ = undo_.stamp();
#ifdef OSTREL_CHECKED
        if (lookaheadStamp_.depth != undo_.depth() || !undo_.live(lookaheadStamp_))
            internal_error("the lookahead's stamp is not its level's");
#endif
        serial = lookaheadStamp_.serial;
        std::memcpy(&word, &lookaheadStamp_, sizeof word);
    } else {
        const UndoStack::Stamp now = undo_.stamp();
        serial = now.serial;
        word = now.depth | std::uint64_t{serial} << 32;
        // Keeps the word apart from the serial: the compiler would
        // otherwise build the word anew for each store.
        asm("" : "+r"(word));
    }
    const std::uint32_t* open = openConstraints_.data() + openStart_[literal];
    const std::uint32_t count = openCount_[literal];
    const std::uint32_t* const openEnd = open + count;
    counters_.clausesSatisfied += static_cast<int>(count);
    // The two counters lie side by side: with the same addend, the compiler
    // would add them as one vector, which takes more instructions than two
    // additions; the empty asm keeps the two stores apart.
    asm("" ::: "memory");
    counters_.satisfiedWithSideDecided += static_cast<int>(count);
    const auto satisfy = [&](std::uint32_t c) {
        std::uint32_t s;
        std::memcpy(&s,
                    stamps + std::size_t{c} * sizeof(UndoStack::Stamp) + offsetof(UndoStack::Stamp, serial),
                    sizeof s);
        if (s == serial) [[unlikely]] {
            --counters_.clausesSatisfied;
            asm("" ::: "memory");
            --counters_.satisfiedWithSideDecided;
            return;
        }
        std::memcpy(stamps + std::size_t{c} * sizeof(UndoStack::Stamp), &word, sizeof word);
    };
    if (count & 1)
        satisfy(*open++);
    for (; open != openEnd; open += 2) {
        satisfy(open[0]);
        satisfy(open[1]);
    }
}

// The same on a search level, in the order of `list` (the readers of the
// undo stack meet the constraints' cells in that order): each constraint
// satisfied leaves the open parts of its other literals, and the literal's
// own open part is empty from here on.  Every constraint of the list
// outside the open part is satisfied already: when earlier search levels
// left at most a quarter of a long list open, the open part's constraints
// not yet satisfied are taken instead, put back in the order of the list.
void PropagationCore::SatisfyConstraintsOnSearchLevel(AtomListBounds::Range list, std::uint32_t literal,
                                                      const GINTERPRET& I)
{
    const UndoStack::Stamp* const stamps = satisfiedAt_.data();
    const std::uint32_t* const serials = undo_.serials();
    int newlySatisfied = 0;
    const std::uint32_t open = openCount_[literal],
                        length = static_cast<std::uint32_t>(list.last - list.first);
    if (length > 8 && 4 * open <= length) {
        const std::uint32_t* const entries = openConstraints_.data() + openStart_[literal];
        std::uint32_t* const unsatisfied = openScratch_.data();
        std::uint32_t count = 0;
        for (std::uint32_t k = 0; k < open; ++k) {
            const std::uint32_t c = entries[k];
            unsatisfied[count] = c;
            count += serials[stamps[c].depth] != stamps[c].serial;
        }
        std::sort(unsatisfied, unsatisfied + count);
        // A constraint with the literal twice has two entries, and is
        // satisfied once.
        for (std::uint32_t k = 0; k < count; ++k) {
            if (k != 0 && unsatisfied[k] == unsatisfied[k - 1])
                continue;
            satisfy(unsatisfied[k]);
            closeConstraint(unsatisfied[k], literal, I.truth.data());
            ++newlySatisfied;
        }
    } else {
        for (const std::uint32_t c : list) {
            if (serials[stamps[c].depth] == stamps[c].serial)
                continue;
            satisfy(c);
            closeConstraint(c, literal, I.truth.data());
            ++newlySatisfied;
        }
    }
    if (newlySatisfied != 0)
        undo_.write(openCount_[literal], 0);
    counters_.clausesSatisfied += newlySatisfied;
    counters_.satisfiedWithSideDecided += newlySatisfied;
}

// Each other literal of c swaps c with the last entry of its open part,
// which then ends before c.  Undoing the level restores the lengths, and
// with them the same sets, whatever order the swaps left.  A literal whose
// atom has a value already keeps c: no lookahead walks its lists before
// this level is undone, and c with it.
inline void PropagationCore::closeConstraint(std::uint32_t c, std::uint32_t literal, const int* truth)
{
    const auto& K = prog.constraints;
    const std::uint32_t* const lits = K.lits.data();
    const std::uint32_t first = K.start[c], negative = K.neg[c], end = K.start[c + 1];
    const std::uint32_t* const starts = openStart_.data();
    std::uint32_t* const counts = openCount_.data();
    std::uint32_t* const constraints = openConstraints_.data();
    std::uint32_t* const entrySlot = entrySlot_.data();
    std::uint32_t* const slotEntry = slotEntry_.data();
    for (std::uint32_t i = first; i < end; ++i) {
        const std::uint32_t key = i < negative ? positiveKey(lits[i]) : negativeKey(lits[i]);
        if (key == literal || truth[lits[i]] != TV_UNDEFINED)
            continue;
        const std::uint32_t last = starts[key] + counts[key] - 1, at = slotEntry[i], moved = entrySlot[last];
        constraints[at] = constraints[last];
        entrySlot[at] = moved;
        slotEntry[moved] = at;
        constraints[last] = c;
        entrySlot[last] = i;
        slotEntry[i] = last;
        undo_.write(counts[key], counts[key] - 1);
    }
}

// A literal of each constraint of `list` became true or must-be-true (a
// positive one: the open count is undefinedPositive; a negative one made
// true by its atom's falsity: undefinedNegative).  The order of the
// constraints matters (the first unit one derives first and is the
// reason); the list runs by constraint number.  As above, the list is not
// empty.
template <std::uint32_t PropagationCore::ConstraintState::*OpenCount>
inline __attribute__((always_inline)) bool
PropagationCore::LiteralInConstraints(AtomListBounds::Range list, std::uint32_t literal, GINTERPRET& I)
{
    ConstraintState* const constraints = constraintState_.data();
    const UndoStack::Stamp* const stamps = satisfiedAt_.data();
    const std::uint32_t* const serials = undo_.serials();
    if (!logSatisfiedConstraints_) {
        if (4 * openCount_[literal] <= static_cast<std::uint32_t>(list.last - list.first))
            return LiteralInOpenConstraints<OpenCount>(literal, I);
        const std::uint32_t* const pairs = pairKeys_.data();
        for (const std::uint32_t c : list) {
            const std::uint32_t pair = pairs[c];
            if (pair != noPartner) {
                if (!PairLiteralTrue<OpenCount>(c, pair ^ literal, I))
                    return false;
                continue;
            }
            if (serials[stamps[c].depth] == stamps[c].serial)
                continue;
            if (!CountDownConstraint<OpenCount>(constraints[c], c, I))
                return false;
        }
        return true;
    }
    for (const std::uint32_t c : list) {
        if (serials[stamps[c].depth] == stamps[c].serial)
            continue;
        if (!CountDownConstraint<OpenCount>(constraints[c], c, I))
            return false;
    }
    return true;
}

// The same in a lookahead whose search levels left at most a quarter of
// the list open: the open constraints not yet satisfied, put back in the
// order of the list.
template <std::uint32_t PropagationCore::ConstraintState::*OpenCount>
__attribute__((noinline)) bool PropagationCore::LiteralInOpenConstraints(std::uint32_t literal, GINTERPRET& I)
{
    const UndoStack::Stamp* const stamps = satisfiedAt_.data();
    const std::uint32_t now = undo_.stamp().serial;
    const std::uint32_t* open = openConstraints_.data() + openStart_[literal];
    const std::uint32_t* const openEnd = open + openCount_[literal];
    std::uint32_t* const unsatisfied = openScratch_.data();
    std::uint32_t count = 0;
    for (; open != openEnd; ++open) {
        const std::uint32_t c = *open;
        unsatisfied[count] = c;
        count += stamps[c].serial != now;
    }
    if (count <= 16) {
        for (std::uint32_t k = 1; k < count; ++k) {
            const std::uint32_t c = unsatisfied[k];
            std::uint32_t j = k;
            for (; j > 0 && unsatisfied[j - 1] > c; --j)
                unsatisfied[j] = unsatisfied[j - 1];
            unsatisfied[j] = c;
        }
    } else {
        std::sort(unsatisfied, unsatisfied + count);
    }
    ConstraintState* const constraints = constraintState_.data();
    const std::uint32_t* const pairs = pairKeys_.data();
    for (std::uint32_t k = 0; k < count; ++k) {
        const std::uint32_t c = unsatisfied[k];
        if (pairs[c] != noPartner) {
            if (!PairLiteralTrue<OpenCount>(c, pairs[c] ^ literal, I))
                return false;
            continue;
        }
        if (!CountDownConstraint<OpenCount>(constraints[c], c, I))
            return false;
    }
    return true;
}

// In a lookahead, a literal of pair c became true; `partner` is the key of
// the other literal.  Open, it is derived at once (the pair is satisfied
// when it is walked, and its counts are not read before: the count is not
// written); false, the pair is satisfied; true, the pair's count decides.
template <std::uint32_t PropagationCore::ConstraintState::*OpenCount>
inline __attribute__((always_inline)) bool
PropagationCore::PairLiteralTrue(std::uint32_t c, std::uint32_t partner, GINTERPRET& I)
{
    const std::uint32_t b = partner >> 1;
    const int code = I.truth[b];
    if (code == TV_UNDEFINED && !wellFoundedOnly_) {
        if (partner & 1) {
            Propagate_Derive_MustBeTrue(b, I, Reason::constraint(c));
        } else {
            // Propagate_Derive_False, inlined.
            ++counters_.atomsDecided;
            assign(b, TV_FALSE, I, Reason::constraint(c));
        }
        return true;
    }
    if (literalFalse(partner, code))
        return true;
    return CountDownConstraint<OpenCount>(constraintState_[c], c, I);
}

bool PropagationCore::ConstraintUnitStep(std::uint32_t c, GINTERPRET& I)
{
    const ConstraintState& s = constraintState_[c];
    std::uint32_t open = s.undefinedPositive + s.undefinedNegative;
    if (open > 1)
        return true;
    if (open == 0)
        return conflict(Reason::constraint(c));
    if (!wellFoundedOnly_)
        Propagate_DeriveFromConstraint(c, I);
    return true;
}

bool PropagationCore::Propagate_DeriveFromConstraint(std::uint32_t c, GINTERPRET& I)
{
    const auto& K = prog.constraints;
    const ConstraintState& s = constraintState_[c];
    if (s.undefinedPositive == 1) {
        if (!wellFoundedOnly_)
            for (std::uint32_t i = K.start[c]; i < K.neg[c]; ++i)
                if (I.truth[K.lits[i]] == TV_UNDEFINED) {
                    Propagate_Derive_False(K.lits[i], I, Reason::constraint(c));
                    break;
                }
        return true;
    }
    if (s.undefinedNegative != 1)
        return conflict(Reason::constraint(c));
    if (!wellFoundedOnly_)
        for (std::uint32_t i = K.neg[c]; i < K.start[c + 1]; ++i)
            if (I.truth[K.lits[i]] == TV_UNDEFINED) {
                Propagate_Derive_MustBeTrue(K.lits[i], I, Reason::constraint(c));
                break;
            }
    return true;
}

// --- the steps of a rule that the handlers run for every atom -----------------

// Rule r, just satisfied by its head atom t, supports t alone: every other
// head atom loses it, through the step inlined: most often the atom is
// false already or keeps rules enough.  The rule's bounds are read once (the
// undo writes may alias any word); a rule with one head atom (by its shape)
// only notes the support.  The caller saved the word of the rule's flags.
inline __attribute__((always_inline)) bool
PropagationCore::Propagate_RuleSatisfaction_AdjustPotentialSupport(std::uint32_t r, std::uint32_t t,
                                                                   GINTERPRET& I, unsigned char shape)
{
    RuleState& s = ruleState_[r];
    if (shape & oneHeadAtom) {
        s.supportedHead = 1;
        return true;
    }
    const auto& R = prog.rules;
    const std::uint32_t first = R.start[r], end = R.pos[r];
    const std::uint32_t* const lits = R.lits.data();
    for (std::uint32_t i = first; i < end; ++i) {
        const std::uint32_t h = lits[i];
        if (h == t)
            s.supportedHead = i - first + 1;
        else if (!WithdrawSupport(h, I))
            return false;
    }
    return true;
}

// Head atom t of rule r became true (code 4 or 8); checkSupport is
// supportCheckActive, a constant where the caller has tested it already.
// The rule unsatisfied until now, the case a descent meets most, is tested
// first.
inline __attribute__((always_inline)) bool
PropagationCore::HeadAtomBecameTrue(std::uint32_t r, std::uint32_t t, GINTERPRET& I, bool checkSupport)
{
    RuleState& s = ruleState_[r];
    const unsigned char shape = static_cast<unsigned char>(s.shape);
    if (checkSupport && (shape & checkedHead))
        support->SupportLost(r, t);
    const std::uint32_t satisfied = s.satisfied;
    if (satisfied == 0) [[likely]] {
        const std::uint32_t undefinedPositive = s.undefinedPositive, undefinedNegative = s.undefinedNegative;
        ++counters_.clausesSatisfied;
        if (s.undefinedHead == 0 || undefinedPositive + undefinedNegative == s.mustBeTruePositive)
            ++counters_.satisfiedWithSideDecided;
        if (undefinedPositive == 0 && undefinedNegative == 0 && !(shape & headCycleFree))
            ++counters_.headCycleRulesSatisfiedByHead;
        // The word of the flags is saved once for the satisfaction and the
        // supported head.  A rule with one head atom supports t: both
        // fields are written together, one store of the whole word.
        saveFlags(s);
        if (shape & oneHeadAtom) {
            s.satisfied = 2;
            s.supportedHead = 1;
            return true;
        }
        s.satisfied = 2;
        return Propagate_RuleSatisfaction_AdjustPotentialSupport(r, t, I, shape);
    }
    if (satisfied == 1) {
        saveFlags(s);
        s.satisfied = 3;
        return true;
    }
    if (s.supportedHead != 0)
        return LoseSupportedAtom(r, I, false);
    return true;
}

// The unit check of an unsatisfied rule, or (promoteOtherwise) the
// must-be-true promotion when the rule is not unit.  The unit rule a
// descent meets most, one head atom open and the body true, makes its head
// true here; the other cases go to Propagate_DeriveFromRule.
inline __attribute__((always_inline)) bool PropagationCore::RuleUnitOrPromote(std::uint32_t r, GINTERPRET& I,
                                                                              bool promoteOtherwise)
{
    return RuleUnitOrPromote(r, ruleState_[r], I, promoteOtherwise);
}

// The same, for a caller that holds the rule's state (s is ruleState_[r]):
// its address is not computed again after the counter write before.
inline __attribute__((always_inline)) bool
PropagationCore::RuleUnitOrPromote(std::uint32_t r, const RuleState& s, GINTERPRET& I, bool promoteOtherwise)
{
    const std::uint32_t undefinedHead = s.undefinedHead, mustBeTruePositive = s.mustBeTruePositive;
    if (undefinedHead + s.undefinedPositive + s.undefinedNegative - mustBeTruePositive < 2) {
        const std::uint32_t h = s.soleHead;
        // One head atom open and no must-be-true body atom, in one test.
        if (((undefinedHead ^ 1) | mustBeTruePositive) == 0 && h != noSoleHead) {
            // The head atom, unless it is already true and waits in the
            // queue.
            const int code = I.truth[h];
            if (code == TV_UNDEFINED) {
                // MakeTrue, inlined.
                ++counters_.atomsDecided;
                assign(h, TV_TRUE, I, Reason::rule(r));
            } else if (code == TV_MUST_BE_TRUE)
                Promote(h, I, Reason::rule(r));
            else
                return true;
            if (s.shape & soleHeadInHeadCycle)
                ++counters_.headCycleAtomsMadeTrue;
            return true;
        }
        return Propagate_DeriveFromRule(r, I);
    }
    if (promoteOtherwise)
        return MustBeTruePromotion(r, I);
    return true;
}

// --- the four handlers ---------------------------------------------------------------

// Each handler reads the bounds of the atom's lists once (AtomListBounds)
// and the state arrays through local pointers: the counter writes between
// its steps go through the undo stack, whose cells may alias any word, and
// would otherwise make every loop read its bounds again.

// The aggregate steps of an atom made false, or must-be-true: the bounds
// of the aggregate atom itself, or of the aggregates whose sets hold it
// (inSets when there are any).
bool PropagationCore::AggregateSteps(std::uint32_t a, bool inSets, GINTERPRET& I, bool mustBeTrue)
{
    if (prog.isAggregate(a))
        return aggregates->PropagateDecidedAggregate(a, I, mustBeTrue);
    return !inSets || aggregates->PropagateInAggregate(a, I, mustBeTrue);
}

// A head atom of rule r (state s) became false: the unit step of the rule
// when it is unsatisfied.  A rule of that atom alone has no open head atom
// left; one open head atom left means two or more in the head.  The case
// met most, the body true and no must-be-true body atom, makes the first
// head atom still open (by its code) true here; the other cases go to
// Propagate_DeriveFromRule.
inline __attribute__((always_inline)) bool PropagationCore::HeadAtomBecameFalse(RuleState& s, std::uint32_t r,
                                                                                GINTERPRET& I)
{
    if (s.satisfied != 0)
        return true;
    const std::uint32_t undefinedHead = s.undefinedHead - 1;
    undo_.write(s.undefinedHead, undefinedHead);
    const std::uint32_t mustBeTruePositive = s.mustBeTruePositive;
    if (undefinedHead + s.undefinedPositive + s.undefinedNegative - mustBeTruePositive < 2) {
        if (undefinedHead == 1 && mustBeTruePositive == 0) {
            const auto& R = prog.rules;
            const std::uint32_t* const lits = R.lits.data();
            for (std::uint32_t i = R.start[r], end = R.pos[r]; i < end; ++i) {
                const std::uint32_t h = lits[i];
                const int code = I.truth[h];
                if (code == TV_UNDEFINED) {
                    // MakeTrue, inlined.
                    ++counters_.atomsDecided;
                    assign(h, TV_TRUE, I, Reason::rule(r));
                } else if (code == TV_MUST_BE_TRUE) {
                    Promote(h, I, Reason::rule(r));
                } else {
                    continue;
                }
                if (atomInHeadCycle(h))
                    ++counters_.headCycleAtomsMadeTrue;
                break;
            }
        } else if (!Propagate_DeriveFromRule(r, I)) {
            return false;
        }
    }
    if (undefinedHead == 0)
        ++counters_.unsatisfiedWithSideDecided;
    return true;
}

// The same for the false-atom handler's short path, its last step, reached
// by a jump.  The rule satisfied already, or left with two open literals or
// more, takes a few loads and stores: that path keeps no register across a
// call, and the function saves none.  Everything that would call out (an
// undo stack to grow, the unit step) is a jump to a function of its own.
bool PropagationCore::HeadRuleOfFalseAtom(std::uint32_t r, GINTERPRET& I)
{
    RuleState& s = ruleState_[r];
    if (s.satisfied != 0)
        return true;
    if (undo_.full()) [[unlikely]]
        return HeadRuleOfFalseAtomMakingRoom(r, I);
    return HeadRuleCountDown(s, r, I);
}

// The same where the undo stack grows with the write.
bool PropagationCore::HeadRuleOfFalseAtomMakingRoom(std::uint32_t r, GINTERPRET& I)
{
    return HeadRuleCountDown(ruleState_[r], r, I);
}

// The count of open head atoms of unsatisfied rule r, one less, and its
// unit test.
inline __attribute__((always_inline)) bool PropagationCore::HeadRuleCountDown(RuleState& s, std::uint32_t r,
                                                                              GINTERPRET& I)
{
    const std::uint32_t undefinedHead = s.undefinedHead - 1;
    undo_.write(s.undefinedHead, undefinedHead);
    const std::uint32_t mustBeTruePositive = s.mustBeTruePositive;
    if (undefinedHead + s.undefinedPositive + s.undefinedNegative - mustBeTruePositive < 2)
        return HeadRuleOfFalseAtomUnit(r, I, undefinedHead, mustBeTruePositive);
    if (undefinedHead == 0)
        ++counters_.unsatisfiedWithSideDecided;
    return true;
}

// The unit step of HeadAtomBecameFalse, the head atom made true by a call
// as its last step (its head-cycle counter counted before), so that the
// function saves no register; inlined here, the assignment would also make
// this file's code grow past what the compiler inlines in the queue loop.
// The other unit cases, rare here, go to a function of their own.
bool PropagationCore::HeadRuleOfFalseAtomUnit(std::uint32_t r, GINTERPRET& I, std::uint32_t undefinedHead,
                                              std::uint32_t mustBeTruePositive)
{
    if (undefinedHead != 1 || mustBeTruePositive != 0)
        return HeadRuleOfFalseAtomDerive(r, I, undefinedHead);
    const auto& R = prog.rules;
    const std::uint32_t* const lits = R.lits.data();
    for (std::uint32_t i = R.start[r], end = R.pos[r]; i < end; ++i) {
        const std::uint32_t h = lits[i];
        const int code = I.truth[h];
        if (code == TV_UNDEFINED) {
            if (atomInHeadCycle(h))
                ++counters_.headCycleAtomsMadeTrue;
            MakeTrue(h, I, Reason::rule(r));
            return true;
        }
        if (code == TV_MUST_BE_TRUE) {
            if (atomInHeadCycle(h))
                ++counters_.headCycleAtomsMadeTrue;
            Promote(h, I, Reason::rule(r));
            return true;
        }
    }
    return true;
}

bool PropagationCore::HeadRuleOfFalseAtomDerive(std::uint32_t r, GINTERPRET& I, std::uint32_t undefinedHead)
{
    if (!Propagate_DeriveFromRule(r, I))
        return false;
    if (undefinedHead == 0)
        ++counters_.unsatisfiedWithSideDecided;
    return true;
}

// The atoms met most in a lookahead occur in no body, in no constraint
// under "not" and in no rare list, and in the head of one rule at most:
// their steps, the open constraints of the positive literal and the step
// of the head rule, need no register kept across a call (the rule's step
// is the last, a jump), and skip the general handler's entry and exit.
bool PropagationCore::PropagateFalse(std::uint32_t a, GINTERPRET& I)
{
    const unsigned char flags = atomFlags_[a];
    if ((flags & simpleWhenFalse) && !logSatisfiedConstraints_) {
        if (flags & inPositiveConstraints)
            SatisfyOpenConstraints(positiveKey(a), true);
        // The atom's one head rule, if any: a load from a table of its own
        // where the bounds of its head list took several.
        const std::uint32_t r = headRuleOfSimpleAtom_[a];
#ifdef OSTREL_CHECKED
        const AtomListBounds::Range heads = lists.of(a)[HeadList];
        if (r != (heads.empty() ? noHeadRule : *heads.first))
            internal_error("the head rule of a false atom is not its list's");
#endif
        if (r == noHeadRule)
            return true;
        return HeadRuleOfFalseAtom(r, I);
    }
    return PropagateFalseInGeneral(a, I, flags);
}

bool PropagationCore::PropagateFalseInGeneral(std::uint32_t a, GINTERPRET& I, unsigned char flags)
{
    const AtomListBounds L = lists.of(a);
    const bool rare = flags & rareWhenFalse;
    // Most rare atoms are in none of the aggregates' lists: the test at the
    // call saves the call.
    if (rare) [[unlikely]] {
        const bool inSets = !L.empty(AggregateElementList);
        if ((inSets || prog.isAggregate(a)) && !AggregateSteps(a, inSets, I, false))
            return false; // the aggregate recorded the conflict
    }

    RuleState* const rules = ruleState_.data();
    for (const std::uint32_t r : L[PositiveBodyList])
        if (!Propagate_RuleBecomesSatisfiedByBody(r, rules[r], I))
            return false;
    if (flags & inPositiveConstraints)
        SatisfyConstraints(L, PositiveConstraintList, positiveKey(a), I);
    if (rare) {
        for (const std::uint32_t w : L[PositiveWeakList])
            weak->WeakConstraintSatisfied(w);
        for (const std::uint32_t r : L[NegativeBodyList]) {
            RuleState& s = rules[r];
            if (s.satisfied != 0 && s.satisfied != 2)
                continue;
            undo_.write(s.undefinedNegative, s.undefinedNegative - 1);
            if (s.satisfied == 2) {
                if (s.undefinedPositive == 0 && s.undefinedNegative == 0 && !(s.shape & headCycleFree))
                    ++counters_.headCycleRulesSatisfiedByHead;
                continue;
            }
            if (!RuleUnitOrPromote(r, I, true))
                return false;
            if (s.undefinedPositive + s.undefinedNegative == s.mustBeTruePositive)
                ++counters_.unsatisfiedWithSideDecided;
        }
    }
    for (const std::uint32_t r : L[HeadList])
        if (!HeadAtomBecameFalse(rules[r], r, I))
            return false;
    if ((flags & inNegativeConstraints) && !LiteralInConstraints<&ConstraintState::undefinedNegative>(
                                               L[NegativeConstraintList], negativeKey(a), I))
        return false;
    if (rare)
        for (const std::uint32_t w : L[NegativeWeakList])
            if (!weak->LiteralBecameTrue(w, false, I))
                return false; // the bound recorded the conflict
    return true;
}

// The unit step of rule r (state s, unsatisfied) after a positive body atom
// became must-be-true: Propagate_DeriveFromRule when at most one literal is
// open, its test of a must-be-true body atom known to hold.  The rules met
// most here have one head atom open and the body true or must-be-true: a
// must-be-true head atom leaves nothing to derive, and the head atom of a
// rule with one is made must-be-true, read from the rule's state without
// the general step's walk.
inline __attribute__((always_inline)) bool
PropagationCore::BodyAtomMadeMustBeTrue(std::uint32_t r, const RuleState& s, GINTERPRET& I)
{
    const std::uint32_t undefinedHead = s.undefinedHead;
    if (undefinedHead + s.undefinedPositive + s.undefinedNegative - s.mustBeTruePositive >= 2)
        return true;
    if (undefinedHead == 1) {
        if (s.mustBeTrueHead != 0) {
#ifdef OSTREL_CHECKED
            VerifyNoUndefinedHead(r, I);
#endif
            return true;
        }
        const std::uint32_t h = s.soleHead;
        if (h != noSoleHead) {
            // Unless it is true, false or must-be-true already and waits in
            // the queue.
            if (I.truth[h] == TV_UNDEFINED)
                Propagate_Derive_MustBeTrue(h, I, Reason::rule(r));
            return true;
        }
    }
    return DeriveFromUnitRule(r, I);
}

bool PropagationCore::PropagateMustBeTrue(std::uint32_t a, GINTERPRET& I)
{
    const AtomListBounds L = lists.of(a);
    // The atom's flags tell which lists are empty: an aggregate atom, or one
    // in an aggregate set, a negative body or a weak constraint, is rare.
    const unsigned char flags = atomFlags_[a];
    const bool rare = flags & rareWhenFalse;
    if (rare) {
        const bool inSets = !L.empty(AggregateElementList);
        if ((inSets || prog.isAggregate(a)) && !AggregateSteps(a, inSets, I, true))
            return false; // the aggregate recorded the conflict
        // The out-of-line walk of the true-atom handler: the same steps.
        if (!L.empty(NegativeBodyList) && !SatisfyBodiesWithNot(L[NegativeBodyList], I))
            return false;
    }
    if (flags & inNegativeConstraints)
        SatisfyConstraints(L, NegativeConstraintList, negativeKey(a), I);
    if (rare)
        for (const std::uint32_t w : L[NegativeWeakList])
            weak->WeakConstraintSatisfied(w);
    if (potentialSupport_[a] == 1 && !Propagate_OnePotentiallySupportingRule(a, I))
        return false;
    RuleState* const rules = ruleState_.data();
    // MustBeTruePromotion, its test of a must-be-true head atom known to
    // hold after the count and its mode read once.
    const bool promote = !wellFoundedOnly_;
    for (const std::uint32_t r : L[HeadList]) {
        RuleState& s = rules[r];
        if (s.shape & checkedHead)
            support->SupportLost(r, a); // the rule is used by a now
        if (s.satisfied != 0)
            continue;
        undo_.write(s.mustBeTrueHead, s.mustBeTrueHead + 1);
        if (promote && s.undefinedPositive == 0 && s.undefinedNegative == 0 && !PromoteMustBeTrueHead(r, I))
            return false;
    }
    for (const std::uint32_t r : L[PositiveBodyList]) {
        RuleState& s = rules[r];
        if (s.satisfied != 0)
            continue;
        undo_.write(s.mustBeTruePositive, s.mustBeTruePositive + 1);
        noteBodyProgress(r, s);
        if (!BodyAtomMadeMustBeTrue(r, s, I))
            return false;
        if (s.undefinedPositive + s.undefinedNegative == s.mustBeTruePositive)
            ++counters_.unsatisfiedWithSideDecided;
    }
    if ((flags & inPositiveConstraints) && !LiteralInConstraints<&ConstraintState::undefinedPositive>(
                                               L[PositiveConstraintList], positiveKey(a), I))
        return false;
    if (rare)
        for (const std::uint32_t w : L[PositiveWeakList])
            if (!weak->LiteralBecameTrue(w, true, I))
                return false; // the bound recorded the conflict
    return true;
}

bool PropagationCore::PropagateTrueFromMustBeTrue(std::uint32_t a, GINTERPRET& I)
{
    const AtomListBounds L = lists.of(a);
    for (const std::uint32_t r : L[HeadList])
        if (!HeadAtomBecameTrue(r, a, I, supportCheckActive))
            return false;
#ifdef OSTREL_CHECKED
    // The step of a's one remaining supporting rule has nothing left to do
    // here, and is not run: a's must-be-true handler ran before this one on
    // the branch, and a's support reached one either before it (which ran
    // the step there) or later through a withdrawn rule while a was
    // must-be-true (which ran it then).  The rule's other head atoms are
    // false and its body true since.
    if (potentialSupport_[a] == 1)
        VerifyOneSupportSettled(a, I);
#endif
    RuleState* const rules = ruleState_.data();
    for (const std::uint32_t r : L[PositiveBodyList]) {
        RuleState& s = rules[r];
        if (s.satisfied != 0 && s.satisfied != 2)
            continue;
        // Room for both counts, checked once.
        undo_.makeRoom(2);
        undo_.writeInRoom(s.undefinedPositive, s.undefinedPositive - 1);
        if (s.satisfied == 2) {
            if (s.undefinedPositive == 0 && s.undefinedNegative == 0 && !(s.shape & headCycleFree))
                ++counters_.headCycleRulesSatisfiedByHead;
            continue;
        }
        undo_.writeInRoom(s.mustBeTruePositive, s.mustBeTruePositive - 1);
        noteBodyProgress(r, s);
        if (!RuleUnitOrPromote(r, s, I, true))
            return false;
    }
    return true;
}

template <bool Rare, bool InConstraints>
inline __attribute__((always_inline)) bool
PropagationCore::PropagatePositiveFromUndefined(std::uint32_t a, GINTERPRET& I, unsigned char flags)
{
    if constexpr (!InConstraints)
        flags = 0;
    const AtomListBounds L = lists.of(a);
    if constexpr (Rare) {
        if (!L.empty(AggregateElementList) && !aggregates->PropagateInAggregate(a, I, true))
            return false; // the aggregate recorded the conflict
        if (!L.empty(NegativeBodyList) && !SatisfyBodiesWithNot(L[NegativeBodyList], I))
            return false;
    }
    // The support check's test hoisted out of the loop over the rules.
    if (supportCheckActive) {
        for (const std::uint32_t r : L[HeadList])
            if (!HeadAtomBecameTrue(r, a, I, true))
                return false;
    } else {
        for (const std::uint32_t r : L[HeadList])
            if (!HeadAtomBecameTrue(r, a, I, false))
                return false;
    }
    if (flags & inNegativeConstraints)
        SatisfyConstraints(L, NegativeConstraintList, negativeKey(a), I);
    if constexpr (Rare)
        for (const std::uint32_t w : L[NegativeWeakList])
            weak->WeakConstraintSatisfied(w);
    if (potentialSupport_[a] == 1 && !Propagate_OnePotentiallySupportingRule(a, I))
        return false;
    RuleState* const rules = ruleState_.data();
    for (const std::uint32_t r : L[PositiveBodyList]) {
        RuleState& s = rules[r];
        if (s.satisfied != 0 && s.satisfied != 2)
            continue;
        undo_.write(s.undefinedPositive, s.undefinedPositive - 1);
        if (s.satisfied == 2) {
            if (s.undefinedPositive == 0 && s.undefinedNegative == 0 && !(s.shape & headCycleFree))
                ++counters_.headCycleRulesSatisfiedByHead;
            continue;
        }
        noteBodyProgress(r, s);
        if (!RuleUnitOrPromote(r, s, I, true))
            return false;
        if (s.undefinedPositive + s.undefinedNegative == s.mustBeTruePositive)
            ++counters_.unsatisfiedWithSideDecided;
    }
    if ((flags & inPositiveConstraints) && !LiteralInConstraints<&ConstraintState::undefinedPositive>(
                                               L[PositiveConstraintList], positiveKey(a), I))
        return false;
    if constexpr (Rare)
        for (const std::uint32_t w : L[PositiveWeakList])
            if (!weak->LiteralBecameTrue(w, true, I))
                return false; // the bound recorded the conflict
    return true;
}

// The copy of the true-atom handler for an atom in a rare list.
bool PropagationCore::PropagatePositiveInRareLists(std::uint32_t a, GINTERPRET& I, unsigned char flags)
{
    return PropagatePositiveFromUndefined<true, true>(a, I, flags);
}

// The rules with "not a" in the body, for a made true: out of line, so
// that the queue loop keeps no registers for their steps.
bool PropagationCore::SatisfyBodiesWithNot(AtomListBounds::Range rules, GINTERPRET& I)
{
    for (const std::uint32_t r : rules)
        if (!Propagate_RuleBecomesSatisfiedByBody(r, I))
            return false;
    return true;
}

// An atom in none of the rare lists, the most common one, takes a copy of
// the handler without their tests (Rare false), and an atom in no
// constraint either one without the constraints' tests (InConstraints
// false: a long descent through rules makes every atom true there).  The
// rare copy is a call, so that the queue loop keeps its registers for the
// common copies.
inline __attribute__((always_inline)) bool PropagationCore::PropagatePositiveFromUndefined(std::uint32_t a,
                                                                                           GINTERPRET& I)
{
    const unsigned char flags = atomFlags_[a];
    if (flags & inRareLists) [[unlikely]]
        return PropagatePositiveInRareLists(a, I, flags);
    if (flags & (inNegativeConstraints | inPositiveConstraints))
        return PropagatePositiveFromUndefined<false, true>(a, I, flags);
    return PropagatePositiveFromUndefined<false, false>(a, I, flags);
}

} // namespace ostrel::generator
