// The model generator: the answer-set search over the ground program.
//
// It keeps a truth code per ground atom (GINTERPRET), counters per rule and
// constraint that say how many of their literals are still open, and per
// atom the number of rules that can still support it.  Propagation walks the
// occurrence lists of each atom whose code changed, so its work is bounded by
// the occurrences of the changed atoms; every counter write is saved on a
// level-stamped undo stack and every code change on the interpretation's
// trail, so a search level is undone exactly without copying anything.
//
// For a :- not b. b :- not a. the search chooses "not b" (b false), which
// makes the rule of a unit and a true: the answer set {a}; then it asserts
// the complement, b must-be-true, which makes the rule of b the only support
// of b: a false, then b true: the answer set {b}.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "generator/ground_program.h"
#include "generator/heuristic_criteria.h"
#include "representation/atomset.h"
#include "representation/program.h"
#include "representation/rule.h"
#include "representation/search_interpretation.h"
#include "representation/timer.h"
#include "rewriting/dependency_graph.h"

class MODEL_GENERATOR;

// What the answer-set callback did with an answer set, and whether the
// search goes on.  A printed answer set counts towards the model limit
// ("-n="), which the search keeps itself.
enum class AnswerSetReply {
    Continue,       // kept (a brave or cautious answer, a trace of costs): search on
    Stop,           // search no more
    Printed,        // printed: search on unless the model limit is reached
    PrintedAndStop, // printed: search no more
};

// Called for every answer set with the generator, the atoms grounding
// already made true and the search interpretation.
using AnswerSetCallback = std::function<AnswerSetReply(MODEL_GENERATOR*, const VATOMSET*, GINTERPRET*)>;
// Called for every candidate before it is accepted, with the same
// arguments; false rejects the candidate.
using CheckCallback = std::function<bool(MODEL_GENERATOR*, const VATOMSET*, GINTERPRET*)>;

// The generator's timers.
enum class GeneratorTimer {
    Total,          // the whole search
    FirstAnswerSet, // until the first printed answer set
    Initialisation, // of the search state
    WellFounded,    // the well-founded computation
    Depgraph,       // the ground dependency graph and its components
    ModelCheck,     // the model checks of total interpretations
    PartialCheck,   // the checks of partial interpretations on the way back
    QuickCheck,     // the quick re-checks of an unfounded set
    Lookahead,      // the choice of candidates
    Callbacks,      // the front-end's callbacks
    Count
};

struct GeneratorTimers {
    TIMER timers[static_cast<int>(GeneratorTimer::Count)];
    TIMER& operator[](GeneratorTimer t) { return timers[static_cast<int>(t)]; }
    const TIMER& operator[](GeneratorTimer t) const { return timers[static_cast<int>(t)]; }
};

// Which checks the search makes.
struct GeneratorChecks {
    bool headCycleFree = false; // the program is known to be head-cycle-free
    bool modelCheck = true;     // candidates are checked for minimality ("-OM-" turns it off)
    bool supportCheck = true;   // cyclic head-cycle-free components are checked for support ("--noGUS")
};

// The minimality check of candidates and its quick re-checks, provided by
// the model checker; the driver hands its functions to the generator in the
// generator's options.  While none is installed every candidate passes; that
// is exact for programs without head cycles, whose candidates the generator
// checks for foundedness itself.
//   modelCheck: the interpretation (total, or partial for the checks during
//     the search), the ground rules, whether the program is head-cycle-free,
//     the ground dependency graph, the chosen-atom marks, the method of
//     "-OMm=", and the
//     unfounded-set bytes and flag it fills when it finds a set (either may
//     be null); true when minimal.
//   checkUnfoundedSet: whether the set U is still unfounded in the
//     interpretation; collects into the vector (when given) the rules that
//     may later support U.
//   recheckUnfoundedSet: the same over the rules collected before.
struct ModelCheckerHooks {
    bool (*modelCheck)(const GINTERPRET&, const GRULES*, bool headCycleFree, DEPGRAPH<GATOM>*,
                       const unsigned char* chosenAtoms, int method, unsigned char* unfoundedSet,
                       bool* unfoundedSetValid) = nullptr;
    bool (*checkUnfoundedSet)(const unsigned char* U, const GINTERPRET&, const GRULES*,
                              std::vector<const GRULE*>* rulesOut) = nullptr;
    bool (*recheckUnfoundedSet)(const unsigned char* U, const GINTERPRET&,
                                const std::vector<const GRULE*>& rules) = nullptr;
};

