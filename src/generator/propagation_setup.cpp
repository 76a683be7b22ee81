// The start and the end of a propagation run: the core's arrays built once
// from the ground program, and each run's counters set from the
// interpretation it starts with.  Apart from propagation.cpp, whose handlers
// are the hot path: this code runs once a run, and kept there it would take
// its share of what the compiler is willing to inline into one file.
//
// For  a v b :- c.  with c true at the start, the rule starts with two open
// head atoms and a true body; each of a and b counts it as a rule that can
// still support it.
#include "generator/propagation.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "generator/aggregate_propagation.h"
#include "generator/support_check.h"
#include "generator/weak_constraints.h"
#include "representation/errors.h"

namespace ostrel::generator {

// Everything sized here depends on the program alone, so it is built once; the values that depend
// on an interpretation are filled by InitDataStructures at each run.
PropagationCore::PropagationCore(const SearchProgram& program, const OccurrenceLists& lists,
                                 const GroundComponents& components, const COST& zeroCost)
    : prog(program), lists(lists), components(components), counters_(zeroCost), reasons_(program, lists)
{
    ruleState_.assign(prog.rules.size(), RuleState{});
    constraintState_.assign(prog.constraints.size(), ConstraintState{0, 0});
    satisfiedAt_.assign(prog.constraints.size(), UndoStack::never);
    potentialSupport_.assign(prog.atomCount, 0);
    supportHint_.assign(prog.atomCount, noSupportHint);
    chosenAtoms.assign(prog.atomCount, 0);
    // The callback is handed this object's address, and renumberStamps casts it back, so the core
    // must stay where it was built.
    undo_.onRenumber(&PropagationCore::renumberStamps, this);
    atomFlags_.assign(prog.atomCount, 0);
    headRuleOfSimpleAtom_.assign(prog.atomCount, noHeadRule);
    // The constraints of each literal in program order, by counting first.
    const auto& K = prog.constraints;
    // Here i is a position in K.lits as a whole, not an offset within constraint c, because
    // K.neg[c] is such a position too. Each atom has two keys, one per sign.
    auto keyOf = [&](std::uint32_t c, std::uint32_t i) {
        return i < K.neg[c] ? positiveKey(K.lits[i]) : negativeKey(K.lits[i]);
    };
    // Counts go one place to the right, so the running sum leaves in openStart_[k] the first entry
    // of key k and in openStart_[k + 1] its end. Counts 2, 0, 1 are stored as 0, 2, 0, 1 and
    // become 0, 2, 2, 3: key 1 is empty and key 2 holds entry 2.
    openStart_.assign(2 * std::size_t(prog.atomCount) + 1, 0);
    openCount_.assign(2 * std::size_t(prog.atomCount), 0);
    for (std::uint32_t c = 0; c < K.size(); ++c)
        for (std::uint32_t i = K.start[c]; i < K.start[c + 1]; ++i)
            ++openStart_[keyOf(c, i) + 1];
    for (std::size_t k = 1; k < openStart_.size(); ++k)
        openStart_[k] += openStart_[k - 1];
    openConstraints_.resize(K.lits.size());
    entrySlot_.resize(K.lits.size());
    slotEntry_.resize(K.lits.size());
    // The scratch buffer gets the length of the longest list, so it can hold the constraints of
    // whichever literal is being worked on.
    std::uint32_t longest = 0;
    for (std::size_t k = 0; k + 1 < openStart_.size(); ++k)
        longest = std::max(longest, openStart_[k + 1] - openStart_[k]);
    openScratch_.assign(longest, 0);
    // For a constraint of two different atoms the keys are joined by exclusive or, so that either
    // key gives back the other: 6 ^ 11 is 13, and 13 ^ 6 is 11. Other constraints keep noPartner.
    pairKeys_.assign(K.size(), noPartner);
    for (std::uint32_t c = 0; c < K.size(); ++c)
        if (K.start[c + 1] - K.start[c] == 2 && K.lits[K.start[c]] != K.lits[K.start[c] + 1])
            pairKeys_[c] = keyOf(c, K.start[c]) ^ keyOf(c, K.start[c] + 1);
    // A copy of the starts serves as write positions, since openStart_ itself must stay intact.
    // entrySlot_ and slotEntry_ are inverses of each other, and whatever moves an entry must keep
    // them so.
    std::vector<std::uint32_t> fill(openStart_.begin(), openStart_.end() - 1);
    for (std::uint32_t c = 0; c < K.size(); ++c)
        for (std::uint32_t i = K.start[c]; i < K.start[c + 1]; ++i) {
            const std::uint32_t e = fill[keyOf(c, i)]++;
            openConstraints_[e] = c;
            entrySlot_[e] = i;
            slotEntry_[i] = e;
        }
    for (std::uint32_t a = 0; a < prog.atomCount; ++a) {
        const AtomListBounds L = lists.of(a);
        if (!L.empty(NegativeBodyList) || !L.empty(PositiveWeakList) || !L.empty(NegativeWeakList) ||
            !L.empty(AggregateElementList))
            atomFlags_[a] = inRareLists | rareWhenFalse;
        else if (prog.isAggregate(a))
            atomFlags_[a] = rareWhenFalse;
        if (!L.empty(NegativeConstraintList))
            atomFlags_[a] |= inNegativeConstraints;
        if (!L.empty(PositiveConstraintList))
            atomFlags_[a] |= inPositiveConstraints;
        // An atom that becomes false is simple if that can touch at most one head rule and none of
        // the rare lists. Positive occurrences in constraints do not rule it out, as a false atom
        // there merely satisfies the constraint.
        if (!(atomFlags_[a] & rareWhenFalse) && L.empty(PositiveBodyList) &&
            L.empty(NegativeConstraintList) && L[HeadList].last - L[HeadList].first <= 1) {
            atomFlags_[a] |= simpleWhenFalse;
            if (!L[HeadList].empty())
                headRuleOfSimpleAtom_[a] = *L[HeadList].first;
        }
    }
    // Rules with another number of head atoms keep the default. InitDataStructures carries this
    // field over from run to run, so it is set just here.
    for (std::uint32_t r = 0; r < prog.rules.size(); ++r)
        if (prog.rules.pos[r] - prog.rules.start[r] == 1)
            ruleState_[r].soleHead = prog.rules.lits[prog.rules.start[r]];
}

void PropagationCore::renumberStamps(void* owner, const UndoStack& stack)
{
    // Live stamps take the new number of their depth. Dead ones must become never, or an old
    // number could match a newly given one and make a constraint look satisfied.
    for (UndoStack::Stamp& s : static_cast<PropagationCore*>(owner)->satisfiedAt_)
        s = stack.live(s) ? UndoStack::Stamp{s.depth, UndoStack::renumbered(s.depth)} : UndoStack::never;
}

// This has to come before the first InitDataStructures or endRun, which use these pointers. The
// core keeps addresses, so the parts must outlive it, and supportCheckActive is read once, here.
void PropagationCore::connect(AggregatePropagation& aggregateParts, WeakConstraintBound& weakParts,
                              SupportCheck& supportParts)
{
    aggregates = &aggregateParts;
    weak = &weakParts;
    support = &supportParts;
    supportCheckActive = support->active();
}

// --- the start and the end of a run ----------------------------------------

bool initClauseState(const GroundClauseList& K, std::uint32_t c, const GINTERPRET& I, ClauseState& s)
{
    // The constraint is violated if no literal is undefined and none satisfies it, so an empty one
    // is violated. A positive atom that must be true counts as true here. For  :- a, not b.  with
    // a true and b undefined, the counts are 0 positive and 1 negative, and the result is false.
    s = ClauseState{};
    bool violated = true;
    for (std::uint32_t i = K.start[c]; i < K.neg[c]; ++i) {
        int code = I.truth[K.lits[i]];
        if (code == TV_UNDEFINED) {
            ++s.undefinedPositive;
            violated = false;
        } else if (code == TV_FALSE) {
            s.satisfied = 1;
            violated = false;
        }
    }
    for (std::uint32_t i = K.neg[c]; i < K.start[c + 1]; ++i) {
        int code = I.truth[K.lits[i]];
        if (code == TV_UNDEFINED) {
            ++s.undefinedNegative;
            violated = false;
        } else if (code != TV_FALSE) {
            s.satisfied = 1;
            violated = false;
        }
    }
    return violated;
}

// Returns false at the first violated rule or constraint, leaving the later ones, and the weak
// constraints, without their setup for this run.
bool PropagationCore::InitDataStructures(GINTERPRET& I)
{
    const auto& R = prog.rules;
    std::fill(potentialSupport_.begin(), potentialSupport_.end(), 0);
    aggregates->resetBounds();
    // The head cycle bit alone is replaced; the other flags come from the program and hold for all
    // runs.
    for (std::uint32_t a = 0; a < prog.atomCount; ++a)
        atomFlags_[a] = (atomFlags_[a] & ~inHeadCycle) | (components.inHeadCycle(a) ? inHeadCycle : 0);
    for (std::uint32_t r = 0; r < R.size(); ++r) {
        RuleState& s = ruleState_[r];
        // Plain assignment also drops the headTrueAtStart bit left by the last run.
        s.shape = (R.pos[r] - R.start[r] == 1 ? oneHeadAtom : 0) |
                  (components.ruleHeadCycleFree(r) ? headCycleFree : 0) |
                  (supportCheckActive && support->ruleHasCheckedHead(r) ? checkedHead : 0) |
                  (s.soleHead != noSoleHead && atomInHeadCycle(s.soleHead) ? soleHeadInHeadCycle : 0);
    }

    for (std::uint32_t r = 0; r < R.size(); ++r) {
        RuleState s{};
        s.soleHead = ruleState_[r].soleHead;
        s.shape = ruleState_[r].shape;
        bool violated = true;
        for (std::uint32_t i = R.start[r]; i < R.pos[r]; ++i) {
            int code = I.truth[R.lits[i]];
            if (code == TV_UNDEFINED) {
                ++s.undefinedHead;
            } else if (code == TV_MUST_BE_TRUE) {
                // An atom that must be true is counted twice, as it still lacks its support:
                // undefinedHead includes mustBeTrueHead. The positive body below counts the same
                // way.
                ++s.mustBeTrueHead;
                ++s.undefinedHead;
            } else if (code > 3) {
                // supportedHead is the place of the one true head atom, counted from 1, with 0 for
                // none. In  a v b v c  with b true it is 2; if c is true as well it falls back to
                // 0, since a rule with two true head atoms supports neither.
                if (s.satisfied == 0) {
                    s.supportedHead = i - R.start[r] + 1;
                    s.satisfied |= 2;
                } else {
                    s.supportedHead = 0;
                }
            }
            if (code != TV_FALSE)
                violated = false;
        }
        for (std::uint32_t i = R.pos[r]; i < R.neg[r]; ++i) {
            int code = I.truth[R.lits[i]];
            if (code == TV_UNDEFINED) {
                ++s.undefinedPositive;
                violated = false;
            } else if (code == TV_MUST_BE_TRUE) {
                // Unlike an undefined atom, this one leaves violated as it is: with a false head
                // and the rest of the body true, the rule is already broken.
                ++s.mustBeTruePositive;
                ++s.undefinedPositive;
            } else if (code == TV_FALSE) {
                // Bit 1 of satisfied stands for a false body and bit 2 for a true head; both may
                // be set. A false body can support nothing, so supportedHead is cleared.
                s.satisfied |= 1;
                s.supportedHead = 0;
                violated = false;
            }
        }
        for (std::uint32_t i = R.neg[r]; i < R.start[r + 1]; ++i) {
            int code = I.truth[R.lits[i]];
            if (code == TV_UNDEFINED) {
                ++s.undefinedNegative;
                violated = false;
            } else if (code != TV_FALSE) {
                s.satisfied |= 1;
                s.supportedHead = 0;
                violated = false;
            }
        }
        if (s.satisfied & 2)
            s.shape |= headTrueAtStart;
        ruleState_[r] = s;
        // With one true head atom and a body not false, that atom alone gains a support. With
        // nothing satisfied, each head atom does, even a false one. Otherwise none does: for  a v
        // b :- c.  with a true and c false, satisfied is 3 and both counts stay as they were.
        for (std::uint32_t i = R.start[r]; i < R.pos[r]; ++i) {
            if (s.supportedHead != 0) {
                if (i - R.start[r] + 1 == s.supportedHead)
                    ++potentialSupport_[R.lits[i]];
            } else if (s.satisfied == 0) {
                ++potentialSupport_[R.lits[i]];
            }
        }
        if (violated)
            return false;
    }

    // Each atom's support hint starts at the first rule of its head list.
    for (std::uint32_t a = 0; a < prog.atomCount; ++a)
        supportHint_[a] = lists.headOccurrences.begin(a) != lists.headOccurrences.end(a)
                              ? *lists.headOccurrences.begin(a)
                              : noSupportHint;

    bool anySatisfied = false;
    for (std::uint32_t c = 0; c < prog.constraints.size(); ++c) {
        ClauseState s;
        const bool violated = initClauseState(prog.constraints, c, I, s);
        // The stamp ties the satisfaction to the current undo depth, and it is what
        // openUnsatisfiedConstraints tests, so it must be set before that call.
        satisfiedAt_[c] = s.satisfied != 0 ? undo_.stamp() : UndoStack::never;
        constraintState_[c] = {s.undefinedPositive, s.undefinedNegative};
        anySatisfied |= s.satisfied != 0;
        if (violated) {
            openUnsatisfiedConstraints(anySatisfied);
            return false;
        }
    }
    openUnsatisfiedConstraints(anySatisfied);
    weak->InitWeakConstraints(I);
    return true;
}

// Splits each literal's list so that its first openCount_ entries are the constraints not yet
// satisfied. If none is satisfied, whole lists are open and their order does not matter.
void PropagationCore::openUnsatisfiedConstraints(bool anySatisfied)
{
    if (!anySatisfied) {
        // The entries stay where the last run left them.
        for (std::size_t key = 0; key + 1 < openStart_.size(); ++key)
            openCount_[key] = openStart_[key + 1] - openStart_[key];
        return;
    }
    // Entries before open are unsatisfied, those from open up to e satisfied. With constraints 4,
    // 7, 9 and 7 satisfied, the last step swaps 9 with 7, giving 4, 9, 7 and a count of 2.
    for (std::size_t key = 0; key + 1 < openStart_.size(); ++key) {
        std::uint32_t open = openStart_[key];
        for (std::uint32_t e = openStart_[key]; e < openStart_[key + 1]; ++e)
            if (!undo_.live(satisfiedAt_[openConstraints_[e]])) {
                std::swap(openConstraints_[e], openConstraints_[open]);
                std::swap(entrySlot_[e], entrySlot_[open]);
                ++open;
            }
        openCount_[key] = open - openStart_[key];
    }
    // The swaps moved entrySlot_ along but not its inverse, which is rebuilt here in one pass.
    for (std::uint32_t e = 0; e < entrySlot_.size(); ++e)
        slotEntry_[entrySlot_[e]] = e;
}

// Takes back the run's changes and empties the queues, so that nothing pending reaches the next
// run. Rule counters and support counts are set afresh by InitDataStructures.
void PropagationCore::endRun()
{
    undo_.restoreAll();
    propagationQueue.clear();
    forcedQueue.clear();
    reasons_.clear();
    keepReasons_ = true;
    reasonMode_ = ReasonMode::Record;
    unchooseDownTo(0);
    support->ClearSupportCheckQueue();
}

void PropagationCore::writeDeferredReasons(const GINTERPRET& I)
{
#ifdef OSTREL_CHECKED
    // Every change of a lookahead's trail went through assign.
    if (reasonMode_ == ReasonMode::Defer && reasons_.deferredEnd() != I.trail.size())
        internal_error("a change on the trail without its reason put off");
#endif
    // deferredWritten_ is set only if there was something to write; a call with no deferred
    // reasons changes nothing.
    if (reasons_.anyDeferred()) {
        reasons_.writeDeferred(I.trail.data(), undo_.depth());
        deferredWritten_ = true;
    }
}

} // namespace ostrel::generator
