#include "rewriting/subsumption.h"

#include "program_text.h"

#include <gtest/gtest.h>

namespace {

using program_text::rules;
using program_text::toTexts;
using Texts = std::vector<std::string>;

TEST(Subsumption, PairsOfRules)
{
    struct Case {
        char const* r1;
        char const* r2;
        bool subsumes;
    };
    Case const cases[] = {
        {"sp(X) :- sq(X).", "sp(a) :- sq(a), sr(a).", true},
        {"sp(X) :- sq(X).", "sp(X) v ss :- sq(X), st.", true},
        {"sp(X) :- sq(X).", "sp(a) :- sr(a).", false},
        // Negation flags must agree.
        {"sp(X) :- not sq(X).", "sp(X) :- sq(X).", false},
        // Different built-ins do not match; symmetric ones match exchanged.
        {"sz :- <(X,Y), sq2(X,Y).", "sz :- >(Y,X), sq2(X,Y).", false},
        {"sz :- ==(X,Y), sq2(X,Y).", "sz :- ==(Y,X), sq2(X,Y).", true},
        // A function term matches only the same interned term.
        {"sp(f(X)) :- sq(X).", "sp(f(a)) :- sq(a).", false},
        // Variables of the second rule act as constants.
        {"sp(a) :- sq(a).", "sp(X) :- sq(X).", false},
        {"sp(X) :- sq2(X,Y).", "sp(Z) :- sq2(Z,Z).", true},
        // Aggregate literals match nothing, so a rule with one subsumes
        // nothing; it can still be subsumed.
        {"sa :- #count{X : sq(X)}.", "sa :- #count{X : sq(X)}.", false},
        {"sa :- sb.", "sa :- #count{X : sq(X)}, sb.", true},
        // A bodyless rule subsumes every rule with its head.
        {"sp(X).", "sp(a) :- sq(a).", true},
        {"sp(a) :- sq(a).", "sp(a).", false},
    };
    for (Case const& c : cases) {
        auto r1 = rules(c.r1);
        auto r2 = rules(c.r2);
        EXPECT_EQ(subsumes(r1[0], r2[0]), c.subsumes) << c.r1 << "  /  " << c.r2;
    }
}

TEST(Subsumption, RemoveSubsumedRules)
{
    auto program = rules("sp(a) :- sq(a), sr(a).  sp(X) :- sq(X).  st.");
    EXPECT_TRUE(removeSubsumedRules(program, 0));
    EXPECT_EQ(toTexts(program), (Texts{"st.", "sp(_0) :- sq(_0)."}));

    // Of two equal rules the earlier goes.
    auto twice = rules("sp(a) :- sq(a).  su.  sp(a) :- sq(a).");
    removeSubsumedRules(twice, 0);
    EXPECT_EQ(toTexts(twice), (Texts{"sp(a) :- sq(a).", "su."}));

    // A start at or beyond the last rule changes nothing.
    auto kept = rules("sp(a) :- sq(a).  sp(X) :- sq(X).");
    removeSubsumedRules(kept, 1);
    EXPECT_EQ(kept.size(), 2u);
}

TEST(Subsumption, CheckNewRule)
{
    std::vector<INPUT_RULE> empty;
    auto general = rules("sp(X) :- sq(X).");
    EXPECT_FALSE(checkNewRuleSubsumption(general[0], empty));

    auto program = rules("sp(a) :- sq(a), sr(a).  su.  sp(b) :- sq(b).");
    EXPECT_FALSE(checkNewRuleSubsumption(general[0], program));
    EXPECT_EQ(toTexts(program), (Texts{"su."}));

    auto special = rules("sp(c) :- sq(c).");
    EXPECT_TRUE(checkNewRuleSubsumption(special[0], general));
}

} // namespace
