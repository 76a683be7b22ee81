// The grounder's view of the program representation: the reads and writes
// of terms, atoms, clauses and of the ground program that the grounder
// makes, gathered in one place.
#pragma once

#include <cstdint>
#include <functional>
#include <ostream>
#include <span>
#include <vector>

#include "representation/aggregate.h"
#include "representation/atom.h"
#include "representation/atomset.h"
#include "representation/builtin.h"
#include "representation/gatom.h"
#include "representation/program.h"
#include "representation/rule.h"
#include "representation/term.h"
#include "representation/text.h"

namespace grounding {

// Terms.
inline int32_t termKind(const TERM& t)
{
    return int32_t(t.kind);
}
inline uint64_t termPayload(const TERM& t)
{
    return t.payload;
}
inline TERM makeTerm(int32_t kind, uint64_t payload)
{
    return TERM(TERM::KIND(kind), uint32_t(payload));
}
inline TERM nullTerm()
{
    return TERM();
}
inline bool isNull(const TERM& t)
{
    return t.isNull();
}
inline bool sameTerm(const TERM& a, const TERM& b)
{
    return a == b;
}
inline int integerValueAt(uint32_t index)
{
    return integerTable[index];
}
inline int integerValue(const TERM& t)
{
    return t.getInteger();
}
inline TERM integerTerm(int value)
{
    return TERM::integer(value);
}
inline uint32_t integerCount()
{
    return integerTable.size();
}
// Removes the integers numbered `count` and above, which nothing refers to.
inline void forgetIntegersFrom(uint32_t count)
{
    integerTable.truncate(count);
}
inline uint32_t complexTermCount()
{
    return complexTermTable.size();
}
inline const COMPLEX_TERM& complexAt(uint64_t index)
{
    return complexTermTable[uint32_t(index)];
}
inline const COMPLEX_TERM& complexOf(const TERM& t)
{
    return t.getComplex();
}
inline bool complexIsList(const COMPLEX_TERM& c)
{
    return c.isList();
}
inline bool complexHasBar(const COMPLEX_TERM& c)
{
    return c.hasBar();
}
inline uint64_t complexFunctor(const COMPLEX_TERM& c)
{
    return c.getFunctor();
}
inline const std::vector<TERM>& complexArgs(const COMPLEX_TERM& c)
{
    return c.arguments;
}
inline bool complexGround(const COMPLEX_TERM& c)
{
    return c.ground;
}
inline TERM internGroundList(std::vector<TERM>&& elements)
{
    return TERM::list(elements);
}
inline TERM bindComplex(const TERM& t, const TERM* substitution)
{
    return t.getComplex().bindVars(substitution);
}
inline bool complexListsProperlyBound(const TERM& t, const TERM* substitution)
{
    return t.getComplex().areListsProperlyBound(substitution);
}
inline unsigned complexNestingLevel(const TERM& t)
{
    return t.getComplex().getNestingLevel();
}
// Every variable number inside a complex term, at any depth, with repetitions.
inline void complexVariables(const TERM& t, std::vector<uint32_t>& out)
{
    t.getComplex().foreachVar([&out](TERM v) { out.push_back(v.getVariable()); });
}

// Predicates.
inline size_t predicateCount()
{
    return predicateNames.size();
}
inline int predicateType(uint64_t predicate)
{
    return int(predicateNames.getType(uint32_t(predicate)));
}
inline uint32_t predicateArity(uint64_t predicate)
{
    return predicateNames.getArity(uint32_t(predicate));
}

// Atoms.
inline uint32_t atomPredicate(const ATOM& a)
{
    return a.getPredicate();
}
inline std::span<const TERM> atomArguments(const ATOM& a)
{
    return a.getArguments();
}
inline AGGREGATEATOM* atomAggregate(ATOM& a)
{
    return a.getAggregate();
}
inline ATOM makeAtom(uint32_t predicate, const TERM* args, uint32_t arity)
{
    return ATOM::ofPredicate(predicate, std::span<const TERM>(args, arity));
}
inline void printAtom(std::ostream& out, const ATOM& a)
{
    out << a;
}

// Clauses of the input program.
inline const std::vector<ATOM>* ruleHead(const RULE& r)
{
    return r.head.get();
}
inline const CONJUNCTION* ruleBody(const RULE& r)
{
    return r.body.get();
}
inline const CONJUNCTION& constraintBody(const CONSTRAINT& c)
{
    return c.getBody();
}
inline ClauseStage constraintStage(const CONSTRAINT& c)
{
    return c.stage;
}
// Whether some constraint of the input has a stage: then every ground
// constraint records one (recordGroundConstraintStage).
inline bool constraintStagesUsed(const Program& program)
{
    for (const CONSTRAINT& c : program.inputConstraints)
        if (c.stage.known())
            return true;
    return false;
}
inline const CONJUNCTION& weakBody(const WEAKCONSTRAINT& c)
{
    return c.getBody();
}
inline TERM weakWeight(const WEAKCONSTRAINT& c)
{
    return c.weight;
}
inline TERM weakLevel(const WEAKCONSTRAINT& c)
{
    return c.level;
}
inline const std::vector<LITERAL>& conjunctionLiterals(const CONJUNCTION& c)
{
    return c.getLiterals();
}
inline const ATOM& literalAtom(const LITERAL& l)
{
    return l.getAtom();
}
inline bool literalNegated(const LITERAL& l)
{
    return l.isNegative();
}
inline bool isFact(const VATOMSET& edb, const ATOM& a)
{
    return edb.contains(a);
}
// The number of EDB facts and of their arguments, to size the grounder's store.
inline void countFacts(const VATOMSET& edb, size_t& atoms, size_t& arguments)
{
    atoms = arguments = 0;
    for (const ATOMSET& set : edb)
        if (!set.empty()) {
            atoms += set.size();
            arguments += set.size() * set.begin()->getArity();
        }
}
// Every EDB fact, predicate by predicate and in set order.
inline void forEachFact(const VATOMSET& edb, const std::function<void(const ATOM&)>& visit)
{
    for (const ATOMSET& set : edb)
        for (const ATOM& a : set)
            visit(a);
}

// Aggregates.
struct AggregateGuards {
    TERM lower, upper;
    bool lowerInclusive, upperInclusive, assignment;
    bool upperWritten; // false: no upper guard, `upper` is a placeholder
};
inline AggregateGuards aggregateGuards(const AGGREGATEATOM& a)
{
    return {a.lowerGuard, a.upperGuard, a.lowerInclusive, a.upperInclusive, a.assignment, a.hasUpperGuard()};
}
inline void setAggregateAssignment(AGGREGATEATOM& a, bool assignment)
{
    a.assignment = assignment;
}
inline ATOM* copyAtom(const ATOM& a)
{
    return new ATOM(a);
}
inline void destroyAtom(ATOM* a)
{
    delete a;
}
inline AGGREGATEFUNCTION* aggregateFunction(const AGGREGATEATOM& a)
{
    return a.getFunction();
}
inline const CONJUNCTION& aggregateConjunction(const AGGREGATEFUNCTION& f)
{
    return f.conjunction;
}
inline const std::vector<TERM>& aggregateVariables(const AGGREGATEFUNCTION& f)
{
    return f.variables;
}
// Back to the initial bounds with an empty ground set.
inline void resetAggregateFunction(AGGREGATEFUNCTION& f)
{
    f.initBounds();
    if (f.groundSet)
        f.groundSet->clear();
}
inline void aggregateUpdate(AGGREGATEFUNCTION& f, const TERM& t)
{
    f.updateBounds(t);
}
inline void aggregateUpdateTrue(AGGREGATEFUNCTION& f, const TERM& t)
{
    f.updateBounds(t, true);
}
inline void aggregateInsert(AGGREGATEFUNCTION& f, const TERM& t, uint32_t groundAtom)
{
    if (!f.groundSet)
        f.groundSet = std::make_unique<AGGREGATESET>();
    f.groundSet->insert({t, GATOM(groundAtom)});
}
inline void aggregateFinish(AGGREGATEFUNCTION& f)
{
    f.finishBounds();
}
inline bool aggregateUndefinedOnEmptySet(const AGGREGATEFUNCTION& f)
{
    return f.isUndefinedOnEmptySet();
}
inline int64_t aggregateLower(const AGGREGATEFUNCTION& f)
{
    return f.lowerBound;
}
inline int64_t aggregateUpper(const AGGREGATEFUNCTION& f)
{
    return f.upperBound;
}
// The ground aggregate atom of one instance: the clause's aggregate atom
// under the substitution, carrying the working function's set and bounds,
// interned together with its set and function.
uint32_t internGroundAggregate(const ATOM& atom, const TERM* substitution);
// The same for an aggregate atom without variables, as it stands.
uint32_t internAggregateAsIs(const ATOM& atom);

// Built-ins.
inline const BUILTIN_TYPE* builtinOf(uint64_t predicate)
{
    return findBuiltin(uint32_t(predicate));
}
inline int builtinId(const BUILTIN_TYPE* b)
{
    return b ? b->getId() : -1;
}
inline bool builtinFunctional(const BUILTIN_TYPE* b)
{
    return !b || b->isFunctional();
}
inline int builtinNeedToBeBound(const BUILTIN_TYPE* b)
{
    return b ? b->getNeedToBeBound() : 0;
}
inline bool builtinEvaluate(const BUILTIN_TYPE* b, const ATOM& atom, TERM* substitution, int integerLimit,
                            int32_t* state)
{
    return b && b->evaluate(atom, substitution, integerLimit, state);
}
inline void deleteAllBuiltins()
{
    deleteBuiltins();
}

// Ground atoms and the hand-over.
inline uint32_t internGroundAtom(const ATOM& a)
{
    return GATOM(a).getIndex();
}
struct GroundLiteral {
    uint32_t atom;
    bool negated;
};
void appendGroundRule(GroundProgram& out, const uint32_t* head, size_t headCount, const GroundLiteral* body,
                      size_t bodyCount, bool hasBody);
// The same with the body split by sign already.
void appendGroundRule(GroundProgram& out, std::span<const uint32_t> head, std::span<const uint32_t> positive,
                      std::span<const uint32_t> negative, bool hasBody);
void appendGroundConstraint(GroundProgram& out, const GroundLiteral* body, size_t count);
// The stage of the ground constraint appended last.
inline void recordGroundConstraintStage(GroundProgram& out, GroundStage stage)
{
    out.constraintStages.push_back(stage);
}
void appendGroundWeakConstraint(GroundProgram& out, bool violated, const GroundLiteral* body, size_t count,
                                TERM weight, TERM level);
inline void clearGroundRulesAndConstraints(GroundProgram& out)
{
    out.groundRules = GroundRuleList();
    out.groundConstraints = GroundClauseList();
    out.constraintStages.clear();
}
inline void raiseMaxLevel(GroundProgram& out, unsigned level)
{
    if (level > out.maxLevel)
        out.maxLevel = level;
}
inline void clearInterpretation(GroundProgram& out)
{
    out.interpretation.trueAtoms.clear();
    out.interpretation.undefinedAtoms.clear();
}
// The list of one predicate's atoms in a part of the interpretation.
inline SortedAtoms& interpretationAtoms(GroundProgram& out, bool truePart, uint32_t predicate)
{
    AtomsByPredicate& part = truePart ? out.interpretation.trueAtoms : out.interpretation.undefinedAtoms;
    return part.atomsOf(predicate);
}

// Text forms used by messages and the trace.
inline void printRuleText(std::ostream& out, const RULE& r)
{
    out << r;
}
inline void printConstraintText(std::ostream& out, const CONSTRAINT& c)
{
    out << c;
}
inline void printWeakConstraintText(std::ostream& out, const WEAKCONSTRAINT& c)
{
    out << c;
}

} // namespace grounding
