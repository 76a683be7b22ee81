#include "fixture.h"

#include <cstdio>
#include <sstream>

#include "driver/options.h"
#include "driver/state.h"
#include "language/odbc.h"
#include "language/parse_error.h"
#include "language/parser.h"
#include "representation/text.h"

namespace {

void reset_program()
{
    inputRules.clear();
    inputConstraints.clear();
    inputWeakConstraints.clear();
    EDB.clear();
    objects.clear();
    objects.push_back(OID{TERM::constant("#defaultobject"), nullptr, &EDB, &inputRules, nullptr});
    currentObject = 0;
    delete query;
    query = nullptr;
    namedConstants.clear();
    variableIndexByName.clear();
    ruleVariableCount = 0;
    odbcImports.clear();
    odbcExports.clear();
    parseErrors = 0;
    weightFormat = 0;
    maxInt = -1;
    maxIntInInput = -1;
    verbose = 0;
    frontend = 0;
    rulesGround = constraintsGround = weakConstraintsGround = queryGround = true;
    strictRulesUsed = false;
}

} // namespace

void LanguageTest::SetUp()
{
    reset_program();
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
    const bool result = parse_text(stream);
    std::string errors = ::testing::internal::GetCapturedStderr();
    if (accepted)
        *accepted = result;
    EXPECT_EQ(stream.str(), "");
    return errors;
}

std::string LanguageTest::program()
{
    std::ostringstream out;
    out << "edb:";
    for (const ATOMSET& facts : EDB)
        for (const ATOM& fact : facts)
            out << ' ' << fact << '.';
    out << '\n';
    for (const RULE& rule : inputRules)
        out << rule << '\n';
    for (const CONSTRAINT& constraint : inputConstraints)
        out << constraint << '\n';
    for (const WEAKCONSTRAINT& weak : inputWeakConstraints)
        out << weak << '\n';
    if (query)
        out << "query: " << *query << '\n';
    return out.str();
}
