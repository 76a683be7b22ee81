// Storing rules and facts.
//
// A fact goes into the EDB of the object being read as long as its predicate
// heads no rule; the first rule with the predicate in its head makes it IDB
// and turns its facts in the program's EDB into bodiless rules, so that
// for  p(a).  p(X) :- q(X).  the EDB ends up without p and inputRules holds
// p(a). before the rule.
//
// Equalities with a constant are folded into the rule before the safety
// check: p(X) :- q(X), X == 3. is stored as p(3) :- q(3), 3 == 3.  The fold
// is made only when it reaches every occurrence of the variable; in
// p(X) :- q(f(X)), X == a. the X inside f(X) would be missed, so the equality
// is kept as a test instead.
#include "language/rule_storage.h"

#include <string>
#include <utility>

#include "language/parse_error.h"
#include "language/reading_context.h"
#include "language/safety.h"
#include "language/statement_limits.h"
#include "language/term_actions.h"
#include "language/term_helpers.h"

namespace {

void endStatementVariables(ReadingContext& reading)
{
    reading.ruleVariableCount = 0;
    reading.variableIndexByName.clear();
}

bool atomMentions(const ATOM& atom, TERM variable)
{
    if (atom.isAggregate()) {
        const AGGREGATEATOM& aggregate = *atom.getAggregate();
        if (aggregate.lowerGuard == variable || aggregate.upperGuard == variable)
            return true;
        const AGGREGATEFUNCTION& function = *aggregate.getFunction();
        for (TERM term : function.variables)
            if (termContains(term, variable))
                return true;
        for (const LITERAL& literal : function.conjunction)
            if (atomMentions(literal.getAtom(), variable))
                return true;
        return false;
    }
    for (TERM argument : atom.getArguments())
        if (termContains(argument, variable))
            return true;
    return false;
}

// Whether the variable occurs inside a function or list argument of the atom.
bool nestedInArguments(const ATOM& atom, TERM variable)
{
    for (TERM argument : atom.getArguments())
        if (argument.isComplex() && argument.getComplex().includesTerm(variable))
            return true;
    return false;
}

// Whether the variable occurs only where the fold replaces it: as a direct
// argument of a head atom or of a positive literal, as a guard of a positive
// aggregate, or as a direct argument of the first literal of its condition.
bool foldReachesEveryOccurrence(const std::vector<ATOM>* head, const CONJUNCTION& body, TERM variable,
                                const std::vector<const TERM*>& extraOccurrences)
{
    for (const TERM* term : extraOccurrences)
        if (term && termContains(*term, variable))
            return false;
    if (head)
        for (const ATOM& atom : *head)
            if (nestedInArguments(atom, variable))
                return false;
    for (size_t i = 0; i < body.size(); ++i) {
        const ATOM& atom = body[i].getAtom();
        if (i >= body.positiveCount()) {
            if (atomMentions(atom, variable))
                return false;
            continue;
        }
        if (!atom.isAggregate()) {
            if (nestedInArguments(atom, variable))
                return false;
            continue;
        }
        const AGGREGATEFUNCTION& function = *atom.getAggregate()->getFunction();
        for (TERM term : function.variables)
            if (termContains(term, variable))
                return false;
        const CONJUNCTION& condition = function.conjunction;
        for (size_t c = 0; c < condition.size(); ++c) {
            const ATOM& conditionAtom = condition[c].getAtom();
            if (c > 0 || conditionAtom.isAggregate() ? atomMentions(conditionAtom, variable)
                                                     : nestedInArguments(conditionAtom, variable))
                return false;
        }
    }
    return true;
}

void replaceInArguments(ATOM& atom, TERM replacement, TERM target)
{
    if (atom.isAggregate())
        return;
    std::vector<TERM> arguments = atom.getArgumentVector();
    bool changed = false;
    for (TERM& argument : arguments) {
        if (argument == target) {
            argument = replacement;
            changed = true;
        }
    }
    if (changed)
        atom.setArguments(arguments);
}

// The EDB, the rule vector and the parents of the object being read.
VATOMSET& currentFacts(ReadingContext& reading)
{
    return reading.program.factsOf(reading.currentObject);
}

RULES& currentRules(ReadingContext& reading)
{
    return reading.program.rulesOf(reading.currentObject);
}

const std::vector<unsigned>* currentParents(const ReadingContext& reading)
{
    const Program& program = reading.program;
    return program.objects.empty() ? nullptr : program.objects[reading.currentObject].parents.get();
}

RULE bodilessRule(const ATOM& atom)
{
    return makeRule({atom}, nullptr);
}

// In an object with parents, an atom contradicts the parents' atoms of the
// complementary predicate with the same arguments.
void recordComplementIfOverridden(ReadingContext& reading, const ATOM& atom)
{
    const std::vector<unsigned>* parents = currentParents(reading);
    if (!parents || !atom.occursComplementary())
        return;
    const char* name = atom.getPredicateName();
    const std::string complementName = name[0] == '-' ? std::string(name + 1) : "-" + std::string(name);
    const std::vector<TERM> arguments = atom.getArgumentVector();
    ATOM complement;
    ATOM::getAtomByPredName(complementName, &arguments, complement);
    record_overridden_atom(reading.program, complement, parents);
}

void storeFact(ReadingContext& reading, RULE& rule)
{
    ATOM& atom = (*rule.head)[0];
    const uint32_t predicate = atom.getPredicate();
    const PREDICATE_NAMES::TYPE type = predicateNames.getType(predicate);
    if (type != PREDICATE_NAMES::UNKNOWN && type != PREDICATE_NAMES::EDB) {
        predicateNames.setType(predicate, PREDICATE_NAMES::IDB);
        reading.program.inputRules.push_back(bodilessRule(atom));
        return;
    }
    if (type == PREDICATE_NAMES::UNKNOWN)
        predicateNames.setType(predicate, PREDICATE_NAMES::EDB);
    // The fact's atom moves into the set: the rule is not read again.
    const ATOM& stored = *currentFacts(reading).add(std::move(atom)).first;
    recordComplementIfOverridden(reading, stored);
}

// A predicate that gets its first rule becomes IDB; its facts in the
// program's EDB become bodiless rules, in the EDB's order.
void makeIdb(Program& program, uint32_t predicate)
{
    const PREDICATE_NAMES::TYPE type = predicateNames.getType(predicate);
    if (type == PREDICATE_NAMES::IDB)
        return;
    predicateNames.setType(predicate, PREDICATE_NAMES::IDB);
    if (type == PREDICATE_NAMES::UNKNOWN || predicate >= program.EDB.size())
        return;
    ATOMSET& facts = program.EDB.setOf(predicate);
    for (const ATOM& fact : facts)
        program.inputRules.push_back(bodilessRule(fact));
    facts.clear();
}

void storeRule(ReadingContext& reading, const RULE& rule)
{
    for (const ATOM& atom : rule.getHead())
        makeIdb(reading.program, atom.getPredicate());
    if (reading.ruleVariableCount != 0)
        reading.program.rulesGround = false;
    currentRules(reading).push_back(rule);
    if (currentParents(reading))
        for (const ATOM& atom : rule.getHead())
            recordComplementIfOverridden(reading, atom);
}

} // namespace

