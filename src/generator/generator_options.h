// What a model generator is given and reports: its options and callbacks,
// the model checker's functions, the codes of its timers and stop reasons,
// and its statistics counters.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "representation/atomset.h"
#include "representation/ground_clauses.h"
#include "representation/rule.h"
#include "representation/search_interpretation.h"
#include "representation/timer.h"
#include "rewriting/ground_graph.h"

class MODEL_GENERATOR;
class ModelChecker;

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
using AnswerSetCallback =
    std::function<AnswerSetReply(MODEL_GENERATOR*, const AtomsByPredicate*, GINTERPRET*)>;
// Called for every candidate before it is accepted, with the same
// arguments; false rejects the candidate.
using CheckCallback = std::function<bool(MODEL_GENERATOR*, const AtomsByPredicate*, GINTERPRET*)>;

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
//   unfoundedSetBlockers: per collected rule, the literals that keep it from
//     supporting U now (the search's failure rests on them); without it a
//     rejected candidate rests on every level.
//   The minimality check runs on a checker object (its worst-case
//   statistics, its scratch) and is called like a function.
struct ModelCheckHook {
    using Function = bool (*)(ModelChecker&, const GINTERPRET&, const GroundRuleList*, bool headCycleFree,
                              GroundGraph*, const unsigned char* chosenAtoms, int method,
                              unsigned char* unfoundedSet, bool* unfoundedSetValid);
    ModelChecker* checker = nullptr;
    Function function = nullptr;

    explicit operator bool() const { return function != nullptr; }
    bool operator()(const GINTERPRET& I, const GroundRuleList* rules, bool headCycleFree, GroundGraph* graph,
                    const unsigned char* chosenAtoms, int method, unsigned char* unfoundedSet,
                    bool* unfoundedSetValid) const
    {
        return function(*checker, I, rules, headCycleFree, graph, chosenAtoms, method, unfoundedSet,
                        unfoundedSetValid);
    }
};
struct ModelCheckerHooks {
    ModelCheckHook modelCheck;
    bool (*checkUnfoundedSet)(const unsigned char* U, const GINTERPRET&, const GroundRuleList*,
                              std::vector<std::uint32_t>* rulesOut) = nullptr;
    bool (*recheckUnfoundedSet)(const unsigned char* U, const GINTERPRET&, const GroundRuleList*,
                                const std::vector<std::uint32_t>& ruleIndices) = nullptr;
    bool (*unfoundedSetBlockers)(const unsigned char* U, const GINTERPRET&, const GroundRuleList*,
                                 const std::vector<std::uint32_t>& ruleIndices,
                                 std::vector<std::uint32_t>& blockers,
                                 std::vector<std::uint32_t>& ends) = nullptr;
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
    COST costBound;     // the bound of each level, COST_NO_BOUND = no bound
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
    // A record of the run's cost levels with every sum 0: the initial
    // cost's slots when it has the run's levels, else a slot per level.
    COST zeroCost() const
    {
        return initialCost.levelCount() == costLevels ? initialCost.zeroed() : COST(costLevels);
    }
    // The heuristic criteria (the numbers as given, see CriterionNumber) and
    // one combination per criterion (the driver's defaults).
    std::vector<std::uint64_t> criteria{0, 2, 4, 15, 37, 7, 8, 9, 10, 11};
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
    // After a conflict, go back straight to the deepest level whose choice
    // it rests on (off: one level at a time).  verifyBackjumps (tests)
    // explores the levels a jump would skip and stops the process if one
    // holds an answer set.
    bool backjumping = true;
    bool verifyBackjumps = false;
    // Keep the lookahead's candidate atoms from level to level instead of
    // scanning every atom at every level (no option either; the same
    // candidates either way).
    bool keepCandidates = true;
    // With the candidates kept and the lookahead records reused, keep the
    // candidates' entries in their order from level to level and evaluate
    // again only the atoms something changed for (no option either; the
    // same choices either way, fewer lookaheads asked of the memo).
    bool keepOrder = true;
};

// The search's counters, kept over the generator's whole life (a second run
// adds to them).
struct SearchStatistics {
    unsigned inconsistentChoices = 0, choicePoints = 0, internalChoicePoints = 0, candidates = 0,
             modelChecks = 0, forwardChecks = 0, forwardChecksFailed = 0, backtrackingChecks = 0,
             quickChecks = 0, lookaheads = 0, inconsistentLookaheads = 0, pruningLookaheads = 0;
    unsigned answerSetsComputed = 0, answerSetsPrinted = 0;
    unsigned maxRecursionLevel = 0;
    std::vector<unsigned> levelVisits; // entry k: entries into level k + 1 (with -stats++)
};
