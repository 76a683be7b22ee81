// The "-stats" and "-stats++" report on standard error: after the freeze of
// the ground atoms, the optimisation switches and the size of the program;
// at the end of the run, the search statistics and the timings.
#pragma once

#include <cstdint>

#include "driver/front_end.h"
#include "driver/options.h"
#include "driver/state.h"
#include "grounding/grounding.h"
#include "representation/program.h"
#include "representation/rule.h"

class MODEL_GENERATOR;

// The options, the size of the rewritten and of the ground program.
void print_size_statistics(const Options& options, const Program& program, const GroundProgram& ground);

// What the timing report reads of the run.
struct RunTimes {
    const PhaseTimers& phases;
    const GroundingTimers& grounding;
    const FrontEnd& frontEnd; // its own lines (the plan checks of secure planning)
};

// With the generator that ran, or null when none ran (an empty one is then
// built for its timer lines).
void print_statistics(const Options& options, const RunTimes& times, MODEL_GENERATOR* generator);

// Unsigned 32-bit estimates (they wrap around for very large programs).
uint32_t herbrandBaseSize(int type, uint32_t universe);
uint32_t ruleGroundingSize(const RULES& rules, uint32_t universe);
uint32_t constraintGroundingSize(const CONSTRAINTS& constraints, uint32_t universe);
uint32_t structuralSize(const GroundRuleList& rules, const GroundClauseList& constraints,
                        const GroundWeakConstraintList& weak);
