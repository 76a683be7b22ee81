// Translation of a select into one rule.
//
// The relations of FROM are predicates whose argument positions are named by
// the schema declarations; every attribute of a correlation that the select
// mentions gets a variable, and "=" conditions make variables equal (or bind
// them to a number).  After
//
//   DATALOG SCHEMA emp(name, dept), dept(dname, mgr);
//   SELECT e.name, d.mgr FROM emp e, dept d WHERE e.dept = d.dname;
//
// e.name is X0 and d.mgr X1 (the head), e.dept X2 and d.dname X3; the
// condition unifies X2 with X3, the right operand's variable surviving, and
// the rule is
//
//   sql2dl__intern0(X0, X1) :- dept(X3, X1), emp(X0, X3).
//
// with one body atom per correlation, in the byte order of the correlation
// names, and a fresh variable for every column the select does not mention.
//
// Unification runs on a union-find over the select's variables: a class has
// one representative, the variable that survives, and at most one constant.
// Two different constants in one class make the condition unsatisfiable,
// which is refused rather than translated.
#include "frontends/sql/translation.h"

#include <iostream>

#include "frontends/sql/numbers.h"
#include "language/parse_error.h"
#include "language/rule_storage.h"
#include "language/term_helpers.h"
#include "representation/atom.h"
#include "representation/rule.h"

namespace {

const std::string RESULT_PREFIX = "sql2dl__intern";

// Each line of an ambiguity report that names a relation or a correlation.
void appendIndented(std::string& out, const std::string& name)
{
    out += "         " + name + "\n";
}

} // namespace

SqlTranslation::SqlTranslation(SqlProgramRecord& record, ReadingContext& reading)
    : record(record), readingContext(reading)
{
    record.resultPredicate = RESULT_PREFIX + "0";
    sqlTargetStack.push_back(record.resultPredicate);
}

bool SqlTranslation::fail(int status, const std::string& message)
{
    outcome.status = status;
    outcome.message = message;
    return false;
}

std::string SqlTranslation::lineNote(const char* lead) const
{
    return std::string(lead) + std::to_string(readingContext.inputLineNumber) + ":\n";
}

bool SqlTranslation::refuse(const std::string& construct)
{
    return fail(4, lineNote("At line ") + "Error: " + construct + " is not supported yet.\n");
}

// ------------------------------------------------------------- declarations

bool SqlTranslation::checkColumnsDistinct(const std::string& kind, const std::string& name,
                                          const std::vector<std::string>& columns)
{
    // Two columns of one name would get one variable in the rules, which
    // would keep only the rows whose two values are equal.
    std::unordered_set<std::string> seen;
    for (const std::string& column : columns)
        if (!seen.insert(column).second)
            return fail(1, lineNote("At line ") + "Error: Attribute '" + column + "' occurs twice in " +
                               kind + " " + name + "\n");
    return true;
}

bool SqlTranslation::declareSchema(const std::string& relation, const std::vector<std::string>& columns)
{
    if (!checkColumnsDistinct("relation", relation, columns))
        return false;
    storeSchema(relation, columns);
    return true;
}

void SqlTranslation::storeSchema(const std::string& relation, const std::vector<std::string>& columns)
{
    // A new declaration replaces the old one, also in the attribute index,
    // so the relation is listed once per attribute and never competes with
    // itself when an unqualified attribute is resolved.
    auto known = sqlSchemas.find(relation);
    if (known != sqlSchemas.end()) {
        for (const std::string& column : known->second) {
            std::vector<std::string>& relations = sqlAttributeIndex[column];
            std::erase(relations, relation);
        }
    }
    std::vector<std::string>& schema = sqlSchemas[relation];
    schema = columns;
    for (const std::string& column : columns) {
        std::vector<std::string>& relations = sqlAttributeIndex[column];
        if (relations.empty() || relations.back() != relation)
            relations.push_back(relation);
    }
}

bool SqlTranslation::beginView(const std::string& name, const std::vector<std::string>* columns)
{
    // A view's rules go to the predicate of its name: a relation the program
    // or this file already has, a result, or a view defined earlier in the
    // run (in this file or an earlier one: its predicate stays) would get the
    // view's rows mixed into its own.
    if (name.compare(0, RESULT_PREFIX.size(), RESULT_PREFIX) == 0)
        return fail(1, lineNote("At line ") + "Error: The view name '" + name +
                           "' is reserved for query results.\n");
    if (record.viewRules.count(name) != 0)
        return fail(1, lineNote("At line ") + "Error: The view name '" + name +
                           "' is already the name of a view.\n");
    const auto [predicate, known] = predicateNames.find(name);
    const bool programRelation = known && (predicateNames.getType(predicate) == PREDICATE_NAMES::EDB ||
                                           predicateNames.getType(predicate) == PREDICATE_NAMES::IDB);
    if (programRelation || sqlSchemas.count(name) != 0)
        return fail(1, lineNote("At line ") + "Error: The view name '" + name +
                           "' is already the name of a relation.\n");
    const std::vector<std::string> noColumns;
    if (!checkColumnsDistinct("view", name, columns ? *columns : noColumns))
        return false;
    sqlTargetStack.push_back(name);
    storeSchema(name, columns ? *columns : noColumns);
    views.insert(name);
    record.viewRules.emplace(name, 0);
    return true;
}

