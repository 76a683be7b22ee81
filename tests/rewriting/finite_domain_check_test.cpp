/*
 * Small programs are parsed from text, turned into a dependency graph and run through
 * finiteDomainCheck, and the tests compare both the result and the printed refusal. The default
 * limits (-1, 0, 0) stand for "nothing set", so a program that can grow is refused. The same
 * program is then tried again with one limit raised and has to pass.
 */
#include "rewriting/finite_domain_check.h"

#include "program_text.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

struct Verdict {
    bool passed;
    std::string text;
};

Verdict check(char const* program, int maxint = -1, unsigned nesting = 0, unsigned list = 0,
              ostrel::Dialect dialect = ostrel::Dialect::Current)
{
    auto ruleVector = program_text::rules(program);
    std::vector<TCONSTRAINT<TLITERAL<ATOM>>> none;
    DEPGRAPH<ATOM> graph(ruleVector, none, DG_PREDICATE_LEVEL | DG_SPECIAL_ORDERING);
    std::ostringstream out;
    // Braced initialisation evaluates left to right, so the check has written to out before
    // out.str() reads it. Parentheses would not promise that order.
    return Verdict{finiteDomainCheck(graph, TermLimits{maxint, nesting, list, dialect}, out), out.str()};
}

char const* const NOFINITECHECK = "Use option -nofinitecheck in order to evaluate this program anyway.\n";
char const* const MAXINT = "Set #maxint in order to evaluate this program.\n";

TEST(FiniteDomainCheck, NestingLevels)
{
    // X sits one function symbol deeper in the head than in the body, so the rule could derive
    // f(a), f(f(a)) and so on without end.
    Verdict const growing = check("f1p(a).  f1p(f(X)) :- f1p(X).");
    EXPECT_FALSE(growing.passed);
    EXPECT_EQ(growing.text, std::string("Termination is not guaranteed because of rule:\n"
                                        "f1p(f(_0)) :- f1p(_0).\n") +
                                NOFINITECHECK);
    EXPECT_TRUE(check("f1p(a).  f1p(f(X)) :- f1p(X).", -1, 1).passed);

    // A variable only inside a deeper body term gets level 0.
    EXPECT_TRUE(check("f2p(a).  f2p(X) :- f2p(f(X)).").passed);
    // Non-recursive rules are never examined.
    EXPECT_TRUE(check("f3q(a).  f3p(f(f(X))) :- f3q(X).").passed);
    // Through two predicates of one component.
    EXPECT_FALSE(check("f4p(a).  f4q(g(X)) :- f4p(X).  f4p(X) :- f4q(X).").passed);
}

TEST(FiniteDomainCheck, GrowingBuiltins)
{
    char const* const successor = "f5n(0).  f5n(Y) :- f5n(X), #succ(X,Y).";
    // Y is read first, in the head, so it is numbered _0 and X becomes _1 in the expected text.
    Verdict const refused = check(successor);
    EXPECT_FALSE(refused.passed);
    EXPECT_EQ(refused.text, std::string("Termination is not guaranteed because of rule:\n"
                                        "f5n(_0) :- f5n(_1), #succ(_1,_0).\n") +
                                MAXINT);
    EXPECT_TRUE(check(successor, 3).passed);
    // The earlier dialect gives the same advice in other words.
    EXPECT_EQ(check(successor, -1, 0, 0, ostrel::Dialect::Earlier).text,
              std::string("Termination is not guaranteed because of rule:\n"
                          "f5n(_0) :- f5n(_1), #succ(_1,_0).\n"
                          "You need to set #maxint in order to evaluate this program.\n"));

    // The input bound by a predicate of a lower component.
    EXPECT_TRUE(check("f6q(1).  f6p(0).  f6p(Y) :- f6p(X), f6q(X), #succ(X,Y).").passed);

    // Z can be longer than X and Y and feeds the same predicate again. A list limit stops this
    // growth, where #succ needed #maxint.
    char const* const append = "f7l(a).  f7l(Z) :- f7l(X), f7l(Y), #append(X,Y,Z).";
    Verdict const list = check(append);
    EXPECT_FALSE(list.passed);
    EXPECT_NE(list.text.find(NOFINITECHECK), std::string::npos);
    EXPECT_TRUE(check(append, -1, 0, 5).passed);

    // Built-ins that cannot grow never fail.
    EXPECT_TRUE(check("f8p(1).  f8p(Z) :- f8p(X), f8p(Y), #absdiff(X,Y,Z).").passed);
}

TEST(FiniteDomainCheck, RefusalPrintsDisjunctionAndNegation)
{
    Verdict const verdict = check("f9p(a).  f9p(f(X)) v f9q :- f9p(X), not f9r.  f9r :- f9q.");
    EXPECT_FALSE(verdict.passed);
    EXPECT_NE(verdict.text.find("f9p(f(_0)) v f9q :- f9p(_0), not f9r.\n"), std::string::npos)
        << verdict.text;
}

} // namespace
