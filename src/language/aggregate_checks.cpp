// Aggregate checks and auxiliary rules.
//
// For  q(Y) :- r(Y), #count{X : p(X), not s(X, Y)} > 1.  the condition of the
// aggregate needs Y, which only r(Y) binds.  The aggregate gets the condition
// aux#...(Y, X), defined by the auxiliary rule
//   aux#...(Y, X) :- r(Y), p(X), not s(X, Y).
// so that the grounder builds the aggregate's set from the instances of one
// atom.  The name of the auxiliary predicate encodes its arguments and body,
// so equal auxiliary rules of different statements share one predicate.
//
// An assignment aggregate Z = #count{...} can bind a variable that another
// aggregate of the same body needs.  Such an aggregate is rewritten only
// after those it depends on; the dependencies are resolved in passes, and
// what remains after a pass that resolves nothing is a cycle.
#include "language/aggregate_checks.h"

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "language/parse_error.h"
#include "language/reading_context.h"
#include "language/rule_storage.h"
#include "language/safety.h"
#include "language/term_actions.h"
#include "language/term_helpers.h"

namespace {

using Dependencies = std::vector<std::vector<unsigned>>;

struct EXTENDED_CONJUNCTION {
    CONJUNCTION conjunction;
    bool ok = false;
};

struct AGGREGATE_ANALYSIS {
    explicit AGGREGATE_ANALYSIS(ReadingContext& reading) : reading(reading) {}

