// Shared set-up of the diagnosis tests: a theory read by the rule-language
// parser into a fresh program, the way the driver reads, hypotheses and
// observations read from texts, and the printed form of the resulting
// program.
//
// Predicate names live for the whole test process, with their arities and
// types: each test uses names of its own.
#pragma once

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "frontends/diagnosis/diagnosis_input.h"
#include "frontends/diagnosis/encodings.h"
#include "language/reading_context.h"
#include "representation/program.h"

class DiagnosisTest : public ::testing::Test {
protected:
    void SetUp() override;

    // Reads the text as the program file "t.lp"; fails the test on errors.
    void readTheory(const std::string& text);

    // Reads the text as a hypothesis (or observation) file "t.hyp" ("t.obs")
    // into `input` and returns standard error.
    std::string readDiagnosisFile(const std::string& text, bool observationFile, int kind = 0);

    // The encoding of the program read so far.
    DiagnosisOutcome encode(DiagnosisMode mode, DiagnosisKind kind);

    // One line per rule, then one per constraint and weak constraint.
    std::string program() const;

    Program parsed;
    std::unique_ptr<ReadingContext> reading; // of `parsed`
    DiagnosisInput input;
    DiagnosisReadOutcome lastRead;
};
