// The minimality check of candidate models.
//
// A candidate (a total interpretation that satisfies every rule and
// constraint, or a partial one during the search) is minimal when no
// non-empty set of its true atoms is unfounded: supported by no rule except
// through the set itself.  The model generator calls ModelCheck before it
// accepts a candidate of a program that may need it, and the two quick tests
// after a backjump, to see whether the unfounded set of the last failed check
// still holds.
//
// The check is a family of free functions with a few file-level variables,
// so it runs one check at a time (the engine underneath is not re-entrant
// either).  The method is the one of the option "-OMm=" (OMm); a method
// other than 0, 1, 5 and 9 is the internal error "model check".
#ifndef OSTREL_CHECKER_MODEL_CHECKER_H
#define OSTREL_CHECKER_MODEL_CHECKER_H

#include <vector>

#include "representation/rule.h"
#include "representation/search_interpretation.h"
#include "rewriting/dependency_graph.h"

// True when the interpretation has no unfounded set among its true and
// must-be-true atoms (it is minimal).  `rules` are the ground rules the
// generator searches over (null: nothing to check, minimal);
// `headCycleFree` is the generator's own verdict on the program; `graph` is
// its ground dependency graph over `rules` (built here when null);
// `chosenAtoms` marks the atoms chosen true by the search or moved from
// must-be-true to true by a rule, one byte per ground atom.  When the check
// finds an unfounded set by solving (not by reduction alone), it writes the
// set into `unfoundedSet` (one byte per ground atom) and sets
// `*unfoundedSetValid`; either may be null.  The flag is cleared first.
// OMm is the method: 0 by reduction where the program is head-cycle-free,
// else by solving; 1 component by component; 5 over the components of the
// check program; 9 by solving alone.
bool ModelCheck(const GINTERPRET& interpretation, const GRULES* rules, bool headCycleFree,
                DEPGRAPH<GATOM>* graph, const unsigned char* chosenAtoms, int OMm,
                unsigned char* unfoundedSet, bool* unfoundedSetValid);

// True while the atom set U (one byte per ground atom) is still unfounded in
// the interpretation: no rule with a head atom in U supports it.  Every rule
// that has a head atom in U but cannot support U now is appended to
// `rulesOut` (may be null), in rule order, until the first supporting rule.
bool checkUnfoundedSet(const unsigned char* U, const GINTERPRET& interpretation, const GRULES* rules,
                       std::vector<const GRULE*>* rulesOut);

// The same test over the rules that checkUnfoundedSet collected for U: the
// only rules that can support U later.
bool recheckUnfoundedSet(const unsigned char* U, const GINTERPRET& interpretation,
                         const std::vector<const GRULE*>& rules);

// The worst-case statistics of all checks of the process, on standard error.
void printModelCheckStats();

#endif
