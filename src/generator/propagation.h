// The propagation core of the model generator: the counters of every rule
// and constraint, the number of rules that can still support each atom, the
// propagation queue and the undo stack that every counter write of the
// search goes through.
//
// Every assignment of a truth code passes through the assignment primitives
// here (derive false, derive must-be-true, promote, make true directly, and
// the assumptions of the search and the lookahead), which log the old code
// on the interpretation's trail and queue the atom; Propagate then draws the
// consequences in FIFO order.  Aggregates, weak constraints and the support
// check are parts of their own that the handlers call at fixed points.
//
// For  a :- not b. b :- not a.  assuming b false makes the rule of a unit:
// a is made true, which satisfies the rule of b.
//
// A constraint is satisfied at most once per branch, and far more often
// than anything else changes (every literal made false meets all the
// constraints of the atom, most of them satisfied already).  Its flag is
// therefore kept as the stamp of the undo level that set it (see
// undo_stack.h): it reads as satisfied exactly while that level holds, and
// setting it costs no undo cell.  Inside a lookahead nothing reads the undo
// stack's cells; elsewhere the satisfaction also saves one unchanged cell
// of the constraint, so that the readers of the stack see it change.
//
// Most constraints a lookahead meets were satisfied on a search level
// before it (in  :- q(1), q(2).  :- q(1), q(3).  ... every atom but one is
// false once a queen stands), so each literal also keeps its constraints
// in an array of its own, the ones no search level has satisfied first
// (the open part).  A search level that satisfies a constraint moves it
// out of the open part of each of its literals, at the cost of one undo
// cell per literal; a lookahead then walks only the open part of its false
// literals, where a constraint is satisfied exactly when its stamp is the
// lookahead's own.
#pragma once

#include <cstdint>
#include <tuple>
#include <utility>
#include <vector>

#include "generator/components.h"
#include "generator/conflict_reasons.h"
#include "generator/flat_stack.h"
#include "generator/ground_program.h"
#include "generator/heuristic_criteria.h"
#include "generator/occurrence_lists.h"
#include "generator/undo_stack.h"
#include "representation/search_interpretation.h"

namespace ostrel::generator {

class AggregatePropagation;
class WeakConstraintBound;
class SupportCheck;

// The counters of one ground rule.  satisfied: 0 no, 1 a body literal is
// false, 2 a head atom is true, 3 both.  supportedHead: the 1-based head
// position of the one true head atom the rule supports, 0 for none.  The
// two share the first word, so that a head atom satisfying the rule saves
// one undo cell for both (see PropagationCore::saveFlags).
//
// The last two words are the propagation core's constants of the rule,
// never saved and never changed during a run: its head atom when it has one
// alone (else noSoleHead) and its shape (PropagationCore's bits, set for
// each run).  They sit beside the counters so that a visit of the rule
// reads one 32-byte block, found by a shift.
struct RuleState {
    std::uint32_t satisfied : 2, supportedHead : 30;
    std::uint32_t undefinedHead, undefinedPositive, undefinedNegative, mustBeTrueHead, mustBeTruePositive;
    static constexpr std::uint32_t noSoleHead = UINT32_MAX;
    std::uint32_t soleHead = noSoleHead;
    std::uint32_t shape = 0;
    bool operator==(const RuleState&) const = default;
};
static_assert(sizeof(RuleState) == 32, "a rule's state fills one 32-byte block");
// With positive candidates alone, a rule offers its open head atoms once its
// positive body holds: every atom of it true or must-be-true.  A
// must-be-true body atom, as a failed lookahead or a constraint makes it,
// will be true in every answer set of the branch; a rule waiting for it to
// become true would offer nothing while no other rule can choose, and the
// search would close the interpretation with the head atoms false.
inline bool positiveBodyHolds(const RuleState& s)
{
    return s.undefinedPositive == s.mustBeTruePositive;
}
// The counters of one constraint or weak constraint; a must-be-true atom
// counts as true here.  The counts of open literals stop changing once the
// clause is satisfied.
struct ClauseState {
    std::uint32_t satisfied, undefinedPositive, undefinedNegative;
    bool operator==(const ClauseState&) const = default;
};

// A rule or constraint one more assumption brings down to a single open
// literal (what the lookahead's scores count): unsatisfied, with two open
// literals (a rule's must-be-true body atoms not counted).
inline bool nearlyUnit(const RuleState& s)
{
    return s.satisfied == 0 &&
           s.undefinedHead + s.undefinedPositive + s.undefinedNegative - s.mustBeTruePositive == 2;
}
inline bool nearlyUnit(const ClauseState& s)
{
    return s.satisfied == 0 && s.undefinedPositive + s.undefinedNegative == 2;
}

// Sets the counters of clause c from I; true when c is violated (every
// literal true).
bool initClauseState(const GroundClauseList& clauses, std::uint32_t c, const GINTERPRET& I, ClauseState& s);

class PropagationCore {
public:
    PropagationCore(const SearchProgram& program, const OccurrenceLists& lists,
                    const GroundComponents& components, const COST& zeroCost);
    PropagationCore(const PropagationCore&) = delete;
    PropagationCore& operator=(const PropagationCore&) = delete;
    // The parts the handlers call into.
    void connect(AggregatePropagation& aggregates, WeakConstraintBound& weak, SupportCheck& support);
    WeakConstraintBound& weakBound() const { return *weak; }

