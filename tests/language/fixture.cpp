/*
 * Runs the parser on strings and turns what it stored back into text that tests can compare. All
 * parses of a test add to one Program through one reading context, so their statements accumulate
 * until SetUp starts afresh. User input is read from a C stream with both output streams captured,
 * generated text from a string stream with only standard error captured.
 */
#include "fixture.h"

#include <cstdio>
#include <sstream>

#include "language/parser.h"
#include "representation/text.h"

void LanguageTest::SetUp()
{
    // The context was made on parsed, so it is destroyed before that program is replaced.
    reading.reset();
    parsed = Program();
    reading = std::make_unique<ReadingContext>(parsed);
}

std::string LanguageTest::parse(const std::string& text, const char* file)
{
    // The stream reads directly from the string's memory and is opened for reading only, hence the
    // cast; the string must live until fclose.
    FILE* input = fmemopen(const_cast<char*>(text.data()), text.size(), "r");
    reading->internalParserInvocation = false;
    reading->inputFileName = file;
    reading->inputLineNumber = 1;
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    parse_rule_input(*reading, input);
    std::string errors = ::testing::internal::GetCapturedStderr();
    output = ::testing::internal::GetCapturedStdout();
    reading->internalParserInvocation = true;
    std::fclose(input);
    return errors;
}

std::string LanguageTest::parseGenerated(const std::string& text, bool* accepted)
{
    std::stringstream stream;
    stream << text;
    reading->internalParserInvocation = true;
    ::testing::internal::CaptureStderr();
    const bool result = parse_text(*reading, stream);
    std::string errors = ::testing::internal::GetCapturedStderr();
    if (accepted)
        *accepted = result;
    // str() returns the whole buffer however much was read, so this requires parse_text to empty
    // the stream and not merely reach its end.
    EXPECT_EQ(stream.str(), "");
    return errors;
}

std::string LanguageTest::program() const
{
    return printedProgram(parsed);
}

std::string printedProgram(const Program& program)
{
    std::ostringstream out;
    out << "edb:";
    for (const ATOMSET& facts : program.EDB)
        for (const ATOM& fact : facts)
            out << ' ' << fact << '.';
    out << '\n';
    for (const RULE& rule : program.inputRules)
        out << rule << '\n';
    for (const CONSTRAINT& constraint : program.inputConstraints)
        out << constraint << '\n';
    for (const WEAKCONSTRAINT& weak : program.inputWeakConstraints)
        out << weak << '\n';
    if (program.query)
        out << "query: " << *program.query << '\n';
    return out.str();
}
