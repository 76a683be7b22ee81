#include "fixture.h"

#include <cstdio>
#include <sstream>

#include "language/odbc.h"
#include "language/parse_error.h"
#include "language/parser.h"
#include "language/parser_state.h"
#include "representation/text.h"

void LanguageTest::SetUp()
{
    parsed = Program();
    startReading(parsed, ReaderSettings{});
}

std::string LanguageTest::parse(const std::string& text, const char* file)
{
    FILE* input = fmemopen(const_cast<char*>(text.data()), text.size(), "r");
    internalParserInvocation = false;
    inputFileName = file;
    inputLineNumber = 1;
    yyin = input;
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    yyparse();
    std::string errors = ::testing::internal::GetCapturedStderr();
    output = ::testing::internal::GetCapturedStdout();
    internalParserInvocation = true;
    std::fclose(input);
    return errors;
}

std::string LanguageTest::parseGenerated(const std::string& text, bool* accepted)
{
    std::stringstream stream;
    stream << text;
    internalParserInvocation = true;
    ::testing::internal::CaptureStderr();
    const bool result = parse_text(parsed, stream);
    std::string errors = ::testing::internal::GetCapturedStderr();
    if (accepted)
        *accepted = result;
    EXPECT_EQ(stream.str(), "");
    return errors;
}

std::string LanguageTest::program() const
{
    std::ostringstream out;
    out << "edb:";
    for (const ATOMSET& facts : parsed.EDB)
        for (const ATOM& fact : facts)
            out << ' ' << fact << '.';
    out << '\n';
    for (const RULE& rule : parsed.inputRules)
        out << rule << '\n';
    for (const CONSTRAINT& constraint : parsed.inputConstraints)
        out << constraint << '\n';
    for (const WEAKCONSTRAINT& weak : parsed.inputWeakConstraints)
        out << weak << '\n';
    if (parsed.query)
        out << "query: " << *parsed.query << '\n';
    return out.str();
}
