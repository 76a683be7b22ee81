// Removal of rules that another rule makes redundant.
#pragma once

#include "representation/rule.h"

#include <vector>

using INPUT_RULE = TRULE<ATOM, TLITERAL<ATOM>>;

// True when some substitution of r1's variables maps every head atom of r1 to
// a head atom of r2 and every body literal of r1 to a body literal of r2 of
// the same sign, as found by a greedy search without backtracking (a false
// answer may miss such a substitution; a true answer never is wrong).
bool subsumes(INPUT_RULE const& r1, INPUT_RULE const& r2);

// Removes every rule at or after `start` that another rule of the vector
// subsumes (of two equal rules the earlier one goes).  A removed rule is
// replaced by the vector's last rule.  Returns true.
bool removeSubsumedRules(std::vector<INPUT_RULE>& rules, std::size_t start);

// True when a rule of the vector subsumes `rule`; otherwise false, after
// erasing every rule of the vector that `rule` subsumes.  `rule` itself is
// never added.
bool checkNewRuleSubsumption(INPUT_RULE const& rule, std::vector<INPUT_RULE>& rules);
