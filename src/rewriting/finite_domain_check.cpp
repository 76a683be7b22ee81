// Finite-domain check: refuses recursive rules whose grounding might not
// terminate.
//
// Two tests over the recursive rules of the cyclic components:
//  * Nesting levels.  p(f(X)) :- p(X).  puts a term one level deeper into
//    p's argument each round.  Every argument position gets a level, the
//    depth of the terms that can appear there, computed as a fixpoint over
//    the recursive rules; a level above (sum of the component's arities) x
//    (deepest term of its rules) means the depth grows without bound.
//  * Growing built-ins.  n(Y) :- n(X), #succ(X,Y).  produces ever larger
//    integers unless #maxint limits them; such a built-in is accepted only
//    when its inputs are bound by a predicate of a lower component, whose
//    extension is finite before this component is grounded.
#include "rewriting/finite_domain_check.h"

#include "representation/builtin.h"
#include "rewriting/clause_access.h"

#include <algorithm>
#include <map>
#include <set>
#include <unordered_map>
#include <vector>

using INPUT_RULE = TRULE<ATOM, TLITERAL<ATOM>>;

// One occurrence of a variable inside a function or list term that is an
// argument of an atom.
struct ARG_AND_NEST_LEVEL {
    uint64_t p_index;    // predicate of the atom
    uint64_t arg_index;  // 0-based argument position in the atom
    uint32_t nest_level; // 1 for a direct argument of the term, +1 per enclosing term
};

// The occurrences of one side (head or body) of a rule, by variable number.
struct NESTED_VARS {
    std::multimap<uint32_t, ARG_AND_NEST_LEVEL> records;

    // Records the variables below `term` one level deeper than `level` and
    // returns the deepest level + 1 reached.
    uint32_t addNestedVars(TERM term, uint32_t level, uint64_t predicate, uint64_t position);

    // Records one argument of an atom; returns its depth (0 when it is no
    // function or list term).
    uint32_t addArgument(TERM argument, uint64_t predicate, uint64_t position);
};

uint32_t NESTED_VARS::addNestedVars(TERM term, uint32_t level, uint64_t predicate, uint64_t position)
{
    uint32_t deepest = level + 1;
    for (TERM const argument : term.getComplex().arguments) {
        if (argument.isVariable())
            records.emplace(argument.getVariable(), ARG_AND_NEST_LEVEL{predicate, position, level + 1});
        else if (argument.isComplex())
            deepest = std::max(deepest, addNestedVars(argument, level + 1, predicate, position));
    }
    return deepest;
}

uint32_t NESTED_VARS::addArgument(TERM argument, uint64_t predicate, uint64_t position)
{
    if (!argument.isComplex())
        return 0;
    uint32_t depth = 1;
    for (TERM const inner : argument.getComplex().arguments) {
        if (inner.isVariable())
            records.emplace(inner.getVariable(), ARG_AND_NEST_LEVEL{predicate, position, 1});
        else if (inner.isComplex())
            depth = std::max(depth, addNestedVars(inner, 1, predicate, position));
    }
    return depth;
}

namespace {

using Levels = std::map<uint32_t, std::vector<int64_t>>;

int64_t levelAt(Levels const& levels, uint64_t predicate, uint64_t position)
{
    auto const found = levels.find(static_cast<uint32_t>(predicate));
    if (found == levels.end() || position >= found->second.size())
        return 0;
    return found->second[position];
}

bool isOrdinary(ATOM const& atom)
{
    return !atom.isBuiltin() && !atom.isAggregate();
}

uint32_t termDepth(TERM term)
{
    return term.isComplex() ? term.getComplex().getNestingLevel() : 0;
}

// The deepest level a variable of the rule's body reaches.
int64_t bodyLevel(uint32_t variable, NESTED_VARS const& body, INPUT_RULE const& rule, Levels const& levels)
{
    auto const [first, last] = body.records.equal_range(variable);
    bool const hasRecords = first != last;
    int64_t m = 0;
    if (hasRecords) {
        m = INT64_MAX;
        for (auto it = first; it != last; ++it)
            m = std::min(m, levelAt(levels, it->second.p_index, it->second.arg_index) -
                                int64_t(it->second.nest_level));
        if (m < 1)
            return m;
    }
    bool found = hasRecords;
    int64_t result = hasRecords ? m : INT64_MAX;
    if (auto const* conjunction = clause_access::bodyOf(rule))
        for (auto const& literal : clause_access::positivePart(*conjunction)) {
            ATOM const& atom = clause_access::atomOf(literal);
            if (!isOrdinary(atom))
                continue;
            auto const arguments = atom.getArguments();
            for (std::size_t a = 0; a < arguments.size(); ++a)
                if (arguments[a].isVariable() && arguments[a].getVariable() == variable) {
                    result = std::min(result, levelAt(levels, atom.getPredicate(), a));
                    found = true;
                }
        }
    return found ? result : 0;
}

void writeRule(std::ostream& out, INPUT_RULE const& rule)
{
    bool first = true;
    if (auto const* head = clause_access::headOf(rule))
        for (ATOM const& atom : *head) {
            if (!first)
                out << " v ";
            first = false;
            out << atom;
        }
    if (auto const* body = clause_access::bodyOf(rule)) {
        out << " :- ";
        first = true;
        for (auto const& literal : *body) {
            if (!first)
                out << ", ";
            first = false;
            if (clause_access::isNegative(literal))
                out << "not ";
            out << clause_access::atomOf(literal);
        }
    }
    out << ".\n";
}

void writeRefusal(std::ostream& out, INPUT_RULE const& rule, char const* advice)
{
    out << "Termination is not guaranteed because of rule:\n";
    writeRule(out, rule);
    out << advice << "\n";
}

char const* const ADVICE_NOFINITECHECK =
    "Use option -nofinitecheck in order to evaluate this program anyway.";
// The earlier dialect words it otherwise.
char const* adviceOnMaxint(ostrel::Dialect dialect)
{
    return dialect == ostrel::Dialect::Earlier ? "You need to set #maxint in order to evaluate this program."
                                               : "Set #maxint in order to evaluate this program.";
}

} // namespace

