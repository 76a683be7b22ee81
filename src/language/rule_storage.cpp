// Storing rules and facts.
//
// A fact goes into the EDB of the object being read as long as its predicate
// heads no rule; the first rule with the predicate in its head makes it IDB
// and turns its facts in the program-wide EDB into bodiless rules, so that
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

#include "driver/state.h"
#include "language/parse_error.h"
#include "language/safety.h"
#include "language/term_actions.h"
#include "language/term_helpers.h"

namespace {

void end_statement_variables()
{
    ruleVariableCount = 0;
    variableIndexByName.clear();
}

// Whether TERM, or something inside it, is the variable.
bool mentions(const TERM& term, const TERM& variable)
{
    return (term == variable) || (term.isComplex() && term.getComplex().includesTerm(variable));
}

bool literal_mentions(const LITERAL& literal, const TERM& variable);

bool atom_mentions(const ATOM& atom, const TERM& variable)
{
    if (atom.isAggregate()) {
        const AGGREGATEATOM& aggregate = *atom.getAggregate();
        if ((aggregate.lowerGuard == variable) || (aggregate.upperGuard == variable))
            return true;
        const AGGREGATEFUNCTION& function = *aggregate.getFunction();
        for (const TERM& term : function.variables)
            if (mentions(term, variable))
                return true;
        for (const LITERAL& literal : function.conjunction)
            if (literal_mentions(literal, variable))
                return true;
        return false;
    }
    for (const TERM& argument : atom.getArguments())
        if (mentions(argument, variable))
            return true;
    return false;
}

bool literal_mentions(const LITERAL& literal, const TERM& variable)
{
    return atom_mentions(literal.getAtom(), variable);
}

// Whether the variable occurs only where the fold replaces it: as a direct
// argument of a head atom or of a positive literal, as a guard of a positive
// aggregate, or as a direct argument of the first literal of its condition.
bool fold_reaches_every_occurrence(const std::vector<ATOM>* head, const CONJUNCTION& body,
                                   const TERM& variable,
                                   const std::vector<const TERM*>& extraOccurrences)
{
    for (const TERM* term : extraOccurrences)
        if (term && mentions(*term, variable))
            return false;
    if (head)
        for (const ATOM& atom : *head)
            for (const TERM& argument : atom.getArguments())
                if (argument.isComplex() && argument.getComplex().includesTerm(variable))
                    return false;
    const auto& literals = body;
    const size_t positives = body.positiveCount();
    for (size_t i = 0; i < literals.size(); ++i) {
        const LITERAL& literal = literals[i];
        if (i >= positives) {
            if (literal_mentions(literal, variable))
                return false;
            continue;
        }
        const ATOM& atom = literal.getAtom();
        if (!atom.isAggregate()) {
            for (const TERM& argument : atom.getArguments())
                if (argument.isComplex() && argument.getComplex().includesTerm(variable))
                    return false;
            continue;
        }
        const AGGREGATEFUNCTION& function = *atom.getAggregate()->getFunction();
        for (const TERM& term : function.variables)
            if (mentions(term, variable))
                return false;
        const auto& condition = function.conjunction;
        for (size_t c = 0; c < condition.size(); ++c) {
            const ATOM& conditionAtom = condition[c].getAtom();
            if (c > 0 || conditionAtom.isAggregate()) {
                if (literal_mentions(condition[c], variable))
                    return false;
                continue;
            }
            for (const TERM& argument : conditionAtom.getArguments())
                if (argument.isComplex() && argument.getComplex().includesTerm(variable))
                    return false;
        }
    }
    return true;
}

void replace_in_arguments(ATOM& atom, const TERM& replacement, const TERM& target)
{
    for (TERM& argument : mutableArgumentsOf(atom))
        if ((argument == target))
            argument = replacement;
}

// The EDB and the rule vector of the object being read.
VATOMSET& current_facts()
{
    if (objects.empty())
        return EDB;
    return *objects[currentObject].facts;
}

std::vector<RULE>& current_rules()
{
    if (objects.empty())
        return inputRules;
    return *objects[currentObject].rules;
}

const std::vector<unsigned>* current_parents()
{
    if (objects.empty())
        return nullptr;
    return objects[currentObject].parents;
}

void record_complement_if_overridden(const ATOM& atom)
{
    const std::vector<unsigned>* parents = current_parents();
    if (!parents || !atom.occursComplementary())
        return;
    ATOM complement = complementary_atom(atom);
    record_overridden_atom(complement, parents);
}

void store_fact(const RULE& rule)
{
    const ATOM& atom = rule.getHead()[0];
    const unsigned predicate = atom.getPredicate();
    const int type = predicateType(predicate);
    if (type != 0 && type != 1) {
        setPredicateType(predicate, 2);
        inputRules.push_back(bodiless_rule(atom));
        return;
    }
    if (type == 0)
        setPredicateType(predicate, 1);
    current_facts().add(atom);
    record_complement_if_overridden(atom);
}

// A predicate that gets its first rule becomes IDB; its facts in the
// program-wide EDB become bodiless rules, in the EDB's order.
void make_idb(unsigned predicate)
{
    const int type = predicateType(predicate);
    if (type == 2)
        return;
    setPredicateType(predicate, 2);
    if (type == 0)
        return;
    ATOMSET* facts = edbSetOf(EDB, predicate);
    if (!facts)
        return;
    for (const ATOM& fact : *facts)
        inputRules.push_back(bodiless_rule(fact));
    facts->clear();
}

void store_rule(const RULE& rule)
{
    for (const ATOM& atom : rule.getHead())
        make_idb(atom.getPredicate());
    if (ruleVariableCount != 0)
        rulesGround = false;
    current_rules().push_back(copy_rule(rule));
    if (current_parents())
        for (const ATOM& atom : rule.getHead())
            record_complement_if_overridden(atom);
}

}  // namespace

