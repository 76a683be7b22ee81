// What the phases of a run hand to each other besides the program itself:
// the phase timers and what basic rewriting found (the front-end is in
// driver/front_end.h).
// `main` owns one of each; nothing here is program-wide.
#pragma once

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

// What basic rewriting found out about the program.
struct ProgramTraits {
    bool builtinsUsed = false;
    bool aggregatesUsed = false;
    bool negationUsed = false;
};