    // --- a run --------------------------------------------------------------
    // Every inference beyond the well-founded semantics off (-wf) or on.
    void setWellFoundedOnly(bool on) { wellFoundedOnly_ = on; }
    bool wellFoundedOnly() const { return wellFoundedOnly_; }
    // Counters of every rule, constraint and weak constraint and the bounds
    // of every aggregate function from I (all codes 0 at the start of a
    // run).  False when a rule or a constraint is violated.
    bool InitDataStructures(GINTERPRET& I);
    // End of a run: every saved cell written back, the queues emptied, the
    // chosen atoms cleared.
    void endRun();

    // --- propagation ----------------------------------------------------------
    // Processes the queue until it is empty; false when I is inconsistent.
    bool Propagate(GINTERPRET& I);
    // Assigns the literals forced by failed lookaheads, then propagates.
    bool PropagateForced(GINTERPRET& I);
    // A literal (code false or must-be-true) forced by a failed lookahead,
    // resting on the levels `why`.
    void force(int code, std::uint32_t atom, const LevelSet& why)
    {
        if (forcedReasons.size() == forcedQueue.size())
            forcedReasons.emplace_back();
        forcedReasons[forcedQueue.size()] = why;
        forcedQueue.emplace_back(code, atom);
    }

    // --- reasons ----------------------------------------------------------------
    // The levels the last failure of Propagate or PropagateForced rests on.
    void analyseConflict(LevelSet& out)
    {
        if (keepReasons_)
            reasons_.analyse(conflict_, conflictAtom_, &conflictLevels_, undo_.depth(), out);
        else
            out.setAll(undo_.depth());
    }
    // Reasons are kept from the start of a run; the search may stop keeping
    // them for the rest of it (every failure then rests on every level).
    void stopKeepingReasons()
    {
        keepReasons_ = false;
        reasonMode_ = ReasonMode::Off;
    }
    // A lookahead puts its reasons off (start) until it fails or a part
    // reads them (writeDeferredReasons); at its end (stop) the rest is
    // dropped, and deferredReasonsWritten tells whether any was written.
    void startDeferringReasons(const GINTERPRET& I)
    {
        deferredWritten_ = false;
        if (keepReasons_) {
            reasons_.startDeferring(I.trail.size());
            reasonMode_ = ReasonMode::Defer;
        }
    }
    void stopDeferringReasons()
    {
        if (reasonMode_ == ReasonMode::Defer) {
            reasons_.dropDeferred();
            reasonMode_ = ReasonMode::Record;
        }
    }
    void writeDeferredReasons(const GINTERPRET& I);
    bool deferredReasonsWritten() const { return deferredWritten_; }
    // The trail was cut back (a level left): its reasons go too.
    void trailUndone(const GINTERPRET& I) { reasons_.undoTo(I.trail.size()); }
    // A reason resting on the levels of `set`, for the assignment on I that
    // follows at once.  Where that assignment keeps no reason (reasons no
    // longer kept, or I not logging), nothing would read the set and no
    // entry would release it: none is made.
    Reason levelsReason(const LevelSet& set, const GINTERPRET& I)
    {
        if (!I.logging || reasonMode_ == ReasonMode::Off)
            return Reason::unknown();
        return reasons_.levelsReason(set);
    }
    // Whether assignments on I now keep their reasons; those put off are
    // written first, for the reader that asks (levelOf, atomsReason).
    bool recordingReasons(const GINTERPRET& I)
    {
        if (!I.logging || !keepReasons_)
            return false;
        if (reasonMode_ == ReasonMode::Defer)
            writeDeferredReasons(I);
        return true;
    }
    // A reason resting on the present entries of `atoms`, for the
    // assignments that follow on this level (recordingReasons only).
    Reason atomsReason(const std::vector<std::uint32_t>& atoms, std::uint32_t costPrefix = ReasonTrail::none)
    {
        return reasons_.atomsReason(atoms, costPrefix);
    }
    Reason weakBoundReason(std::uint32_t weak, std::uint32_t costPrefix)
    {
        return reasons_.weakBoundReason(weak, costPrefix);
    }
    // Where the reasons find the weak constraints the cost rests on.
    void setViolatedWeak(const std::vector<std::uint32_t>* constraints,
                         const std::vector<std::uint32_t>* trailAt)
    {
        reasons_.setViolatedWeak(constraints, trailAt);
    }
    // The level at which the atom got its present value (recordingReasons
    // only; 0 for a value from before the search).
    std::uint32_t levelOf(std::uint32_t atom) const { return reasons_.levelOf(atom); }
    // A failure of a part outside the core (the support check), resting on
    // `why` and on the atom's entry.
    bool failOn(Reason why, std::uint32_t atom) { return conflict(why, atom); }

