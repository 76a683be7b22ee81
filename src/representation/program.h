// The program as it passes between the phases of a run.
//
//   Program        what the parser reads and the rewritings change: rules,
//                  constraints, weak constraints, the EDB facts, the objects
//                  and the query, with what the parser learnt about them
//   GroundProgram  what the grounder makes of it: the ground rules,
//                  constraints and weak constraints in flat arrays of atom
//                  indices (ground_clauses.h), the weak constraints the
//                  facts already violate, the highest cost level, the
//                  grounder's interpretation (true and undefined atoms), and
//                  the number of ground atoms once the table is frozen
// The driver owns one of each and hands them from phase to phase.
//
// Program-wide, by design, are only the interning tables, which every phase
// reads and which live as long as the process: the names and terms
// (term.h), the predicate table (atom.h), the ground atoms and their freeze
// (gatom.h), the ground aggregate sets and functions (aggregate.h) and the
// registry of built-ins (builtin.h).  Everything else a phase makes or reads
// passes through calls.
#ifndef OSTREL_REPRESENTATION_PROGRAM_H
#define OSTREL_REPRESENTATION_PROGRAM_H

#include <cstdint>
#include <memory>
#include <set>
#include <vector>

#include "representation/atomset.h"
#include "representation/ground_clauses.h"
#include "representation/rule.h"
#include "representation/term.h"

// One object of the rule language.  Record 0 is "#defaultobject": its facts
// and rules are the program's own EDB and inputRules, so its two pointers
// stay null.
struct OID {
    TERM identifier;                                // symbolic constant
    std::unique_ptr<std::vector<unsigned>> parents; // indices into objects; null: none
    std::unique_ptr<VATOMSET> facts;
    std::unique_ptr<RULES> rules;
    std::unique_ptr<ATOMSET> overridden; // atoms a descendant contradicts; null for record 0
};

struct Program {
    RULES inputRules; // rules, facts of rule-defined predicates included
    CONSTRAINTS inputConstraints;
    WEAKCONSTRAINTS inputWeakConstraints;
    VATOMSET EDB; // facts of predicates that head no rule
    std::vector<OID> objects;
    std::unique_ptr<CONJUNCTION> query; // the query, or null

    // Whether the program parts are variable-free.
    bool queryGround = true;
    bool rulesGround = true;
    bool constraintsGround = true;
    bool weakConstraintsGround = true;

    bool strictRulesUsed = false;                 // a strict rule ("!") was read
    bool objectsUsed = false;                     // objects other than "#defaultobject" exist
    int maxInt = -1;                              // integer limit of "-N=" or "#maxint", -1 unset
    std::set<uint32_t> stronglyNegatedPredicates; // predicate indices of "-p"

    // The facts and rules of object `o` (record 0: the program's own).
    VATOMSET& factsOf(unsigned o) { return o == 0 || objects.empty() ? EDB : *objects[o].facts; }
    RULES& rulesOf(unsigned o) { return o == 0 || objects.empty() ? inputRules : *objects[o].rules; }
};

struct GroundProgram {
    GroundRuleList groundRules;
    GroundClauseList groundConstraints;
    GroundWeakConstraintList groundWeakConstraints;
    GroundWeakConstraintList violatedWeakConstraints; // weak constraints violated by the facts (no literals)
    unsigned maxLevel = 0;                            // highest weak-constraint level
    INTERPRET interpretation;                         // the grounder's true and undefined atoms
    // Per ground constraint, the stage its instance speaks about
    // (ClauseStage), when some input constraint has one; empty otherwise.
    std::vector<GroundStage> constraintStages;
    // The size of the ground-atom table at its freeze (freezeGroundAtoms),
    // which sizes every per-atom array of the search; 0 before.
    uint32_t groundAtomCount = 0;
};

#endif
