// Statement actions of the parser: constraints, weak constraints and their
// weights, queries, "#maxint", named constants, terms, the argument forms of
// built-in atoms, aggregate literals, objects and ODBC directives.
#include <climits>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>

#include "earlier-variant/language_limits.h"
#include "language/actions.h"
#include "language/aggregate_atoms.h"
#include "language/odbc.h"
#include "language/parse_error.h"
#include "language/parser_state.h"
#include "language/safety.h"
#include "language/term_helpers.h"
#include "representation/cost.h"

namespace {

void report(const std::string& message)
{
    parse_error(message);
    ++parseErrors;
}

void endStatementVariables()
{
    ruleVariableCount = 0;
    variableIndexByName.clear();
}

bool termIsGround(const TERM& term)
{
    return term.isGround();
}

void printLiterals(std::ostream& out, const CONJUNCTION& conjunction)
{
    bool first = true;
    for (const LITERAL& literal : conjunction) {
        if (!first)
            out << ", ";
        first = false;
        if (literal.isNegative())
            out << "not ";
        out << literal.getAtom();
    }
}

} // namespace

// ------------------------------------------------------------------ statements

std::vector<RULE>* makeRuleList(std::vector<ATOM>* head, CONJUNCTION* body)
{
    auto* rules = new std::vector<RULE>;
    rules->push_back(makeRule(*head, body));
    delete head;
    delete body;
    return rules;
}

void storeRules(std::vector<RULE>* rules, bool strict)
{
    for (RULE& rule : *rules) {
        if (strict) {
            const unsigned object = currentObject;
            currentObject = 0;
            add_rule(rule);
            currentObject = object;
        } else {
            add_rule(rule);
        }
    }
    if (strict)
        readTarget->strictRulesUsed = true;
    freeRuleList(rules);
}

void storeConstraint(CONJUNCTION* body)
{
    check_rule_aggregates(*body);
    preprocess_builtins(nullptr, *body);
    if (!isBodySafe(*body)) {
        report("Constraint is not safe");
    } else if (exceedsVariableLimit(ruleVariableCount)) {
        report("Constraint contains too many variables");
    } else {
        if (ruleVariableCount != 0)
            readTarget->constraintsGround = false;
        readTarget->inputConstraints.emplace_back(*body);
    }
    endStatementVariables();
    delete body;
}

void storeWeakConstraint(CONJUNCTION* body, WEIGHT_LEVEL* weightAndLevel)
{
    check_rule_aggregates(*body);
    if (weightAndLevel)
        preprocess_builtins(nullptr, *body, {&weightAndLevel->weight, &weightAndLevel->level});
    else
        preprocess_builtins(nullptr, *body);
    if (weightAndLevel) {
        const TERM& weight = weightAndLevel->weight;
        const TERM& level = weightAndLevel->level;
        if (!isBodySafe(*body) || !isWeightLevelSafe(weight, level, *body)) {
            report("Weak constraint is not safe");
        } else if (exceedsVariableLimit(ruleVariableCount)) {
            report("Weak constraint contains too many variables");
        } else {
            if (ruleVariableCount != 0)
                readTarget->weakConstraintsGround = false;
            // A null weight stands for a number too large to be scaled.
            if (!weight.isVariable() && !weight.isInteger() && !weight.isNull())
                report("A weight should be a number or a variable");
            else if (!level.isVariable() && !level.isInteger())
                report("A level should be a number or a variable");
            else if (weight.isNull())
                report(weightLimitMessage());
            else if (weight.isInteger() && weight.getInteger() < 0)
                report("Weight must be a non-negative integer.");
            else if (level.isInteger() && level.getInteger() < 1)
                report("Level must be a positive integer.");
            else if (level.isInteger() && level.getInteger() > int(COST_LEVEL_LIMIT))
                report(levelLimitMessage() + ".");
            else
                readTarget->inputWeakConstraints.emplace_back(*body, weight, level);
        }
    }
    endStatementVariables();
    delete body;
    delete weightAndLevel;
}

void storeQuery(CONJUNCTION* body)
{
    std::unique_ptr<CONJUNCTION>& query = readTarget->query;
    if (query) {
        std::cout << "Query ";
        printLiterals(std::cout, *body);
        std::cout << " replaces ";
        printLiterals(std::cout, *query);
        std::cout << "." << std::endl;
    }
    if (!isBodySafe(*body))
        report("Query is not safe");
    else if (exceedsVariableLimit(ruleVariableCount))
        report("Query contains too many variables");
    for (const LITERAL& literal : *body) {
        if (literal.getAtom().isAggregate()) {
            report("Aggregates are not allowed in queries");
            break;
        }
    }
    query.reset(body);
    endStatementVariables();
}

WEIGHT_LEVEL* makeWeightLevel(int format, TERM* weight, TERM* level)
{
    if (!check_weight_format(format)) {
        delete weight;
        delete level;
        return nullptr;
    }
    auto* record =
        new WEIGHT_LEVEL{weight ? *weight : TERM::integer(1000), level ? *level : TERM::integer(1)};
    delete weight;
    delete level;
    return record;
}