    // --- assignments ------------------------------------------------------------
    // Each takes the reason of the assignment; without one it rests on
    // every level up to the current one.
    void Propagate_Derive_False(std::uint32_t a, GINTERPRET& I, Reason why = Reason::unknown());
    void Propagate_Derive_MustBeTrue(std::uint32_t a, GINTERPRET& I, Reason why = Reason::unknown());
    void Promote(std::uint32_t a, GINTERPRET& I, Reason why = Reason::unknown());
    void MakeTrue(std::uint32_t a, GINTERPRET& I, Reason why = Reason::unknown());
    // A choice of the search or an assumption of the lookahead: code false,
    // true (directly) or must-be-true, counted and queued.
    void assume(std::uint32_t a, int code, GINTERPRET& I);
    // A false atom that no rule can support and no body reads: nothing to
    // propagate.
    void setFalseUnqueued(std::uint32_t a, GINTERPRET& I) { I.setTruthValue(a, TV_FALSE); }
    // Rule r has at most one undecided literal: derives it.
    bool Propagate_DeriveFromRule(std::uint32_t r, GINTERPRET& I);
    // Constraint c has exactly one undefined literal: derives it.
    bool Propagate_DeriveFromConstraint(std::uint32_t c, GINTERPRET& I);

    // --- the state the other parts read --------------------------------------------
    const RuleState& ruleState(std::uint32_t r) const { return ruleState_[r]; }
    // Every rule's state, indexed by rule (for a loop over many rules).
    const RuleState* ruleStates() const { return ruleState_.data(); }
    // The counters of constraint c, its flag read from its stamp.
    ClauseState constraintState(std::uint32_t c) const
    {
        const ConstraintState& s = constraintState_[c];
        return {undo_.live(satisfiedAt_[c]) ? 1u : 0u, s.undefinedPositive, s.undefinedNegative};
    }
    std::int32_t potentialSupport(std::uint32_t a) const { return potentialSupport_[a]; }
    // What propagation did since the last reset (the lookahead reads it).
    HeuristicCounters& counters() { return counters_; }
    UndoStack& undo() { return undo_; }
    const UndoStack& undo() const { return undo_; }

