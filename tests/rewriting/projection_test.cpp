#include "rewriting/projection.h"

#include "program_text.h"

#include <gtest/gtest.h>

namespace {

using program_text::rules;
using program_text::toTexts;
using Texts = std::vector<std::string>;

Texts projected(char const* program)
{
    auto ruleVector = rules(program);
    projectRules(ruleVector);
    return toTexts(ruleVector);
}

TEST(Projection, RewritesRules)
{
    struct Case {
        char const* program;
        Texts expected;
    };
    Case const cases[] = {
        // Y is local to q(X,Y).
        {"j1p(X) :- j1q(X,Y), j1r(X).",
         {"j1p(_0) :- \"_j1q,2\"(_0), j1r(_0).", "\"_j1q,2\"(_0) :- j1q(_0,_1)."}},
        // Two rules projecting alike share the auxiliary predicate.
        {"j2p(X) :- j2q(X,Y), j2r(X).  j2s(Z) :- j2q(Z,W), j2t(Z).",
         {"j2p(_0) :- \"_j2q,2\"(_0), j2r(_0).", "j2s(_0) :- \"_j2q,2\"(_0), j2t(_0).",
          "\"_j2q,2\"(_0) :- j2q(_0,_1)."}},
        // No local variable, no built-in: unchanged.
        {"j3p(X) :- j3q(X,Y), j3r(Y).", {"j3p(_0) :- j3q(_0,_1), j3r(_1)."}},
        // The built-in's variables all occur in q(X,Y): it moves along.
        {"j4p(X) :- j4q(X,Y), j4r(X), <(X,Y).",
         {"j4p(_0) :- \"_j4q<,1,2\"(_0,_1), j4r(_0).", "\"_j4q<,1,2\"(_0,_1) :- <(_0,_1), j4q(_0,_1)."}},
        // Function terms anywhere leave the rule alone.
        {"j5p(X) :- j5q(X,f(Y)), j5r(X).", {"j5p(_0) :- j5q(_0,f(_1)), j5r(_0)."}},
        // Repeated local variable; constants and equal positions in the key.
        {"j6p(X) :- j6q(X,Y,Y), j6r(X).",
         {"j6p(_0) :- \"_j6q,2,3=2\"(_0), j6r(_0).", "\"_j6q,2,3=2\"(_0) :- j6q(_0,_1,_1)."}},
        {"j7p(X) :- j7q(X,a,X,Z), j7r(X).",
         {"j7p(_0) :- \"_j7q,[2=a],[3=1],4\"(_0,_0), j7r(_0).",
          "\"_j7q,[2=a],[3=1],4\"(_0,_0) :- j7q(_0,a,_0,_1)."}},
        // Negative literals keep their variables; they come after the new atoms.
        {"j8p(X) :- j8q(X,Y), j8r(X), not j8s(X).",
         {"j8p(_0) :- \"_j8q,2\"(_0), j8r(_0), not j8s(_0).", "\"_j8q,2\"(_0) :- j8q(_0,_1)."}},
        // One ordinary positive literal only: not eligible.
        {"j9p(X) :- j9q(X,Y), <(X,2).", {"j9p(_0) :- j9q(_0,_1), <(_0,2)."}},
    };
    for (Case const& c : cases)
        EXPECT_EQ(projected(c.program), c.expected) << c.program;
}

TEST(Projection, RewritesConstraints)
{
    std::vector<TRULE<ATOM, TLITERAL<ATOM>>> ruleVector;
    auto constraints = program_text::constraints(":- k1q(X,Y), k1r(X).");
    constraints[0].setQueryConstraint(true);
    projectConstraints(constraints, ruleVector);
    EXPECT_EQ(toTexts(constraints), (Texts{":- \"_k1q,2\"(_0), k1r(_0)."}));
    EXPECT_FALSE(constraints[0].isQueryConstraint());
    EXPECT_EQ(toTexts(ruleVector), (Texts{"\"_k1q,2\"(_0) :- k1q(_0,_1)."}));
}

} // namespace

namespace {

TEST(Projection, RenumberingSkipsNamesInUse)
{
    ATOM const taken("pred0", nullptr, PREDICATE_NAMES::IDB);
    std::vector<TERM> const one{TERM::integer(1)};
    ATOM const auxiliary("\"_r1q,2\"", &one, PREDICATE_NAMES::IDB);
    uint32_t const index = auxiliary.getPredicate();
    renumberInternalPredicates();

    std::string const name = predicateNames.getName(index);
    EXPECT_EQ(name.rfind("pred", 0), 0u) << name;
    EXPECT_NE(name, "pred0");
    EXPECT_STREQ(predicateNames.getName(taken.getPredicate()), "pred0");
    // Both names lead to the predicate, which stays internal.
    EXPECT_EQ(predicateNames.find("\"_r1q,2\"").first, index);
    EXPECT_EQ(predicateNames.find(name).first, index);
    EXPECT_TRUE(predicateNames.isInternal(index));
    ATOM const again(name, &one, PREDICATE_NAMES::IDB);
    EXPECT_EQ(again.getPredicate(), index);
}

} // namespace