void add_rule(ReadingContext& reading, RULE& rule)
{
    if (rule.body)
        preprocess_builtins(rule.head.get(), *rule.body);
    if (!isRuleSafe(rule)) {
        reading.error("Rule is not safe");
    } else if (exceedsVariableLimit(reading, reading.ruleVariableCount)) {
        reading.error("Rule contains too many variables");
    } else if (!rule.body && rule.head->size() <= 1) {
        storeFact(reading, rule);
    } else {
        storeRule(reading, rule);
    }
    endStatementVariables(reading);
}

void preprocess_builtins(std::vector<ATOM>* head, CONJUNCTION& body,
                         const std::vector<const TERM*>& extraOccurrences)
{
    for (size_t i = 0; i < body.size(); ++i) {
        const ATOM& atom = body[i].getAtom();
        if (!atom.isBuiltin() || builtinOf(atom)->getId() != builtin_id::Equality)
            continue;
        const std::span<const TERM> arguments = atom.getArguments();
        if (arguments.size() != 2)
            continue;
        const TERM first = arguments[0];
        const TERM second = arguments[1];
        TERM target, replacement;
        if (first.isVariable() && (second.isConstant() || second.isInteger())) {
            target = first;
            replacement = second;
        } else if ((first.isConstant() || first.isInteger()) && second.isVariable()) {
            target = second;
            replacement = first;
        } else {
            continue;
        }
        if (!foldReachesEveryOccurrence(head, body, target, extraOccurrences))
            continue;
        if (head)
            for (ATOM& headAtom : *head)
                replaceInArguments(headAtom, replacement, target);
        replace_term_in_conjunction(body, replacement, target);
    }
}

void replace_term_in_conjunction(CONJUNCTION& body, const TERM& replacement, const TERM& target)
{
    auto& literals = body;
    const size_t positives = body.positiveCount();
    for (size_t i = 0; i < positives; ++i) {
        ATOM& atom = literals[i].getAtom();
        if (!atom.isAggregate()) {
            replaceInArguments(atom, replacement, target);
            continue;
        }
        AGGREGATEATOM& aggregate = *atom.getAggregate();
        AGGREGATEFUNCTION& function = *aggregate.getFunction();
        auto& condition = function.conjunction;
        if (!condition.empty() && !condition[0].getAtom().isAggregate())
            replaceInArguments(condition[0].getAtom(), replacement, target);
        bool guardReplaced = false;
        if (aggregate.upperGuard == target) {
            aggregate.upperGuard = replacement;
            guardReplaced = true;
        }
        if (aggregate.lowerGuard == target) {
            aggregate.lowerGuard = replacement;
            guardReplaced = true;
        }
        // The flag says that the guards are one variable that receives the
        // aggregate's value; with a constant there no longer is one.
        if (guardReplaced)
            aggregate.assignment = false;
    }
}

std::vector<RULE>* make_integer_range(ReadingContext& reading, bool negated, const char* name,
                                      const TERM& low, const TERM& high)
{
    auto* rules = new std::vector<RULE>;
    if (!low.isInteger() || !high.isInteger()) {
        reading.error("integer range boundaries must be numeric constants");
        return rules;
    }
    const int first = low.getInteger();
    const int last = high.getInteger();
    for (long long value = first; value <= last; ++value) {
        std::vector<TERM> arguments{TERM::integer(int(value))};
        ATOM* atom = negated ? make_negated_atom(reading.program, name, &arguments)
                             : new ATOM(name, &arguments, PREDICATE_NAMES::UNKNOWN);
        rules->push_back(bodilessRule(*atom));
        delete atom;
    }
    return rules;
}

void freeRuleList(std::vector<RULE>* rules)
{
    delete rules;
}