    // Atoms chosen true by the search or moved from must-be-true to true by
    // must-be-true promotion, in the order marked; the model checker reads
    // the marks.
    void choose(std::uint32_t a)
    {
        chosenAtoms[a] = 1;
        chosenList.push_back(a);
    }
    const unsigned char* chosenMarks() const { return chosenAtoms.data(); }
    std::size_t chosenCount() const { return chosenList.size(); }
    std::uint32_t chosenAt(std::size_t k) const { return chosenList[k]; }
    // Unmarks the atoms chosen after the first `length`.
    void unchooseDownTo(std::size_t length)
    {
        while (chosenList.size() > length) {
            chosenAtoms[chosenList.back()] = 0;
            chosenList.pop_back();
        }
    }

    // The log of unsatisfied rules whose positive body became true or
    // must-be-true (with repeats), kept while `on`: the plain candidate scan
    // of the search reads what changed since its last scan, and truncates
    // the log when it undoes a level.
    void logCompletedBodies(bool on)
    {
        logCompletedBodies_ = on;
        completedBodies_.clear();
    }
    bool loggingCompletedBodies() const { return logCompletedBodies_; }
    const std::vector<std::uint32_t>& completedBodies() const { return completedBodies_; }
    void truncateCompletedBodies(std::size_t length)
    {
        if (completedBodies_.size() > length)
            completedBodies_.resize(length);
    }

    // The log of atoms whose support count changed (with repeats), kept
    // while on: a lookahead that the memo may keep reads the atoms its
    // propagation changed the count of, without passing over the other
    // cells of the undo stack.  Turning it on empties it.
    void logSupportChanges(bool on)
    {
        logSupportChanges_ = on;
        supportChanges_.clear();
    }
    const FlatStack<std::uint32_t>& supportChanges() const { return supportChanges_; }

    // Which counter an undo-stack cell holds.
    enum class CellKind { Rule, Constraint, Support, Other };
    std::pair<CellKind, std::uint32_t> cellOwner(const std::uint32_t* cell) const
    {
        const char* at = reinterpret_cast<const char*>(cell);
        const char* supportBase = reinterpret_cast<const char*>(potentialSupport_.data());
        if (at >= supportBase && at < supportBase + potentialSupport_.size() * sizeof(std::int32_t))
            return {CellKind::Support, static_cast<std::uint32_t>((at - supportBase) / sizeof(std::int32_t))};
        const char* ruleBase = reinterpret_cast<const char*>(ruleState_.data());
        if (at >= ruleBase && at < ruleBase + ruleState_.size() * sizeof(RuleState))
            return {CellKind::Rule, static_cast<std::uint32_t>((at - ruleBase) / sizeof(RuleState))};
        const char* constraintBase = reinterpret_cast<const char*>(constraintState_.data());
        if (at >= constraintBase && at < constraintBase + constraintState_.size() * sizeof(ConstraintState))
            return {CellKind::Constraint,
                    static_cast<std::uint32_t>((at - constraintBase) / sizeof(ConstraintState))};
        return {CellKind::Other, 0};
    }

    // Checked builds: recounts every counter from the interpretation and
    // compares with the incremental values.
    void VerifyCounters(const GINTERPRET& I) const;
    // The state a search level must restore exactly (checked builds).
    auto undoableState() const
    {
        std::vector<ClauseState> constraints(constraintState_.size());
        for (std::uint32_t c = 0; c < constraints.size(); ++c)
            constraints[c] = constraintState(c);
        return std::make_tuple(ruleState_, std::move(constraints), potentialSupport_, openCount_);
    }