// Undo stack of 32-bit cells: (address, old value).  Level marks are the
// stack heights at the entry into each search level.
class UndoStack {
public:
    void save(std::uint32_t* cell) { cells_.push_back({cell, *cell}); }
    void enterLevel() { marks_.push_back(cells_.size()); }
    // Writes back every cell saved since the matching enterLevel.
    void leaveLevel()
    {
        std::size_t to = marks_.back();
        marks_.pop_back();
        restoreTo(to);
    }
    // Writes back everything (end of a run).
    void restoreAll()
    {
        restoreTo(0);
        marks_.clear();
    }
    std::size_t size() const { return cells_.size(); }
    const std::uint32_t* addressAt(std::size_t i) const { return cells_[i].address; }
    std::size_t lastMark() const { return marks_.back(); }

private:
    struct Cell {
        std::uint32_t* address;
        std::uint32_t old;
    };
    void restoreTo(std::size_t to)
    {
        while (cells_.size() > to) {
            Cell c = cells_.back();
            cells_.pop_back();
            *c.address = c.old;
        }
    }
    std::vector<Cell> cells_;
    std::vector<std::size_t> marks_;
};

// Why the search is unwinding.
enum class StopCode {
    None,             // searching
    Stop,             // the answer-set callback asked to stop, or the model limit is reached
    NotMinimal,       // the last candidate failed the model check: backjump to its cause
    InvalidCriterion, // a heuristic comparison met an invalid criterion: the run ends with status 1
};

// Options of one generator, as the driver passes them.
struct GeneratorOptions {
    int modelLimit = 0; // -n= (0 = all)
    COST costBound;     // one entry per level, 4294967295 = no bound
    COST initialCost;   // weights of the weak constraints the facts violate
    GeneratorChecks checks;
    AnswerSetCallback answerSetCallback;
    CheckCallback checkCallback;
    bool aggregatesPresent = false;
    bool hasWeakConstraints = false;
    bool inputHasWeakConstraints = false;
    bool traceCosts = false;     // -wctrace
    bool costBoundGiven = false; // -costbound=
    unsigned costLevels = 0;
    // The heuristic criteria and one combination per criterion (the
    // driver's defaults).
    std::vector<unsigned> criteria{0, 2, 4, 15, 37, 7, 8, 9, 10, 11};
    std::vector<unsigned> combinations = std::vector<unsigned>(10, 0);
    // Option globals the search reads.
    bool OH = true, OPf = true, negPTs = true, complPT = true, canChooseComplPT = true;
    int ptCache = 5;
    int statsLevel = 0;
    bool printFacts = true;   // -wf and -det print the EDB facts
    int modelCheckMethod = 0; // -OMm=
    ModelCheckerHooks modelChecker;
    // Reuse lookahead records across levels where their inputs are
    // unchanged (no option of the command line; tests compare both ways).
    bool reuseLookaheads = true;
};

class MODEL_GENERATOR {
public:
    using GATOM_INDEX = std::uint32_t;

    // Over the ground program the grounder made, `flat` being its flat form
    // (convertGroundProgram); the ground program, the query and the facts
    // must outlive the generator.
    MODEL_GENERATOR(const ::GroundProgram& ground, ostrel::generator::GroundProgram flat,
                    const CONJUNCTION* query, const VATOMSET* edbFacts, GeneratorOptions options);
    // Over a program in the generator's own flat form alone (tests, and the
    // statistics of a run without search).
    MODEL_GENERATOR(ostrel::generator::GroundProgram program, GeneratorOptions options);
    ~MODEL_GENERATOR();
    MODEL_GENERATOR(const MODEL_GENERATOR&) = delete;
    MODEL_GENERATOR& operator=(const MODEL_GENERATOR&) = delete;

