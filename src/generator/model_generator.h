// The model generator: the answer-set search over the ground program.
//
// It is made of parts that own their state, each in its own files:
//   PropagationCore       (propagation.h)  the counters of rules and
//                         constraints, the support counts of atoms, the
//                         propagation queue and the undo stack;
//   AggregatePropagation  (aggregate_propagation.h)  the bounds of the
//                         aggregate functions;
//   WeakConstraintBound   (weak_constraints.h)  the counters of the weak
//                         constraints and the cost records of optimisation;
//   SupportCheck          (support_check.h)  the foundedness of cyclic
//                         head-cycle-free components;
//   LookaheadHeuristic    (lookahead.h)  the candidates, their lookaheads,
//                         the cache of a level and the memo of records;
// over the flat ground program, its occurrence lists (occurrence_lists.h)
// and its components (components.h).  The generator itself is the search:
// the levels of choices, the candidates, the model checks and the answer
// sets, with its statistics and timers.
//
// For a :- not b. b :- not a. the search chooses "not b" (b false), which
// makes the rule of a unit and a true: the answer set {a}; then it asserts
// the complement, b must-be-true, which makes the rule of b the only support
// of b: a false, then b true: the answer set {b}.
#pragma once

#include <cstdint>
#include <deque>
#include <iosfwd>
#include <memory>
#include <tuple>
#include <utility>
#include <vector>

#include "generator/aggregate_propagation.h"
#include "generator/components.h"
#include "generator/generator_options.h"
#include "generator/ground_program.h"
#include "generator/lookahead.h"
#include "generator/occurrence_lists.h"
#include "generator/propagation.h"
#include "generator/support_check.h"
#include "generator/weak_constraints.h"
#include "representation/output_settings.h"
#include "representation/program.h"

class MODEL_GENERATOR {
public:
    // Over the ground program the grounder made, `flat` being its flat form
    // (convertGroundProgram, which took the clauses out of `ground`); the
    // ground program (its interpretation), the query and the facts must
    // outlive the generator.
    MODEL_GENERATOR(const ::GroundProgram& ground, ostrel::generator::SearchProgram flat,
                    const CONJUNCTION* query, const VATOMSET* edbFacts, GeneratorOptions options);
    // Over a program in the generator's own flat form alone (tests, and the
    // statistics of a run without search).
    MODEL_GENERATOR(ostrel::generator::SearchProgram program, GeneratorOptions options);
    ~MODEL_GENERATOR();
    MODEL_GENERATOR(const MODEL_GENERATOR&) = delete;
    MODEL_GENERATOR& operator=(const MODEL_GENERATOR&) = delete;

    // Computes the answer sets; they reach the caller through the callback.
    void Run();
    // After a first run that found models without proving the best one
    // optimal: with a model limit of 1 reports the best model kept as the
    // one answer set, otherwise runs again from the cost of the facts to
    // enumerate the models of the best cost.  Nothing when the optimum is
    // known or no model was found.
    void FinishOptimisation();
    // Whether the search ended the run at once (a stop or an error).
    bool unwinding() const { return stopCode_ == StopCode::Stop || stopCode_ == StopCode::InvalidCriterion; }
    StopCode stopCode() const { return stopCode_; }
    // Runs only the initial propagation, with the well-founded inferences
    // alone (wf) or all deterministic ones; leaves the result in *result.
    bool ComputeWellFounded(bool wf, GINTERPRET& result);
    // -wf (true) and -det (false): prints the well-founded model or the
    // deterministic consequences on standard output, with the output's
    // filters and satlike.
    void PrintWellFounded(bool wf, const OutputSettings& output);
    // The -stats report of the search and its timings.
    void PrintStatistics(std::ostream& out) const;
    void PrintTimings(std::ostream& out) const;

    // What the answer-set callbacks and the statistics read.
    const ostrel::generator::SearchProgram& program() const { return prog; }
    bool optimumKnown() const { return weak.optimumKnown(); }
    bool hasWeakConstraints() const { return opts.hasWeakConstraints; }
    bool inputHasWeakConstraints() const { return opts.inputHasWeakConstraints; }
    bool traceCosts() const { return opts.traceCosts; }
    bool costBoundGiven() const { return opts.costBoundGiven; }
    const GINTERPRET* bestModel() const { return bestModel_.get(); }
    const SearchStatistics& statistics() const { return stats; }
    // The options it runs with (a nested search of a front-end takes its
    // heuristic and model checker from them).
    const GeneratorOptions& options() const { return opts; }
    const GeneratorTimers& timers() const { return timers_; }
    const ostrel::generator::GroundComponents& components() const { return components_; }
    // The dependency graph over the ground atoms of the rules (no
    // constraints, no flags), built by the constructor over the ground
    // program; the minimality check reads it.  Null for the flat constructor.
    const GroundGraph* depgraph() const { return depgraph_.get(); }

private:
    friend struct GeneratorTestAccess;
    MODEL_GENERATOR(ostrel::generator::SearchProgram program, GeneratorOptions options,
                    const ::GroundProgram* ground, const CONJUNCTION* query, const VATOMSET* edbFacts);

