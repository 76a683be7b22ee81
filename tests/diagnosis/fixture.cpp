/*
 * Feeds theory texts to the rule parser and hypothesis or observation texts to the diagnosis
 * reader, all into the same program, then has the encoder rewrite that program in place and prints
 * it. SetUp comes first, the texts next, then encode, and program last, since it prints whatever
 * the rules hold at that moment.
 */
#include "fixture.h"

#include <cstdio>
#include <sstream>

#include "language/parser.h"
#include "representation/text.h"

void DiagnosisTest::SetUp()
{
    // The context is built over `parsed`, so it is dropped before the program is replaced and made
    // anew only afterwards.
    reading.reset();
    parsed = Program();
    input = DiagnosisInput();
    reading = std::make_unique<ReadingContext>(parsed);
}

void DiagnosisTest::readTheory(const std::string& text)
{
    FILE* file = fmemopen(const_cast<char*>(text.data()), text.size(), "r");
    reading->internalParserInvocation = false;
    reading->inputFileName = "t.lp";
    reading->inputLineNumber = 1;
    ::testing::internal::CaptureStderr();
    parse_rule_input(*reading, file);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(reading->parseErrors, 0);
    std::fclose(file);
}

std::string DiagnosisTest::readDiagnosisFile(const std::string& text, bool observationFile, int kind)
{
    reading->internalParserInvocation = false;
    reading->inputFileName = observationFile ? "t.obs" : "t.hyp";
    reading->inputLineNumber = 1;
    ::testing::internal::CaptureStderr();
    lastRead = parseDiagnosisText(*reading, text, {observationFile, kind},
                                  {input.hypotheses, input.observations, parsed.inputRules, parsed.EDB});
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
    // The EDB is not printed, so a fact shows up here only if its predicate is IDB.
    std::ostringstream out;
    for (const RULE& rule : parsed.inputRules)
        out << rule << '\n';
    for (const CONSTRAINT& constraint : parsed.inputConstraints)
        out << constraint << '\n';
    for (const WEAKCONSTRAINT& weak : parsed.inputWeakConstraints)
        out << weak << '\n';
    return out.str();
}
