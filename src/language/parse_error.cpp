/*
 * Builds the error lines of the readers and keeps weak constraints to one format. parse_error
 * prints a prefix saying where the reading stands, then the message; reading_position and
 * readable_text supply the parts of that prefix, and neither changes the context.
 */
#include "language/parse_error.h"

#include <cstdio>
#include <string>
#include <string_view>

#include "language/reading_context.h"

void parse_error(const ReadingContext& reading, const std::string& message)
{
    if (reading.internalParserInvocation) {
        std::fputs("Internal parser invocation: ", stderr);
    } else {
        const ReaderSettings& settings = reading.settings;
        if (settings.verbose) {
            // A null path becomes "" first, since a string_view cannot be built from a null
            // pointer.
            std::fputs(readable_text(settings.programPath ? settings.programPath : "").c_str(), stderr);
            std::fputs(" (", stderr);
        }
        std::fputs(reading_position(reading).c_str(), stderr);
        if (settings.verbose)
            std::fputs(")", stderr);
        std::fputs(": ", stderr);
    }
    std::fputs(message.c_str(), stderr);
    std::fputs(".\n", stderr);
    std::fflush(stderr);
}

std::string reading_position(const ReadingContext& reading)
{
    const std::string line = "line " + std::to_string(reading.inputLineNumber);
    return reading.inputFileName && *reading.inputFileName
               ? readable_text(reading.inputFileName) + ": " + line
               : line;
}

std::string readable_text(std::string_view text)
{
    static const char hexDigits[] = "0123456789abcdef";
    std::string readable;
    readable.reserve(text.size());
    for (const char byte : text) {
        // Where char is signed, a byte such as 0xc3 would be negative and index outside hexDigits.
        const auto code = static_cast<unsigned char>(byte);
        if (code >= 0x20 && code < 0x7f) {
            readable += byte;
        } else {
            readable += "\\x";
            // High half first: carriage return, 13, gives digits 0 and 13, hence "\x0d".
            readable += hexDigits[code >> 4];
            readable += hexDigits[code & 15];
        }
    }
    return readable;
}

bool check_weight_format(ReadingContext& reading, int format)
{
    // Zero means no format yet, so callers pass a nonzero one. A mismatch leaves the stored format
    // unchanged.
    if (reading.weightFormat == 0) {
        reading.weightFormat = format;
        return true;
    }
    if (reading.weightFormat == format)
        return true;
    reading.error("Weak constraint has different weight-format than others");
    return false;
}
