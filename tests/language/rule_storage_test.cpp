// Storing rules and facts: EDB and IDB, integer ranges, the folding of
// equalities with constants, parsed.objects, and the arity check of predicates.
#include <string>

#include "fixture.h"
#include "language/parser.h"
#include "language/reading_context.h"

// Each test parses statements and checks the printed program, where facts still held in the EDB
// follow "edb:" and everything else comes after, one per line. Refused statements show up in the
// text returned by parse and are missing from the print. The table test calls SetUp before each
// case, since parsed would otherwise keep the rules of the previous one.
TEST_F(LanguageTest, FactsMoveOutOfTheEdbWhenTheirPredicateGetsARule)
{
    // m1(a) starts as a fact, but the rule with m1 in its head makes it leave the EDB, and m1(b)
    // ends up among the rules too, in source order. m2 occurs only in a body, so m2(c) stays.
    EXPECT_EQ(parse("m1(a). m1(X) :- m2(X). m1(b). m2(c).\nm3 v m4.\nm5(f(a)).\n"), "");
    EXPECT_EQ(program(), "edb: m2(c). m5(f(a)).\nm1(a).\nm1(_0) :- m2(_0).\nm1(b).\nm3 v m4.\n");
    EXPECT_FALSE(parsed.rulesGround);
}

TEST_F(LanguageTest, IntegerRanges)
{
    // A range yields one fact per value, so 2..2 gives one, and the empty range 3..1 gives none
    // without a message.
    EXPECT_EQ(parse("i1(1..3). -i2(1..2). ~i3(2..2). i4(3..1).\n"), "");
    EXPECT_EQ(program(), "edb: i1(1). i1(2). i1(3). -i2(1). -i2(2). -i3(2).\n");
    EXPECT_EQ(parse("i5(a..3).\n"), "t.lp: line 1: integer range boundaries must be numeric constants.\n");
}

TEST_F(LanguageTest, EqualitiesWithConstantsAreFolded)
{
    const struct {
        const char* rule;
        // The constant replaces the variable in the head and the body, and the equality remains as
        // ==(3,3). In the third case X is 3 first, so Y == X makes Y 3 as well; with no constant,
        // as in X == Y, nothing is replaced.
        const char* stored;
    } cases[] = {
        {"f1(X) :- f2(X), X == 3.", "f1(3) :- f2(3), ==(3,3)."},
        {"f1(X) :- f2(X), 3 == X.", "f1(3) :- f2(3), ==(3,3)."},
        {"f1(X) :- h2(X, Y), X == 3, Y == X.", "f1(3) :- h2(3,3), ==(3,3), ==(3,3)."},
        {"f1(X) :- h2(X, Y), X == Y.", "f1(_0) :- h2(_0,_1), ==(_0,_1)."},
        // Where the fold cannot reach every occurrence of the variable the
        // equality stays a test: replacing only some occurrences would lose
        // the condition.
        {"f1(X) :- f2(f(X)), X == a.", "f1(_0) :- f2(f(_0)), ==(_0,a)."},
        {"f1(f(X)) :- f2(X), X == 3.", "f1(f(_0)) :- f2(_0), ==(_0,3)."},
        {"f1(X) :- f2(X), X == 3, not f3(X).", "f1(_0) :- f2(_0), ==(_0,3), not f3(_0)."},
        {"f1(X) :- f2(X), not X == 3.", "f1(_0) :- f2(_0), not ==(_0,3)."},
        {"f1(X) :- f2([X]), X == 3.", "f1(_0) :- f2([_0]), ==(_0,3)."},
    };
    for (const auto& c : cases) {
        SetUp();
        EXPECT_EQ(parse(c.rule), "") << c.rule;
        EXPECT_EQ(program(), std::string("edb:\n") + c.stored + "\n") << c.rule;
    }
}

TEST_F(LanguageTest, UnsafeRulesAreNotStored)
{
    // In the third rule u4 binds only Y, and the negated u5 cannot bind X. Reading goes on after
    // each refusal, so u6(a) is still stored.
    EXPECT_EQ(parse("u1(X).\nu2(f(X)).\nu3(X) :- u4(Y), not u5(X).\nu6(a).\n"),
              "t.lp: line 1: Rule is not safe.\nt.lp: line 2: Rule is not safe.\n"
              "t.lp: line 3: Rule is not safe.\n");
    EXPECT_EQ(program(), "edb: u6(a).\n");
    EXPECT_EQ(reading->parseErrors, 3);
}

TEST_F(LanguageTest, ObjectsKeepTheirOwnFactsAndRules)
{
    EXPECT_EQ(parse("o1 { b1(a). b2(X) :- b1(X). }\no2 : o1 { -b1(a). b3 :- b2(a). b4! }\n"), "");
    // Index 0 is the default object, so o1 is 1 and o2 is 2; parents holds such indices.
    ASSERT_EQ(parsed.objects.size(), 3u);
    EXPECT_STREQ(parsed.objects[1].identifier.getConstantName(), "o1");
    EXPECT_EQ(parsed.objects[1].parents, nullptr);
    ASSERT_NE(parsed.objects[2].parents, nullptr);
    EXPECT_EQ(*parsed.objects[2].parents, std::vector<unsigned>{1});
    EXPECT_EQ(parsed.objects[1].facts->atomCount(), 1u);
    EXPECT_EQ(parsed.objects[2].rules->size(), 1u);
    EXPECT_EQ(reading->currentObject, 0u);
    // The strict fact goes to the default object.
    EXPECT_EQ(program(), "edb: b4.\n");
    EXPECT_TRUE(parsed.strictRulesUsed);
    // -b1(a) in o2 contradicts the fact b1(a) of its parent o1.
    ASSERT_EQ(parsed.objects[1].overridden->size(), 1u);
    EXPECT_STREQ(parsed.objects[1].overridden->begin()->getPredicateName(), "b1");

    EXPECT_EQ(parse("o3 : o4 { b5. }\n"), "t.lp: line 1: Undefined object identifier.\n");
}

TEST_F(LanguageTest, APredicateUsedWithTwoAritiesEndsTheRun)
{
    const std::string text = "a1(a). a1(a, b).\n";
    auto read = [&] {
        parse_rule_input(*reading, fmemopen(const_cast<char*>(text.data()), text.size(), "r"));
    };
    // EXPECT_EXIT runs the read in a child process, so the exit does not end the test run. The
    // message is a regular expression searched for in standard error, not compared whole.
    EXPECT_EXIT(read(), ::testing::ExitedWithCode(1), "a1, first used with arity 1, now seen with arity 2.");
}
