// Text forms of planning atoms, literals and statements.
#include "frontends/planning/plan_types.h"

#include <ostream>
#include <sstream>
#include <string>

namespace ostrel::planning {

namespace {

// An atom and a list of literals, each parameter written as `show` gives it.
template <class Show>
void writeAtomShowing(std::ostream& out, const KATOM& atom, Show show)
{
    if (atom.negative)
        out << '-';
    out << atom.name;
    if (!atom.params.empty()) {
        out << '(';
        for (std::size_t i = 0; i < atom.params.size(); ++i)
            out << (i ? "," : "") << show(atom.params[i]);
        out << ')';
    }
}

// The callback sees parameters only; signs, names and "not " are written unchanged. It may return
// a reference, which is used up before the next parameter is read.
template <class Show>
void writeLiteralsShowing(std::ostream& out, const KLITERALS& literals, Show show)
{
    for (std::size_t i = 0; i < literals.size(); ++i) {
        if (i)
            out << ',';
        if (literals[i].naf)
            out << "not ";
        writeAtomShowing(out, literals[i].atom, show);
    }
}

// Identity callback for the plain text form, so the time keyword stays "T$1" here.
const std::string& asTranslated(const std::string& param)
{
    return param;
}

// The time keyword's parameter, as the translation writes it.
const std::string TIME_PARAMETER = "T$1";

// A parameter or cost value of a statement as the user wrote it.
const std::string& shownParameter(const std::string& param, const KRULE& rule)
{
    // Static because the function returns a reference, which must outlive the call.
    static const std::string timeKeyword = "time";
    if (param == TIME_PARAMETER)
        return timeKeyword;
    // The first matching pair wins; a parameter without a pair, such as a constant or number,
    // falls through unchanged.
    for (const auto& [generated, shown] : rule.guardVariableNames)
        if (param == generated)
            return shown;
    return param;
}

void writeShownAtom(std::ostream& out, const KATOM& atom, const KRULE& rule)
{
    // The explicit return type keeps the lambda from copying each parameter string.
    writeAtomShowing(out, atom, [&rule](const std::string& param) -> const std::string& {
        return shownParameter(param, rule);
    });
}

void writeShownLiterals(std::ostream& out, const KLITERALS& literals, const KRULE& rule)
{
    writeLiteralsShowing(out, literals, [&rule](const std::string& param) -> const std::string& {
        return shownParameter(param, rule);
    });
}

} // namespace

std::ostream& operator<<(std::ostream& out, const KATOM& atom)
{
    writeAtomShowing(out, atom, asTranslated);
    return out;
}

void writeLiterals(std::ostream& out, const KLITERALS& literals)
{
    writeLiteralsShowing(out, literals, asTranslated);
}

void writeStatement(std::ostream& out, const KRULE& rule, const PlanningProblem& problem)
{
    // The head from before the renaming takes precedence, so an executable statement shows its
    // action. Null means neither is set, which prints as "caused false".
    const KATOM* head = rule.writtenHead ? &*rule.writtenHead : rule.head ? &*rule.head : nullptr;
    if (head) {
        // A head name that is not a declared fluent is worded as an action.
        const bool fluent = problem.isFluent(head->name);
        if (rule.declaration)
            out << (fluent ? "fluents: " : "actions: ");
        else if (rule.total || rule.writtenHead)
            out << (fluent ? "total " : "executable ");
        else
            out << "caused ";
        writeShownAtom(out, *head, rule);
    } else {
        out << "caused false";
    }
    if (!rule.ifPart.empty()) {
        out << (rule.declaration ? " requires " : " if ");
        writeShownLiterals(out, rule.ifPart, rule);
    }
    if (rule.declaration && rule.cost) {
        // With "2:1" the colon is at 1: the value is "2" and, when cost levels are used, ":1"
        // follows. Each substr result is a temporary that shownParameter may return by reference,
        // so it has to be printed within the same expression.
        const std::size_t colon = rule.cost->find(':');
        out << " costs " << shownParameter(rule.cost->substr(0, colon), rule);
        if (problem.costLevelsUsed)
            out << ':' << shownParameter(rule.cost->substr(colon + 1), rule);
    }
    // For a declaration this comes after the costs, giving the order requires, costs, where.
    if (!rule.afterPart.empty()) {
        out << (rule.declaration ? " where " : " after ");
        writeShownLiterals(out, rule.afterPart, rule);
    }
    out << '.';
}

std::string statementText(const KRULE& rule, const PlanningProblem& problem)
{
    // Going through writeStatement keeps the string identical to the streamed form, final period
    // included and no newline.
    std::ostringstream text;
    writeStatement(text, rule, problem);
    return text.str();
}

} // namespace ostrel::planning
