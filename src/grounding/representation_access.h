// The grounder's view of the program representation: the few reads and
// writes of terms, atoms, clauses and the hand-over containers that the
// grounder makes, gathered in one place.
#pragma once

#include <cstdint>
#include <functional>
#include <ostream>
#include <vector>

#include "representation/representation.h"

namespace grounding {

using RULE = TRULE<ATOM, TLITERAL<ATOM>>;
using CONSTRAINT = TCONSTRAINT<TLITERAL<ATOM>>;
using WEAKCONSTRAINT = TWEAKCONSTRAINT<TLITERAL<ATOM>>;
using LITERAL = TLITERAL<ATOM>;
using CONJUNCTION = TCONJUNCTION<TLITERAL<ATOM>>;

// Terms.
inline int32_t termKind(const TERM& t) { return t.kind; }
inline uint64_t termPayload(const TERM& t) { return t.payload; }
inline TERM makeTerm(int32_t kind, uint64_t payload) { return TERM(kind, payload); }
inline TERM nullTerm() { return TERM(3, 0); }
inline bool isNull(const TERM& t) { return t.kind == 3; }
inline bool sameTerm(const TERM& a, const TERM& b) { return a == b; }
int integerValueAt(uint32_t index);
inline int integerValue(const TERM& t) { return integerValueAt(uint32_t(t.payload)); }
TERM integerTerm(int value);
const COMPLEX_TERM& complexAt(uint64_t index);
inline const COMPLEX_TERM& complexOf(const TERM& t) { return complexAt(t.payload); }
bool complexIsList(const COMPLEX_TERM& c);
bool complexHasBar(const COMPLEX_TERM& c);
uint64_t complexFunctor(const COMPLEX_TERM& c);
const std::vector<TERM>& complexArgs(const COMPLEX_TERM& c);
bool complexGround(const COMPLEX_TERM& c);
TERM internGroundList(std::vector<TERM>&& elements);
TERM bindComplex(const TERM& t, const TERM* substitution);
bool complexListsProperlyBound(const TERM& t, const TERM* substitution);
unsigned complexNestingLevel(const TERM& t);
// Every variable number inside a complex term, at any depth, with repetitions.
void complexVariables(const TERM& t, std::vector<uint32_t>& out);

// Predicates.
size_t predicateCount();
int predicateType(uint64_t predicate);
uint32_t predicateArity(uint64_t predicate);

// Atoms.
inline uint32_t atomPredicate(const ATOM& a) { return uint32_t(a.predicate); }
const std::vector<TERM>* atomArguments(const ATOM& a);
AGGREGATEATOM* atomAggregate(const ATOM& a);
ATOM makeAtom(uint32_t predicate, const TERM* args, uint32_t arity);
void printAtom(std::ostream& out, const ATOM& a);

// Clauses of the input program.
const std::vector<ATOM>* ruleHead(const RULE& r);
const CONJUNCTION* ruleBody(const RULE& r);
const CONJUNCTION& constraintBody(const CONSTRAINT& c);
const CONJUNCTION& weakBody(const WEAKCONSTRAINT& c);
TERM weakWeight(const WEAKCONSTRAINT& c);
TERM weakLevel(const WEAKCONSTRAINT& c);
const std::vector<LITERAL>& conjunctionLiterals(const CONJUNCTION& c);
inline const ATOM& literalAtom(const LITERAL& l) { return l.atom; }
inline bool literalNegated(const LITERAL& l) { return l.negated; }
const std::vector<RULE>& theInputRules();
const std::vector<CONSTRAINT>& theInputConstraints();
const std::vector<WEAKCONSTRAINT>& theInputWeakConstraints();
bool isFact(const ATOM& a);
// Every EDB fact, predicate by predicate and in set order.
void forEachFact(const std::function<void(const ATOM&)>& visit);

// Aggregates.
struct AggregateGuards {
  TERM lower, upper;
  bool lowerInclusive, upperInclusive, assignment;
};
AggregateGuards aggregateGuards(const AGGREGATEATOM& a);
void setAggregateAssignment(AGGREGATEATOM& a, bool assignment);
ATOM* copyAtom(const ATOM& a);
void destroyAtom(ATOM* a);
AGGREGATEFUNCTION* aggregateFunction(const AGGREGATEATOM& a);
AGGREGATEFUNCTION* cloneAggregateFunction(const AGGREGATEFUNCTION& f);
void destroyAggregateFunction(AGGREGATEFUNCTION* f);
const CONJUNCTION& aggregateConjunction(const AGGREGATEFUNCTION& f);
const std::vector<TERM>& aggregateVariables(const AGGREGATEFUNCTION& f);
void resetAggregateFunction(AGGREGATEFUNCTION& f);   // initial bounds, empty ground set
void aggregateUpdate(AGGREGATEFUNCTION& f, const TERM& t);
void aggregateUpdateTrue(AGGREGATEFUNCTION& f, const TERM& t);
void aggregateInsert(AGGREGATEFUNCTION& f, const TERM& t, uint32_t groundAtom);
void aggregateFinish(AGGREGATEFUNCTION& f);
bool aggregateUndefinedOnEmptySet(const AGGREGATEFUNCTION& f);
int32_t aggregateLower(const AGGREGATEFUNCTION& f);
int32_t aggregateUpper(const AGGREGATEFUNCTION& f);
// The ground aggregate atom of one instance: the clause's aggregate atom
// under the substitution, carrying the working function's set and bounds,
// interned together with its set and function.
uint32_t internGroundAggregate(const ATOM& atom, const AGGREGATEFUNCTION& working, const TERM* substitution);

// The ground atom of an aggregate atom without variables, its set and
// function interned.
uint32_t internAggregateAsIs(const ATOM& atom);

// Built-ins.
const BUILTIN_TYPE* builtinOf(uint64_t predicate);
int builtinId(const BUILTIN_TYPE* b);
bool builtinFunctional(const BUILTIN_TYPE* b);
int builtinNeedToBeBound(const BUILTIN_TYPE* b);
bool builtinEvaluate(const BUILTIN_TYPE* b, const ATOM& atom, TERM* substitution, int32_t* state);
void deleteAllBuiltins();

// Ground atoms and the hand-over.
uint32_t internGroundAtom(const ATOM& a);
struct GroundLiteral { uint32_t atom; bool negated; };
void appendGroundRule(const uint32_t* head, size_t headCount, const GroundLiteral* body, size_t bodyCount, bool hasBody);
void appendGroundConstraint(const GroundLiteral* body, size_t count);
void appendGroundWeakConstraint(bool violated, const GroundLiteral* body, size_t count, TERM weight, TERM level);
void clearGroundRulesAndConstraints();
void raiseMaxLevel(unsigned level);
void clearInterpretation();
void addToInterpretation(bool truePart, const ATOM& a);

// Dependency graph over predicates.
size_t componentCount(const DEPGRAPH& g);
const std::vector<uint64_t>& componentNodes(const DEPGRAPH& g, size_t c);
uint32_t componentOfPredicate(const DEPGRAPH& g, uint64_t predicate);  // ~0u: none
const std::vector<RULE*>& componentRules(const DEPGRAPH& g, size_t c);
size_t componentSplit(const DEPGRAPH& g, size_t c);

// Options and program-wide scalars.
int optionOGo();
bool optionOGs();
unsigned optionStatsGrounding();
unsigned optionMaxNesting();
unsigned optionMaxList();
unsigned theVariableCount();

// Phase timers (slots 6 Postprocessing, 7 Constraints, 8 the grounding trace).
void timerStart(int slot);
void timerStop(int slot);
void timerRead(int slot, int64_t& seconds, int& microseconds);
void timerClear(int slot);

// Text forms used by messages and the trace.
void printRuleText(std::ostream& out, const RULE& r);
void printConstraintText(std::ostream& out, const CONSTRAINT& c);
void printWeakConstraintText(std::ostream& out, const WEAKCONSTRAINT& c);
void printLiteralText(std::ostream& out, const LITERAL& l);

}  // namespace grounding
