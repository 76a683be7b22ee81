// The shared error line and the weight-format check.
#include <string>

#include <gtest/gtest.h>

#include "language/parse_error.h"
#include "language/reading_context.h"

namespace {

// Expected texts are compared whole here, so punctuation and the final newline count. The helper
// builds a new Program and context for each call, so no case inherits anything from another, and
// it captures standard error around parse_error alone. The weight-format test shares one context
// between its calls instead, because the format accepted first is the state it examines.
std::string error_line(int verboseFlag, const char* file, bool internal, const char* message)
{
    Program program;
    ReadingContext reading(program, ReaderSettings{"solver", verboseFlag});
    reading.inputFileName = file;
    reading.inputLineNumber = 3;
    reading.internalParserInvocation = internal;
    ::testing::internal::CaptureStderr();
    parse_error(reading, message);
    return ::testing::internal::GetCapturedStderr();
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
    // parse_error adds its own full stop, so a message that already ends in one prints two.
    EXPECT_EQ(error_line(1, "a.lp", false, "Level must be a positive integer."),
              "solver (a.lp: line 3): Level must be a positive integer..\n");
}

TEST(ParseError, WeightFormatIsFixedByTheFirstWeakConstraint)
{
    Program program;
    // The context keeps its defaults, hence the internal prefix in the message below.
    ReadingContext reading(program);
    ::testing::internal::CaptureStderr();
    EXPECT_TRUE(check_weight_format(reading, 2));
    EXPECT_TRUE(check_weight_format(reading, 2));
    EXPECT_FALSE(check_weight_format(reading, 3));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "Internal parser invocation: Weak constraint has different weight-format than others.\n");
    EXPECT_EQ(reading.parseErrors, 1);
}

TEST(ParseError, UnprintableBytesAreShownInHex)
{
    // The explicit length is needed: a view made from the literal alone would stop at the zero
    // byte and be empty.
    EXPECT_EQ(readable_text(std::string_view("\0", 1)), "\\x00");
    EXPECT_EQ(readable_text("%"), "%");
    // Space (0x20) and ~ (0x7e) are the ends of the printable range; 0x1f and 0x7f below lie just
    // outside it.
    EXPECT_EQ(readable_text(" "), " ");
    EXPECT_EQ(readable_text("~"), "~");
    EXPECT_EQ(readable_text("\x1f"), "\\x1f");
    EXPECT_EQ(readable_text("\x7f"), "\\x7f");
    EXPECT_EQ(readable_text("\xc3\xa9"), "\\xc3\\xa9");
    EXPECT_EQ(readable_text("\xff"), "\\xff");
}