    // Computes the answer sets; they reach the caller through the callback.
    void Run();
    // Reports the best model kept by a first run that could not prove it
    // optimal, as the one answer set of "-n=1".
    void ReportBestModel();
    // Whether the search ends the search at once (a stop or an error).
    bool unwinding() const { return stopCode == StopCode::Stop || stopCode == StopCode::InvalidCriterion; }
    // Runs only the initial propagation, with the well-founded inferences
    // alone (wf) or all deterministic ones; leaves the result in *result.
    bool ComputeWellFounded(bool wf, GINTERPRET& result);
    // -wf (true) and -det (false): prints the well-founded model or the
    // deterministic consequences on standard output.
    void PrintWellFounded(bool wf);
    // The -stats report of the search and its timings.
    void PrintStatistics(std::ostream& out) const;
    void PrintTimings(std::ostream& out) const;

    const ostrel::generator::GroundProgram& program() const { return prog; }

    // Fields the driver and the answer-set callbacks read or write.
    unsigned answerSetsComputed = 0;
    unsigned answerSetsPrinted = 0;
    int modelLimit = 0;
    StopCode stopCode = StopCode::None;
    InvalidCriterion invalidCriterion; // set by the comparisons
    bool hasWeakConstraints = false;
    bool inputHasWeakConstraints = false;
    bool traceCosts = false;
    bool optimumKnown = false;
    bool costBoundGiven = false;
    std::unique_ptr<GINTERPRET> bestModel;
    std::unique_ptr<COST> initialCost;
    std::unique_ptr<COST> costBound;
    std::unique_ptr<COST> bestCost;
    AnswerSetCallback answerSetCallback;
    CheckCallback checkCallback;
    const VATOMSET* groundInterpretationTrue = nullptr; // true part of the grounder's interpretation
    GeneratorChecks checks;
    unsigned costLevels = 0;
    bool initiallyInconsistent = false;
    bool wellFoundedOnly = false;

    // Statistics counters.
    unsigned inconsistentChoices = 0, choicePoints = 0, internalChoicePoints = 0, candidates = 0,
             modelChecks = 0, forwardChecks = 0, forwardChecksFailed = 0, backtrackingChecks = 0,
             quickChecks = 0, lookaheads = 0, inconsistentLookaheads = 0, pruningLookaheads = 0;
    unsigned maxRecursionLevel = 0;
    std::vector<unsigned> levelVisits;

    GeneratorTimers timers;

    // The ground program as handed over (null for the flat constructor).
    const GRULES* rules = nullptr;
    const GCONSTRAINTS* constraints = nullptr;
    const GWEAKCONSTRAINTS* weakConstraints = nullptr;
    const CONJUNCTION* query = nullptr;
    const VATOMSET* edbFacts = nullptr;
    const INTERPRET* groundInterpretation = nullptr;
    // The dependency graph over the ground atoms of the rules (no
    // constraints, no flags), built by the constructor over the ground
    // program; the minimality check reads it.  Null for the flat constructor.
    std::unique_ptr<DEPGRAPH<GATOM>> depgraph;

    // What propagation did since the last reset (the lookahead reads it).
    HeuristicCounters counters;

    // --- internals shared by the generator's source files ---------------
    using GroundProgram = ostrel::generator::GroundProgram;

