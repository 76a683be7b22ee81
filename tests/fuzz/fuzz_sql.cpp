// Fuzz target of the SQL reader: the input is read as a ".sql" file into a
// fresh program.  Refusals end with the front-end's statuses (1, 2, 4, 8, 9,
// and 5 for its consistency checks).
#include <cstddef>
#include <cstdint>

#include "child_run.h"
#include "frontends/sql/sql_frontend.h"
#include "language/parser_state.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    runInChild(
        [&] {
            Program program;
            startReading(program, ReaderSettings{"ostrel", 0});
            internalParserInvocation = false;
            inputFileName = "fuzz.sql";
            inputLineNumber = 1;
            SqlProgramRecord record;
            const SqlOutcome outcome = readSqlText(reinterpret_cast<const char*>(data), size, record);
            stopReading();
            return outcome.status;
        },
        {0, 1, 2, 4, 5, 8, 9}, ChildLimits{});
    return 0;
}
