// The "-stats" and "-stats++" report on standard error: after the freeze of
// the ground atoms, the optimisation switches and the size of the program;
// at the end of the run, the search statistics and the timings.
#pragma once

#include <cstdint>

#include "representation/rule.h"

class MODEL_GENERATOR;

void print_size_statistics();
// With the generator that ran, or null when none ran (an empty one is then
// built for its timer lines).
void print_statistics(MODEL_GENERATOR* generator);

// Unsigned 32-bit estimates (they wrap around for very large programs).
uint32_t herbrandBaseSize(int type, uint32_t universe);
uint32_t ruleGroundingSize(const RULES& rules, uint32_t universe);
uint32_t constraintGroundingSize(const CONSTRAINTS& constraints, uint32_t universe);
uint32_t structuralSize(const GRULES& rules, const GCONSTRAINTS& constraints, const GWEAKCONSTRAINTS& weak);
