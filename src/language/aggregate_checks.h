// Aggregate checks of a statement body and the auxiliary "aux#" rules.
#pragma once

#include "language/parser_types.h"
#include "language/reading_context.h"

// Checks the aggregation variables of every aggregate literal of the body and
// rewrites each aggregate so that its condition becomes one literal: an atom
// of an auxiliary predicate defined by a rule over the condition and the body
// literals that bind its global variables.  The body is changed in place;
// auxiliary rules are stored through add_rule into the reading's program.
void check_rule_aggregates(ReadingContext& reading, CONJUNCTION& body);

// Inserts the literal into its section (positive or negative) before the
// first literal that is not less than it in the atom order, unless an equal
// literal is there already.
void sortedInsert(CONJUNCTION& conjunction, const LITERAL& literal);
