// Reading ".plan" inputs: one scanner buffer per input, the parser over it.
#include "frontends/planning/plan_reader.h"

#include "frontends/planning/plan_actions.h"

struct yy_buffer_state;
yy_buffer_state* planyy_create_buffer(std::FILE* file, int size);
yy_buffer_state* planyy_scan_bytes(const char* bytes, int length);
void planyy_switch_to_buffer(yy_buffer_state* buffer);
void planyy_delete_buffer(yy_buffer_state* buffer);
int planyyparse();

namespace ostrel::planning {

PlanParserActions* currentPlanActions = nullptr;

namespace {

constexpr int SCANNER_BUFFER_SIZE = 16384;

void parseBuffer(yy_buffer_state* buffer, PlanReadContext context)
{
    PlanParserActions actions(context);
    currentPlanActions = &actions;
    planyy_switch_to_buffer(buffer);
    planyyparse();
    planyy_delete_buffer(buffer);
    currentPlanActions = nullptr;
}

} // namespace

void readPlanFile(std::FILE* input, PlanReadContext context)
{
    parseBuffer(planyy_create_buffer(input, SCANNER_BUFFER_SIZE), context);
}

void readPlanText(std::string_view text, PlanReadContext context)
{
    parseBuffer(planyy_scan_bytes(text.data(), static_cast<int>(text.size())), context);
}

} // namespace ostrel::planning