bool checkNestingLevels(DEPGRAPH<ATOM>& graph, const TermLimits& limits, uint32_t& componentOut,
                        uint32_t& ruleOut)
{
    if (limits.maxNesting != 0)
        return true;
    for (uint32_t c = 0; c < graph.componentCount(); ++c) {
        if (!graph.isCyclicComponent(c))
            continue;
        auto const recursive = graph.programs[c].recursiveRules();

        std::vector<NESTED_VARS> headSides(recursive.size());
        std::vector<NESTED_VARS> bodySides(recursive.size());
        uint32_t deepest = 0;
        for (std::size_t r = 0; r < recursive.size(); ++r) {
            INPUT_RULE const& rule = *recursive[r];
            if (auto const* head = clause_access::headOf(rule))
                for (ATOM const& atom : *head) {
                    auto const arguments = atom.getArguments();
                    for (std::size_t a = 0; a < arguments.size(); ++a)
                        deepest =
                            std::max(deepest, headSides[r].addArgument(arguments[a], atom.getPredicate(), a));
                }
            if (auto const* body = clause_access::bodyOf(rule))
                for (auto const& literal : *body) {
                    ATOM const& atom = clause_access::atomOf(literal);
                    if (!isOrdinary(atom))
                        continue;
                    auto const arguments = atom.getArguments();
                    for (std::size_t a = 0; a < arguments.size(); ++a)
                        deepest =
                            std::max(deepest, bodySides[r].addArgument(arguments[a], atom.getPredicate(), a));
                }
        }
        uint64_t aritySum = 0;
        for (uint32_t member : graph.components[c])
            aritySum += predicateNames.getArity(member);
        int64_t const limit = int64_t(aritySum) * deepest;
        if (deepest == 0 || limit == 0)
            continue;

        Levels levels;
        for (bool changed = true; changed;) {
            changed = false;
            for (std::size_t r = 0; r < recursive.size(); ++r) {
                INPUT_RULE const& rule = *recursive[r];
                auto const* head = clause_access::headOf(rule);
                if (head == nullptr)
                    continue;
                for (ATOM const& atom : *head) {
                    uint32_t const p = atom.getPredicate();
                    auto const arguments = atom.getArguments();
                    for (std::size_t a = 0; a < arguments.size(); ++a) {
                        TERM const argument = arguments[a];
                        if (!argument.isVariable() && !argument.isComplex())
                            continue;
                        // The head records of (p, a), over every head atom of p.
                        std::map<uint32_t, uint32_t> headNesting; // variable -> deepest nest level
                        for (auto const& [variable, record] : headSides[r].records)
                            if (record.p_index == p && record.arg_index == a) {
                                uint32_t& nest = headNesting[variable];
                                nest = std::max(nest, record.nest_level);
                            }
                        int64_t value;
                        if (!headNesting.empty()) {
                            value = 0;
                            for (auto const& [variable, nest] : headNesting)
                                value =
                                    std::max(value, bodyLevel(variable, bodySides[r], rule, levels) + nest);
                        } else if (argument.isVariable()) {
                            value = std::max<int64_t>(
                                bodyLevel(argument.getVariable(), bodySides[r], rule, levels), 0);
                        } else {
                            // A ground term: it cannot grow; its own depth.
                            value = termDepth(argument);
                        }
                        if (value > limit) {
                            componentOut = c;
                            ruleOut = static_cast<uint32_t>(r);
                            return false;
                        }
                        if (value > levelAt(levels, p, a)) {
                            auto& entry = levels[p];
                            if (entry.empty())
                                entry.assign(predicateNames.getArity(p), 0);
                            if (entry.size() <= a)
                                entry.resize(a + 1, 0);
                            entry[a] = value;
                            changed = true;
                        }
                    }
                }
            }
        }
    }
    return true;
}