    struct RuleState {
        std::uint32_t satisfied, undefinedHead, undefinedPositive, undefinedNegative, mustBeTrueHead,
            mustBeTruePositive, supportedHead;
        bool operator==(const RuleState&) const = default;
    };
    struct ClauseState {
        std::uint32_t satisfied, undefinedPositive, undefinedNegative;
        bool operator==(const ClauseState&) const = default;
    };
    // Occurrence lists of every atom in one flat array.
    // Lists of numbers, one per key, held flat.
    struct Occurrences {
        std::vector<std::uint32_t> start, items;
        const std::uint32_t* begin(std::uint32_t a) const { return items.data() + start[a]; }
        const std::uint32_t* end(std::uint32_t a) const { return items.data() + start[a + 1]; }
        bool empty(std::uint32_t a) const { return start[a] == start[a + 1]; }
    };
    // One kind of occurrence list of the atoms (the rules with the atom in
    // the head, ...).  All lists of one atom lie side by side in one store,
    // so that an atom's handler reads one run of offsets and one run of
    // items.
    static constexpr std::uint32_t ATOM_LIST_KINDS = 8;
    struct AtomOccurrences {
        const std::uint32_t* offsets = nullptr; // the store's offsets plus the kind
        std::uint32_t* base = nullptr;
        const std::uint32_t* begin(std::uint32_t a) const { return base + offsets[a * ATOM_LIST_KINDS]; }
        const std::uint32_t* end(std::uint32_t a) const { return base + offsets[a * ATOM_LIST_KINDS + 1]; }
        std::uint32_t* mutableBegin(std::uint32_t a) { return base + offsets[a * ATOM_LIST_KINDS]; }
        std::uint32_t size(std::uint32_t a) const
        {
            return offsets[a * ATOM_LIST_KINDS + 1] - offsets[a * ATOM_LIST_KINDS];
        }
        bool empty(std::uint32_t a) const { return size(a) == 0; }
    };
    std::vector<std::uint32_t> atomListOffsets, atomListItems;
    struct AggregateState {
        std::int32_t lower, upper, extraUndef, extraTrue;
        bool operator==(const AggregateState&) const = default;
    };

    bool InitDataStructures(GINTERPRET& I);
    bool InitialPropagation(GINTERPRET& I);
    bool Propagate(GINTERPRET& I);
    bool PropagateFalse(std::uint32_t a, GINTERPRET& I);
    bool PropagateMustBeTrue(std::uint32_t a, GINTERPRET& I);
    bool PropagateTrueFromMustBeTrue(std::uint32_t a, GINTERPRET& I);
    bool PropagatePositiveFromUndefined(std::uint32_t a, GINTERPRET& I);
    bool PropagateForced(GINTERPRET& I);
    void Propagate_Derive_False(std::uint32_t a, GINTERPRET& I);
    void Propagate_Derive_MustBeTrue(std::uint32_t a, GINTERPRET& I);
    void Promote(std::uint32_t a, GINTERPRET& I);
    void MakeTrue(std::uint32_t a, GINTERPRET& I);
    bool Propagate_DeriveFromRule(std::uint32_t r, GINTERPRET& I);
    bool Propagate_DeriveFromConstraint(std::uint32_t c, GINTERPRET& I);
    bool Propagate_OnePotentiallySupportingRule(std::uint32_t a, GINTERPRET& I);
    bool Propagate_RuleSatisfaction_AdjustPotentialSupport(std::uint32_t r, std::uint32_t t, GINTERPRET& I);
    bool Propagate_RuleBecomesSatisfiedByBody(std::uint32_t r, GINTERPRET& I);
    bool HeadAtomBecameTrue(std::uint32_t r, std::uint32_t t, GINTERPRET& I);
    bool WithdrawSupport(std::uint32_t h, GINTERPRET& I);
    bool LoseSupportedAtom(std::uint32_t r, GINTERPRET& I);
    bool RuleUnitOrPromote(std::uint32_t r, GINTERPRET& I, bool promoteOtherwise);
    bool MustBeTruePromotion(std::uint32_t r, GINTERPRET& I);
    bool ConstraintUnitStep(std::uint32_t c, GINTERPRET& I);
    bool WeakConstraintStep(std::uint32_t w, GINTERPRET& I);
    void WeakConstraintPass(GINTERPRET& I);
    std::vector<std::uint32_t> maxWeightAtLevel, heaviestAtLevel; // per level: the heaviest weak constraint
    void WeakConstraintSatisfied(std::uint32_t w);
    bool possibleInferenceFromWeakConstraint(std::uint32_t w, const COST& c) const;
    bool costAcceptable(const COST& c) const;
    bool costAcceptableWith(const COST& c, std::uint32_t w) const;
    void DeriveRemainingWeakLiteral(std::uint32_t w, GINTERPRET& I);

