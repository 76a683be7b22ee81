// Text forms of planning atoms, literals and statements.
#include "frontends/planning/plan_types.h"

#include <ostream>
#include <sstream>

namespace ostrel::planning {

std::ostream& operator<<(std::ostream& out, const KATOM& atom)
{
    if (atom.negative)
        out << '-';
    out << atom.name;
    if (!atom.params.empty()) {
        out << '(';
        for (std::size_t i = 0; i < atom.params.size(); ++i)
            out << (i ? "," : "") << atom.params[i];
        out << ')';
    }
    return out;
}

void writeLiterals(std::ostream& out, const KLITERALS& literals)
{
    for (std::size_t i = 0; i < literals.size(); ++i) {
        if (i)
            out << ',';
        if (literals[i].naf)
            out << "not ";
        out << literals[i].atom;
    }
}

void writeStatement(std::ostream& out, const KRULE& rule, const PlanningProblem& problem)
{
    if (rule.head) {
        const bool fluent = problem.isFluent(rule.head->name);
        if (rule.declaration)
            out << (fluent ? "fluents: " : "actions: ");
        else if (rule.total)
            out << (fluent ? "total " : "executable ");
        else
            out << "caused ";
        out << *rule.head;
    } else {
        out << "caused false";
    }
    if (!rule.ifPart.empty()) {
        out << (rule.declaration ? " requires " : " if ");
        writeLiterals(out, rule.ifPart);
    }
    if (rule.declaration && rule.cost) {
        out << " costs ";
        if (problem.costLevelsUsed)
            out << *rule.cost;
        else
            out << rule.cost->substr(0, rule.cost->find(':'));
    }
    if (!rule.afterPart.empty()) {
        out << (rule.declaration ? " where " : " after ");
        writeLiterals(out, rule.afterPart);
    }
    out << '.';
}

std::string statementText(const KRULE& rule, const PlanningProblem& problem)
{
    std::ostringstream text;
    writeStatement(text, rule, problem);
    return text.str();
}

} // namespace ostrel::planning