    ReadingContext& reading;
    Dependencies dependencies;
    unsigned counter = 0;
    std::vector<EXTENDED_CONJUNCTION> extended;
    std::vector<CONJUNCTION> binding;
};

bool termIn(const TERM& term, const std::vector<TERM>& terms)
{
    for (const TERM& other : terms)
        if (other == term)
            return true;
    return false;
}

// A term occurs in a literal when one of the literal's arguments is the term
// or contains it; aggregate literals have no arguments in this sense.
bool occursInLiteral(const LITERAL& literal, const TERM& term)
{
    const ATOM& atom = literal.getAtom();
    if (atom.isAggregate())
        return false;
    for (const TERM& argument : atom.getArguments())
        if (termContains(argument, term))
            return true;
    return false;
}

// The earlier dialect looks for a variable only among the direct arguments
// of a literal when it checks aggregation variables and binds the inputs of an
// aggregate's condition: in #count{Y : r(f(Y))} the Y inside f(Y) does not
// count.  (A statement with an aggregate and a function term is refused there
// anyway; this only decides which messages come before that refusal.)
bool checksLookIntoFunctionTerms(const ReadingContext& reading)
{
    return !reading.earlierDialect();
}

bool occursAsDirectArgument(const LITERAL& literal, const TERM& variable)
{
    const ATOM& atom = literal.getAtom();
    if (atom.isAggregate())
        return false;
    for (const TERM& argument : atom.getArguments())
        if (argument == variable)
            return true;
    return false;
}

// An occurrence as the aggregate checks see it.
bool occursForChecks(const ReadingContext& reading, const LITERAL& literal, const TERM& variable)
{
    return checksLookIntoFunctionTerms(reading) ? occursInLiteral(literal, variable)
                                                : occursAsDirectArgument(literal, variable);
}

bool isBuiltinNeedingInputs(const ATOM& atom)
{
    return atom.isBuiltin() && builtinOf(atom)->getNeedToBeBound() != 0;
}

// Positive literals that bind by occurrence: neither aggregates nor built-ins
// with inputs.
bool isBindingLiteral(const LITERAL& literal)
{
    const ATOM& atom = literal.getAtom();
    return !literal.isNegative() && !atom.isAggregate() && !isBuiltinNeedingInputs(atom);
}

size_t inputCount(const ATOM& atom)
{
    const size_t arguments = atom.getArguments().size();
    if (!atom.isBuiltin() || !builtinOf(atom)->canProduceOutput())
        return arguments;
    int n = builtinOf(atom)->getNeedToBeBound();
    if (n < 0)
        n += int(arguments);
    return n < 0 ? 0 : size_t(n);
}

bool boundIn(const ReadingContext& reading, const TERM& variable, const CONJUNCTION& conjunction)
{
    for (const LITERAL& literal : conjunction)
        if (isBindingLiteral(literal) && occursForChecks(reading, literal, variable))
            return true;
    return false;
}

// The inputs of the literal that the conjunction does not bind: variables,
// and function or list terms with at least one unbound variable.
std::vector<TERM> collect_literal_variables(const ReadingContext& reading, const LITERAL& literal,
                                            const CONJUNCTION& conjunction)
{
    std::vector<TERM> result;
    const ATOM& atom = literal.getAtom();
    if (atom.isAggregate())
        return result;
    const std::span<const TERM> arguments = atom.getArguments();
    const size_t inputs = inputCount(atom);
    for (size_t i = 0; i < inputs && i < arguments.size(); ++i) {
        const TERM& argument = arguments[i];
        if (argument.isVariable()) {
            if (!boundIn(reading, argument, conjunction))
                result.push_back(argument);
        } else if (argument.isComplex() && checksLookIntoFunctionTerms(reading)) {
            for (const TERM& variable : variablesOf(argument)) {
                if (!boundIn(reading, variable, conjunction)) {
                    result.push_back(argument);
                    break;
                }
            }
        }
    }
    return result;
}

bool check_aggregation_variables(const ReadingContext& reading, const ATOM& aggregateAtom,
                                 const CONJUNCTION& body)
{
    const AGGREGATEFUNCTION& function = *aggregateAtom.getAggregate()->getFunction();
    for (const TERM& variable : function.variables) {
        if (!variable.isVariable())
            return false;
        bool inCondition = false;
        for (const LITERAL& literal : function.conjunction)
            if (occursForChecks(reading, literal, variable))
                inCondition = true;
        if (!inCondition)
            return false;
        for (const LITERAL& literal : body) {
            const ATOM& atom = literal.getAtom();
            if (atom.isAggregate()) {
                const AGGREGATEATOM& other = *atom.getAggregate();
                if (other.lowerGuard == variable || other.upperGuard == variable)
                    return false;
            } else if (occursInLiteral(literal, variable)) {
                return false;
            }
        }
    }
    return true;
}

// Looks in the body for a literal that binds X for the aggregate at position
// `self`: a positive literal holding X (added to the binding conjunction at
// once), an assignment aggregate whose guard X is (a dependency, resolved
// later), or a built-in that computes X from inputs that are bound in turn.
// `chain` holds the built-ins under consideration further up, so that two
// built-ins that need each other's outputs end the search.
bool propagate_aggregate_bindings_rec(const TERM& x, const CONJUNCTION& body, CONJUNCTION& binding,
                                      size_t self, AGGREGATE_ANALYSIS& analysis, std::vector<size_t>& chain)
{
    enum { NONE, AGGREGATE, BUILTIN } candidateKind = NONE;
    size_t candidate = 0;
    const auto& literals = body;
    for (size_t j = 0; j < literals.size(); ++j) {
        const LITERAL& literal = literals[j];
        const ATOM& atom = literal.getAtom();
        if (isBindingLiteral(literal) && occursInLiteral(literal, x)) {
            binding.add(literal);
            return true;
        }
        if (atom.isAggregate()) {
            const AGGREGATEATOM& aggregate = *atom.getAggregate();
            if (aggregate.assignment && (aggregate.lowerGuard == x) && j != self) {
                candidateKind = AGGREGATE;
                candidate = j;
            }
            continue;
        }
        if (candidateKind != NONE || !atom.isBuiltin())
            continue;
        if (!literal.isNegative() && !isBuiltinNeedingInputs(atom))
            continue;
        if (!builtinOf(atom)->canProduceOutput())
            continue;
        bool inChain = false;
        for (size_t position : chain)
            if (position == j)
                inChain = true;
        if (inChain)
            continue;
        const std::span<const TERM> arguments = atom.getArguments();
        for (size_t p = 0; p < arguments.size(); ++p) {
            const TERM& argument = arguments[p];
            if (!termContains(argument, x))
                continue;
            if (builtinOf(atom)->getNeedToBeBound() == 0 || p >= inputCount(atom)) {
                candidateKind = BUILTIN;
                candidate = j;
            }
            break;
        }
    }
    if (candidateKind == NONE)
        return false;
    if (candidateKind == AGGREGATE) {
        analysis.dependencies[self].push_back(unsigned(candidate));
        ++analysis.counter;
        return true;
    }
    const LITERAL& builtin = literals[candidate];
    std::vector<TERM> inputs = collect_literal_variables(analysis.reading, builtin, binding);
    bool allBound = true;
    chain.push_back(candidate);
    for (const TERM& input : inputs)
        if (!propagate_aggregate_bindings_rec(input, body, binding, self, analysis, chain))
            allBound = false;
    chain.pop_back();
    if (!allBound)
        return false;
    binding.add(builtin);
    return true;
}

EXTENDED_CONJUNCTION check_aggregate_conjunction_safety(const CONJUNCTION& body, const CONJUNCTION& condition,
                                                        size_t self, AGGREGATE_ANALYSIS& analysis)
{
    EXTENDED_CONJUNCTION result;
    for (const LITERAL& literal : condition)
        sortedInsert(result.conjunction, literal);
    CONJUNCTION& binding = analysis.binding[self];
    bool unbound = false;
    const std::vector<LITERAL> literals = result.conjunction.getLiterals();
    for (const LITERAL& literal : literals) {
        const ATOM& atom = literal.getAtom();
        const bool needsInputs = literal.isNegative() || isBuiltinNeedingInputs(atom) ||
                                 (atom.isAggregate() && !atom.getAggregate()->assignment);
        if (!needsInputs)
            continue;
        for (const TERM& input : collect_literal_variables(analysis.reading, literal, result.conjunction)) {
            std::vector<size_t> chain;
            if (!propagate_aggregate_bindings_rec(input, body, binding, self, analysis, chain))
                unbound = true;
        }
    }
    for (const LITERAL& literal : binding)
        sortedInsert(result.conjunction, literal);
    if (!unbound || isBodySafe(result.conjunction)) {
        result.ok = true;
        return result;
    }
    analysis.reading.error("Aggregate conjunction is not safe");
    return EXTENDED_CONJUNCTION{};
}

// Whether T is a global variable of the aggregate not listed yet: bound by
// a positive ordinary literal or an assignment aggregate of the body.
bool conjunction_contains_term(const TERM& t, const std::vector<TERM>& list, const ATOM& aggregateAtom,
                               const CONJUNCTION& body)
{
    if (termIn(t, list) || termIn(t, aggregateAtom.getAggregate()->getFunction()->variables))
        return false;
    for (const LITERAL& literal : body) {
        if (literal.isNegative())
            continue;
        const ATOM& atom = literal.getAtom();
        if (!atom.isAggregate()) {
            if (occursInLiteral(literal, t))
                return true;
        } else if (atom.getAggregate()->assignment && (atom.getAggregate()->lowerGuard == t)) {
            return true;
        }
    }
    return false;
}

void make_aggregate_aux_rules(ReadingContext& reading, ATOM& aggregateAtom, const CONJUNCTION& body,
                              const CONJUNCTION& extended)
{
    AGGREGATEFUNCTION& function = *aggregateAtom.getAggregate()->getFunction();
    std::vector<TERM> arguments;
    for (const LITERAL& literal : function.conjunction) {
        if (literal.getAtom().isAggregate())
            continue;
        for (const TERM& argument : literal.getAtom().getArguments()) {
            if (argument.isVariable()) {
                if (conjunction_contains_term(argument, arguments, aggregateAtom, body))
                    arguments.push_back(argument);
            } else if (argument.isComplex()) {
                for (const TERM& variable : variablesOf(argument))
                    if (conjunction_contains_term(variable, arguments, aggregateAtom, body))
                        arguments.push_back(variable);
            }
        }
    }
    for (const TERM& variable : function.variables)
        arguments.push_back(variable);

    std::string name = "aux#";
    AUX_RENUMBERING renumbering;
    for (const TERM& argument : arguments)
        aux_variable_name(argument, name, renumbering);
    for (const LITERAL& literal : extended) {
        const ATOM& atom = literal.getAtom();
        if (literal.isNegative())
            name += '!';
        name += '~';
        name += std::to_string(atom.getPredicate());
        if (!atom.isAggregate())
            for (const TERM& argument : atom.getArguments())
                aux_variable_name(argument, name, renumbering);
    }
    name += '|';
    name += std::to_string(arguments.size());

    const bool existed = predicateNames.find(name).second;
    ATOM auxiliary(name.c_str(), &arguments, PREDICATE_NAMES::IDB);
    if (!existed) {
        RULE rule = makeRule(std::vector<ATOM>{auxiliary}, &extended);
        add_rule(reading, rule);
    }
    CONJUNCTION condition;
    condition.add(LITERAL(auxiliary, false));
    function.conjunction = condition;
}

// Whether the one-literal condition of an aggregate can stay as it is: no
// argument other than the aggregation variables needs a binding.
bool conditionStandsAlone(const ATOM& aggregateAtom, const CONJUNCTION& extended)
{
    if (extended.size() != 1)
        return false;
    const AGGREGATEFUNCTION& function = *aggregateAtom.getAggregate()->getFunction();
    const ATOM& atom = extended[0].getAtom();
    if (atom.isAggregate())
        return true;
    for (const TERM& argument : atom.getArguments()) {
        if (argument.isComplex())
            return false;
        if (argument.isVariable() && !termIn(argument, function.variables))
            return false;
    }
    return true;
}

bool rewrite_rule_aggregates(AGGREGATE_ANALYSIS& analysis, CONJUNCTION& body)
{
    while (analysis.counter != 0) {
        bool handled = false;
        for (size_t i = 0; i < analysis.dependencies.size(); ++i) {
            std::vector<unsigned>& dependencies = analysis.dependencies[i];
            if (dependencies.empty())
                continue;
            bool ready = true;
            for (unsigned j : dependencies)
                if (!analysis.dependencies[j].empty())
                    ready = false;
            if (!ready)
                continue;
            for (unsigned j : dependencies) {
                const LITERAL& supplier = body[j];
                sortedInsert(analysis.extended[i].conjunction, supplier);
                analysis.binding[i].add(supplier);
                const std::vector<LITERAL> supplierBinding = analysis.binding[j].getLiterals();
                for (const LITERAL& literal : supplierBinding) {
                    sortedInsert(analysis.extended[i].conjunction, literal);
                    analysis.binding[i].add(literal);
                }
                --analysis.counter;
            }
            dependencies.clear();
            make_aggregate_aux_rules(analysis.reading, body[i].getAtom(), body,
                                     analysis.extended[i].conjunction);
            handled = true;
        }
        if (!handled)
            break;
    }
    return analysis.counter == 0;
}

} // namespace