    bool PropagateInAggregate(std::uint32_t e, GINTERPRET& I, bool becameTrue);
    void PropagateFalseAggregate(std::uint32_t A, GINTERPRET& I);
    void PropagateFalseMax(std::uint32_t A, GINTERPRET& I);
    void PropagateMustBeTrueAggregate(std::uint32_t A, GINTERPRET& I);
    void RecomputeMinUndef(std::uint32_t f, GINTERPRET& I);
    void RecomputeMaxUndef(std::uint32_t f, GINTERPRET& I);
    void UpdateBounds(std::uint32_t f, std::int32_t v, bool becameTrue);

    void Search(GINTERPRET& I);
    void SearchBranch(bool& consistentBranch, bool literalFirst, std::uint32_t atom, bool complement,
                      GINTERPRET& I);
    void HandleCandidate(GINTERPRET& I);
    bool CallModelChecker(GINTERPRET& I);
    bool ForwardPartialCheck(GINTERPRET& I);
    bool BacktrackingCheck(GINTERPRET& I);
    void SetUnfoundedWitness(const GINTERPRET& I);
    void ModelFound(GINTERPRET& I);
    // Counts a printed answer set and stops at the model limit.
    void TakeReply(AnswerSetReply reply);
    bool FindPlainCandidate(std::uint32_t& cursor, std::uint32_t& atom, bool& complement,
                            const GINTERPRET& I) const;
    void UndoLevel(GINTERPRET& I);
    bool inHeadCycle(std::uint32_t a) const;
    void ComputeComponents();
    void ComponentsFromGraph();
    void ResetHeadCycleFreeFlags();

    // Components of the positive dependency graph over ground atoms.
    std::vector<std::uint32_t> atomComponent;
    std::vector<unsigned char> componentCyclic, componentHeadCycle;
    bool hasCyclicComponent = false, hasHeadCycle = false;

    // --- lookahead over possibly-true candidates (lookahead.cpp) ---------
    // The candidate cache of one search level, best first.
    class HeuristicPT {
    public:
        HeuristicPT(MODEL_GENERATOR& generator, GINTERPRET& interpretation);
        // Fills the cache; false when the level is inconsistent.
        bool createPTs();
        bool HandlePT(std::uint32_t atom, bool negative, unsigned& consistent, unsigned& inconsistent);
        void insertIntoCache(std::uint32_t atom, bool negative, const HeuristicCounters* literal,
                             const HeuristicCounters* complementRecord);
        // Drops front entries that are no longer candidates.
        void getFirstRealPT();

        MODEL_GENERATOR& generator;
        GINTERPRET& interpretation;
        bool exhausted = false;
        std::vector<HeuristicItem> cache;
        int capacity;
        int size = 0;