    // The level entered next is a lookahead's, left again before anything
    // reads the undo stack's cells (on), or the lookahead is over (off).
    void lookaheadLevel(bool on)
    {
        logSatisfiedConstraints_ = !on;
        lookaheadStamp_ = UndoStack::never;
    }

private:
    // Propagate_Derive_MustBeTrue's step, inlined where a walk derives many.
    __attribute__((always_inline)) inline void DeriveMustBeTrue(std::uint32_t a, GINTERPRET& I, Reason why);
    bool PropagateFalse(std::uint32_t a, GINTERPRET& I);
    __attribute__((noinline)) bool PropagateFalseInGeneral(std::uint32_t a, GINTERPRET& I,
                                                           unsigned char flags);
    bool HeadAtomBecameFalse(RuleState& s, std::uint32_t r, GINTERPRET& I);
    __attribute__((noinline)) bool HeadRuleOfFalseAtom(std::uint32_t r, GINTERPRET& I);
    __attribute__((noinline)) bool HeadRuleOfFalseAtomMakingRoom(std::uint32_t r, GINTERPRET& I);
    bool HeadRuleCountDown(RuleState& s, std::uint32_t r, GINTERPRET& I);
    __attribute__((noinline)) bool HeadRuleOfFalseAtomUnit(std::uint32_t r, GINTERPRET& I,
                                                           std::uint32_t undefinedHead,
                                                           std::uint32_t mustBeTruePositive);
    __attribute__((noinline)) bool HeadRuleOfFalseAtomDerive(std::uint32_t r, GINTERPRET& I,
                                                             std::uint32_t undefinedHead);
    __attribute__((noinline)) bool AggregateSteps(std::uint32_t a, bool inSets, GINTERPRET& I,
                                                  bool mustBeTrue);
    bool PropagateMustBeTrue(std::uint32_t a, GINTERPRET& I);
    bool BodyAtomMadeMustBeTrue(std::uint32_t r, const RuleState& s, GINTERPRET& I);
    bool PropagateTrueFromMustBeTrue(std::uint32_t a, GINTERPRET& I);
    bool PropagatePositiveFromUndefined(std::uint32_t a, GINTERPRET& I);
    __attribute__((noinline)) bool PropagatePositiveInRareLists(std::uint32_t a, GINTERPRET& I,
                                                                unsigned char flags);
    template <bool Rare, bool InConstraints>
    bool PropagatePositiveFromUndefined(std::uint32_t a, GINTERPRET& I, unsigned char flags);
    bool Propagate_OnePotentiallySupportingRule(std::uint32_t a, GINTERPRET& I);
    void VerifyOneSupportSettled(std::uint32_t a, const GINTERPRET& I) const;
    bool ruleSupports(std::uint32_t r, std::uint32_t a) const;
    __attribute__((noinline)) bool DeriveFromUnitRule(std::uint32_t r, GINTERPRET& I);
    void VerifyNoUndefinedHead(std::uint32_t r, const GINTERPRET& I) const;
    __attribute__((noinline)) bool FalsifyOtherHeadAtoms(std::uint32_t r, std::uint32_t a, std::uint32_t from,
                                                         GINTERPRET& I);
    bool FalsifyHeadAtomsBut(std::uint32_t a, const std::uint32_t* lits, std::uint32_t from,
                             std::uint32_t end, GINTERPRET& I);
    __attribute__((noinline)) bool SettleSupportingRule(std::uint32_t r, std::uint32_t a, GINTERPRET& I);
    void VerifySupportHint(std::uint32_t a, std::uint32_t r) const;
    void VerifySupportingBodySettled(std::uint32_t r, const GINTERPRET& I) const;
    bool Propagate_RuleSatisfaction_AdjustPotentialSupport(std::uint32_t r, std::uint32_t t, GINTERPRET& I,
                                                           unsigned char shape);
    bool Propagate_RuleBecomesSatisfiedByBody(std::uint32_t r, GINTERPRET& I);
    bool Propagate_RuleBecomesSatisfiedByBody(std::uint32_t r, RuleState& s, GINTERPRET& I);
    __attribute__((noinline)) bool SatisfyBodiesWithNot(AtomListBounds::Range rules, GINTERPRET& I);
    bool HeadAtomBecameTrue(std::uint32_t r, std::uint32_t t, GINTERPRET& I, bool checkSupport);
    bool WithdrawSupport(std::uint32_t h, GINTERPRET& I);
    __attribute__((noinline)) bool SupportDropped(std::uint32_t h, GINTERPRET& I);
    bool LoseSupportedAtom(std::uint32_t r, GINTERPRET& I, bool flagsSaved);
    bool RuleUnitOrPromote(std::uint32_t r, GINTERPRET& I, bool promoteOtherwise);
    bool RuleUnitOrPromote(std::uint32_t r, const RuleState& s, GINTERPRET& I, bool promoteOtherwise);
    bool MustBeTruePromotion(std::uint32_t r, GINTERPRET& I);
    bool PromoteMustBeTrueHead(std::uint32_t r, GINTERPRET& I);
    __attribute__((noinline)) bool PromoteFirstMustBeTrueHead(std::uint32_t r, GINTERPRET& I);
    bool ConstraintUnitStep(std::uint32_t c, GINTERPRET& I);
    void SatisfyConstraints(const AtomListBounds& L, OccurrenceKind kind, std::uint32_t literal,
                            const GINTERPRET& I);
    void SatisfyOpenConstraints(std::uint32_t literal, bool cachedStamp);
    __attribute__((noinline)) void
    SatisfyConstraintsOnSearchLevel(AtomListBounds::Range list, std::uint32_t literal, const GINTERPRET& I);
    struct ConstraintState;
    template <std::uint32_t ConstraintState::*OpenCount>
    bool LiteralInConstraints(AtomListBounds::Range list, std::uint32_t literal, GINTERPRET& I);
    template <std::uint32_t ConstraintState::*OpenCount>
    bool LiteralInOpenConstraints(std::uint32_t literal, GINTERPRET& I);
    // Rule r, unsatisfied, had a positive body atom become true or
    // must-be-true.
    void noteBodyProgress(std::uint32_t r, const RuleState& s)
    {
        if (logCompletedBodies_ && s.undefinedPositive == s.mustBeTruePositive)
            completedBodies_.push_back(r);
    }
    // Saves the word of the rule's satisfied flag and supported head on the
    // undo stack, before either is written.
    void saveFlags(RuleState& s) { undo_.saveWord(&s); }
    void saveFlagsInRoom(RuleState& s) { undo_.saveWordInRoom(&s); }
    // The queues emptied after a failure.
    void abandonQueues();
    // A failure and what it rests on: the atoms of `why` and of `atom`.
    bool conflict(Reason why, std::uint32_t atom = ReasonTrail::none)
    {
        conflict_ = why;
        conflictAtom_ = atom;
        return false;
    }
    // One assignment: logged on the trail with its reason, code set, queued.
    // Inlined: most assignments come from the unit rules of the handlers.
    // When every store has its room already (nearly always: the storage is
    // kept from one level and one run to the next) the assignment is a few
    // stores without a call, so that the functions it is inlined into save
    // no registers for one; otherwise assignMakingRoom does the same.  The
    // atom's code is written through the address taken first: the pushes
    // between may store into any word, and the truth array's start would be
    // read again.  A caller that has seen that no reason is recorded here
    // passes Recording false, which leaves that path out.
    template <bool Recording = true>
    __attribute__((always_inline)) void assign(std::uint32_t a, int code, GINTERPRET& I, Reason why)
    {
        const std::size_t at = I.trail.size();
        if (propagationQueue.full() || (I.logging && !roomToLog<Recording>(I, at))) [[unlikely]] {
            assignMakingRoom(a, code, I, why);
            return;
        }
        int& slot = I.truth[a];
        if (I.logging) {
            if (at == I.trail.capacity())
                __builtin_unreachable();
            I.trail.emplace_back(static_cast<int>(a), slot);
            if (reasonMode_ == ReasonMode::Defer)
                reasons_.deferInRoom(why);
            else if (Recording && reasonMode_ == ReasonMode::Record)
                reasons_.recordInRoom(at, a, undo_.depth(), why);
        }
        slot = code;
        if (propagationQueue.full())
            __builtin_unreachable();
        propagationQueue.push_back({code, a});
    }
    template <bool Recording = true>
    bool roomToLog(const GINTERPRET& I, std::size_t at) const
    {
        if (at == I.trail.capacity())
            return false;
        if (reasonMode_ == ReasonMode::Defer)
            return reasons_.roomToDefer();
        return !Recording || reasonMode_ == ReasonMode::Off || reasons_.roomToRecord(at);
    }
    __attribute__((noinline)) void assignMakingRoom(std::uint32_t a, int code, GINTERPRET& I, Reason why);
    // assign where the reason is recorded (for MakeTrue).
    __attribute__((noinline)) void assignRecorded(std::uint32_t a, int code, GINTERPRET& I, Reason why);

