#include "language/parse_error.h"

#include <cstdio>

#include "language/reading_context.h"

void parse_error(const ReadingContext& reading, const std::string& message)
{
    if (reading.internalParserInvocation) {
        std::fputs("Internal parser invocation: ", stderr);
    } else {
        const ReaderSettings& settings = reading.settings;
        if (settings.verbose)
            std::fprintf(stderr, "%s (", settings.programPath ? settings.programPath : "");
        if (reading.inputFileName && *reading.inputFileName)
            std::fprintf(stderr, "%s: ", reading.inputFileName);
        std::fprintf(stderr, "line %u", reading.inputLineNumber);
        if (settings.verbose)
            std::fputs(")", stderr);
        std::fputs(": ", stderr);
    }
    std::fputs(message.c_str(), stderr);
    std::fputs(".\n", stderr);
    std::fflush(stderr);
}

std::string readable_character(char c)
{
    return c == '\0' ? std::string("\\x00") : std::string(1, c);
}

bool check_weight_format(ReadingContext& reading, int format)
{
    if (reading.weightFormat == 0) {
        reading.weightFormat = format;
        return true;
    }
    if (reading.weightFormat == format)
        return true;
    reading.error("Weak constraint has different weight-format than others");
    return false;
}
