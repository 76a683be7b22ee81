// The shared error line and the weight-format check.
#include <string>

#include <gtest/gtest.h>

#include "language/parse_error.h"
#include "language/parser_state.h"

namespace {

std::string error_line(int verboseFlag, const char* file, bool internal, const char* message)
{
    readerSettings = ReaderSettings{"solver", verboseFlag};
    inputFileName = file;
    inputLineNumber = 3;
    internalParserInvocation = internal;
    ::testing::internal::CaptureStderr();
    parse_error(message);
    std::string line = ::testing::internal::GetCapturedStderr();
    readerSettings = ReaderSettings{};
    internalParserInvocation = true;
    return line;
}

} // namespace

TEST(ParseError, LineForms)
{
    EXPECT_EQ(error_line(0, "a.lp", false, "syntax error"), "a.lp: line 3: syntax error.\n");
    EXPECT_EQ(error_line(1, "a.lp", false, "syntax error"), "solver (a.lp: line 3): syntax error.\n");
    EXPECT_EQ(error_line(0, "", false, "syntax error"), "line 3: syntax error.\n");
    EXPECT_EQ(error_line(1, "", false, "m"), "solver (line 3): m.\n");
    EXPECT_EQ(error_line(0, "a.lp", true, "Rule is not safe"),
              "Internal parser invocation: Rule is not safe.\n");
    EXPECT_EQ(error_line(1, "a.lp", false, "Level must be a positive integer."),
              "solver (a.lp: line 3): Level must be a positive integer..\n");
}

TEST(ParseError, WeightFormatIsFixedByTheFirstWeakConstraint)
{
    weightFormat = 0;
    parseErrors = 0;
    internalParserInvocation = true;
    ::testing::internal::CaptureStderr();
    EXPECT_TRUE(check_weight_format(2));
    EXPECT_TRUE(check_weight_format(2));
    EXPECT_FALSE(check_weight_format(3));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "Internal parser invocation: Weak constraint has different weight-format than others.\n");
    EXPECT_EQ(parseErrors, 1);
    weightFormat = 0;
    parseErrors = 0;
}