void freeWeightLevel(WEIGHT_LEVEL* weightAndLevel)
{
    delete weightAndLevel;
}

int levelValue(std::int64_t number)
{
    return number > INT_MAX ? INT_MAX : int(number);
}

TERM* weightTerm(std::int64_t scaledWeight)
{
    if (scaledWeight > INT_MAX)
        return new TERM(TERM::nullTerm());
    return new TERM(TERM::integer(int(scaledWeight)));
}

std::int64_t weightFraction(const char* digits)
{
    std::string thousandths(digits);
    if (thousandths.size() > 3) {
        parse_error("Number has more precision than supported. Truncated");
        thousandths.resize(3);
    }
    thousandths.resize(3, '0');
    return std::strtoll(thousandths.c_str(), nullptr, 10);
}

void maxintStatement(const TERM* value)
{
    if (readTarget->maxInt != -1) {
        parse_error("Cannot redefine #maxint. Ignoring this definition");
        return;
    }
    if (!(*value).isInteger()) {
        report("syntax error in #maxint statement");
        return;
    }
    readTarget->maxInt = (*value).getInteger();
    if (readTarget->maxInt < maxIntInInput)
        report("#maxint must not be less than the maximum integer (" + std::to_string(maxIntInInput) +
               ") occurring in input");
}

void defineNumericConstant(const char* name, int value)
{
    check_constant_name(name);
    const TERM term = numberTerm(value);
    if (!namedConstants.try_emplace(name, term).second)
        report_constant_redefinition(name);
}

void defineSymbolicConstant(const char* name, const char* value)
{
    check_constant_name(name);
    if (value[0] >= 'A' && value[0] <= 'Z')
        report("a variable cannot be assigned to a named constant");
    const TERM term = TERM::constant(value);
    if (!namedConstants.try_emplace(name, term).second)
        report_constant_redefinition(name);
}

void openObject(const char* name, std::vector<unsigned>* parents)
{
    OID object;
    object.identifier = TERM::constant(name);
    object.parents = parents;
    object.facts = new VATOMSET;
    object.rules = new RULES;
    object.overridden = new ATOMSET;
    readTarget->objects.push_back(object);
    currentObject = unsigned(readTarget->objects.size() - 1);
}

// ----------------------------------------------------------------------- terms

TERM namedOrIdentifierTerm(const char* text)
{
    auto constant = namedConstants.find(text);
    if (constant != namedConstants.end())
        return constant->second;
    return identifier_term(text);
}

TERM anonymousVariable()
{
    return TERM::variable(ruleVariableCount++);
}

TERM numberTerm(int value)
{
    if (readTarget->maxInt != -1 && value > readTarget->maxInt)
        report("number outside of given integer range");
    if (value > maxIntInInput)
        maxIntInInput = value;
    return TERM::integer(value);
}

TERM integerConstantTerm(int value)
{
    return TERM::integer(value);
}

TERM maxintTerm()
{
    if (readTarget->maxInt == -1) {
        report("#maxint used but no upper integer bound (option -N) given");
        readTarget->maxInt = 0;
    }
    return TERM::integer(readTarget->maxInt);
}

void reportNegatedTerm()
{
    report("Cannot use true negation for terms");
}

TERM functionTerm(const char* name, const std::vector<TERM>& arguments)
{
    noteFunctionTerm();
    if (name[0] >= 'A' && name[0] <= 'Z')
        report("Functional terms must begin with a lowercase letter");
    return TERM::function(name, arguments);
}

TERM listOfElements(const std::vector<TERM>& elements)
{
    bool ground = true;
    for (const TERM& element : elements)
        if (!termIsGround(element))
            ground = false;
    return make_list_term(elements, ground, false);
}

TERM listWithTail(const TERM& head, const TERM& tail)
{
    return make_list_term({head, tail}, termIsGround(head) && termIsGround(tail), true);
}

TERM listWithVariableTail(const TERM& head, const char* tailName)
{
    if (!(tailName[0] >= 'A' && tailName[0] <= 'Z')) {
        report("Syntax for Lists require a variable or a list after the vertical bar '|'");
        return make_list_term({head}, termIsGround(head), false);
    }
    return make_list_term({head, identifier_term(tailName)}, false, true);
}

// ------------------------------------------------------- atoms and literals

LITERAL* makeLiteral(ATOM* atom, bool negated)
{
    auto* literal = new LITERAL(*atom, negated);
    delete atom;
    return literal;
}

// Aggregate atoms share one hash per predicate: only the comparison decides
// which of them are equal.
std::size_t BODY_LITERALS::Hash::operator()(std::size_t i) const
{
    const LITERAL& literal = (*literals)[i];
    const ATOM& atom = literal.getAtom();
    const uint64_t h = atom.isAggregate() ? atom.getPredicate() : ATOM_hasher()(atom);
    return std::size_t(h * 2 + (literal.isNegative() ? 1 : 0));
}

bool BODY_LITERALS::Equal::operator()(std::size_t a, std::size_t b) const
{
    const LITERAL& x = (*literals)[a];
    const LITERAL& y = (*literals)[b];
    return x.isNegative() == y.isNegative() && compare(x.getAtom(), y.getAtom()) == 0;
}

