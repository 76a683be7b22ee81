// Translation of a planning problem into one program whose answer sets are
// the plans of the given length, run before grounding.
//
// Time points are facts: $time(0..n), $actiontime(0..n-1) and
// $nexttime(j,j+1).  Every statement becomes one time-stamped rule (see
// statement_translation.cpp); action costs become weak constraints over
// "$costs_" atoms; the limits on the number of actions per step become
// constraints; the goal becomes the rule "$goal :- <goal literals at n>"
// with the constraint ":- not $goal".  For
//     fluents: f.   actions: a.
//     always:  executable a.  caused f after a.
//     goal:    f? (1)
// the program is
//     a(T$1) v -a(T$1) :- $actiontime(T$1).
//     f(T$1) :- a(T$), $nexttime(T$,T$1).
//     $goal :- f(1).   :- not $goal.
// with the facts $time(0), $time(1), $actiontime(0), $nexttime(0,1); its one
// answer set holds a(0) and f(1): the plan "a".
#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <unordered_map>

#include "frontends/planning/translation.h"
#include "language/parser.h"
#include "language/safety.h"
#include "language/statement_limits.h"
#include "representation/errors.h"
#include "representation/gatom.h"
#include "rewriting/dependency_graph.h"

namespace ostrel::planning {

namespace {

bool startsUpperCase(const std::string& text)
{
    return !text.empty() && text[0] >= 'A' && text[0] <= 'Z';
}

bool knownPredicate(const std::string& name)
{
    const std::string negated = name[0] == '-' ? name : "-" + name;
    return predicateNames.find(name).second || predicateNames.find(negated).second;
}

PlanningOutcome checkBackgroundKnowledge(const PlanningProblem& problem, const Program& program)
{
    if (!program.inputWeakConstraints.empty())
        return PlanningOutcome::userError("Background knowledge must not contain weak constraints.");
    auto hasAggregate = [](const CONJUNCTION* body) {
        if (body)
            for (const LITERAL& literal : *body)
                if (literal.getAtom().getType() == PREDICATE_NAMES::AGGREGATE)
                    return true;
        return false;
    };
    for (const CONSTRAINT& constraint : program.inputConstraints)
        if (hasAggregate(&constraint.getBody()))
            return PlanningOutcome::userError("Background knowledge must not contain aggregates.");
    for (const RULE& rule : program.inputRules)
        if (hasAggregate(rule.getBody()))
            return PlanningOutcome::userError("Background knowledge must not contain aggregates.");

    DEPGRAPH<ATOM> graph(program.inputRules, {}, DG_PREDICATE_LEVEL | DG_NEGATION_AND_DISJUNCTION);
    for (uint32_t c = 0; c < graph.componentCount(); ++c)
        if (graph.negativeEdgeInside(c) || graph.disjunctiveEdgeInside(c)) {
            std::cerr << "Warning: Background knowledge is either unstratified or includes disjunction."
                      << std::endl;
            break;
        }

    for (uint32_t i = 0; i < problem.fluentNames.size(); ++i)
        if (knownPredicate(problem.fluentNames.getName(i)))
            return PlanningOutcome::userError(
                "Predicate names used in the background knowledge can not be used as fluent names.");
    for (uint32_t i = 0; i < problem.actionNames.size(); ++i)
        if (knownPredicate(problem.actionNames.getName(i)))
            return PlanningOutcome::userError(
                "Predicate names used in the background knowledge can not be used as action names.");
    return {};
}

// Whether an executable statement depends, through the actions of its if
// part, on its own action: a cycle among the edges "head action -> action
// of the if part" (a self-edge included).  Kahn's elimination of nodes
// without incoming edges leaves exactly the nodes on or behind a cycle.
bool actionDependenciesCyclic(const PlanningProblem& problem)
{
    const uint32_t n = problem.actionNames.size();
    std::vector<std::vector<uint32_t>> successors(n);
    std::vector<uint32_t> incoming(n, 0);
    for (const KRULE& statement : problem.planCausationRules) {
        if (!statement.head || statement.ifPart.empty())
            continue;
        auto [from, isAction] = problem.actionNames.find(statement.head->name);
        if (!isAction)
            continue;
        for (const KLITERAL& literal : statement.ifPart) {
            auto [to, found] = problem.actionNames.find(literal.atom.name);
            if (found && !literal.naf) {
                successors[from].push_back(to);
                ++incoming[to];
            }
        }
    }
    std::vector<uint32_t> ready;
    for (uint32_t a = 0; a < n; ++a)
        if (incoming[a] == 0)
            ready.push_back(a);
    uint32_t removed = 0;
    while (!ready.empty()) {
        const uint32_t a = ready.back();
        ready.pop_back();
        ++removed;
        for (uint32_t b : successors[a])
            if (--incoming[b] == 0)
                ready.push_back(b);
    }
    return removed != n;
}

std::string joinedParams(const std::vector<std::string>& params, const char* last)
{
    std::string text;
    for (const std::string& param : params)
        text += param + ",";
    return text + last;
}

// Action costs: the weak constraint over the "$costs_" atom and the rule
// that derives it from the executed action.
PlanningOutcome translateCosts(const PlanningProblem& problem, ReadingContext& reading)
{
    for (const KRULE& declaration : problem.planDeclarations) {
        if (!declaration.cost)
            continue;
        const std::string& cost = *declaration.cost;
        const std::size_t colon = cost.find(':');
        const std::string value = cost.substr(0, colon);
        const std::string level = colon == std::string::npos ? "" : cost.substr(colon + 1);
        const KATOM& action = *declaration.head;

        std::string costsAtom = "$costs_" + action.name + "(" + joinedParams(action.params, "T$");
        if (problem.costLevelsUsed)
            costsAtom += "," + level;
        costsAtom += "," + value + ")";

        std::ostringstream weak;
        weak << ":~ " << costsAtom;
        if (startsUpperCase(value))
            weak << ", 0 < " << value;
        if (startsUpperCase(level))
            weak << ", 0 < " << level;
        weak << ". [" << cost << "]";

        std::ostringstream rule;
        rule << costsAtom << " :- " << (action.negative ? "-" : "") << action.name << "("
             << joinedParams(action.params, "T$") << ")";
        if (!declaration.ifPart.empty()) {
            // The requires literals as declared, without time.
            rule << ", ";
            writeLiterals(rule, declaration.ifPart);
        }
        bool nextTime = cost.find("T$1") != std::string::npos;
        if (!declaration.afterPart.empty()) {
            rule << ", ";
            writeLiterals(rule, declaration.afterPart);
            for (const KLITERAL& literal : declaration.afterPart)
                for (const std::string& param : literal.atom.params)
                    nextTime = nextTime || param == "T$1";
        }
        if (nextTime)
            rule << ", $nexttime(T$,T$1)";
        rule << ".\n";

        WEAKCONSTRAINTS& weakConstraints = reading.program.inputWeakConstraints;
        const std::size_t weakBefore = weakConstraints.size();
        for (const std::string& text : {weak.str(), rule.str()}) {
            std::stringstream stream(text);
            if (!parse_text(reading, stream))
                return PlanningOutcome::userError("Error while translating declaration:\n   " +
                                                  statementText(declaration, problem));
        }
        // A weight or level that only grounding finds unusable (a variable
        // cost bound to a number too large) is reported on the declaration.
        if (weakConstraints.size() == weakBefore + 1)
            weakConstraints.back().origin = {declaration.position, statementText(declaration, problem)};
    }
    return {};
}

// With cyclic action dependencies every action is guessed freely at every
// step, and one that is not executable makes the plan fail: the executable
// statement of a becomes the definition of $exec_a.
void rewriteExecutability(PlanningProblem& problem)
{
    std::vector<KRULE> added;
    for (KRULE& statement : problem.planCausationRules) {
        if (!statement.head || statement.ifPart.empty() || !problem.isAction(statement.head->name))
            continue;
        KRULE guess;
        guess.total = true;
        guess.head = *statement.head;
        KRULE check;
        check.afterPart.push_back({false, *statement.head});
        KATOM exec{false, "$exec_" + statement.head->name, statement.head->params};
        check.afterPart.push_back({true, exec});
        statement.writtenHead = statement.head;
        statement.head = exec;
        statement.total = false;
        added.push_back(std::move(guess));
        added.push_back(std::move(check));
    }
    for (KRULE& statement : added)
        problem.planCausationRules.push_back(std::move(statement));
}

PlanningOutcome parseLimitText(const std::string& text, const char* tag, ReadingContext& reading)
{
    std::stringstream stream(text);
    if (!parse_text(reading, stream))
        internal_error(tag);
    return {};
}

std::string atomText(const std::string& name, const std::vector<std::string>& params)
{
    return name + "(" + joinedParams(params, "T") + ")";
}

// The limit constraints have a variable for each parameter of the actions
// they read, so in the earlier dialect, which holds at most
// EARLIER_MAX_STATEMENT_VARIABLES variables in a rule, an action with many
// parameters makes one that cannot be read.  That is the plan's limit, not
// a fault of the text: the run stops on the action, before any text is
// built, with the number of variables the constraint would have.
PlanningOutcome tooManyVariables(const PlanningProblem& problem, uint32_t action, const char* constraint,
                                 unsigned variables)
{
    std::ostringstream message;
    message << "Action " << problem.actionNames.getName(action) << " has "
            << problem.actionNames.getArity(action) - 1 << " parameters: " << constraint
            << " takes a constraint of " << variables << " variables, above the limit of "
            << EARLIER_MAX_STATEMENT_VARIABLES << " variables in a rule.";
    return PlanningOutcome::userError(message.str());
}

// At least `min` and at most `max` actions per step (0: no bound).
PlanningOutcome constrainNumberOfActions(const PlanningProblem& problem, unsigned min, unsigned max,
                                         ReadingContext& reading)
{
    // The count reads T, A and X1 to X<maxActionParams>; each action's
    // projection rule has fewer variables.
    const unsigned countVariables = problem.maxActionParams + 2;
    if (exceedsVariableLimit(reading, countVariables))
        for (uint32_t a = 0; a < problem.actionNames.size(); ++a)
            if (problem.actionNames.getArity(a) - 1 == problem.maxActionParams)
                return tooManyVariables(problem, a,
                                        "limiting the number of actions per step (-planminactions= or "
                                        "-planmaxactions=)",
                                        countVariables);
    std::ostringstream text;
    for (uint32_t a = 0; a < problem.actionNames.size(); ++a) {
        const std::string name = problem.actionNames.getName(a);
        const uint32_t params = problem.actionNames.getArity(a) - 1;
        text << "$proj_action(" << name << ",";
        for (uint32_t k = 1; k <= problem.maxActionParams; ++k)
            text << (k <= params ? "X" + std::to_string(k) : std::string("0")) << ",";
        text << "T) :- " << name << "(";
        for (uint32_t k = 1; k <= params; ++k)
            text << "X" << k << ",";
        text << "T).\n";
    }
    text << ":-$actiontime(T), not " << min << " <= #count{A";
    for (uint32_t k = 1; k <= problem.maxActionParams; ++k)
        text << ",X" << k;
    text << ":$proj_action(A";
    for (uint32_t k = 1; k <= problem.maxActionParams; ++k)
        text << ",X" << k;
    text << ",T)}";
    if (max > 0)
        text << "<= " << max;
    text << ".\n";
    return parseLimitText(text.str(), "constrainNumberOfActions", reading);
}

// At most one action instance per step: two instances of one action differ
// in some parameter, and two different actions never meet.
PlanningOutcome forbidConcurrency(const PlanningProblem& problem, ReadingContext& reading)
{
    // X<2p>, X<2p-2>, ..., X<2> for the first instance (odd: the second).
    auto variables = [](uint32_t p, uint32_t odd) {
        std::vector<std::string> names;
        for (uint32_t i = p; i >= 1; --i)
            names.push_back("X" + std::to_string(2 * i - odd));
        return names;
    };
    const uint32_t n = problem.actionNames.size();
    // Two instances of an action with p parameters take 2p variables and T;
    // an action with p and one with q take p + q + 1, never more than the
    // larger of the two actions' own constraints.
    for (uint32_t a = 0; a < n; ++a) {
        const unsigned variables = 2 * (problem.actionNames.getArity(a) - 1) + 1;
        if (exceedsVariableLimit(reading, variables))
            return tooManyVariables(
                problem, a, "allowing at most one action per step (noConcurrency or -planmaxactions=1)",
                variables);
    }
    std::ostringstream text;
    for (uint32_t a = 0; a < n; ++a) {
        const std::string name = problem.actionNames.getName(a);
        const uint32_t p = problem.actionNames.getArity(a) - 1;
        const std::string first = atomText(name, variables(p, 0));
        const std::string second = atomText(name, variables(p, 1));
        for (uint32_t i = p; i >= 1; --i)
            text << ":- " << first << ", " << second << ", X" << 2 * i << "!= X" << 2 * i - 1 << ".\n";
        for (uint32_t b = a + 1; b < n; ++b) {
            const uint32_t q = problem.actionNames.getArity(b) - 1;
            std::vector<std::string> params;
            for (uint32_t k = 2 * p + q; k > 2 * p; --k)
                params.push_back("X" + std::to_string(k));
            text << ":- " << first << ", " << atomText(problem.actionNames.getName(b), params) << ".\n";
        }
    }
    return parseLimitText(text.str(), "processNoConc", reading);
}

// The count of the actions of a step has the bounds -planminactions= and
// -planmaxactions= (when above 0) as numbers in its text, which must lie
// within the integer limit as every number of the program must.  Other
// numbers the translation writes are 0 or come from the plan files, whose
// reader holds them to the same limit; the time points are no text.
PlanningOutcome checkLimitsWithinMaxInt(unsigned min, unsigned max, int maxInt)
{
    if (maxInt < 0)
        return {};
    const auto limit = static_cast<unsigned>(maxInt);
    const bool minAbove = min > limit, maxAbove = max > limit;
    if (!minAbove && !maxAbove)
        return {};
    std::ostringstream message;
    if (minAbove)
        message << "-planminactions=" << min << (maxAbove ? " and " : "");
    if (maxAbove)
        message << "-planmaxactions=" << max;
    message << (minAbove && maxAbove ? " are" : " is") << " above the integer limit (-N= or #maxint) of "
            << limit << ": the limit must be at least " << std::max(min, max) << ".";
    return PlanningOutcome::userError(message.str());
}

PlanningOutcome limitActionsPerStep(const PlanningProblem& problem, const PlanningSettings& settings,
                                    ReadingContext& reading)
{
    const unsigned min = settings.planMinActions, max = settings.planMaxActions;
    if (min > 0 && max > 0 && min > max)
        return PlanningOutcome::userError("-planminactions: Minimum number of actions must be less than or "
                                          "equal to maximum number of actions per time.");
    if (min > 0 || max > 1) {
        if (PlanningOutcome outcome = checkLimitsWithinMaxInt(min, max, reading.program.maxInt); !outcome.ok())
            return outcome;
        return constrainNumberOfActions(problem, min, max, reading);
    }
    if (max == 1 && problem.actionNames.size() > 0)
        return forbidConcurrency(problem, reading);
    return {};
}

void decidePlanLength(const PlanningProblem& problem, PlanningSettings& settings, ReadingContext& reading)
{
    if (problem.goalPlanLength >= 0) {
        settings.planLength = problem.goalPlanLength;
    } else if (settings.planLength < 0) {
        settings.planLength = 0;
        std::cerr << "Warning: No plan length given. Plan length defaults to zero." << std::endl;
    }
    reading.maxIntInInput = std::max(reading.maxIntInInput, settings.planLength);
    const int maxInt = reading.program.maxInt;
    if (maxInt >= 0 && maxInt < settings.planLength)
        std::cerr << "Warning: #maxint is smaller than plan length." << std::endl;
}

void addTimeFacts(int length, VATOMSET& edb)
{
    for (int j = 0; j <= length; ++j) {
        edb.add(ATOM("$time", {TERM::integer(j)}, PREDICATE_NAMES::EDB));
        if (j < length) {
            edb.add(ATOM("$actiontime", {TERM::integer(j)}, PREDICATE_NAMES::EDB));
            edb.add(ATOM("$nexttime", {TERM::integer(j), TERM::integer(j + 1)}, PREDICATE_NAMES::EDB));
        }
    }
}

// The goal rule "$goal :- goal literals at time n" and ":- not $goal".
PlanningOutcome translateGoal(PlanningProblem& problem, int length, Program& program)
{
    if (problem.planGoal.empty())
        return PlanningOutcome::userError("No goal query has been specified.");
    const KLITERALS written = problem.planGoal;
    for (KLITERAL& literal : problem.planGoal) {
        if (!problem.isFluent(literal.atom.name))
            return PlanningOutcome::userError("Only fluent literals allowed in planning goal queries.");
        literal.atom.push_back_param(std::to_string(length));
    }

    CONSTRAINT goalConstraint;
    goalConstraint.add(LITERAL(ATOM("$goal", nullptr, PREDICATE_NAMES::IDB), true));
    program.inputConstraints.push_back(std::move(goalConstraint));

    CONJUNCTION body;
    std::unordered_map<std::string, uint32_t> variables;
    uint32_t variableCount = 0;
    for (const KLITERAL& literal : problem.planGoal) {
        std::vector<TERM> arguments;
        for (const std::string& param : literal.atom.params) {
            if (param[0] >= '0' && param[0] <= '9')
                arguments.push_back(TERM::integer(std::atoi(param.c_str())));
            else if (param == "_")
                arguments.push_back(TERM::variable(variableCount++));
            else if (startsUpperCase(param)) {
                auto [entry, inserted] = variables.try_emplace(param, variableCount);
                if (inserted)
                    ++variableCount;
                arguments.push_back(TERM::variable(entry->second));
            } else
                arguments.push_back(TERM::constant(param));
        }
        if (literal.atom.negative) {
            ATOM atom("-" + literal.atom.name, &arguments, PREDICATE_NAMES::UNKNOWN);
            program.stronglyNegatedPredicates.insert(atom.getPredicate());
            body.add(LITERAL(std::move(atom), literal.naf));
        } else {
            body.add(LITERAL(ATOM(literal.atom.name, &arguments, PREDICATE_NAMES::IDB), literal.naf));
        }
    }
    if (!isBodySafe(body)) {
        std::ostringstream message;
        message << "Goal query is not safe:\n   ";
        writeLiterals(message, written);
        message << "? (" << length << ")";
        return PlanningOutcome::userError(message.str());
    }
    DISJUNCTION head;
    head.push_back(ATOM("$goal", nullptr, PREDICATE_NAMES::IDB));
    program.inputRules.emplace_back(&head, &body);
    return {};
}

} // namespace

PlanningOutcome translatePlanningProblem(PlanningProblem& problem, PlanningSettings& settings,
                                         ReadingContext& reading)
{
    Program& program = reading.program;
    if (PlanningOutcome outcome = checkBackgroundKnowledge(problem, program); !outcome.ok())
        return outcome;
    const bool cyclic = actionDependenciesCyclic(problem);
    if (PlanningOutcome outcome = translateCosts(problem, reading); !outcome.ok())
        return outcome;
    if (cyclic)
        rewriteExecutability(problem);
    for (KRULE& statement : problem.planCausationRules) {
        addDeclarationGuards(statement, problem, settings);
        if (PlanningOutcome outcome = translateCausationRule(statement, problem, settings, reading);
            !outcome.ok())
            return outcome;
    }
    if (PlanningOutcome outcome = limitActionsPerStep(problem, settings, reading); !outcome.ok())
        return outcome;
    decidePlanLength(problem, settings, reading);
    addTimeFacts(settings.planLength, program.EDB);
    if (PlanningOutcome outcome = translateGoal(problem, settings.planLength, program); !outcome.ok())
        return outcome;
    // Both atoms get ground-atom indices even when grounding derives
    // neither; the checks after grounding look them up.
    GATOM(ATOM("$abs", nullptr, PREDICATE_NAMES::IDB));
    GATOM(ATOM("$goal", nullptr, PREDICATE_NAMES::IDB));
    return {};
}

} // namespace ostrel::planning
