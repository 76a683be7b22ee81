// The first rewriting of the parsed program.
#pragma once

#include "representation/rule.h"

#include <vector>

// What basic rewriting reads of the options: "-ORb", "-ORdr", and whether
// the run computes the well-founded model ("-wf"), which keeps head atoms
// negated by their own body.
struct BasicRewritingSettings {
    bool ORb = true;
    bool ORdr = true;
    bool wellFounded = false;
};

// Removes what the predicate table already shows to be dead or trivially
// true: rules and constraints with a positive literal of a predicate that
// nothing defines (with -ORdr), negative literals of such predicates, and
// head atoms that the rule's own body negates.  Reports whether built-ins,
// aggregates and negation are used.  False, at once, when under "-ORb" a
// constraint's body becomes empty: no interpretation satisfies it, so the
// program has no answer set.
bool basicRewriting(std::vector<TRULE<ATOM, TLITERAL<ATOM>>>& rules,
                    std::vector<TCONSTRAINT<TLITERAL<ATOM>>>& constraints,
                    std::vector<TWEAKCONSTRAINT<TLITERAL<ATOM>>> const& weakConstraints, bool& builtinsUsed,
                    bool& aggregatesUsed, bool& negationUsed, const BasicRewritingSettings& settings);
