// Shared set-up of the rule-language tests: reading a text as user input or
// as generated text into a fresh program with a fresh reading context, the
// way the driver reads, and a printed form of everything the parser stored.
#pragma once

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "language/reading_context.h"
#include "representation/program.h"

class LanguageTest : public ::testing::Test {
protected:
    void SetUp() override;

    // Reads the text like the input file FILE ("" for standard input) and
    // returns what was written on standard error.
    std::string parse(const std::string& text, const char* file = "t.lp");

    // Reads the text through parse_text, as generated text; the result of
    // parse_text goes to *accepted when given.  Returns standard error.
    std::string parseGenerated(const std::string& text, bool* accepted = nullptr);

    // The stored program: "edb:" and the facts, then one line per rule,
    // constraint and weak constraint, then the query.
    std::string program() const;

    // The program the parses fill, as the driver's reading makes it, and
    // the reading.
    Program parsed;
    std::unique_ptr<ReadingContext> reading;

    // What the last parse wrote on standard output.
    std::string output;
};

// The printed form of a program, as LanguageTest::program gives it.
std::string printedProgram(const Program& program);