    // One level of the search on its stack: its candidate cache, the
    // literal it branches on, and what it must restore when the branch
    // comes back.
    struct SearchFrame {
        explicit SearchFrame(ostrel::generator::HeuristicPT pt) : pt(std::move(pt)) {}
        ostrel::generator::HeuristicPT pt;
        std::uint32_t cursor = 0, atom = 0;
        bool complement = false, literalFirst = true, consistentBranch = false;
        // The plain scan: the rules below scanClean offered no candidate when
        // the level last scanned, with the log of completed bodies at
        // scanLog; and the length of the log when the branch was entered.
        std::uint32_t scanClean = 0;
        std::size_t scanLog = 0, branchLog = 0;
        COST before;
        std::size_t chosenLength = 0;
#ifdef OSTREL_CHECKED
        // The state before the branch, which leaving it must restore; taken
        // while the snapshots of all levels stay small together.
        bool snapshotTaken = false;
        decltype(std::make_tuple(std::declval<ostrel::generator::PropagationCore&>().undoableState(),
                                 std::declval<ostrel::generator::WeakConstraintBound&>().undoableState(),
                                 std::declval<ostrel::generator::AggregatePropagation&>().undoableState(),
                                 std::declval<ostrel::generator::SupportCheck&>().undoableState())) snapshot;
        std::vector<int> truthBefore;
        unsigned mbtBefore = 0;
        COST costBefore;
#endif
    };

    bool InitialPropagation(GINTERPRET& I);
    void Search(GINTERPRET& I);
    // The frame of the level `level` opens, clean.
    SearchFrame& OpenFrame(std::size_t depth, GINTERPRET& I);
    // The start of a level: its checks and its first candidate.  True when
    // it has a literal to branch on; false when the level is over (no
    // candidate left: the candidate model was handled; or it failed).
    bool OpenLevel(SearchFrame& f, GINTERPRET& I);
    // Enters the branch of the frame's literal; true when it propagated
    // consistently (the search goes down a level), false when it failed and
    // was left again.
    bool StartBranch(SearchFrame& f, GINTERPRET& I);
    // Leaves the branch that came back, restoring the level's state.
    void CloseBranch(SearchFrame& f, GINTERPRET& I);
    // After a branch: the other side asserted at this level and the next
    // candidate chosen; true when there is one to branch on.
    bool ContinueLevel(SearchFrame& f, GINTERPRET& I);
    // Opens a nested level and assigns the atom's code there (a chosen
    // atom is marked when true); returns the length of the chosen list to
    // come back to.
    std::size_t EnterLevel(std::uint32_t atom, int code, GINTERPRET& I);
    // Closes the innermost level: every change since its entry undone, the
    // atoms chosen in it unmarked.
    void LeaveLevel(std::size_t chosenLength, GINTERPRET& I);
    // The level found no candidate: closes the interpretation and handles
    // the candidate model (false), or takes up the choice the closing
    // opened (true).  `firstCandidate`: the level has had none so far.
    bool CloseLevel(SearchFrame& f, GINTERPRET& I, bool firstCandidate);
    enum class Closing { Total, Reopened, Inconsistent };
    // Makes every undefined atom false, stopping where a rule opens a
    // choice (Reopened, with the rule in reopenedRule_).
    Closing CloseInterpretation(GINTERPRET& I);
    bool OffersChoice(std::uint32_t r, const GINTERPRET& I) const;
    ostrel::generator::Reason ClosingReason(const GINTERPRET& I, bool sparing);
    bool MarkPossiblySupported(const GINTERPRET& I);
    void ClearPossiblySupported();
    // The candidate model (closed: its closing was consistent): handled,
    // and the level failed on it.
    void FailOnCandidate(GINTERPRET& I, bool closed);
    // True when the model checker rejected the candidate.
    bool HandleCandidate(GINTERPRET& I, bool closed);
    void FailOnUnfoundedSet(const GINTERPRET& I);
    ostrel::generator::Reason UnfoundedSetReason(const GINTERPRET& I, std::uint32_t& witness);
    // Builds the index from atoms to the checker's rules with them in the head.
    void IndexRuleHeads();
    bool CallModelChecker(GINTERPRET& I);
    bool ForwardPartialCheck(GINTERPRET& I);
    bool BacktrackingCheck(GINTERPRET& I);
    void SetUnfoundedWitness(const GINTERPRET& I);
    void ModelFound(GINTERPRET& I);
    // Reports the best model kept by a first run that could not prove it
    // optimal, as the one answer set of "-n=1".
    void ReportBestModel();
    // Counts a printed answer set and stops at the model limit.
    void TakeReply(AnswerSetReply reply);
    bool FindPlainCandidate(std::uint32_t& cursor, std::uint32_t& atom, bool& complement, const GINTERPRET& I,
                            std::uint32_t end = UINT32_MAX) const;
    // The rules below the result offer no candidate now: below the frame's
    // scanClean, lowered by every rule whose body completed since its scan.
    std::uint32_t cleanRules(const SearchFrame& f) const;
    // Whether a comparison met an invalid criterion; if so the search stops.
    bool criterionFailed()
    {
        if (lookahead.criterionFailed())
            stopCode_ = StopCode::InvalidCriterion;
        return lookahead.criterionFailed();
    }
    [[noreturn]] void VerifyUndoFailure() const;
    [[noreturn]] void VerifyBackjumpFailure() const;
#ifdef OSTREL_CHECKED
    [[noreturn]] void VerifyUnfoundedRulesFailure() const;
#endif
    // The level that failed rests on the levels of the last conflict, or
    // (its reason not known, or an answer set found below it) on every
    // level up to the current one.
    void FailWithConflict();
    void FailUnknown()
    {
        failure_.setAll(core.undo().depth());
    }
#ifdef OSTREL_CHECKED
    void VerifyPlainScan(std::uint32_t start, bool found, const SearchFrame& f, const GINTERPRET& I) const;
#endif