    const SearchProgram& prog;
    const OccurrenceLists& lists;
    const GroundComponents& components;
    AggregatePropagation* aggregates = nullptr;
    WeakConstraintBound* weak = nullptr;
    SupportCheck* support = nullptr;
    bool supportCheckActive = false;
    bool wellFoundedOnly_ = false;

    // A constraint's counts of open literals.
    struct ConstraintState {
        std::uint32_t undefinedPositive, undefinedNegative;
    };
    // Constraint c is satisfied now, on the current level.
    void satisfy(std::uint32_t c)
    {
        if (logSatisfiedConstraints_)
            undo_.save(&constraintState_[c].undefinedPositive);
        satisfiedAt_[c] = undo_.stamp();
    }
    // The serials run out: every stamp renumbered.
    static void renumberStamps(void* core, const UndoStack& stack);
    // The key of a literal in the open lists: the atom's positive literal
    // (made false) or its negative one (made true or must-be-true).
    static std::uint32_t positiveKey(std::uint32_t a) { return 2 * a; }
    static std::uint32_t negativeKey(std::uint32_t a) { return 2 * a + 1; }
    // Every literal's open part made the constraints its stamps leave
    // unsatisfied (the start of a run; anySatisfied false when none is).
    void openUnsatisfiedConstraints(bool anySatisfied);
    // Constraint c was satisfied on a search level through the literal
    // `literal` (which will not be walked again on the branch): c leaves the
    // open part of each other literal of its own whose atom is undefined.
    void closeConstraint(std::uint32_t c, std::uint32_t literal, const int* truth);