    private:
        bool stillCandidate(const HeuristicItem& item) const;
        HeuristicItem scratch;
    };
    // Assumes one side of the atom (false, true or must-be-true), propagates,
    // records `counters` and undoes; true when the propagation failed (the
    // complement is then queued in forcedQueue).
    bool Lookahead(std::uint32_t atom, bool assumeFalse, bool assumeTrue, GINTERPRET& I);
    bool LookaheadBothSides(std::uint32_t atom, bool negative, GINTERPRET& I, HeuristicCounters* first,
                            HeuristicCounters* second);
    bool isPositivePT(std::uint32_t atom, const GINTERPRET& I) const;
    bool isNegativePT(std::uint32_t atom, const GINTERPRET& I) const;
    bool positiveCandidateCondition(std::uint32_t atom) const;
    bool negativeCandidateCondition(std::uint32_t atom) const;
    void ClearCandidateArrays();
    // The next choice of a level from its cache: refills the cache while it
    // runs empty.  False when the level is inconsistent; otherwise `found`
    // says whether a candidate is left.
    bool NextFromCache(HeuristicPT& pt, bool& found);
    // Whether a comparison met an invalid criterion; if so the search stops.
    bool criterionFailed()
    {
        if (invalidCriterion.seen)
            stopCode = StopCode::InvalidCriterion;
        return invalidCriterion.seen;
    }
    // Criteria comparisons over this generator's lists.
    GreaterEqualHeuristic comparator() const
    {
        return GreaterEqualHeuristic(opts.criteria, opts.combinations,
                                     const_cast<InvalidCriterion&>(invalidCriterion));
    }

    HeuristicCounters literalCounters, complementCounters;

    // --- reuse of lookahead results across levels (lookahead_memo.cpp) ---
    // One record per (atom, assumption: 0 false, 1 true, 2 must-be-true).
    struct LookaheadRecord {
        std::uint32_t version = 0;
        bool valid = false;
        int k[12] = {};
    };
    bool memoEnabled = false;
    std::vector<LookaheadRecord> lookaheadMemo;
    // Per atom: the records (index, version) whose lookahead read its
    // neighbourhood.
    std::vector<std::vector<std::pair<std::uint32_t, std::uint32_t>>> memoWatchers;
    std::vector<std::uint32_t> memoStamp;
    std::uint32_t memoStampNow = 0;
    std::size_t memoTrailSeen = 0, memoUndoSeen = 0;
    std::uint64_t supportQueueEvents = 0; // components queued for a support check, ever
    void ResetLookaheadMemo(const GINTERPRET& I);
    void ForgetChangedLookaheads(const GINTERPRET& I, std::size_t trailFrom, std::size_t trailTo,
                                 std::size_t undoFrom, std::size_t undoTo);
    void SyncLookaheadMemo(const GINTERPRET& I);
    void ForgetUndoneLookaheads(const GINTERPRET& I);
    void MemoAfterUndo(const GINTERPRET& I);
    void ForgetLookaheadsAt(std::uint32_t atom);
    void ForgetLookaheadsAround(std::uint32_t atom);
    void RememberLookahead(std::uint32_t record, std::size_t trailFrom, std::size_t undoFrom,
                           const GINTERPRET& I);
#ifdef OSTREL_CHECKED
    [[noreturn]] void VerifyLookaheadMemoFailure(std::uint32_t atom) const;
#endif
    std::vector<unsigned char> positiveTried, negativeTried;
    std::vector<std::uint32_t> positiveScore, negativeScore;
    std::vector<unsigned char> aggregateInOwnCycle; // per atom: an aggregate atom on a cycle through a rule

