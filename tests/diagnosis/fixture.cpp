#include "fixture.h"

#include <cstdio>
#include <sstream>

#include "driver/state.h"
#include "language/parser.h"
#include "representation/text.h"

void DiagnosisTest::SetUp()
{
    inputRules.clear();
    inputConstraints.clear();
    inputWeakConstraints.clear();
    EDB.clear();
    objects.clear();
    objects.push_back(OID{TERM::constant("#defaultobject"), nullptr, &EDB, &inputRules, nullptr});
    currentObject = 0;
    stronglyNegatedPredicates.clear();
    parseErrors = 0;
    maxIntInInput = -1;
}

void DiagnosisTest::TearDown()
{
    delete query;
    query = nullptr;
}

void DiagnosisTest::readTheory(const std::string& text)
{
    FILE* input = fmemopen(const_cast<char*>(text.data()), text.size(), "r");
    internalParserInvocation = false;
    inputFileName = "t.lp";
    inputLineNumber = 1;
    yyin = input;
    ::testing::internal::CaptureStderr();
    yyparse();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(parseErrors, 0);
    std::fclose(input);
}

std::string DiagnosisTest::readDiagnosisFile(const std::string& text, bool observationFile, int kind)
{
    internalParserInvocation = false;
    inputFileName = observationFile ? "t.obs" : "t.hyp";
    inputLineNumber = 1;
    ::testing::internal::CaptureStderr();
    lastRead = parseDiagnosisText(text, {observationFile, kind},
                                  {hypotheses, observations, inputRules, EDB, maxIntInInput});
    return ::testing::internal::GetCapturedStderr();
}

DiagnosisOutcome DiagnosisTest::encode(DiagnosisMode mode, DiagnosisKind kind)
{
    return rewriteDiagnosisProblem(
        {inputRules, inputConstraints, inputWeakConstraints, query, stronglyNegatedPredicates}, hypotheses,
        observations, {mode, kind});
}

std::string DiagnosisTest::program()
{
    std::ostringstream out;
    for (const RULE& rule : inputRules)
        out << rule << '\n';
    for (const CONSTRAINT& constraint : inputConstraints)
        out << constraint << '\n';
    for (const WEAKCONSTRAINT& weak : inputWeakConstraints)
        out << weak << '\n';
    return out.str();
}
