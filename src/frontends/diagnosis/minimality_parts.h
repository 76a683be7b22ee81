// The operations the subset-minimality test of diagnosis is made of
// (minimality_check.cpp puts them together; encodings.h explains the test).
//
// Every form of the test appends the same rules in the same order; a form
// that writes the test out in one piece still calls the separate steps
// declared here, so that both forms keep the same copies of atoms and
// clauses into the worlds and the same world variables.
#pragma once

#include <cstdint>
#include <set>
#include <vector>

#include "frontends/diagnosis/diagnosis_input.h"
#include "representation/rule.h"

// The variables of the fixed rules of the test: Z, Y, X and W.  Y is the
// world of the copied clauses unless a clause's own variables reach it.
constexpr uint32_t VARIABLE_Z = 26;
constexpr uint32_t VARIABLE_Y = 27;
constexpr uint32_t VARIABLE_X = 28;
constexpr uint32_t VARIABLE_W = 29;

// The world variable of a clause copied into the worlds: Y, or the first
// number above the clause's own variables when they reach Y, so that a
// clause with many variables never captures its world.  Either part may be
// null.
TERM worldVariable(const DISJUNCTION* head, const CONJUNCTION* body);

// =p(t1, ..., tk, world) for p(t1, ..., tk).
ATOM worldCopy(const ATOM& atom, TERM world);

// The body of a clause in a world, followed by _hyp(world): literals of
// facts and built-ins stay as they are, every other literal refers to the
// world's copy, with the same sign.  A null body gives _hyp(world) alone.
CONJUNCTION worldBody(const CONJUNCTION* body, TERM world);

// _notobs(world) :- the constraint's body in its world, _hyp(world).
RULE constraintFailure(const CONJUNCTION& constraintBody);

// Reiter: _eq(i, j). for every two hypotheses i and j written with the
// same atom, so that a world leaving out one leaves out both.
void addEqualHypotheses(RULES& rules, const std::vector<WEIGHTEDATOM>& hypotheses);

// Reiter, the observations in world Y, in order:  =o(t, Y) :- _hyp(Y).  for
// o, and  _notobs(Y) :- _hyp(Y), =o(t, Y).  for not o.
void addReiterObservationRules(RULES& rules, const std::vector<LITERAL>& observations);

// Reiter: a world in which p and -p both hold fails, for every strongly
// negated predicate known together with its positive one.
void addStrongNegationFailures(RULES& rules, const std::set<uint32_t>& stronglyNegatedPredicates);

// Reiter:  _notobs(Y) :- =h_i(Y), _hyp(Y), not _sol1(i, Y).  for every
// hypothesis i whose atom is observed (for the others the body cannot hold
// in any answer set).
void addHypothesisFailures(RULES& rules, const std::vector<WEIGHTEDATOM>& hypotheses,
                           const std::vector<LITERAL>& observations);

// =h_i(Y) :- _sol1(i, Y).  for every hypothesis i.
void addHypothesisCopies(RULES& rules, const std::vector<WEIGHTEDATOM>& hypotheses);