void SqlTranslation::endView()
{
    sqlTargetStack.pop_back();
}

void SqlTranslation::endQueryStatement()
{
    // The first query of every file goes to the printed result; a later one
    // gets a result of its own for the run, never one of another file's
    // queries, whose width may differ.
    sqlTargetStack.back() = RESULT_PREFIX + std::to_string(record.nextResultNumber++);
}

// ------------------------------------------------------------- the select

bool SqlTranslation::registerCorrelation(const std::string& correlation, const std::string& relation)
{
    // A relation is known by its schema declaration or as a view of this
    // file.  Without one it would have no columns: the select would read
    // an atom without arguments that nothing derives, an empty table, and
    // every column named through it would be reported as missing from it.
    if (sqlSchemas.count(relation) == 0)
        return fail(1, lineNote("At line ") + "Error: reference to undefined relation '" + relation + "'\n");
    auto earlier = sqlCorrelations.find(correlation);
    if (earlier == sqlCorrelations.end()) {
        sqlCorrelations.emplace(correlation, relation);
        sqlRelationCorrelations[relation].push_back(correlation);
        return true;
    }
    std::string message =
        lineNote("At Selectlist on line ") + "Error: Correlation " + correlation + " already exists.\n";
    const bool aliased = correlation != relation;
    const bool earlierUnaliased = earlier->second == correlation;
    if (aliased && earlierUnaliased)
        message += "       You've used this correlation as an unaliased relation before.\n";
    else if (!aliased && !earlierUnaliased)
        message += "       You've used this unaliased relation as a correlation before.\n";
    else if (!aliased)
        message += "       You probably have the same relation twice in your selectlist,\n"
                   "       without defining aliases\n";
    return fail(8, message);
}

void SqlTranslation::addSelectItem(SqlOperand item)
{
    selectItems.push_back(std::move(item));
}

void SqlTranslation::addComparison(SqlOperand left, int comparison, SqlOperand right)
{
    if (comparison != static_cast<int>(SqlOperator::Equal)) {
        std::cerr << "Comparison operators other than = are not supported yet" << std::endl;
        return;
    }
    comparisons.push_back({std::move(left), std::move(right)});
}

bool SqlTranslation::translateSelect()
{
    for (const SqlOperand& item : selectItems)
        if (!process(item))
            return false;
    if (!translateCondition())
        return false;
    if (!emitSqlRule(sqlTargetStack.back()))
        return false;
    resetSelect();
    return true;
}

void SqlTranslation::resetSelect()
{
    selectItems.clear();
    comparisons.clear();
    conditionHasOr = false;
    sqlCorrelations.clear();
    sqlRelationCorrelations.clear();
    sqlBindings.clear();
    sqlHeadBindings.clear();
    sqlVariables.counter = 0;
    parent.clear();
    constantOf.clear();
}

// ------------------------------------------------------------- attributes

bool SqlTranslation::resolveAttribute(const std::string& attribute, std::string& correlation)
{
    auto declared = sqlAttributeIndex.find(attribute);
    if (declared == sqlAttributeIndex.end() || declared->second.empty())
        return fail(1, "Error: reference to undefined attribute '" + attribute + "'\n");
    const std::vector<std::string>& relations = declared->second;

    auto correlationsOf = [this](const std::string& relation) -> const std::vector<std::string>* {
        auto found = sqlRelationCorrelations.find(relation);
        return found == sqlRelationCorrelations.end() || found->second.empty() ? nullptr : &found->second;
    };
    std::size_t first = 0;
    while (first < relations.size() && !correlationsOf(relations[first]))
        ++first;
    if (first == relations.size())
        return fail(2, lineNote("At line ") + "Error: Attribute '" + attribute +
                           "' doesn't occur in any active relation\n");

    const std::string& relation = relations[first];
    const std::vector<std::string>& own = *correlationsOf(relation);
    correlation = own.front();

    int status = 0;
    std::string message;
    if (own.size() > 1) {
        status = 1;
        message = lineNote("In statement ending at line ") + "Error: Attribute '" + attribute +
                  "' is ambiguous.\n" +
                  "       There are several Correlation names for a matching relation\n" +
                  "       You'll have to qualify the attribute.\n" + "       Relation:\n";
        appendIndented(message, relation);
        message += "       Correlations:\n";
        for (const std::string& name : own)
            appendIndented(message, name);
    }
    bool othersListed = false;
    for (std::size_t later = first + 1; later < relations.size(); ++later) {
        const std::vector<std::string>* others = correlationsOf(relations[later]);
        if (!others)
            continue;
        if (!othersListed) {
            othersListed = true;
            if (status == 1) {
                message += "       There are even other relations having the same attribute:\n";
            } else {
                status = 2;
                message = lineNote("In statement ending at line ") + "Error: Attribute '" + attribute +
                          "' is ambiguous.\n" + "       You'd better qualifiy it.\n" +
                          "       Candidate relations/correlations are:\n";
            }
            message += "       Relation:\n";
            appendIndented(message, relation);
            message += "       Correlation(s):\n";
            appendIndented(message, correlation);
        }
        message += "       Relation:\n";
        appendIndented(message, relations[later]);
        message += "       Correlation(s):\n";
        for (const std::string& name : *others)
            appendIndented(message, name);
    }
    if (status != 0)
        return fail(status, message);
    return true;
}

