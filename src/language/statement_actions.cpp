// Statement actions of the parser: constraints, weak constraints and their
// weights, queries, "#maxint", named constants, terms, the argument forms of
// built-in atoms, aggregate literals, objects and ODBC directives.
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <iterator>
#include <memory>
#include <string>

#include "language/actions.h"
#include "language/aggregate_atoms.h"
#include "language/odbc.h"
#include "language/parse_error.h"
#include "language/reading_context.h"
#include "language/safety.h"
#include "language/statement_limits.h"
#include "language/term_helpers.h"
#include "representation/c_allocation.h"
#include "representation/cost.h"

namespace {

// Count and name map are reset together: a name left in the map would hand the next statement an
// index from this one, while the count starts again at 0. The store functions call it on their
// error paths too.
void endStatementVariables(ReadingContext& reading)
{
    reading.ruleVariableCount = 0;
    reading.variableIndexByName.clear();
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

std::vector<RULE>* makeRuleList(ReadingContext& reading, DISJUNCTION* head, CONJUNCTION* body)
{
    // Takes back the list that storeRules kept. release() leaves the spare empty, so a second list
    // requested before the first is stored gets its own allocation.
    std::vector<RULE>* rules = reading.spareRuleList.release();
    if (!rules)
        rules = new std::vector<RULE>;
    RULE& rule = rules->emplace_back();
    // The rule takes ownership of head and body. A null body is what marks a fact for add_rule.
    rule.head.reset(head);
    rule.body.reset(body);
    return rules;
}

// Consumes the list: it is either freed or kept as the spare, so the caller must not touch it
// afterwards.
void storeRules(ReadingContext& reading, std::vector<RULE>* rules, bool strict)
{
    for (RULE& rule : *rules) {
        if (strict) {
            // add_rule picks its facts, rules and parents by currentObject, so a strict rule is
            // stored with object 0 selected and the object being read is restored right after it.
            const unsigned object = reading.currentObject;
            reading.currentObject = 0;
            add_rule(reading, rule);
            reading.currentObject = object;
        } else {
            add_rule(reading, rule);
        }
    }
    if (strict)
        reading.program.strictRulesUsed = true;
    // A list of a few rules is kept; the long list of an integer range is not.
    if (reading.spareRuleList || rules->capacity() > 4) {
        freeRuleList(rules);
        return;
    }
    // clear() drops the rules but keeps the capacity for reuse. The list has to be empty here
    // because makeRuleList only appends to it.
    rules->clear();
    reading.spareRuleList.reset(rules);
}

// Takes ownership of the body and frees it whether or not it was stored. The equality fold runs
// before the safety check, so what is checked is what gets stored: q(X), X == 3 is checked and
// stored as q(3), 3 == 3.
void storeConstraint(ReadingContext& reading, CONJUNCTION* body)
{
    check_rule_aggregates(reading, *body);
    preprocess_builtins(nullptr, *body);
    if (!isBodySafe(*body)) {
        reading.error("Constraint is not safe");
    } else if (exceedsVariableLimit(reading, reading.ruleVariableCount)) {
        reading.error("Constraint contains too many variables");
    } else {
        // The fold does not lower the count, so a constraint whose only variable was folded away
        // still clears the flag.
        if (reading.ruleVariableCount != 0)
            reading.program.constraintsGround = false;
        reading.program.inputConstraints.emplace_back(*body);
    }
    endStatementVariables(reading);
    delete body;
}

// Consumes both the body and the weight. Without a weight, which is what makeWeightLevel returns
// for a refused format, the body still goes through the aggregate check and the fold, but nothing
// is stored.
void storeWeakConstraint(ReadingContext& reading, CONJUNCTION* body, WEIGHT_LEVEL* weightAndLevel)
{
    check_rule_aggregates(reading, *body);
    // Weight and level lie outside the body, where the fold cannot replace them. Passing them as
    // extra occurrences keeps X == 3 as a test when the weight is X; otherwise q(X) would become
    // q(3) and leave the weight X unbound.
    if (weightAndLevel)
        preprocess_builtins(nullptr, *body, {&weightAndLevel->weight, &weightAndLevel->level});
    else
        preprocess_builtins(nullptr, *body);
    if (weightAndLevel) {
        const TERM& weight = weightAndLevel->weight;
        const TERM& level = weightAndLevel->level;
        // isWeightLevelSafe looks only at weights and levels that are plain variables; terms of
        // other kinds pass it and are sorted out by the type checks below.
        if (!isBodySafe(*body) || !isWeightLevelSafe(weight, level, *body)) {
            reading.error("Weak constraint is not safe");
        } else if (exceedsVariableLimit(reading, reading.ruleVariableCount)) {
            reading.error("Weak constraint contains too many variables");
        } else {
            if (reading.ruleVariableCount != 0)
                reading.program.weakConstraintsGround = false;
            // A null weight stands for a number too large to be scaled.
            if (!weight.isVariable() && !weight.isInteger() && !weight.isNull())
                reading.error("A weight should be a number or a variable");
            else if (!level.isVariable() && !level.isInteger())
                reading.error("A level should be a number or a variable");
            else if (weight.isNull())
                reading.error(weightLimitMessage());
            else if (weight.isInteger() && weight.getInteger() < 0)
                reading.error("Weight must be a non-negative integer.");
            else if (level.isInteger() && level.getInteger() < 1)
                reading.error("Level must be a positive integer.");
            else if (level.isInteger() && level.getInteger() > int(COST_LEVEL_LIMIT))
                reading.error(levelLimitMessage() + ".");
            else
                reading.program.inputWeakConstraints.emplace_back(*body, weight, level);
        }
    }
    endStatementVariables(reading);
    delete body;
    delete weightAndLevel;
}

// Takes ownership of the body, which becomes the query even when one of the checks below reports
// an error. The old query is printed first because the reset at the end destroys it.
void storeQuery(ReadingContext& reading, CONJUNCTION* body)
{
    std::unique_ptr<CONJUNCTION>& query = reading.program.query;
    if (query) {
        std::cout << "Query ";
        printLiterals(std::cout, *body);
        std::cout << " replaces ";
        printLiterals(std::cout, *query);
        std::cout << "." << std::endl;
    }
    if (!isBodySafe(*body))
        reading.error("Query is not safe");
    else if (exceedsVariableLimit(reading, reading.ruleVariableCount))
        reading.error("Query contains too many variables");
    for (const LITERAL& literal : *body) {
        if (literal.getAtom().isAggregate()) {
            reading.error("Aggregates are not allowed in queries");
            // One report is enough, however many aggregates the query has.
            break;
        }
    }
    query.reset(body);
    endStatementVariables(reading);
}

// Has to run once the whole statement has been read: the aggregate and the function term may come
// in either order.
void checkAggregatesWithFunctionTerms(ReadingContext& reading)
{
    if (reading.statementHasAggregate && reading.statementHasFunctionTerm)
        reading.error("Aggregates are not allowed in rules with functional terms");
}

// Returns null when the format is refused, which storeWeakConstraint accepts. A missing weight
// becomes 1000, one whole unit in the thousandths that weightFraction counts, and a missing level
// becomes 1.
WEIGHT_LEVEL* makeWeightLevel(ReadingContext& reading, int format, const TERM* weight, const TERM* level)
{
    if (!check_weight_format(reading, format))
        return nullptr;
    return new WEIGHT_LEVEL{weight ? *weight : TERM::integer(1000), level ? *level : TERM::integer(1)};
}

void freeWeightLevel(WEIGHT_LEVEL* weightAndLevel)
{
    delete weightAndLevel;
}

// Cuts large numbers to INT_MAX instead of letting the conversion wrap: with a 32-bit int,
// 4294967297 would turn into the valid level 1 and slip past the limit check of
// storeWeakConstraint.
int levelValue(std::int64_t number)
{
    return number > INT_MAX ? INT_MAX : int(number);
}

// A scaled weight that does not fit an int becomes the null term, which storeWeakConstraint
// reports as exceeding the limit. With a 32-bit int, 2147483000 still fits and 2147484000 does
// not.
TERM weightTerm(std::int64_t scaledWeight)
{
    if (scaledWeight > INT_MAX)
        return TERM::nullTerm();
    return TERM::integer(int(scaledWeight));
}

// Turns the digits of a fraction into thousandths: "5" gives 500, "05" gives 50, and "1234" is
// reported and cut to 123.
std::int64_t weightFraction(ReadingContext& reading, const char* digits)
{
    std::string thousandths(digits);
    if (thousandths.size() > 3) {
        parse_error(reading, "Number has more precision than supported. Truncated");
        thousandths.resize(3);
    }
    // Zeros are added on the right because the digits are decimal places: "5" means 500
    // thousandths, not 5.
    thousandths.resize(3, '0');
    // Base 10 is fixed because the text may start with zeros: "050" must give 50, not be read as
    // octal.
    return std::strtoll(thousandths.c_str(), nullptr, 10);
}

// A maxInt of -1 means that no bound is set yet; once there is one, it stays and later statements
// are ignored.
void maxintStatement(ReadingContext& reading, const TERM& value)
{
    if (reading.program.maxInt != -1) {
        parse_error(reading, "Cannot redefine #maxint. Ignoring this definition");
        return;
    }
    if (!value.isInteger()) {
        reading.error("syntax error in #maxint statement");
        return;
    }
    reading.program.maxInt = value.getInteger();
    // Covers the numbers read before this statement, while numberTerm checks those that follow.
    // After p(7), a bound of 5 is reported here.
    if (reading.program.maxInt < reading.maxIntInInput)
        reading.error("#maxint must not be less than the maximum integer (" +
                      std::to_string(reading.maxIntInInput) + ") occurring in input");
}

// The value goes through numberTerm, so it is checked against #maxint and counts towards the
// largest integer of the input like a number written in a rule.
void defineNumericConstant(ReadingContext& reading, const char* name, int value)
{
    check_constant_name(reading, name);
    const TERM term = numberTerm(reading, value);
    // try_emplace leaves an existing entry alone, so the first definition stays in force and the
    // second is only reported.
    if (!reading.namedConstants.try_emplace(name, term).second)
        report_constant_redefinition(reading, name);
}

void defineSymbolicConstant(ReadingContext& reading, const char* name, const char* value)
{
    check_constant_name(reading, name);
    if (value[0] >= 'A' && value[0] <= 'Z')
        reading.error("a variable cannot be assigned to a named constant");
    // The value is not looked up among the named constants here: a constant defined by the name of
    // another one holds that name as a symbol.
    const TERM term = TERM::constant(value);
    if (!reading.namedConstants.try_emplace(name, term).second)
        report_constant_redefinition(reading, name);
}

// Takes ownership of the parents, which may be null; currentParents then yields null and no
// overridden atoms are recorded. The new object becomes the current one, so the rules that follow
// are stored in it.
void openObject(ReadingContext& reading, const char* name, std::vector<unsigned>* parents)
{
    OID object;
    object.identifier = TERM::constant(name);
    object.parents.reset(parents);
    object.facts = std::make_unique<VATOMSET>();
    object.rules = std::make_unique<RULES>();
    object.overridden = std::make_unique<ATOMSET>();
    reading.program.objects.push_back(std::move(object));
    reading.currentObject = unsigned(reading.program.objects.size() - 1);
}

// ----------------------------------------------------------------------- terms

TERM namedOrIdentifierTerm(ReadingContext& reading, const char* text)
{
    // Named constants take precedence over the ordinary reading of an identifier, and only for
    // text read after their definition.
    if (!reading.namedConstants.empty()) {
        auto constant = reading.namedConstants.find(text);
        if (constant != reading.namedConstants.end())
            return constant->second;
    }
    return identifier_term(reading, text);
}

// Each call uses up a new index and enters no name in variableIndexByName, so two anonymous
// variables in one atom stay distinct. They still count towards the variable limit.
TERM anonymousVariable(ReadingContext& reading)
{
    return TERM::variable(reading.ruleVariableCount++);
}

// Checks the number against a bound already set and records the largest one for a bound that may
// follow in maxintStatement. The term is returned even after an error.
TERM numberTerm(ReadingContext& reading, int value)
{
    if (reading.program.maxInt != -1 && value > reading.program.maxInt)
        reading.error("number outside of given integer range");
    if (value > reading.maxIntInInput)
        reading.maxIntInInput = value;
    return TERM::integer(value);
}

// Unlike numberTerm, this neither checks the value against #maxint nor records it as an integer of
// the input.
TERM integerConstantTerm(int value)
{
    return TERM::integer(value);
}

TERM maxintTerm(ReadingContext& reading)
{
    if (reading.program.maxInt == -1) {
        reading.error("#maxint used but no upper integer bound (option -N) given");
        // With 0 in place of -1, further uses of #maxint do not repeat the error. A later #maxint
        // statement is then treated as a redefinition.
        reading.program.maxInt = 0;
    }
    return TERM::integer(reading.program.maxInt);
}

void reportNegatedTerm(ReadingContext& reading)
{
    reading.error("Cannot use true negation for terms");
}

TERM functionTerm(ReadingContext& reading, const char* name, const std::vector<TERM>& arguments)
{
    noteFunctionTerm(reading);
    if (name[0] >= 'A' && name[0] <= 'Z')
        reading.error("Functional terms must begin with a lowercase letter");
    return TERM::function(name, arguments);
}

// The list is ground when all its elements are, so an empty one is ground too. The final false
// tells make_list_term that the last element is an ordinary element, not a tail as in
// listWithTail.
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

TERM listWithVariableTail(ReadingContext& reading, const TERM& head, const char* tailName)
{
    if (!(tailName[0] >= 'A' && tailName[0] <= 'Z')) {
        reading.error("Syntax for Lists require a variable or a list after the vertical bar '|'");
        // After the error the list is built from the head alone, so the caller still gets a term.
        return make_list_term({head}, termIsGround(head), false);
    }
    return make_list_term({head, identifier_term(reading, tailName)}, false, true);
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
std::size_t BODY_LITERALS::Hash::operator()(std::size_t entry) const
{
    const ATOM& atom = literals->at(entry).getAtom();
    const uint64_t h = atom.isAggregate() ? atom.getPredicate() : ATOM_hasher()(atom);
    // Entries are numbered 2k for the positive literal k and 2k+1 for the negative literal k.
    // Adding the parity gives an atom and its negation different hashes.
    return std::size_t(h * 2 + entry % 2);
}

// Parity is compared first: p and not p share an atom but are different literals, and both may
// stand in a body.
bool BODY_LITERALS::Equal::operator()(std::size_t a, std::size_t b) const
{
    return a % 2 == b % 2 && compare(literals->at(a).getAtom(), literals->at(b).getAtom()) == 0;
}

// Adds the literal unless the same one is already there. Bodies shorter than SCANNED_LENGTH are
// searched one by one; the literal that reaches this length fills the hash set, and from then on
// the set alone decides.
void addLiteralOnce(BODY_LITERALS& body, LITERAL&& literal)
{
    const bool negative = literal.isNegative();
    const std::size_t count = body.body->size() + body.negatives.size();
    if (count < BODY_LITERALS::SCANNED_LENGTH) {
        auto equal = [&](const LITERAL& present) {
            return compare(present.getAtom(), literal.getAtom()) == 0;
        };
        if (negative ? std::any_of(body.negatives.begin(), body.negatives.end(), equal)
                     : std::any_of(body.body->begin(), body.body->end(), equal))
            return;
    }
    // The number is taken before the append, from the index the literal is about to get: the third
    // positive literal is entry 4, the third negative one entry 5.
    std::size_t entry = 0;
    if (negative) {
        entry = 2 * body.negatives.size() + 1;
        body.negatives.push_back(std::move(literal));
    } else {
        entry = 2 * body.body->size();
        body.body->add(std::move(literal));
    }
    if (count + 1 < BODY_LITERALS::SCANNED_LENGTH)
        return;
    // Runs once per body, as the length never shrinks below this point. The scans have already
    // ruled out duplicates, so the insertions need no check.
    if (count + 1 == BODY_LITERALS::SCANNED_LENGTH) {
        for (std::size_t k = 0; k < body.body->size(); ++k)
            body.present.insert(2 * k);
        for (std::size_t k = 0; k < body.negatives.size(); ++k)
            body.present.insert(2 * k + 1);
        return;
    }
    // Hash and comparison read the literal through its number, so it has to be in its vector
    // before the insertion. A duplicate is then removed from the end, which leaves the other
    // numbers valid.
    if (!body.present.insert(entry).second) {
        if (negative)
            body.negatives.pop_back();
        else
            body.body->erase(body.body->size() - 1);
    }
}

// Appends the negative literals after the positive ones, the order that loops up to positiveCount
// rely on. The collector is deleted and the caller owns the returned body.
CONJUNCTION* finishBody(BODY_LITERALS* literals)
{
    CONJUNCTION* body = literals->body;
    literals->body = nullptr;
    for (LITERAL& literal : literals->negatives)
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

ATOM* makeIntAtom(ReadingContext& reading, const std::vector<TERM>* argument)
{
    const TERM& t = (*argument)[0];
    std::vector<TERM> arguments;
    // With a bound of 10 a variable X gives the arguments 0, 10, X. An integer 7 gives 0, 7, 7 and
    // so needs no #maxint; any other term gives 0, 0 and itself.
    if (t.isVariable()) {
        if (reading.program.maxInt == -1)
            reading.error("arithmetics is only supported if #maxint has been set");
        arguments = {TERM::integer(0), TERM::integer(reading.program.maxInt), t};
    } else if (t.isInteger()) {
        arguments = {TERM::integer(0), t, t};
    } else {
        arguments = {TERM::integer(0), TERM::integer(0), t};
    }
    return make_builtin_atom(new INT_BUILTIN, &arguments);
}

ATOM* makeRandAtom(ReadingContext& reading, const std::vector<TERM>* argument)
{
    // A missing #maxint is no error here, unlike in makeIntAtom: INT_MAX takes the place of the
    // bound.
    std::vector<TERM> arguments{
        TERM::integer(0), TERM::integer(reading.program.maxInt == -1 ? INT_MAX : reading.program.maxInt),
        (*argument)[0]};
    return make_builtin_atom(new RAND_BUILTIN, &arguments);
}

ATOM* makeMaxintArithmeticAtom(ReadingContext& reading, BUILTIN_TYPE* builtin, const TERM& first,
                               const TERM& second)
{
    // The atom is built even after the error. maxInt stays at -1, so each such atom is reported,
    // whereas maxintTerm reports once.
    if (reading.program.maxInt == -1)
        reading.error("#maxint used but no upper integer bound (option -N) given");
    return make_builtin_atom(builtin, first, second, TERM::integer(reading.program.maxInt));
}

AGGREGATEPRED* makeAggregatePred(ReadingContext& reading, unsigned kind, const std::vector<TERM>* terms,
                                 const CONJUNCTION* body)
{
    noteAggregateAtom(reading);
    // The checks and the grounding of aggregates read the arguments of the
    // literals of a condition; an aggregate inside a condition has none.
    for (const LITERAL& literal : *body) {
        if (literal.getAtom().isAggregate()) {
            reading.error("Aggregate atoms cannot be nested");
            break;
        }
    }
    auto* pred = new AGGREGATEPRED;
    pred->kind = kind;
    pred->variables = *terms;
    pred->conjunction = *body;
    return pred;
}

// A missing guard becomes an inclusive bound, 0 below or INT_MAX above: an aggregate with only the
// upper guard 3 gets the bounds 0 and 3. The upper guard is checked first, so its errors come
// first.
ATOM* makeAggregateLiteral(ReadingContext& reading, const TERM* lower, bool lowerInclusive, const TERM* upper,
                           bool upperInclusive, AGGREGATEPRED* pred)
{
    const AGGREGATE_GUARD upperGuard = upper ? check_aggregate_guards(reading, *upper, upperInclusive, false)
                                             : AGGREGATE_GUARD{TERM::integer(INT_MAX), true, false};
    const AGGREGATE_GUARD lowerGuard = lower ? check_aggregate_guards(reading, *lower, lowerInclusive, true)
                                             : AGGREGATE_GUARD{TERM::integer(0), true};
    return make_aggregate_atom(reading, lowerGuard, upperGuard, pred);
}

// ------------------------------------------------------------------------ ODBC

char* unquoteOdbcText(ReadingContext& reading, char* text, const char* message)
{
    const size_t length = std::strlen(text);
    // The length test also catches a lone quote, which is both first and last character and would
    // make length - 2 wrap around.
    if (length < 2 || text[0] != '"' || text[length - 1] != '"') {
        reading.error(message);
        // The unchanged text goes back to the caller, while on success it is freed and replaced by
        // a copy. Either way the caller continues with the returned pointer and frees that one.
        return text;
    }
    char* inner = checkedStrndup(text + 1, length - 2);
    std::free(text);
    return inner;
}

void checkOdbcTypeKeyword(ReadingContext& reading, const char* word)
{
    if (std::strcmp(word, "type") != 0)
        reading.error("type definition must be start with keyword 'type'");
}

// Consumes both strings and returns a new one: "A" and "B" give "A, B". The joined copy is
// complete before the originals are freed.
char* joinTypeNames(char* list, char* name)
{
    std::string joined = std::string(list) + ", " + name;
    std::free(list);
    std::free(name);
    return checkedStrdup(joined.c_str());
}

void storeOdbcImport(ReadingContext& reading, char* source, char* user, char* password, char* select,
                     char* predicate, char* types)
{
    addODBCImport(reading.odbcImports, source, user, password, select, predicate, types);
    // All six texts belong to this function and are freed once the import is added, so the import
    // must not keep the pointers. free accepts null, so the loop needs no test for an absent text.
    for (char* text : {source, user, password, select, predicate, types})
        std::free(text);
}

void storeOdbcExport(ReadingContext& reading, char* source, char* user, char* password, char* fourth,
                     char* fifth, char* condition)
{
    reading.odbcExports.emplace_back();
    // The texts are freed right after this call, so the stored export must not hold on to the
    // pointers.
    reading.odbcExports.back().setVariables(source, user, password, fourth, fifth, condition);
    for (char* text : {source, user, password, fourth, fifth, condition})
        std::free(text);
}
