// Readings are independent: each keeps its state in its own context, so a
// text read while another reading is under way, or read again with a fresh
// context, gives the program it gives on its own.  Only the interning tables
// of names, terms and ground atoms are shared.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "fixture.h"
#include "language/parser.h"
#include "language/reading_context.h"

namespace {

// The first text sets a named constant and the weight format and has
// variables in every statement; the second gives the same constant another
// value and uses another weight format.  In one shared reading either would
// be an error.
std::string firstText()
{
    std::string text = "#const rck = 7.\n:~ rcw1(X). [1:1]\n";
    // Facts enough to outgrow the scanner's first read, so that the second
    // reading starts while the first is in the middle of its input.
    for (int i = 0; i < 3000; ++i)
        text += "rcf1(" + std::to_string(i) + ").\n";
    text += "rcp1(X, Y, rck) :- rcq1(X), rcr1(Y).\n:~ rcw1(Y), rcr1(Y). [2:1]\n";
    return text;
}

const char* const SECOND_TEXT = "#const rck = 9.\n:~ rcv2(Z). [:2]\nrcs2(Z, rck) :- rct2(Z), not rcu2(Z).\n";

// An input stream over a text whose reads call `onRead` once, before the
// second read.
struct HookedText {
    std::string text;
    std::size_t position = 0;
    int reads = 0;
    std::function<void()> onRead;
};

ssize_t readHooked(void* cookie, char* buffer, std::size_t size)
{
    auto* input = static_cast<HookedText*>(cookie);
    if (++input->reads == 2 && input->onRead)
        input->onRead();
    const std::size_t count = std::min(size, input->text.size() - input->position);
    std::memcpy(buffer, input->text.data() + input->position, count);
    input->position += count;
    return static_cast<ssize_t>(count);
}

// Reads the text as a user file into the program with a fresh context;
// returns standard error.
std::string readAlone(const std::string& text, Program& program)
{
    ReadingContext reading(program);
    reading.internalParserInvocation = false;
    reading.inputFileName = "t.lp";
    reading.inputLineNumber = 1;
    FILE* input = fmemopen(const_cast<char*>(text.data()), text.size(), "r");
    ::testing::internal::CaptureStderr();
    parse_rule_input(reading, input);
    std::fclose(input);
    EXPECT_EQ(reading.parseErrors, 0);
    return ::testing::internal::GetCapturedStderr();
}

} // namespace

TEST(ReadingContext, ASecondTextReadDuringAFirstGivesWhatEachGivesAlone)
{
    Program firstAlone, secondAlone;
    EXPECT_EQ(readAlone(firstText(), firstAlone), "");
    EXPECT_EQ(readAlone(SECOND_TEXT, secondAlone), "");

    Program first, second;
    ReadingContext outer(first);
    outer.internalParserInvocation = false;
    outer.inputFileName = "t.lp";
    outer.inputLineNumber = 1;
    bool nestedRead = false;
    HookedText hooked{firstText(), 0, 0, [&] {
                          ReadingContext inner(second);
                          inner.internalParserInvocation = false;
                          std::stringstream stream(SECOND_TEXT);
                          EXPECT_TRUE(parse_text(inner, stream));
                          nestedRead = true;
                      }};
    FILE* input = fopencookie(&hooked, "r", cookie_io_functions_t{readHooked, nullptr, nullptr, nullptr});
    ::testing::internal::CaptureStderr();
    parse_rule_input(outer, input);
    std::fclose(input);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(nestedRead);
    EXPECT_EQ(outer.parseErrors, 0);
    EXPECT_EQ(printedProgram(first), printedProgram(firstAlone));
    EXPECT_EQ(printedProgram(second), printedProgram(secondAlone));
}

TEST(ReadingContext, AFreshContextSeesNothingOfAnEarlierReading)
{
    const std::string text = "#const rcn = 3.\n#maxint = 5.\nrcm3(rcn).\n:~ rcm3(X). [X:1]\n";
    Program once, again;
    EXPECT_EQ(readAlone(text, once), "");
    // A shared reading would refuse the second "#const rcn" and, with an
    // earlier "#maxint", keep the first program's integer limit.
    EXPECT_EQ(readAlone(text, again), "");
    EXPECT_EQ(printedProgram(again), printedProgram(once));
    EXPECT_EQ(again.maxInt, 5);
}

TEST(ReadingContext, TheStateOfOneReadingCarriesOverFromInputToInput)
{
    Program program;
    ReadingContext reading(program);
    reading.internalParserInvocation = false;
    reading.inputFileName = "a.lp";
    const std::string first = "#const rcc = 4.\n:~ rca4(X). [1:1]\n";
    const std::string second = "rcb4(rcc).\n:~ rcb4(X). [:1]\n";
    ::testing::internal::CaptureStderr();
    for (const std::string* text : {&first, &second}) {
        reading.inputLineNumber = 1;
        FILE* input = fmemopen(const_cast<char*>(text->data()), text->size(), "r");
        parse_rule_input(reading, input);
        std::fclose(input);
    }
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "a.lp: line 2: Weak constraint has different weight-format than others.\n");
    EXPECT_EQ(printedProgram(program), "edb: rcb4(4).\n:~ rca4(_0). [1:1]\n");
}

TEST_F(LanguageTest, TheEarlierDialectRefusesListsAndLimitsStatements)
{
    Program program;
    ReadingContext earlier(program, ReaderSettings{nullptr, 0, ostrel::Dialect::Earlier});
    std::string text = "rcp5(f(X)) :- rcq5(X), #count{Y : rcr5(Y)} > 1.\nrcv5 :- ";
    for (int i = 0; i < 61; ++i)
        text += (i ? ", " : "") + std::string("rcq5(V") + std::to_string(i) + ")";
    text += ".\nrcl5([a, b]).\n";
    earlier.internalParserInvocation = false;
    earlier.inputFileName = "e.lp";
    earlier.inputLineNumber = 1;
    FILE* input = fmemopen(const_cast<char*>(text.data()), text.size(), "r");
    ::testing::internal::CaptureStderr();
    parse_rule_input(earlier, input);
    std::fclose(input);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "e.lp: line 1: Aggregates are not allowed in rules with functional terms.\n"
              "e.lp: line 2: Rule contains too many variables.\n"
              "e.lp: line 3: syntax error.\n"
              "e.lp: line 3: syntax error.\n");
    // The current dialect takes all three.
    EXPECT_EQ(parse(text), "");
    EXPECT_EQ(reading->parseErrors, 0);
}
