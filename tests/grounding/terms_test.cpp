// Function terms and lists in grounding: matching, and the limits on the
// terms of derived atoms.
#include "program_fixture.h"

using namespace grounding_test;

TEST_F(GroundingTest, FunctionTermsMatchArgumentByArgument)
{
    // The first fact fails on h against g, and the third fails in the first rule because its g has
    // two arguments, which leaves p(2,3). The second rule needs a g with two arguments whose first
    // equals the argument of f, and only the third fact, with 4 in both places, has that.
    fact(edb("s", {TERM::function("f", {i(1)}), TERM::function("h", {i(2)})}));
    fact(edb("s", {TERM::function("f", {i(2)}), TERM::function("g", {i(3)})}));
    fact(edb("s", {TERM::function("f", {i(4)}), TERM::function("g", {i(4), i(5)})}));
    rule({idb("p", {v(0), v(1)})},
         {pos(edb("s", {TERM::function("f", {v(0)}), TERM::function("g", {v(1)})}))});
    rule({idb("same", {v(0)})},
         {pos(edb("s", {TERM::function("f", {v(0)}), TERM::function("g", {v(0), v(1)})}))});
    ASSERT_TRUE(ground());
    EXPECT_EQ(trueAtoms(), "p(2,3) same(4)");
}

TEST_F(GroundingTest, ListsWithABarSplitHeadAndTail)
{
    TERM a = c("a"), b = c("b"), cc = c("c");
    fact(edb("l", {TERM::list({a})}));
    fact(edb("l", {TERM::list({})}));
    fact(edb("l", {TERM::list({a, b, cc})}));
    // The pattern needs at least one element, so the empty list derives nothing. [a] splits into a
    // and the empty list, [a,b,c] into a and [b,c].
    rule({idb("ht", {v(0), v(1)})}, {pos(edb("l", {TERM::listWithBar(v(0), v(1))}))});
    ASSERT_TRUE(ground());
    EXPECT_EQ(trueAtoms(), "ht(a,[]) ht(a,[b,c])");
}

TEST_F(GroundingTest, RepeatedVariablesMustAgree)
{
    facts("s", {{c("a"), c("a")}, {c("a"), c("b")}});
    // The first argument binds the variable and the second must then equal it, so s(a,b) is passed
    // over.
    rule({idb("p", {v(0)})}, {pos(edb("s", {v(0), v(0)}))});
    ASSERT_TRUE(ground());
    EXPECT_EQ(trueAtoms(), "p(a)");
}

TEST_F(GroundingTest, ListLengthAndNestingLimitsApplyToDerivedAtoms)
{
    TERM a = c("a");
    fact(edb("l", {TERM::list({a, a, a})}));
    fact(edb("l", {TERM::list({a, a})}));
    fact(edb("l", {TERM::list({TERM::function("f", {TERM::function("f", {a})})})}));
    rule({idb("p", {v(0)})}, {pos(edb("l", {v(0)}))});
    // Only [a,a,a], with three elements, exceeds this limit; the nested term is a list of one
    // element and stays.
    settings.maxList = 2;
    ASSERT_TRUE(ground());
    EXPECT_EQ(trueAtoms(), "p([a,a]) p([f(f(a))])");
    // Starting over drops the list limit together with the facts and the rule, so all are added
    // again and the nesting limit is tested alone.
    SetUp();
    fact(edb("l", {TERM::list({a, a, a})}));
    fact(edb("l", {TERM::list({a, a})}));
    fact(edb("l", {TERM::list({TERM::function("f", {TERM::function("f", {a})})})}));
    rule({idb("p", {v(0)})}, {pos(edb("l", {v(0)}))});
    // Now the long but flat list passes, and the list holding f(f(a)) is the one whose head atom
    // is dropped.
    settings.maxNesting = 2;
    ASSERT_TRUE(ground());
    EXPECT_EQ(trueAtoms(), "p([a,a,a]) p([a,a])"); // complex terms in table order
}

// The earlier dialect's limit passes over the candidates the joins read
// (level 2 and deeper with the limit 2), wherever they stand among the facts,
// and leaves derived heads alone.
TEST_F(GroundingTest, EarlierNestingLimitAppliesToCandidates)
{
    TERM a = c("a");
    TERM deep = TERM::function("f", {TERM::function("g", {a})});
    fact(edb("p", {deep}));
    fact(edb("p", {a}));
    fact(edb("p", {TERM::function("f", {a})}));
    rule({idb("q", {v(0)})}, {pos(edb("p", {v(0)}))});
    // The only fact that could match is f(g(a)), which the limit passes over, so r is not derived.
    rule({idb("r", {})}, {pos(edb("p", {deep}))});
    // Its heads are nested at least as deeply as the skipped fact, as in h(h(f(a))), yet they are
    // kept, since here the limit looks at what is read and not at what is derived.
    rule({idb("s", {TERM::function("h", {TERM::function("h", {v(0)})})})}, {pos(edb("p", {v(0)}))});
    settings.maxNesting = 2;
    settings.dialect = ostrel::Dialect::Earlier;
    ASSERT_TRUE(ground());
    EXPECT_EQ(trueAtoms(), "q(a) q(f(a)) s(h(h(a))) s(h(h(f(a))))");
}
