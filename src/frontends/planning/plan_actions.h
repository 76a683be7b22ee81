// The semantic actions of the plan parser: the checks of declarations and
// statements, and what they record in the planning problem.
//
// Every message is a parse error: printed through `parse_error` with the
// reading's file and line, counted in its `parseErrors`, and the statement is
// recorded all the same (the run stops after reading, before translating).
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "frontends/planning/plan_reader.h"

namespace ostrel::planning {

class PlanParserActions {
public:
    explicit PlanParserActions(PlanReadContext context) : ctx(context) {}

    // A counted parse error.
    void error(const std::string& message);
    ReadingContext& reading() { return ctx.reading; }

    // Section headers.
    void beginDeclarations(int section) { ctx.problem.declarationSection = section; }
    void beginStatements(bool initial) { ctx.problem.inInitialSection = initial; }
    void allowTimeKeyword(bool allowed) { ctx.problem.timeKeywordAllowed = allowed; }

    // Terms and numbers.  `number` is the decimal text of a number token.
    int numberValue(const char* digits);
    int maxIntValue();
    std::string numberTerm(int value);
    std::string timeTerm();
    std::string costName(const char* name);

    // Literals.
    KLITERAL negatedLiteral(KATOM atom);
    static KLITERAL builtin(const char* name, std::initializer_list<std::string> params);

    // Declarations: the atom, its "requires" literals, the cost text (empty:
    // no costs part) and the "where" literals.
    void declaration(const KATOM& atom, const KLITERALS& requiresPart, const std::string* costText,
                     const KLITERALS& wherePart);
    // A cost of one value (level 1) or of a value and a level.
    std::string cost(const std::string& value, const std::string* level);

    // Statements, by kind; `ifPart` and `afterPart` are the if-after part.
    void caused(const KATOM* head, const KLITERALS& ifPart, const KLITERALS& afterPart);
    void fact(const KATOM& atom);
    void nonexecutable(const KLITERALS& actions, const KLITERALS& ifPart, const KLITERALS& afterPart);
    void forbidden(const KLITERALS& literals, const KLITERALS& afterPart);
    void executable(const KATOM& action, const KLITERALS& ifPart, const KLITERALS& afterPart);
    void inertial(const KLITERALS& literals, const KLITERALS& ifPart, const KLITERALS& afterPart);
    void total(const KATOM& fluent, const KLITERALS& ifPart, const KLITERALS& afterPart);
    void defaults(const KLITERALS& literals);
    void noConcurrency();
    void securePlan();

    // The goal query; `length` is null for a query without "(n)".
    void goal(const KLITERALS& literals, const int* length);

private:
    void declareActionOrFluent(const KATOM& atom, const KLITERALS& requiresPart, const std::string* costText,
                               const KLITERALS& wherePart);
    void addCausationRule(const KATOM* head, const KLITERALS& ifPart, const KLITERALS& afterPart, bool total);
    // A declared fluent or action used with another number of parameters.
    void checkParameterCount(const KATOM& atom);
    void checkParameterCounts(const KLITERALS& literals);
    void checkNotNegated(const KLITERALS& literals, const char* form);

    PlanReadContext ctx;
};

// Parses one input with a scanner of its own, which reports through the
// actions too: the file, or the text when the file is null.  The scanner's
// resource failures end the process with status 2.
void parsePlanInput(PlanParserActions& actions, std::FILE* file, std::string_view text);

} // namespace ostrel::planning
