// The grammar: what statements are stored and how they print back, error
// recovery, the parser stack limit and generated text.
#include <string>

#include "fixture.h"
#include "language/reading_context.h"

TEST_F(LanguageTest, TermsPrintBackInTheirStoredForm)
{
    // Leading zeros are dropped, ~ prints as -, and a bar followed by a list becomes one plain
    // list. Facts do not print in reading order: "a b" comes before 7.
    EXPECT_EQ(parse("g1(007). g1(\"a b\"). ~g2(x). -g3(f(a, [1, 2]), [a|[b, c]], []).\n"), "");
    EXPECT_EQ(program(), "edb: g1(\"a b\"). g1(7). -g2(x). -g3(f(a,[1,2]),[a,b,c],[]).\n");
}

TEST_F(LanguageTest, DisjunctionSymbolsAreInterchangeable)
{
    // The second statement uses v as a predicate and as a constant, so the letter is not reserved
    // for disjunction.
    EXPECT_EQ(parse("d1 v d2 ; d3 | d4.\nv(v).\n"), "");
    EXPECT_EQ(program(), "edb: v(v).\nd1 v d2 v d3 v d4.\n");
}

TEST_F(LanguageTest, RuleShapes)
{
    EXPECT_EQ(parse("s1 :- .\ns2 <- s3, s3, not s3.\ns4 :- s5, not s6, s7.\n"), "");
    // A body without literals is a fact; a literal written twice is kept once.
    EXPECT_EQ(program(), "edb: s1.\ns2 :- s3, not s3.\ns4 :- s5, s7, not s6.\n");
}

TEST_F(LanguageTest, BracketAfterAWeakConstraintStartsItsWeight)
{
    EXPECT_EQ(parse(":~ w1.\n[2:3]\n:~ w2. [5:3]\n"), "");
    EXPECT_EQ(program(), "edb:\n:~ w1. [2:3]\n:~ w2. [5:3]\n");
}

TEST_F(LanguageTest, RecoveryAfterASyntaxErrorKeepsTheOtherStatements)
{
    // The single mistake yields two messages, and only the statement containing it is lost.
    EXPECT_EQ(parse("r1(a).\nr2(a &).\nr3(b).\n"),
              "t.lp: line 2: syntax error (&).\nt.lp: line 2: syntax error.\n");
    EXPECT_EQ(program(), "edb: r1(a). r3(b).\n");
    EXPECT_GE(reading->parseErrors, 2);
}

TEST_F(LanguageTest, ErrorsOnStandardInputHaveNoFileName)
{
    EXPECT_EQ(parse("\n\ne1(X).\n", ""), "line 3: Rule is not safe.\n");
    EXPECT_EQ(reading->parseErrors, 1);
}

TEST_F(LanguageTest, NestingBeyondTheParserStackIsACountedError)
{
    std::string deep = "n1(";
    for (int i = 0; i < 6000; ++i)
        deep += "f(";
    deep += "a";
    deep += std::string(6000, ')');
    deep += ").\n";
    // 6000 nested terms exceed the parser's stack, while the 1000 below fit. The error count
    // staying at 1 shows that the same context can read on after the overflow.
    EXPECT_EQ(parse(deep), "t.lp: line 1: memory exhausted.\n");
    EXPECT_EQ(reading->parseErrors, 1);

    std::string nested = "n2(";
    for (int i = 0; i < 1000; ++i)
        nested += "f(";
    nested += "a" + std::string(1000, ')') + ").\n";
    EXPECT_EQ(parse(nested), "");
    EXPECT_EQ(reading->parseErrors, 1);
}

TEST_F(LanguageTest, GeneratedText)
{
    bool accepted = false;
    EXPECT_EQ(parseGenerated("t1(a). t1($t).", &accepted), "");
    EXPECT_TRUE(accepted);
    EXPECT_EQ(program(), "edb: t1(a). t1($t).\n");

    // For generated text a fixed prefix takes the place of the file name and line number.
    EXPECT_EQ(parseGenerated("t2(X).", &accepted), "Internal parser invocation: Rule is not safe.\n");
    EXPECT_FALSE(accepted);
}
