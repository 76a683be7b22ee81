#include "fixture.h"

#include <cstdio>
#include <sstream>

#include "language/parser.h"
#include "language/parser_state.h"
#include "representation/text.h"

void DiagnosisTest::SetUp()
{
    parsed = Program();
    input = DiagnosisInput();
    startReading(parsed, ReaderSettings{});
}

void DiagnosisTest::readTheory(const std::string& text)
{
    FILE* file = fmemopen(const_cast<char*>(text.data()), text.size(), "r");
    internalParserInvocation = false;
    inputFileName = "t.lp";
    inputLineNumber = 1;
    yyin = file;
    ::testing::internal::CaptureStderr();
    yyparse();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(parseErrors, 0);
    std::fclose(file);
}

std::string DiagnosisTest::readDiagnosisFile(const std::string& text, bool observationFile, int kind)
{
    internalParserInvocation = false;
    inputFileName = observationFile ? "t.obs" : "t.hyp";
    inputLineNumber = 1;
    ::testing::internal::CaptureStderr();
    lastRead = parseDiagnosisText(
        text, {observationFile, kind},
        {input.hypotheses, input.observations, parsed.inputRules, parsed.EDB, maxIntInInput});
    return ::testing::internal::GetCapturedStderr();
}

DiagnosisOutcome DiagnosisTest::encode(DiagnosisMode mode, DiagnosisKind kind)
{
    return rewriteDiagnosisProblem({parsed.inputRules, parsed.inputConstraints, parsed.inputWeakConstraints,
                                    parsed.query.get(), parsed.stronglyNegatedPredicates},
                                   input.hypotheses, input.observations, {mode, kind});
}

std::string DiagnosisTest::program() const
{
    std::ostringstream out;
    for (const RULE& rule : parsed.inputRules)
        out << rule << '\n';
    for (const CONSTRAINT& constraint : parsed.inputConstraints)
        out << constraint << '\n';
    for (const WEAKCONSTRAINT& weak : parsed.inputWeakConstraints)
        out << weak << '\n';
    return out.str();
}