    // Per atom: inRareLists when it occurs in a negative body, in a weak
    // constraint or in an aggregate set (most atoms of a long descent occur
    // in none, and the true-atom handler then passes over those lists
    // unread); rareWhenFalse when it does or is an aggregate atom (the
    // false-atom handler's test); inHeadCycle as the components tell, set
    // for each run; inNegativeConstraints and inPositiveConstraints when the
    // atom's lists of constraints are not empty (the handlers read them, and walk
    // a list of constraints only when its bit is set); simpleWhenFalse when
    // it is not rareWhenFalse and occurs in no positive body, in no
    // constraint under "not" and in the head of one rule at most (the
    // false-atom handler's short path).
    enum : unsigned char {
        inRareLists = 1,
        inHeadCycle = 2,
        rareWhenFalse = 4,
        inNegativeConstraints = 8,
        inPositiveConstraints = 16,
        simpleWhenFalse = 32
    };
    std::vector<unsigned char> atomFlags_;
    // Per simpleWhenFalse atom: the one rule of its head list (noHeadRule
    // for none), which the false-atom handler's short path reads in place
    // of the list's bounds.  The lists may be reordered, but a list of one
    // rule stays as it is.
    static constexpr std::uint32_t noHeadRule = UINT32_MAX;
    std::vector<std::uint32_t> headRuleOfSimpleAtom_;
    // Per rule (RuleState::shape), set for each run: oneHeadAtom when its
    // head has a single atom, headCycleFree as the components tell,
    // checkedHead when the support check is on and the rule has a head atom
    // it checks, soleHeadInHeadCycle when that single atom is in a head
    // cycle, headTrueAtStart when a head atom is true before the search (the
    // rule's undefinedHead then counts the open head atoms but that one; a
    // rule satisfied later counts its true head atom too).  The handlers read
    // these bits where they would otherwise follow the program's arrays.
    // RuleState::soleHead is the head atom that the unit step of a rule with
    // a true body makes true.
    enum : unsigned char {
        oneHeadAtom = 1,
        headCycleFree = 2,
        checkedHead = 4,
        soleHeadInHeadCycle = 8,
        headTrueAtStart = 16
    };
    static constexpr std::uint32_t noSoleHead = RuleState::noSoleHead;
    bool atomInHeadCycle(std::uint32_t a) const { return (atomFlags_[a] & inHeadCycle) != 0; }
    std::vector<RuleState> ruleState_;
    std::vector<ConstraintState> constraintState_;
    // Per constraint: the stamp of the level that satisfied it
    // (UndoStack::never when none has).  Apart from the counts, so that the
    // walk over the constraints of an atom reads 8 bytes of each.
    std::vector<UndoStack::Stamp> satisfiedAt_;
    bool logSatisfiedConstraints_ = true;
    // The stamp of the lookahead's level, taken by the first false atom
    // that needs it (`never` until then: most lookaheads of some programs
    // meet none), kept until the level is left; the false-atom handler
    // reads it as one word.
    UndoStack::Stamp lookaheadStamp_ = UndoStack::never;
    // Per literal key: the constraints the literal satisfies, from
    // openStart_[key] in openConstraints_, the open part first, openCount_
    // long (an undo cell).  Each entry also keeps the literal's position in
    // the constraints' flat list (entrySlot_), and each position its entry
    // (slotEntry_), so that a constraint leaves an open part by one swap.
    std::vector<std::uint32_t> openStart_, openCount_;
    std::vector<std::uint32_t> openConstraints_, entrySlot_, slotEntry_;
    std::vector<std::uint32_t> openScratch_; // as long as the longest list
    // Pairs: a constraint of two literals over two atoms keeps the xor of
    // the two keys (noPartner for any other constraint), so that either
    // literal finds the other.  In a lookahead, a literal made true reads
    // the other literal's truth value in place of the pair's stamp: when
    // that literal is false but not yet walked, the stamp's reading would
    // only have counted down a pair about to be satisfied, which nothing
    // reads.
    static constexpr std::uint32_t noPartner = UINT32_MAX;
    std::vector<std::uint32_t> pairKeys_;
    // Whether the literal of key `key` is false under `code`, its atom's.
    static bool literalFalse(std::uint32_t key, int code)
    {
        return (key & 1) ? code != TV_FALSE && code != TV_UNDEFINED : code == TV_FALSE;
    }
    template <std::uint32_t ConstraintState::*OpenCount>
    bool PairLiteralTrue(std::uint32_t c, std::uint32_t partner, GINTERPRET& I);
    // A literal of constraint c (state s) became true: its count of open
    // literals of that side goes down by one, then c's unit step.
    template <std::uint32_t ConstraintState::*OpenCount>
    __attribute__((always_inline)) bool CountDownConstraint(ConstraintState& s, std::uint32_t c,
                                                            GINTERPRET& I)
    {
        undo_.write(s.*OpenCount, s.*OpenCount - 1);
        return ConstraintUnitStep(c, I);
    }
    std::vector<std::int32_t> potentialSupport_;
    // Per atom: a rule of its head list, the last one the one-supporting-rule
    // step found for it (noSupportHint for an atom in no head, whose
    // support count never reaches one).
    static constexpr std::uint32_t noSupportHint = UINT32_MAX;
    std::vector<std::uint32_t> supportHint_;
    HeuristicCounters counters_;
    UndoStack undo_;
    // The queue of assignments to propagate: (new code, atom).
    struct Queued {
        int code;
        std::uint32_t atom;
    };
    FlatStack<Queued> propagationQueue;
    std::vector<std::pair<int, std::uint32_t>> forcedQueue;
    std::vector<LevelSet> forcedReasons; // beside forcedQueue
    ReasonTrail reasons_;
    bool keepReasons_ = true;
    // How assign treats the reasons: not kept, recorded, or put off.
    enum class ReasonMode : std::uint8_t { Off, Record, Defer };
    ReasonMode reasonMode_ = ReasonMode::Record;
    bool deferredWritten_ = false;
    // The last failure: its reason, an atom it involves, and its levels
    // when the reason is a set of levels.
    Reason conflict_;
    std::uint32_t conflictAtom_ = ReasonTrail::none;
    LevelSet conflictLevels_;
    std::vector<unsigned char> chosenAtoms;
    std::vector<std::uint32_t> chosenList;
    bool logCompletedBodies_ = false;
    std::vector<std::uint32_t> completedBodies_;
    bool logSupportChanges_ = false;
    FlatStack<std::uint32_t> supportChanges_;
};

// Inline: most rules the handlers bring here have a must-be-true body atom
// and the one head atom not counted false counted must-be-true already (no
// head atom is undefined), which leaves nothing to derive.
inline bool PropagationCore::Propagate_DeriveFromRule(std::uint32_t r, GINTERPRET& I)
{
    const RuleState& s = ruleState_[r];
    if (s.mustBeTruePositive != 0 && s.undefinedHead == 1 && s.mustBeTrueHead != 0) {
#ifdef OSTREL_CHECKED
        VerifyNoUndefinedHead(r, I);
#endif
        return true;
    }
    return DeriveFromUnitRule(r, I);
}

} // namespace ostrel::generator