void sortedInsert(CONJUNCTION& conjunction, const LITERAL& literal)
{
    const std::vector<LITERAL>& literals = conjunction.getLiterals();
    const size_t positives = conjunction.positiveCount();
    const bool negative = literal.isNegative();
    const size_t begin = negative ? positives : 0;
    const size_t end = negative ? literals.size() : positives;
    size_t position = end;
    for (size_t i = begin; i < end; ++i) {
        const int order = compare(literals[i].getAtom(), literal.getAtom());
        if (order == 0)
            return;
        if (order > 0 && position == end)
            position = i;
    }
    std::vector<LITERAL> ordered = literals;
    ordered.insert(ordered.begin() + std::ptrdiff_t(position), literal);
    conjunction.clear();
    for (LITERAL& item : ordered)
        conjunction.add(std::move(item));
}

void check_rule_aggregates(ReadingContext& reading, CONJUNCTION& body)
{
    std::vector<TERM> collected;
    bool hasAggregates = false;
    for (const LITERAL& literal : body) {
        const ATOM& atom = literal.getAtom();
        if (!atom.isAggregate())
            continue;
        hasAggregates = true;
        for (const TERM& variable : atom.getAggregate()->getFunction()->variables) {
            if (termIn(variable, collected))
                reading.error(
                    "Variables to be aggregated over can not be used in a different aggregate atom");
            else
                collected.push_back(variable);
        }
    }
    if (!hasAggregates)
        return;

    // Auxiliary rules pass through add_rule, which ends the statement's
    // variable numbering; the statement itself still needs it.
    const unsigned savedCount = reading.ruleVariableCount;
    const auto savedNames = reading.variableIndexByName;

    const size_t size = body.size();
    AGGREGATE_ANALYSIS analysis{reading};
    analysis.dependencies.resize(size);
    analysis.extended.resize(size);
    analysis.binding.resize(size);

    for (size_t i = 0; i < size; ++i) {
        ATOM& atom = body[i].getAtom();
        if (!atom.isAggregate())
            continue;
        if (!check_aggregation_variables(reading, atom, body)) {
            reading.error("Terms to be aggregated over must be free variables");
            continue;
        }
        const AGGREGATEFUNCTION& function = *atom.getAggregate()->getFunction();
        const CONJUNCTION condition = function.conjunction;
        for (const TERM& variable : collected) {
            if (termIn(variable, function.variables))
                continue;
            for (const LITERAL& literal : condition) {
                if (occursForChecks(reading, literal, variable)) {
                    reading.error(
                        "Variables to be aggregated over can not be used in a different aggregate atom");
                    break;
                }
            }
        }
        const unsigned before = analysis.counter;
        analysis.extended[i] = check_aggregate_conjunction_safety(body, condition, i, analysis);
        if (analysis.extended[i].ok && analysis.counter == before &&
            !conditionStandsAlone(atom, analysis.extended[i].conjunction))
            make_aggregate_aux_rules(reading, atom, body, analysis.extended[i].conjunction);
    }
    if (!rewrite_rule_aggregates(analysis, body))
        reading.error("Cyclic dependency among aggregates");

    reading.ruleVariableCount = savedCount;
    reading.variableIndexByName = savedNames;
}
