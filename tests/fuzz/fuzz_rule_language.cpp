// Fuzz target of the rule-language reader: the input is read as a program
// file with a fresh reading context, then the stored program is printed back.
// Parse errors are counted and reported, never fatal; a predicate used with
// two arities ends the run with status 1.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>

#include "child_run.h"
#include "driver/dumps.h"
#include "driver/options.h"
#include "language/parser.h"
#include "language/reading_context.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    runInChild(
        [&] {
            Program program;
            ReadingContext reading(program, ReaderSettings{"ostrel", 0});
            reading.internalParserInvocation = false;
            reading.inputFileName = "fuzz.lp";
            reading.inputLineNumber = 1;
            // A file in memory: NUL bytes and all, and no end mark.
            std::string text(reinterpret_cast<const char*>(data), size);
            if (FILE* input = fmemopen(text.data(), text.size(), "r")) {
                parse_rule_input(reading, input);
                std::fclose(input);
            }
            std::ostringstream out;
            printProgramDumps(out, program, ~0u, OutputSettings());
            return 0;
        },
        {0, 1, 2}, ChildLimits{});
    return 0;
}