// A qualified attribute must be a column of its correlation's relation: its
// variable would otherwise sit in no body atom, so that a head variable
// would be unbound and a condition would silently test nothing.
bool SqlTranslation::checkColumn(const std::string& correlation, const std::string& attribute)
{
    const std::string& relation = sqlCorrelations.at(correlation);
    auto schema = sqlSchemas.find(relation);
    if (schema != sqlSchemas.end())
        for (const std::string& column : schema->second)
            if (column == attribute)
                return true;
    return fail(1, lineNote("At line ") + "Error: Attribute '" + attribute + "' doesn't occur in relation " +
                       relation + "\n");
}

// The binding of a select-list item or a comparison operand: a number's
// value, or the variable of a column reference (an unqualified attribute
// resolved first; a new binding gets the select's next variable).
bool SqlTranslation::operandBinding(const SqlOperand& operand, Binding& binding)
{
    if (operand.kind == SqlOperand::Kind::Number)
        return numberBinding(operand.number, binding);
    std::string correlation = operand.column.correlation;
    const std::string& attribute = operand.column.attribute;
    if (correlation.empty() && !resolveAttribute(attribute, correlation))
        return false;
    if (sqlCorrelations.count(correlation) == 0)
        return fail(9, lineNote("At line ") + "Error: Correlation " + correlation +
                           " doesn't exist in the current context.\n");
    if (!checkColumn(correlation, attribute))
        return false;
    binding = findOrCreateBinding(correlation, attribute);
    return true;
}

bool SqlTranslation::process(const SqlOperand& item)
{
    if (item.kind == SqlOperand::Kind::Expression)
        return fail(4, lineNote("In statement ending at line ") +
                           "Error: Complex select lists not supported yet.\n");
    Binding binding;
    if (!operandBinding(item, binding))
        return false;
    sqlHeadBindings.push_back(binding);
    return true;
}

bool SqlTranslation::numberBinding(const std::string& text, Binding& binding)
{
    const std::optional<int> value = sqlIntegerValue(text);
    if (!value)
        return fail(4, lineNote("In statement ending at line ") + "Error: Only integers from 0 to " +
                           std::to_string(SQL_LARGEST_INTEGER) + " are supported, not " + text + ".\n");
    if (*value > readingContext.maxIntInInput)
        readingContext.maxIntInInput = *value;
    binding.isVariable = false;
    binding.constant = TERM::integer(*value);
    return true;
}

Binding SqlTranslation::findOrCreateBinding(const std::string& correlation, const std::string& attribute)
{
    std::map<std::string, uint32_t>& attributes = sqlBindings[correlation];
    auto found = attributes.find(attribute);
    Binding binding;
    binding.variable = found != attributes.end() ? found->second : (attributes[attribute] = newVariable());
    return binding;
}

uint32_t SqlTranslation::newVariable()
{
    const uint32_t variable = sqlVariables.counter++;
    parent.push_back(variable);
    constantOf.push_back(TERM::nullTerm());
    return variable;
}

uint32_t SqlTranslation::representative(uint32_t variable)
{
    while (parent[variable] != variable) {
        parent[variable] = parent[parent[variable]];
        variable = parent[variable];
    }
    return variable;
}

TERM SqlTranslation::valueOf(const Binding& binding)
{
    if (!binding.isVariable)
        return binding.constant;
    const uint32_t root = representative(binding.variable);
    return constantOf[root].isNull() ? TERM::variable(root) : constantOf[root];
}

// ------------------------------------------------------------- conditions