    GeneratorOptions opts;
    GeneratorTimers timers_;
    SearchStatistics stats;

    // The ground dependency graph (built before prog, over the rules as the
    // grounder wrote them), the ground program, where its atoms occur, and
    // its components.
    std::unique_ptr<GroundGraph> depgraph_;
    ostrel::generator::SearchProgram prog;
    ostrel::generator::OccurrenceLists lists;
    ostrel::generator::GroundComponents components_;

    // The parts of the search state.
    ostrel::generator::PropagationCore core;
    ostrel::generator::AggregatePropagation aggregates;
    ostrel::generator::WeakConstraintBound weak;
    ostrel::generator::SupportCheck support;
    ostrel::generator::LookaheadHeuristic lookahead;

    // The ground rules the model checker reads: the program's own, after
    // their repetitions went (null for the flat constructor).
    const GroundRuleList* rules = nullptr;
    const CONJUNCTION* query = nullptr; // kept, never read
    const VATOMSET* edbFacts = nullptr;
    const INTERPRET* groundInterpretation = nullptr;
    const AtomsByPredicate* groundInterpretationTrue = nullptr; // true part of the grounder's interpretation

    // The search's own state.
    StopCode stopCode_ = StopCode::None;
    unsigned level = 0;
    // The stack of levels, frames_[k] for level k + 1; frames are reused
    // from level to level within a run.
    std::deque<SearchFrame> frames_;
    // Why the last level or branch failed: the levels it rests on.
    ostrel::generator::LevelSet failure_;
    // Checking a jump (verifyBackjumps): the levels a jump would have
    // skipped are explored one at a time down to `verifyTarget_`, where the
    // jump's `verifyFailure_` is taken up again.
    bool verifying_ = false;
    // Failures traced back in this run, and the levels their jumps skipped
    // (or would have skipped, while checking): where jumps stay rare, the
    // reasons cost more than they save, and the run stops keeping them.
    std::uint64_t failuresTraced_ = 0, levelsSkipped_ = 0, skippedBeforeWindow_ = 0;
    static constexpr std::uint64_t failureWindow = 4096;
    std::uint32_t verifyTarget_ = 0;
    ostrel::generator::LevelSet verifyFailure_;
    bool initiallyInconsistent = false;
    std::unique_ptr<GINTERPRET> bestModel_;
    // What the last failed model check left: the unfounded set, the rules
    // its quick re-checks collected, and an atom of it last seen true.
    std::vector<unsigned char> unfoundedSet;
    bool unfoundedSetValid = false;
    unsigned unfoundedWitness = 0;
    std::vector<std::uint32_t> unfoundedSetRules; // indices into *rules
    // Scratch of the reason of an unfounded set.
    std::vector<std::uint32_t> blockerAtoms_, blockerEnds_, reasonAtoms_, candidateRules_;
    // The checker's rules (indices into *rules) with atom a in the head:
    // headRules_[headRuleStart_[a] .. headRuleStart_[a + 1]), ascending;
    // built when a reason first needs it.
    std::vector<std::uint32_t> headRuleStart_, headRules_;
    unsigned lastCheckLevel = 0, lastCandidateLevel = 0;
    // Scratch of the closing: the atoms a rule could still support through
    // an open aggregate atom (marked, and in the queue in marking order),
    // and per rule met, its undefined positive body atoms not yet marked.
    std::vector<unsigned char> possiblySupported_, ruleSeen_;
    std::vector<std::uint32_t> waitingPositive_, supportedQueue_, seenRules_;
    // Scratch of the reason of a pass of the closing: the blockers, and
    // the rules met (stamped).
    std::vector<std::uint32_t> closingBlockers_, closingRuleStamp_;
    std::uint32_t closingStamp_ = 0;
    // The rule whose choice the last closing left to the search.
    std::uint32_t reopenedRule_ = 0;
};
