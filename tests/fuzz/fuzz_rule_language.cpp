// Fuzz target of the rule-language reader: the input is read as a program
// file, then the stored program is printed back.  Parse errors are counted
// and reported, never fatal; a predicate used with two arities ends the run
// with status 1.
#include <cstddef>
#include <cstdint>
#include <sstream>

#include "child_run.h"
#include "driver/dumps.h"
#include "driver/options.h"
#include "language/parser.h"
#include "language/parser_state.h"

struct yy_buffer_state;
yy_buffer_state* yy_scan_bytes(const char* bytes, int length);
void yy_delete_buffer(yy_buffer_state* buffer);

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    runInChild(
        [&] {
            Program program;
            startReading(program, ReaderSettings{"ostrel", 0});
            internalParserInvocation = false;
            inputFileName = "fuzz.lp";
            inputLineNumber = 1;
            yy_buffer_state* buffer = yy_scan_bytes(reinterpret_cast<const char*>(data), int(size));
            yyparse();
            yy_delete_buffer(buffer);
            stopReading();
            std::ostringstream out;
            printProgramDumps(out, program, ~0u, OutputSettings());
            return 0;
        },
        {0, 1, 2}, ChildLimits{});
    return 0;
}