bool SqlTranslation::translateCondition()
{
    if (conditionHasOr)
        return fail(4, lineNote("In statement ending at line ") +
                           "Error: Operators other than = and AND are not supported yet.\n");
    for (const Comparison& comparison : comparisons) {
        Binding left, right;
        if (!operandBinding(comparison.left, left) || !operandBinding(comparison.right, right))
            return false;
        if (!unifyBindings(left, right))
            return false;
    }
    return true;
}

bool SqlTranslation::unifyBindings(const Binding& left, const Binding& right)
{
    const TERM leftValue = valueOf(left);
    const TERM rightValue = valueOf(right);
    if (!leftValue.isVariable() && !rightValue.isVariable()) {
        if (leftValue == rightValue)
            return true;
        return fail(3, lineNote("In statement ending at line ") +
                           "Error: One condition will always be false.\n" +
                           "         The query will always be empty.\n" + "Error: Cannot handle this yet.\n");
    }
    if (leftValue.isVariable() && rightValue.isVariable()) {
        // The left class joins the right one: the right variable survives.
        if (leftValue != rightValue)
            parent[leftValue.getVariable()] = rightValue.getVariable();
        return true;
    }
    const uint32_t root = leftValue.isVariable() ? leftValue.getVariable() : rightValue.getVariable();
    constantOf[root] = leftValue.isVariable() ? rightValue : leftValue;
    return true;
}

// ------------------------------------------------------------- the rule

bool SqlTranslation::checkArity(const std::string& predicate, std::size_t arity)
{
    const auto [index, known] = predicateNames.find(predicate);
    if (!known || predicateNames.getArity(index) == arity)
        return true;
    return fail(1, predicate + ", first used with arity " + std::to_string(predicateNames.getArity(index)) +
                       ", now seen with arity " + std::to_string(arity) + ".\n");
}

bool SqlTranslation::emitSqlRule(const std::string& target)
{
    // Head: the target with the select list's values.  A view with a column
    // list has that many columns; the selects of one query must agree.
    const std::size_t width = sqlHeadBindings.size();
    std::size_t expected = width;
    const bool view = views.count(target) != 0;
    if (view && !sqlSchemas[target].empty()) {
        expected = sqlSchemas[target].size();
    } else {
        const auto [index, known] = predicateNames.find(target);
        if (known)
            expected = predicateNames.getArity(index);
    }
    if (expected != width)
        return fail(1, lineNote("In statement ending at line ") + "Error: The select list has " +
                           std::to_string(width) + " columns, but " +
                           (view ? "view " + target : std::string("the query result")) + " has " +
                           std::to_string(expected) + ".\n");
    if (!checkArity(target, width))
        return false;

    bool hasVariables = false;
    std::vector<TERM> arguments;
    for (const Binding& binding : sqlHeadBindings) {
        arguments.push_back(valueOf(binding));
        hasVariables |= arguments.back().isVariable();
    }
    // Created with an unknown type: storing the rule makes the predicate IDB
    // and moves facts it may already have into the rules.
    std::vector<ATOM> head{ATOM(target, &arguments, PREDICATE_NAMES::UNKNOWN)};

    // Body: every correlation of FROM, also one that nothing mentions, so
    // that an empty relation empties the result as a join does.
    CONJUNCTION body;
    for (const auto& [correlation, relation] : sqlCorrelations) {
        auto schema = sqlSchemas.find(relation);
        const std::size_t arity = schema == sqlSchemas.end() ? 0 : schema->second.size();
        if (!checkArity(relation, arity))
            return false;
        const std::map<std::string, uint32_t>* bound = nullptr;
        if (auto found = sqlBindings.find(correlation); found != sqlBindings.end())
            bound = &found->second;
        arguments.clear();
        for (std::size_t column = 0; column < arity; ++column) {
            const std::string& name = schema->second[column];
            auto binding = bound ? bound->find(name) : std::map<std::string, uint32_t>::const_iterator();
            Binding value;
            value.variable = bound && binding != bound->end() ? binding->second : newVariable();
            arguments.push_back(valueOf(value));
            hasVariables |= arguments.back().isVariable();
        }
        body.add(LITERAL(ATOM(relation, &arguments, PREDICATE_NAMES::UNKNOWN), false));
    }

    RULE rule = makeRule(head, &body);
    const int errorsBefore = readingContext.parseErrors;
    // The rule language's storage: the safety check ("Rule is not safe",
    // counted), the EDB/IDB bookkeeping and the rule vector.
    add_rule(readingContext, rule);
    if (readingContext.parseErrors != errorsBefore)
        return true;
    if (hasVariables)
        readingContext.program.rulesGround = false;
    if (view)
        ++record.viewRules[target];
    return true;
}
