// The variable count: the size of every substitution of the grounder.
#pragma once

#include "representation/program.h"

// Raises `largest` (set to 0 by the caller) to the largest variable number
// used anywhere in the program: rules (heads included), constraints, weak
// constraints (weights and levels included) and the query, looking inside
// function and list terms and into aggregates (aggregated variables, guards
// and condition).  True when the program holds at least one variable.
bool max_variable_index(const Program& program, unsigned& largest);

// The variable count itself: largest variable number + 1, or 0 without
// variables.
unsigned countVariables(const Program& program);
