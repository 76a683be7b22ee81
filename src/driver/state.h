// Program-wide state shared by the phases of a run.
//
// Everything here is created before `main` runs, by static initialisation,
// with the values given below, and lives until the process exits.  Nothing
// else happens before `main`: no option is read, no input opened.  The
// option variables are in driver/options.h.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "representation/aggregate.h"
#include "representation/atom.h"
#include "representation/atomset.h"
#include "representation/builtin.h"
#include "representation/gatom.h"
#include "representation/rule.h"
#include "representation/term.h"
#include "representation/text.h"
#include "representation/timer.h"

// A hook of a front-end, called by `main` before and after grounding.
using FrontendHook = void (*)();

// Declared with the representation and created there: the name tables
// (constantNames, integerTable, complexTermTable, functionNames),
// predicateNames, the aggregate interning, builtinByPredicate, the
// ground-atom table with groundAtomsFrozen and groundAtomCount,
// variablePrefix, satlike, objectsUsed and the output filter sets.

// One object of the rule language: record 0 is "#defaultobject", whose facts
// and rules are EDB and inputRules themselves.
struct OID {
    TERM identifier;                          // symbolic constant
    std::vector<unsigned>* parents = nullptr; // indices into objects; null: none
    VATOMSET* facts = nullptr;
    RULES* rules = nullptr;
    ATOMSET* overridden = nullptr; // atoms a descendant contradicts; null for record 0
};

// The phase timers: 0 parsing, 1 basic rewriting, 2 projection, 3 subsumption
// checking, 4 instantiation, 5 dependency graph, 6 postprocessing and
// 7 constraints (both run by the grounder), 8 the grounder's per-clause
// trace, 9 all phases before model generation.
constexpr int PHASE_TIMER_COUNT = 10;
enum PhaseTimer {
    TIMER_PARSING = 0,
    TIMER_REWRITING_BASIC = 1,
    TIMER_REWRITING_PROJECTION = 2,
    TIMER_SUBSUMPTION = 3,
    TIMER_INSTANTIATION = 4,
    TIMER_DEPGRAPH = 5,
    TIMER_POSTPROCESSING = 6,
    TIMER_CONSTRAINTS = 7,
    TIMER_GROUNDING_TRACE = 8,
    TIMER_BEFORE_GENERATION = 9,
};
extern TIMER phaseTimers[PHASE_TIMER_COUNT];

// ---------------------------------------------------------------- program
extern RULES inputRules; // rules, facts of rule-defined predicates included
extern CONSTRAINTS inputConstraints;
extern WEAKCONSTRAINTS inputWeakConstraints;
extern VATOMSET EDB; // facts of predicates that head no rule
extern std::vector<OID> objects;
extern CONJUNCTION* query; // the query, or null

// The parser's bookkeeping.
extern unsigned ruleVariableCount; // variables of the statement being read
extern std::unordered_map<std::string, unsigned> variableIndexByName;
extern std::set<uint32_t> stronglyNegatedPredicates; // predicate indices of "-p"
extern std::unordered_map<std::string, TERM> namedConstants;

// ---------------------------------------------------------- ground program
extern GRULES groundRules;
extern GCONSTRAINTS groundConstraints;
extern GWEAKCONSTRAINTS groundWeakConstraints;
extern GWEAKCONSTRAINTS violatedWeakConstraints; // weak constraints violated by the facts
extern INTERPRET interpretation;                 // the grounder's true and undefined atoms

// ------------------------------------------------------------------- input
extern const char* programPath;       // argv[0]; null before `main`
extern const char* inputFileName;     // input being read; "" for standard input
extern unsigned inputLineNumber;      // line being read; 0 while opening a file
extern int parseErrors;               // parse errors counted so far
extern bool internalParserInvocation; // parse errors come from generated text

// Whether the program parts are variable-free.
extern bool queryGround;
extern bool rulesGround;
extern bool constraintsGround;
extern bool weakConstraintsGround;

extern bool strictRulesUsed;   // a strict rule ("!") was read
extern unsigned currentObject; // object whose statements are being read
extern int maxIntInInput;      // largest integer of the input, -1 none

// --------------------------------------------------------------- grounding
extern unsigned variableCount;   // size of the grounder's substitution
extern unsigned maxLevel;        // highest weak-constraint level seen by the grounder
extern unsigned groundAtomTotal; // ground atoms at the freeze (as groundAtomCount)

// ------------------------------------------------------------- front-ends
extern FrontendHook preGroundingHook;
extern FrontendHook postGroundingHook;
extern unsigned planSecureCheckCount;
extern unsigned planCacheHitCount;

// ------------------------------------------------------------------ output
extern bool answerPrinted; // a brave or cautious verdict has been printed
// The answers of a non-ground query: one mark per ground atom (1 marked),
// created by the answer-set callback that receives the first answer set.
extern std::vector<unsigned char>* queryTupleStore;
