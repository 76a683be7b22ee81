// The lines of the search statistics and timings.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>

#include "generator/model_generator.h"

using FlatProgram = ostrel::generator::SearchProgram;

namespace {

// Text of both printers, taken from the same finished search so a test can compare them together.
struct Report {
    std::string statistics, timings;
};

// Runs the search to its end before printing, so the counters and timings cover the whole search.
// The default checks apply unless a test passes its own.
Report run(const FlatProgram& p, int statsLevel, GeneratorChecks checks = {})
{
    GeneratorOptions o;
    o.statsLevel = statsLevel;
    o.checks = checks;
    // The callback writes nothing itself; it only replies Printed for each answer set, and the
    // tests still expect two sets in the printed count for the even loop.
    o.answerSetCallback = [](MODEL_GENERATOR*, const AtomsByPredicate*, GINTERPRET*) {
        return AnswerSetReply::Printed;
    };
    MODEL_GENERATOR g(p, o);
    g.Run();
    std::ostringstream s, t;
    g.PrintStatistics(s);
    g.PrintTimings(t);
    return {s.str(), t.str()};
}

// Each line's text before its value.
std::vector<std::string> labels(const std::string& text)
{
    // The separator stays in the label, so "Choice Points             : 1" gives "Choice Points
    // : ". A line without ": " is kept whole, and a blank line gives an empty entry.
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        out.push_back(
            line.substr(0, line.find(": ") == std::string::npos ? line.size() : line.find(": ") + 2));
    return out;
}

// a :- not b. b :- not a.  Two answer sets, {a} and {b}; neither atom follows without a choice.
FlatProgram evenLoop()
{
    FlatProgram p;
    p.atomCount = 2;
    p.addRule({0}, {}, {1});
    p.addRule({1}, {}, {0});
    return p;
}

} // namespace

TEST(Statistics, RecursionLevelLines)
{
    { // a :- not a.  One level, whose only candidate fails both ways.
        FlatProgram p;
        p.atomCount = 1;
        // Taking a as true leaves it without a supporting rule, and taking it as false makes the
        // rule fire.
        p.addRule({0}, {}, {0});
        EXPECT_EQ(run(p, 1).statistics, "Maximum recursion level   : 0\n"
                                        "Choice Points             : 1\n"
                                        "Answer sets printed       : 0\n");
    }
    { // a :- not b. b :- not a. :- a. :- b.  Inconsistent before any choice.
        // The constraints forbid both answer sets of the loop. No choice is made, so the "Choice
        // Points" line is absent too.
        FlatProgram p = evenLoop();
        p.addConstraint({0}, {});
        p.addConstraint({1}, {});
        EXPECT_EQ(run(p, 1).statistics,
                  "Maximum recursion level   : n/a (inconsistency in well-founded computation)\n"
                  "Answer sets printed       : 0\n");
    }
    // Deciding one atom fixes the other, so a single choice point yields both answer sets.
    EXPECT_EQ(run(evenLoop(), 1).statistics, "Maximum recursion level   : 1\n"
                                             "Choice Points             : 1\n"
                                             "Answer sets printed       : 2\n");
}

TEST(Statistics, DetailedLines)
{
    const Report r = run(evenLoop(), 2);
    // Compares the order and exact spacing of the labels but not their values. The empty entry is
    // the blank line before the printed count.
    EXPECT_EQ(
        labels(r.statistics),
        (std::vector<std::string>{
            "Maximum recursion level   : ", "         Reached level   1: ", "=> Consistent choices     : ",
            "Inconsistent choices      : ", "Choice Points             : ", "Lookaheads performed      : ",
            " Inconsistent lookaheads  : ", " Pruning lookaheads       : ", "Choice Points (internal)  : ",
            "Partial checks forwards   : ", "         forwards (failed): ", "Partial checks backtracking: ",
            "      backtracking (quick): ", "Answer set candidates     : ", "Total model checks        : ",
            "Answer sets computed      : ", "", "Answer sets printed       : "}));
    // The first choice enters level 2; its complement leaves nothing open.
    EXPECT_NE(r.statistics.find("Reached level   1: 1 times\n=> Consistent choices     : 1\n"),
              std::string::npos)
        << r.statistics;
    // regex_match must cover the whole value, so a unit or trailing text after the six decimals
    // would fail.
    const std::regex time("[0-9]+\\.[0-9]{6}");
    std::istringstream in(r.timings);
    for (std::string line; std::getline(in, line);)
        if (line.find("Worst") == std::string::npos && line.find("Max.") == std::string::npos) {
            EXPECT_TRUE(std::regex_match(line.substr(line.find(": ") + 2), time)) << line;
        }
    // Six generator lines and four of the model check (the checker's own
    // worst-case lines go to standard error).
    EXPECT_EQ(labels(r.timings).size(), 10u);
}

TEST(Statistics, ModelCheckLinesOnlyWithModelChecking)
{
    // The two calls differ only in the second flag, which adds the total and partial model check
    // lines.
    EXPECT_EQ(labels(run(evenLoop(), 1, GeneratorChecks{false, false, true}).timings),
              (std::vector<std::string>{"Model Generator time      : ", "Model Checker time        : "}));
    EXPECT_EQ(labels(run(evenLoop(), 1, GeneratorChecks{false, true, true}).timings),
              (std::vector<std::string>{"Model Generator time      : ", "Model Checker time        : ",
                                        " Total Model Check time   : ", " Partial Model Check time : "}));
}
