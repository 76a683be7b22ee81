// Translation of one planning statement into one rule of the rule language.
//
// Time is the last argument of every fluent and action atom.  A statement
// speaks about the state at time T$1 (the time an action is executed, for
// an action head); its after part about the time T$ before, joined to T$1
// by "$nexttime"; a statement of the initial state uses the time 0.  With
//     fluents: at(X) requires loc(X).     actions: go(X) requires loc(X).
//     always:  executable go(X) if not at(X).
//              caused at(X) after go(X).
// the guard step adds loc(X) for the head go(X) and again for the
// default-negated at(X), whose variable no positive literal would bind:
//     go(X,T$1) v -go(X,T$1) :- not at(X,T$1),loc(X),loc(X), $actiontime(T$1).
//     at(X,T$1) :- go(X,T$), $nexttime(T$,T$1).
// A headless statement with only an after part ("nonexecutable go(X) if
// at(X).") derives the atom "$abs", which marks a failed plan, except for
// optimistic plans, where it stays a constraint.
//
// The rule parsed from a statement keeps the time it speaks about as its
// stage (ClauseStage), for the secure check: grounding may leave nothing of
// that time in a constraint.  With g a fact at every time,
//     forbidden g after -f.   becomes   :- g(T$1), -f(T$), $nexttime(T$,T$1).
// whose instance is ":- -f(0).", a constraint on the state after time 0 that
// names time 0 only.  A statement with an after part speaks about a later
// state; one of every state ("forbidden g.") about the state at T$1.
#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "frontends/planning/translation.h"
#include "language/parser.h"

namespace ostrel::planning {

namespace {

constexpr std::string_view EXEC_PREFIX = "$exec_";

bool startsUpperCase(const std::string& text)
{
    return !text.empty() && text[0] >= 'A' && text[0] <= 'Z';
}

// Whether a statement's head is an action (or "$exec_" of one): the head
// speaks about the time of the action, the state before its effects.
bool actionHeaded(const KRULE& statement, const PlanningProblem& problem)
{
    return statement.head && (problem.isAction(statement.head->name) ||
                              std::string_view(statement.head->name).starts_with(EXEC_PREFIX));
}

// The declaration of a name; "$exec_a" stands for the action a.
const KRULE* declarationOf(const std::string& name, const PlanningProblem& problem)
{
    std::string_view declared = name;
    if (declared.starts_with(EXEC_PREFIX))
        declared.remove_prefix(EXEC_PREFIX.size());
    auto found = problem.declarationByName.find(std::string(declared));
    return found == problem.declarationByName.end() ? nullptr : &problem.planDeclarations[found->second];
}

// Names the variables of requires literals that the declared atom lacks.
// Each guarded atom (by name and parameters) of a statement gets a number of
// its own, so the variables of different atoms stay apart; the "$" keeps
// them apart from the user's variables, which cannot contain it.  Messages
// show such a variable as the requires variable, "_", the declared name and
// the atom's parameters: V$Y$1 guarding at(B) shows as Y_atB.
class GuardVariables {
public:
    explicit GuardVariables(KRULE& statement) : statement(statement) {}

