// Projection rewriting of rule and constraint bodies.
#pragma once

#include "representation/rule.h"

#include <cstddef>
#include <vector>

// Rewrites the rule at `index` (isRule) or the constraint at `index`: every
// positive literal with a variable that occurs nowhere else in the rule is
// replaced by an auxiliary atom over its other arguments, defined by a new
// rule appended to `rules`; built-ins whose variables all occur in one
// positive literal move into that literal's auxiliary rule.
void projectRule(std::vector<TRULE<ATOM, TLITERAL<ATOM>>>& rules,
                 std::vector<TCONSTRAINT<TLITERAL<ATOM>>>& constraints, std::size_t index, bool isRule);

// projectRule over every rule present at entry (auxiliary rules appended on
// the way are not visited).
void projectRules(std::vector<TRULE<ATOM, TLITERAL<ATOM>>>& rules);

// projectRule over every constraint present at entry; auxiliary rules go to
// `rules`.
void projectConstraints(std::vector<TCONSTRAINT<TLITERAL<ATOM>>>& constraints,
                        std::vector<TRULE<ATOM, TLITERAL<ATOM>>>& rules);

// Gives every internal predicate (aggregate keywords and "#query" aside) the
// name "pred<n>", with n counting from 0 and skipping names already in use.
// The old name keeps leading to the same predicate.
void renumberInternalPredicates();
