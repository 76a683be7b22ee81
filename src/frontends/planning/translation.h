// The translation of a planning problem into a program, run before
// grounding, and the translation of its single statements.
#pragma once

#include <string>

#include "frontends/planning/plan_types.h"
#include "language/reading_context.h"
#include "representation/program.h"

namespace ostrel::planning {

// How a step of the planning front-end ended: status 0 lets the run go on;
// any other status ends the run with it, after `message` and a line end on
// standard error.
struct PlanningOutcome {
    int status = 0;
    std::string message;

    bool ok() const { return status == 0; }
    static PlanningOutcome userError(std::string text) { return {1, std::move(text)}; }
};

// Checks the background knowledge (the program of the reading, read so far)
// and adds the planning rules, the time facts, the goal rule and the goal
// constraint to it, the rules as generated text through the reading's parser;
// interns the ground atoms "$abs" and "$goal".  Sets settings.planLength to
// the length used and raises the reading's `maxIntInInput` to it.  Parse
// errors of the generated text are printed as they occur.  A generated text
// that must always parse and does not is an internal error.
PlanningOutcome translatePlanningProblem(PlanningProblem& problem, PlanningSettings& settings,
                                         ReadingContext& reading);

// The "requires" literals of the declarations of the atoms a statement
// names, added to its if part where its variables need them.
void addDeclarationGuards(KRULE& statement, const PlanningProblem& problem, const PlanningSettings& settings);

// The time-stamped rule text of one statement (after its guards), run
// through the reading's parser into its program.  Changes the statement in
// place.
PlanningOutcome translateCausationRule(KRULE& statement, const PlanningProblem& problem,
                                       const PlanningSettings& settings, ReadingContext& reading);

// The rule text translateCausationRule would parse (the statement is changed
// in place as there); the empty text with a failed outcome when an action
// stands in the if part of a statement whose head is no action.
PlanningOutcome causationRuleText(KRULE& statement, const PlanningProblem& problem,
                                  const PlanningSettings& settings, std::string& text);

} // namespace ostrel::planning