    std::string name(const std::string& variable, const KATOM& atom, const std::string& declaredName)
    {
        auto [entry, inserted] = atoms.try_emplace({atom.name, atom.params}, atoms.size() + 1);
        std::string generated = "V$" + variable + "$" + std::to_string(entry->second);
        std::string shown = variable + "_" + declaredName;
        for (const std::string& param : atom.params)
            shown += param;
        auto& names = statement.guardVariableNames;
        if (std::find_if(names.begin(), names.end(), [&](const auto& n) { return n.first == generated; }) ==
            names.end())
            names.emplace_back(generated, std::move(shown));
        return generated;
    }

private:
    KRULE& statement;
    std::map<std::pair<std::string, std::vector<std::string>>, std::size_t> atoms;
};

// The strong complement of an atom as rule text, never with two signs.
std::string complementText(const KATOM& atom)
{
    KATOM complement = atom;
    complement.negative = !atom.negative;
    std::ostringstream text;
    text << complement;
    return text.str();
}

} // namespace

void addDeclarationGuards(KRULE& statement, const PlanningProblem& problem, const PlanningSettings& settings)
{
    // The atoms whose variables may need the declaration's requires literals:
    // the head, and the literals that do not bind their variables themselves.
    std::vector<KATOM> guarded;
    if (statement.head)
        guarded.push_back(*statement.head);
    for (const KLITERAL& literal : statement.ifPart)
        if (problem.isFluent(literal.atom.name) && (literal.naf || (settings.languageC && statement.head)))
            guarded.push_back(literal.atom);
    for (const KLITERAL& literal : statement.afterPart)
        if ((problem.isAction(literal.atom.name) || problem.isFluent(literal.atom.name)) && literal.naf)
            guarded.push_back(literal.atom);

    GuardVariables variables(statement);
    for (const KATOM& atom : guarded) {
        const KRULE* declaration = declarationOf(atom.name, problem);
        if (!declaration)
            continue;
        const std::vector<std::string>& declared = declaration->head->params;
        for (const KLITERAL& requirement : declaration->ifPart) {
            KLITERAL guard{requirement.naf, {requirement.atom.negative, requirement.atom.name, {}}};
            for (const std::string& param : requirement.atom.params) {
                std::size_t i = 0;
                while (i < declared.size() && i < atom.params.size() && declared[i] != param)
                    ++i;
                if (i < declared.size() && i < atom.params.size())
                    guard.atom.push_back_param(atom.params[i]);
                else if (!startsUpperCase(param))
                    guard.atom.push_back_param(param);
                else
                    guard.atom.push_back_param(variables.name(param, atom, declaration->head->name));
            }
            statement.ifPart.push_back(std::move(guard));
        }
    }
}

PlanningOutcome causationRuleText(KRULE& statement, const PlanningProblem& problem,
                                  const PlanningSettings& settings, std::string& text)
{
    KRULE& s = statement;
    const std::string t = s.initial ? "0" : "T$1";
    const bool headIsAction = actionHeaded(s, problem);

    std::ostringstream head;
    if (s.head) {
        s.head->push_back_param(t);
        head << *s.head;
        if (s.total)
            head << " v " << complementText(*s.head);
    }

    std::ostringstream body;
    for (KLITERAL& literal : s.ifPart) {
        const bool action = problem.isAction(literal.atom.name);
        if (!action && !problem.isFluent(literal.atom.name))
            continue;
        if (action && !headIsAction)
            return PlanningOutcome::userError("Actions must not be used in the if-part of causation rules.");
        if (settings.languageC && s.head) {
            // In C "caused f if g" reads "f holds unless -g is caused".
            literal.naf = !literal.naf;
            literal.atom.negative = !literal.atom.negative;
        }
        literal.atom.push_back_param(t);
    }
    writeLiterals(body, s.ifPart);
    for (KLITERAL& literal : s.afterPart) {
        const std::string& name = literal.atom.name;
        if (problem.isAction(name) || problem.isFluent(name) ||
            std::string_view(name).starts_with(EXEC_PREFIX))
            literal.atom.push_back_param("T$");
    }
    if (!s.ifPart.empty() && !s.afterPart.empty())
        body << ", ";
    writeLiterals(body, s.afterPart);
    if (!s.ifPart.empty() || !s.afterPart.empty())
        body << ", ";
    if (!s.afterPart.empty())
        body << "$nexttime(T$," << t << ")";
    else if (headIsAction)
        body << "$actiontime(" << t << ")";
    else
        body << "$time(" << t << ")";

    std::string headText = head.str();
    if (!s.head && s.ifPart.empty() && !settings.optimistic())
        headText = "$abs";
    text = headText + " :- " + body.str() + ".";
    return {};
}

namespace {

// The stage of a clause parsed from a statement of every state: the value
// of T$1, the variable of its literal "$time(T$1)".
ClauseStage timeVariableStage(const CONJUNCTION* body)
{
    if (body)
        for (const LITERAL& literal : *body) {
            const ATOM& atom = literal.getAtom();
            if (!literal.isNegative() && !atom.isAggregate() && atom.getArity() == 1 &&
                std::string_view(atom.getPredicateName()) == "$time" && atom.getArgument(0).isVariable())
                return {ClauseStage::Kind::OfVariable, atom.getArgument(0).getVariable()};
        }
    return {};
}

// The stage of the clauses parsed from a statement (see the file note).
// Statements of the initial state need none, nor do those of actions: the
// literals left of them after grounding name their time.
ClauseStage statementStage(const KRULE& statement, bool headIsAction, const CONJUNCTION* body)
{
    if (!statement.afterPart.empty())
        return {ClauseStage::Kind::Later, 0};
    if (statement.initial || headIsAction)
        return {};
    return timeVariableStage(body);
}

} // namespace

PlanningOutcome translateCausationRule(KRULE& statement, const PlanningProblem& problem,
                                       const PlanningSettings& settings, ReadingContext& reading)
{
    const std::string shown = statementText(statement, problem);
    const bool headIsAction = actionHeaded(statement, problem);
    std::string text;
    PlanningOutcome outcome = causationRuleText(statement, problem, settings, text);
    if (!outcome.ok())
        return outcome;
    Program& program = reading.program;
    const std::size_t rulesBefore = program.inputRules.size(), constraintsBefore = program.inputConstraints.size();
    std::stringstream stream(text);
    if (!parse_text(reading, stream))
        return PlanningOutcome::userError("Error while translating rule:\n   " + shown);
    for (std::size_t r = rulesBefore; r < program.inputRules.size(); ++r) {
        RULE& rule = program.inputRules[r];
        rule.stage = statementStage(statement, headIsAction, rule.getBody());
    }
    for (std::size_t c = constraintsBefore; c < program.inputConstraints.size(); ++c) {
        CONSTRAINT& constraint = program.inputConstraints[c];
        constraint.stage = statementStage(statement, headIsAction, &constraint.getBody());
    }
    return {};
}

} // namespace ostrel::planning
