// Reading ".plan" inputs: one scanner per input, the parser over it.
#include "frontends/planning/plan_reader.h"

#include "frontends/planning/plan_actions.h"

namespace ostrel::planning {

void readPlanFile(std::FILE* input, PlanReadContext context)
{
    PlanParserActions actions(context);
    parsePlanInput(actions, input, {});
}

void readPlanText(std::string_view text, PlanReadContext context)
{
    PlanParserActions actions(context);
    parsePlanInput(actions, nullptr, text);
}

} // namespace ostrel::planning
