// What the phases of a run hand to each other besides the program itself:
// the phase timers, the front-end's hook-up and what basic rewriting found.
// `main` owns one of each; nothing here is program-wide.
#pragma once

#include <functional>

#include "generator/model_generator.h"
#include "language/reading_context.h"
#include "representation/program.h"
#include "representation/timer.h"

// The phase timers: parsing, basic rewriting, projection, subsumption
// checking, instantiation, dependency graph, and all phases before model
// generation.  The grounder's own timers (postprocessing, constraints, the
// per-clause trace) are in GroundingTimers.
enum class Phase {
    Parsing,
    RewritingBasic,
    RewritingProjection,
    Subsumption,
    Instantiation,
    Depgraph,
    BeforeGeneration,
    Count
};

struct PhaseTimers {
    TIMER timers[static_cast<int>(Phase::Count)];
    TIMER& operator[](Phase phase) { return timers[static_cast<int>(phase)]; }
    const TIMER& operator[](Phase phase) const { return timers[static_cast<int>(phase)]; }
};

// The secure checks of planning, for the statistics: whether plans are
// secure (the option, or a "securePlan" statement), the checks made and
// the verdicts the plan cache gave.
struct PlanCheckCounts {
    bool secure = false;
    unsigned planSecureCheckCount = 0;
    unsigned planCacheHitCount = 0;
};

// How the reasoning mode plugs into the run: the callbacks the generator
// calls, the front-end's hooks, and its counters for the statistics.
struct FrontEnd {
    AnswerSetCallback answerSetCallback;
    CheckCallback checkCallback;
    // Called once all input is read, with the reading: its program, and its
    // parser for rule text the front-end generates.
    std::function<void(ReadingContext&)> preGroundingHook;
    // Called with the ground program before the search; false when it shows
    // that there is no answer set.
    std::function<bool(GroundProgram&)> postGroundingHook;
    std::function<PlanCheckCounts()> planCheckCounts;
};

// What basic rewriting found out about the program.
struct ProgramTraits {
    bool builtinsUsed = false;
    bool aggregatesUsed = false;
    bool negationUsed = false;
};