void addLiteralOnce(BODY_LITERALS& body, LITERAL&& literal)
{
    body.literals.push_back(std::move(literal));
    if (!body.present.insert(body.literals.size() - 1).second)
        body.literals.pop_back();
}

CONJUNCTION* finishBody(BODY_LITERALS* literals)
{
    // Positive literals first, each part in reading order; adding the
    // positive ones before any negative one appends every literal.
    auto* body = new CONJUNCTION;
    for (LITERAL& literal : literals->literals)
        if (!literal.isNegative())
            body->add(std::move(literal));
    for (LITERAL& literal : literals->literals)
        if (literal.isNegative())
            body->add(std::move(literal));
    delete literals;
    return body;
}

ATOM* make_builtin_atom(BUILTIN_TYPE* builtin, const TERM& first, const TERM& second)
{
    std::vector<TERM> arguments{first, second};
    return make_builtin_atom(builtin, &arguments);
}

ATOM* make_builtin_atom(BUILTIN_TYPE* builtin, const TERM& first, const TERM& second, const TERM& third)
{
    std::vector<TERM> arguments{first, second, third};
    return make_builtin_atom(builtin, &arguments);
}

ATOM* makeIntAtom(const std::vector<TERM>* argument)
{
    const TERM& t = (*argument)[0];
    std::vector<TERM> arguments;
    if (t.isVariable()) {
        if (readTarget->maxInt == -1)
            report("arithmetics is only supported if #maxint has been set");
        arguments = {TERM::integer(0), TERM::integer(readTarget->maxInt), t};
    } else if (t.isInteger()) {
        arguments = {TERM::integer(0), t, t};
    } else {
        arguments = {TERM::integer(0), TERM::integer(0), t};
    }
    return make_builtin_atom(new INT_BUILTIN, &arguments);
}

ATOM* makeRandAtom(const std::vector<TERM>* argument)
{
    std::vector<TERM> arguments{TERM::integer(0),
                                TERM::integer(readTarget->maxInt == -1 ? INT_MAX : readTarget->maxInt),
                                (*argument)[0]};
    return make_builtin_atom(new RAND_BUILTIN, &arguments);
}

ATOM* makeMaxintArithmeticAtom(BUILTIN_TYPE* builtin, const TERM& first, const TERM& second)
{
    if (readTarget->maxInt == -1)
        report("#maxint used but no upper integer bound (option -N) given");
    return make_builtin_atom(builtin, first, second, TERM::integer(readTarget->maxInt));
}

AGGREGATEPRED* makeAggregatePred(unsigned kind, const std::vector<TERM>* terms, const CONJUNCTION* body)
{
    noteAggregateAtom();
    // The checks and the grounding of aggregates read the arguments of the
    // literals of a condition; an aggregate inside a condition has none.
    for (const LITERAL& literal : *body) {
        if (literal.getAtom().isAggregate()) {
            report("Aggregate atoms cannot be nested");
            break;
        }
    }
    auto* pred = new AGGREGATEPRED;
    pred->kind = kind;
    pred->variables = *terms;
    pred->conjunction = *body;
    return pred;
}

ATOM* makeAggregateLiteral(TERM* lower, bool lowerInclusive, TERM* upper, bool upperInclusive,
                           AGGREGATEPRED* pred)
{
    const AGGREGATE_GUARD upperGuard = upper ? check_aggregate_guards(*upper, upperInclusive, false)
                                             : AGGREGATE_GUARD{TERM::integer(INT_MAX), true};
    const AGGREGATE_GUARD lowerGuard = lower ? check_aggregate_guards(*lower, lowerInclusive, true)
                                             : AGGREGATE_GUARD{TERM::integer(0), true};
    delete lower;
    delete upper;
    return make_aggregate_atom(lowerGuard, upperGuard, pred);
}

// ------------------------------------------------------------------------ ODBC

char* unquoteOdbcText(char* text, const char* message)
{
    const size_t length = std::strlen(text);
    if (length < 2 || text[0] != '"' || text[length - 1] != '"') {
        report(message);
        return text;
    }
    char* inner = strndup(text + 1, length - 2);
    std::free(text);
    return inner;
}

void checkOdbcTypeKeyword(const char* word)
{
    if (std::strcmp(word, "type") != 0)
        report("type definition must be start with keyword 'type'");
}

char* joinTypeNames(char* list, char* name)
{
    std::string joined = std::string(list) + ", " + name;
    std::free(list);
    std::free(name);
    return strdup(joined.c_str());
}

void storeOdbcImport(char* source, char* user, char* password, char* select, char* predicate, char* types)
{
    addODBCImport(source, user, password, select, predicate, types);
    for (char* text : {source, user, password, select, predicate, types})
        std::free(text);
}

void storeOdbcExport(char* source, char* user, char* password, char* fourth, char* fifth, char* condition)
{
    odbcExports.emplace_back();
    odbcExports.back().setVariables(source, user, password, fourth, fifth, condition);
    for (char* text : {source, user, password, fourth, fifth, condition})
        std::free(text);
}