    // --- support check of cyclic head-cycle-free components (support_check.cpp)
    void SetUpSupportCheck();
    void QueueComponentForSupportCheck(std::uint32_t atom);
    bool RunQueuedSupportChecks(GINTERPRET& I);
    void ClearSupportCheckQueue();
    bool CheckComponentSupport(std::uint32_t c, GINTERPRET& I);
    bool FoundAndFalsify(std::uint32_t c, GINTERPRET& I);
#ifdef OSTREL_CHECKED
    void VerifySupportCheck(std::uint32_t c, const GINTERPRET& I) const;
    [[noreturn]] void VerifySupportFailure(std::uint32_t c, std::uint32_t atom) const;
#endif
    // Rule r can no longer found its head atom h of a checked component.
    void SupportLost(std::uint32_t r, std::uint32_t exceptHead);
    bool componentChecked(std::uint32_t c) const
    {
        return c < componentCheckedFlag.size() && componentCheckedFlag[c];
    }
    std::vector<unsigned char> componentCheckedFlag;               // cyclic and head-cycle-free
    std::vector<std::uint32_t> componentAtomStart, componentAtoms; // atoms of each component, ascending
    std::vector<std::uint32_t> positionInComponent;                // per atom
    std::vector<std::uint32_t> componentQueue;
    std::size_t componentQueueHead = 0;
    std::vector<unsigned char> componentQueued;
    std::vector<std::uint32_t> firstOtherHead, firstOtherPositive; // per atom: end of the front part
    std::vector<unsigned char> ruleHasCheckedHead;                 // per rule
    // Incremental foundedness: the rule each founded atom of a checked
    // component rests on (NO_SOURCE when none), and per component the atoms
    // whose rule stopped founding them since its last check.
    static constexpr std::uint32_t NO_SOURCE = UINT32_MAX;
    std::vector<std::uint32_t> source;
    std::vector<std::vector<std::uint32_t>> lostAtoms;
    std::vector<std::uint32_t> lostCount, lostProcessed; // per component, undone with the search
    // Scratch of one check.
    std::uint32_t checkStamp = 0;
    std::vector<std::uint32_t> atomStamp, ruleStamp, supportPending;
    std::vector<std::uint32_t> checkAtoms, supportQueue;

    // Checked builds: recount every counter from the interpretation and
    // compare with the incremental values.
    void VerifyCounters(const GINTERPRET& I) const;
    [[noreturn]] void VerifyUndoFailure() const;

    GroundProgram prog;
    GeneratorOptions opts;

    std::vector<RuleState> ruleState;
    std::vector<ClauseState> constraintState, weakState;
    std::vector<std::int32_t> potentialSupport;
    std::vector<AggregateState> aggregateState;
    std::vector<unsigned char> headCycleFree;   // per rule
    std::vector<unsigned char> atomInHeadCycle; // per atom; empty until the ground graph is known

    AtomOccurrences headOccurrences, positiveBodyOccurrences, negativeBodyOccurrences;
    AtomOccurrences positiveConstraintOccurrences, negativeConstraintOccurrences;
    AtomOccurrences positiveWeakOccurrences, negativeWeakOccurrences;
    AtomOccurrences aggregateOccurrences;          // element indices
    Occurrences aggregateAtomsOf;                  // per function: its aggregate atoms (ground atom indices)
    std::vector<std::uint32_t> elementFunction;    // per element: its function
    std::vector<std::uint32_t> usedAggregateAtoms; // aggregate atoms met in bodies, in order
    std::vector<unsigned char> inSomeBody; // per atom: occurs in a body, constraint or weak constraint

    UndoStack undo;
    std::vector<std::pair<int, std::uint32_t>> propagationQueue;
    std::size_t queueHead = 0;
    std::vector<std::pair<int, std::uint32_t>> forcedQueue;

    std::vector<unsigned char> chosenAtoms;
    std::vector<std::uint32_t> chosenList;
    std::vector<unsigned char> unfoundedSet;
    bool unfoundedSetValid = false;
    unsigned unfoundedWitness = 0;
    std::vector<const GRULE*> unfoundedSetRules;
    unsigned lastCheckLevel = 0, lastCandidateLevel = 0;
    bool weakInferencePending = false;
    unsigned level = 0;
    COST runStartCost; // the cost a run starts from (checked builds compare against it)
    bool supportCheckActive = false;
    bool prepared = false;

private:
    // ownComponents: compute the components here (no ground graph is built).
    MODEL_GENERATOR(ostrel::generator::GroundProgram program, GeneratorOptions options, bool ownComponents);
    void BuildOccurrences();
    void ResetState(GINTERPRET& I);
    void WriteCell(std::uint32_t& cell, std::uint32_t value)
    {
        undo.save(&cell);
        cell = value;
    }
    void WriteCell(std::int32_t& cell, std::int32_t value)
    {
        undo.save(reinterpret_cast<std::uint32_t*>(&cell));
        cell = value;
    }
    friend struct GeneratorTestAccess;
};
