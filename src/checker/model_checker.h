// The minimality check of candidate models.
//
// A candidate (a total interpretation that satisfies every rule and
// constraint, or a partial one during the search) is minimal when no
// non-empty set of its true atoms is unfounded: supported by no rule except
// through the set itself.  The model generator calls ModelCheck before it
// accepts a candidate of a program that may need it, and the two quick tests
// after a backjump, to see whether the unfounded set of the last failed check
// still holds; what keeps that set unfounded is the reason the search's
// failure rests on.
//
// A ModelChecker holds what its checks share: the worst cases over them
// (printed with the statistics), the satisfiability engine and scratch
// reused from check to check.  One check runs at a time.  The method is the
// one of the option "-OMm=" (OMm); a method other than 0, 1, 5 and 9 is the
// internal error "model check".
#ifndef OSTREL_CHECKER_MODEL_CHECKER_H
#define OSTREL_CHECKER_MODEL_CHECKER_H

#include <memory>
#include <ostream>
#include <vector>

#include "representation/ground_clauses.h"
#include "representation/rule.h"
#include "representation/search_interpretation.h"
#include "rewriting/ground_graph.h"

class ModelChecker {
public:
    // The worst cases over every check made with the checker.
    struct Statistics {
        double worstCheckTime = 0;      // seconds, a whole check
        double worstInnerCheckTime = 0; // seconds, one solving step
        unsigned maxInnerCheckAtoms = 0;
    };
    struct State; // the shared state, model_checker.cpp

    ModelChecker();
    ~ModelChecker();
    ModelChecker(const ModelChecker&) = delete;
    ModelChecker& operator=(const ModelChecker&) = delete;

    // True when the interpretation has no unfounded set among its true and
    // must-be-true atoms (it is minimal).  `rules` are the ground rules the
    // generator searches over (null: nothing to check, minimal);
    // `headCycleFree` is the generator's own verdict on the program; `graph`
    // is its ground dependency graph over `rules` (built here when null);
    // `chosenAtoms` marks the atoms chosen true by the search or moved from
    // must-be-true to true by a rule, one byte per ground atom.  When the
    // check finds an unfounded set by solving (not by reduction alone), it
    // writes the set into `unfoundedSet` (one byte per ground atom) and sets
    // `*unfoundedSetValid`; either may be null.  The flag is cleared first.
    // OMm is the method: 0 by reduction where the program is
    // head-cycle-free, else by solving; 1 component by component; 5 over the
    // components of the check program; 9 by solving alone.
    bool check(const GINTERPRET& interpretation, const GroundRuleList* rules, bool headCycleFree,
               GroundGraph* graph, const unsigned char* chosenAtoms, int OMm, unsigned char* unfoundedSet,
               bool* unfoundedSetValid);

    const Statistics& statistics() const;

private:
    std::unique_ptr<State> state_;
};

// checker.check(...), in the form the generator's hooks call.
bool ModelCheck(ModelChecker& checker, const GINTERPRET& interpretation, const GroundRuleList* rules,
                bool headCycleFree, GroundGraph* graph, const unsigned char* chosenAtoms, int OMm,
                unsigned char* unfoundedSet, bool* unfoundedSetValid);

// True while the atom set U (one byte per ground atom) is still unfounded in
// the interpretation: no rule with a head atom in U supports it.  Every rule
// that has a head atom in U but cannot support U now is appended to
// `rulesOut` (may be null) as its index, in rule order, until the first
// supporting rule.
bool checkUnfoundedSet(const unsigned char* U, const GINTERPRET& interpretation, const GroundRuleList* rules,
                       std::vector<uint32_t>* rulesOut);

// The same test over the rules of `rules` that checkUnfoundedSet collected
// for U: the only rules that can support U later.
bool recheckUnfoundedSet(const unsigned char* U, const GINTERPRET& interpretation,
                         const GroundRuleList* rules, const std::vector<uint32_t>& ruleIndices);

// What keeps each rule of `ruleIndices` (rules with a head atom in U, as
// checkUnfoundedSet collected them) from supporting U now: for rule k of
// the list, blockers[ends[k - 1] .. ends[k]) (from 0 for the first) holds
// its true or must-be-true head atoms outside U, its false positive body
// atoms and its true or must-be-true negative body atoms; nothing for a rule
// with a positive body atom in U, which never supports U.  U stays
// unfounded in every extension of the interpretation where, for each rule,
// one of its blockers keeps its value.  False when a rule supports U (the
// lists are then incomplete).
bool unfoundedSetBlockers(const unsigned char* U, const GINTERPRET& interpretation,
                          const GroundRuleList* rules, const std::vector<uint32_t>& ruleIndices,
                          std::vector<uint32_t>& blockers, std::vector<uint32_t>& ends);

// The worst-case statistics of the checker's checks (all zero without a
// checker).
void printModelCheckStatistics(std::ostream& out, const ModelChecker* checker);

#endif
