// Fuzz target of the planning reader: the input is read as one ".plan" file
// into a fresh program, and the problem it holds is translated into rules
// (which runs the rule-language parser over the generated text).  The input's
// length picks the action language, K or C, so that a seed is read as it is
// and its mutations visit both.  Statuses: 0 (parse errors are counted, not
// fatal), 1 (a refused translation, a predicate with two arities) and 2 (the
// scanner's resource failures).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string_view>

#include "child_run.h"
#include "frontends/planning/planning.h"
#include "language/parser_state.h"

using ostrel::planning::PlanningSession;
using ostrel::planning::PlanningSettings;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    runInChild(
        [&] {
            PlanningSettings settings;
            settings.languageC = size % 2 == 1;
            std::ostringstream out;
            PlanningSession session(settings, stdin, out);
            Program program;
            int maxIntInInput = 0;
            startReading(program, ReaderSettings{"ostrel", 0});
            internalParserInvocation = false;
            inputFileName = "fuzz.plan";
            inputLineNumber = 1;
            session.readPlanText(std::string_view(reinterpret_cast<const char*>(data), size), program.maxInt,
                                 maxIntInInput);
            stopReading();
            // As in a run: parse errors end it before the translation.
            if (parseErrors != 0)
                return 0;
            internalParserInvocation = true;
            return session.translate(program).status;
        },
        {0, 1, 2}, ChildLimits{});
    return 0;
}
