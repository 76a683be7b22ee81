#include "language/parse_error.h"

#include <cstdio>

#include "language/parser_state.h"

int weightFormat = 0;

void parse_error(const std::string& message)
{
    if (internalParserInvocation) {
        std::fputs("Internal parser invocation: ", stderr);
    } else {
        if (readerSettings.verbose)
            std::fprintf(stderr, "%s (", readerSettings.programPath ? readerSettings.programPath : "");
        if (inputFileName && *inputFileName)
            std::fprintf(stderr, "%s: ", inputFileName);
        std::fprintf(stderr, "line %u", inputLineNumber);
        if (readerSettings.verbose)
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

bool check_weight_format(int format)
{
    if (weightFormat == 0) {
        weightFormat = format;
        return true;
    }
    if (weightFormat == format)
        return true;
    parse_error("Weak constraint has different weight-format than others");
    ++parseErrors;
    return false;
}
