// The first rewriting of the parsed program.
#pragma once

#include "representation/rule.h"

#include <vector>

// Removes what the predicate table already shows to be dead or trivially
// true: rules and constraints with a positive literal of a predicate that
// nothing defines (with -ORdr), negative literals of such predicates, and
// head atoms that the rule's own body negates.  Reports whether built-ins,
// aggregates and negation are used.  Under "-ORb" a constraint whose body
// becomes empty ends the run (status 0): no interpretation satisfies it.
void basicRewriting(std::vector<TRULE<ATOM, TLITERAL<ATOM>>>& rules,
                    std::vector<TCONSTRAINT<TLITERAL<ATOM>>>& constraints,
                    std::vector<TWEAKCONSTRAINT<TLITERAL<ATOM>>> const& weakConstraints, bool& builtinsUsed,
                    bool& aggregatesUsed, bool& negationUsed, bool wellFounded);
