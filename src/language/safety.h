// The safety check: every variable of a statement must be bound by its body.
// Pure predicates; they print nothing and change nothing.
#pragma once

#include "language/parser_types.h"

// True when some literal of the conjunction binds the variable.
bool isVarSafe(const CONJUNCTION& conjunction, const TERM& variable);

// True when the conjunction is safe: every literal that needs bound inputs
// (negative literals, built-ins, aggregates) gets them from the others.
bool isBodySafe(const CONJUNCTION& conjunction);

// True when every head variable is bound by the body and the body is safe.
bool isRuleSafe(const RULE& rule);

// True when a variable weight and a variable level are bound by the body.
bool isWeightLevelSafe(const TERM& weight, const TERM& level, const CONJUNCTION& body);

// Function object for COMPLEX_TERM::foreachVarCheck: a variable passes when
// the conjunction binds it.
struct IsSafe {
    const CONJUNCTION* conjunction;
    bool operator()(const TERM& variable) const { return isVarSafe(*conjunction, variable); }
};