namespace {

// True when some positive body literal from outside the components of the
// rule's head binds the variable directly.
bool checkRuleNesting(TERM variable, INPUT_RULE const& rule, DEPGRAPH<ATOM> const& graph)
{
    auto const* body = clause_access::bodyOf(rule);
    if (body == nullptr)
        return false;
    auto const* head = clause_access::headOf(rule);
    for (auto const& literal : clause_access::positivePart(*body)) {
        ATOM const& atom = clause_access::atomOf(literal);
        bool assignmentAggregate = false;
        if (atom.isBuiltin()) {
            BUILTIN_TYPE const* builtin = findBuiltin(atom.getPredicate());
            if (builtin == nullptr || builtin->getNeedToBeBound() != 0)
                continue;
        } else if (atom.isAggregate()) {
            if (!clause_access::isAssignmentAggregate(atom))
                continue;
            assignmentAggregate = true;
        }
        uint32_t const component = graph.getComponent(atom);
        bool sameAsHead = false;
        if (head != nullptr)
            for (ATOM const& h : *head)
                if (graph.getComponent(h) == component)
                    sameAsHead = true;
        if (sameAsHead)
            continue;
        if (assignmentAggregate) {
            // The aggregate's value is the guard variable; the set it is
            // computed from is finite.
            if (clause_access::aggregateGuardVariable(atom) == variable)
                return true;
            continue;
        }
        for (TERM const argument : atom.getArguments())
            if (argument == variable)
                return true;
    }
    return false;
}

} // namespace

bool finiteDomainCheck(DEPGRAPH<ATOM>& graph, const TermLimits& limits, std::ostream& out)
{
    uint32_t failedComponent = 0, failedRule = 0;
    if (!checkNestingLevels(graph, limits, failedComponent, failedRule)) {
        writeRefusal(out, *graph.programs[failedComponent].recursiveRules()[failedRule],
                     ADVICE_NOFINITECHECK);
        return false;
    }

    for (uint32_t c = 0; c < graph.componentCount(); ++c)
        for (INPUT_RULE const* rule : graph.programs[c].recursiveRules()) {
            auto const* body = clause_access::bodyOf(*rule);
            if (body == nullptr)
                continue;
            for (auto const& literal : clause_access::positivePart(*body)) {
                ATOM const& atom = clause_access::atomOf(literal);
                if (!atom.isBuiltin())
                    continue;
                BUILTIN_TYPE const* builtin = findBuiltin(atom.getPredicate());
                if (builtin == nullptr || !builtin->canProduceOutput() || !builtin->couldGrowUnlimited())
                    continue;
                bool const arithmetic = builtin->isArithmetic();
                bool const limited = arithmetic ? limits.maxInt != -1 : limits.maxList != 0;
                if (limited)
                    continue;

                auto const arguments = atom.getArguments();
                int inputs = builtin->getNeedToBeBound();
                if (inputs < 0)
                    inputs += static_cast<int>(arguments.size());
                bool passed = true;
                for (std::size_t a = 0; a < arguments.size() && passed; ++a) {
                    TERM const argument = arguments[a];
                    if (argument.isVariable()) {
                        std::size_t firstOccurrence = a;
                        for (std::size_t b = 0; b < a; ++b)
                            if (arguments[b] == argument) {
                                firstOccurrence = b;
                                break;
                            }
                        if (int(firstOccurrence) < inputs && !checkRuleNesting(argument, *rule, graph))
                            passed = false;
                    } else if (argument.isComplex() && !argument.isGround()) {
                        std::set<TERM> variables;
                        argument.getComplex().getComplexVars(variables);
                        for (TERM const variable : variables)
                            if (!checkRuleNesting(variable, *rule, graph)) {
                                passed = false;
                                break;
                            }
                    }
                }
                if (!passed) {
                    writeRefusal(out, *rule, arithmetic ? adviceOnMaxint(limits.dialect) : ADVICE_NOFINITECHECK);
                    return false;
                }
            }
        }
    return true;
}