void add_rule(RULE& rule)
{
    if (rule.body)
        preprocess_builtins(headVectorOf(rule), *rule.body);
    if (!isRuleSafe(rule)) {
        parse_error("Rule is not safe");
        ++parseErrors;
    } else if (!rule.body && rule.getHead().size() <= 1) {
        store_fact(rule);
    } else {
        store_rule(rule);
    }
    end_statement_variables();
}

void preprocess_builtins(std::vector<ATOM>* head, CONJUNCTION& body,
                         const std::vector<const TERM*>& extraOccurrences)
{
    for (size_t i = 0; i < body.size(); ++i) {
        const ATOM& atom = body[i].getAtom();
        if (!atom.isBuiltin() || builtinOf(atom)->getId() != 0)
            continue;
        const std::vector<TERM>& arguments = atom.getArguments();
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
        if (!fold_reaches_every_occurrence(head, body, target, extraOccurrences))
            continue;
        if (head)
            for (ATOM& headAtom : *head)
                replace_in_arguments(headAtom, replacement, target);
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
            replace_in_arguments(atom, replacement, target);
            continue;
        }
        AGGREGATEATOM& aggregate = *atom.getAggregate();
        AGGREGATEFUNCTION& function = *aggregate.getFunction();
        auto& condition = function.conjunction;
        if (!condition.empty() && !(condition[0].getAtom()).isAggregate())
            replace_in_arguments(condition[0].getAtom(), replacement, target);
        bool guardReplaced = false;
        if ((aggregate.upperGuard == target)) {
            aggregate.upperGuard = replacement;
            guardReplaced = true;
        }
        if ((aggregate.lowerGuard == target)) {
            aggregate.lowerGuard = replacement;
            guardReplaced = true;
        }
        // The flag says that the guards are one variable that receives the
        // aggregate's value; with a constant there no longer is one.
        if (guardReplaced)
            aggregate.assignment = false;
    }
}

std::vector<RULE>* make_integer_range(bool negated, const char* name, const TERM& low,
                                      const TERM& high)
{
    auto* rules = new std::vector<RULE>;
    if (!low.isInteger() || !high.isInteger()) {
        parse_error("integer range boundaries must be numeric constants");
        ++parseErrors;
        return rules;
    }
    const int first = low.getInteger();
    const int last = high.getInteger();
    for (long long value = first; value <= last; ++value) {
        std::vector<TERM> arguments{integerTerm(int(value))};
        ATOM* atom = negated ? make_negated_atom(name, &arguments)
                             : new ATOM(name, &arguments, PREDICATE_NAMES::TYPE(0));
        rules->push_back(bodiless_rule(*atom));
        delete atom;
    }
    return rules;
}

void free_rule_list(std::vector<RULE>* rules)
{
    delete rules;
}
