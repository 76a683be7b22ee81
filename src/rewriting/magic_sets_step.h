// Whether the Magic Sets rewriting applies to a program, and running it.
#pragma once

#include "representation/rule.h"
#include "rewriting/magic_sets.h"

#include <vector>

// What the decision reads about the program and the run.
struct MagicSetsProgramFacts {
    bool queryGiven = false;
    bool ownConstraints = false; // integrity constraints other than those made from the query
    bool weakConstraints = false;
    bool aggregatesUsed = false;
    bool braveOrCautious = false;
    bool rulesEmpty = false;
    bool queryPropositionalOrEdb = false; // every query literal is propositional or not of an IDB predicate
    bool unstratifiedNegation = false;
};

// The reason against applying Magic Sets, the first that holds ("No query
// supplied." ...), or null when they apply.  The earlier dialect looks at the
// query where the current one looks at the rules left.
char const* magicSetsRefusal(MagicSetsProgramFacts const& facts, ostrel::Dialect dialect);

// True when some cycle of the rules' predicate dependencies, counting the
// atoms of one disjunctive head as mutually dependent, passes through a
// negative literal.
bool hasUnstratifiedNegation(std::vector<TRULE<ATOM, TLITERAL<ATOM>>> const& rules);

// Rewrites the rules for the query; with `printable`, the magic predicates
// get names that print ("magic_p_bf").  Returns true when the rules were
// rewritten, false when the query gave nothing to rewrite (the facts may
// then have moved to the front of the rules).
bool applyMagicSets(std::vector<TRULE<ATOM, TLITERAL<ATOM>>>& rules,
                    TCONJUNCTION<TLITERAL<ATOM>> const* query, bool queryGround,
                    MagicSetsSettings const& settings, bool printable);
