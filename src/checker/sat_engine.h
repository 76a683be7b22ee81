// The satisfiability engine of the model checker.
//
// The checker hands over a check program, ground rules whose bodies hold
// positive literals only and ground constraints, together with a check set of
// ground atoms; the members of the check set are the propositional variables.
// Every rule is one clause (its head atoms positive, then its body atoms
// negative), every constraint one clause of negative literals.
//
// check takes the check program as the checker builds it.  Underneath,
// clauses can also be passed in one literal at a time (beginClauses,
// addLiteral, endClause, solve), which is what check does.
//
// A SatEngine keeps its tables from check to check: they are allocated at
// its first check and grow when a later one needs more room, so checks of
// similar size allocate nothing.  It runs one check at a time; the model
// checker owns one, which the nested searches of a run share.
#ifndef OSTREL_CHECKER_SAT_ENGINE_H
#define OSTREL_CHECKER_SAT_ENGINE_H

#include <cstdint>
#include <memory>
#include <vector>

#include "representation/ground_clauses.h"

class SatEngine {
public:
    SatEngine();
    ~SatEngine();
    SatEngine(const SatEngine&) = delete;
    SatEngine& operator=(const SatEngine&) = delete;

    // Decides whether the check program (its rules, then its constraints)
    // can be satisfied.  checkSet holds one byte per ground atom (atomCount
    // bytes, 1 = member).  When the answer is true and `output` is not null,
    // output[a] is set, for every ground atom a, to 1 when a is a member of
    // the check set whose variable is true in the satisfying assignment
    // found, and to 0 otherwise; nothing is written when the answer is false.
    // The atoms of body literals count as negated whatever the literal's own
    // sign (the check program has positive bodies only).
    bool check(const GroundRuleList& rules, const GroundClauseList& constraints,
               const unsigned char* checkSet, uint32_t atomCount, unsigned char* output);

    // Starts a new clause set.  checkSet holds one byte per ground atom
    // (atomCount bytes, 1 = member); the members, in ascending atom order,
    // are the variables.  The bytes are read here only.
    void beginClauses(const unsigned char* checkSet, uint32_t atomCount);

    // Appends a literal over ground atom `atom` to the clause being built:
    // the atom itself when `positive`, its negation otherwise.  The order of
    // the literals is kept.  A repeated literal is kept once; a clause
    // holding an atom with both signs is always satisfied.  An atom outside
    // the check set still gets a variable of its own, but is never reported
    // in the output.
    void addLiteral(uint32_t atom, bool positive);

    // Closes the clause being built; a clause without literals is
    // unsatisfiable.
    void endClause();

    // Decides whether the clauses given since beginClauses can all be
    // satisfied.  When they can and `output` is not null, output[a] is set,
    // for every ground atom a < atomCount, to 1 when a is a member of the
    // check set whose variable is true in the satisfying assignment found,
    // and to 0 otherwise.  Nothing is written when the answer is false.
    bool solve(unsigned char* output);

private:
    struct Tables; // the clause set and the search state, sat_engine.cpp
    std::unique_ptr<Tables> tables_;
};

#endif
