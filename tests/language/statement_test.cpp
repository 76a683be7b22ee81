// Statement actions: constraints and weak constraints with their weights,
// "#maxint", named constants, terms, built-in atom forms and ODBC directives.
#include <string>

#include "fixture.h"
#include "language/odbc.h"
#include "language/parser_state.h"

// Statements are parsed through the fixture, and the tests then look at the returned messages, the
// printed program and the stored fields. A reported statement may be left out, repaired or kept,
// depending on the error, and reading goes on with the next one. What one parse call leaves behind
// is still there for the next, so SetUp separates cases that must not affect each other. Weights
// are stored in thousandths but printed in whole units.
TEST_F(LanguageTest, UnsafeStatementsAreReportedAndLeftOut)
{
    EXPECT_EQ(parse(":- k1(X), not k2(Y).\n:~ k1(X). [Y:1]\n:~ k1(X), not k2(Y). [1:1]\nk1(Y)?\nk3 :- k1(X), "
                    "X < Y.\n"),
              "t.lp: line 1: Constraint is not safe.\nt.lp: line 2: Weak constraint is not safe.\n"
              "t.lp: line 3: Weak constraint is not safe.\nt.lp: line 5: Rule is not safe.\n");
    EXPECT_EQ(program(), "edb:\nquery: k1(_0)\n");
    // The refused constraint had variables, but it was not stored and so leaves the flag true.
    EXPECT_TRUE(parsed.constraintsGround);
    // An unsafe query is reported, yet the replacement notice is still printed.
    EXPECT_EQ(parse("k4(X), not k5(Y)?\n"), "t.lp: line 1: Query is not safe.\n");
    EXPECT_EQ(output, "Query k4(_0), not k5(_1) replaces k1(_0).\n");
}

TEST_F(LanguageTest, WeightsAndLevels)
{
    const struct {
        const char* weak;
        // 1.5 is held as 1500 and printed as 1. The largest weight, 2147483.647, is 2147483647
        // thousandths, the top of a 32-bit int. 4294968 is a telling case: its product 4294968000
        // would wrap to 704 in 32 bits and pass for a small weight. In a weak constraint X == 3 is
        // not folded, so the weight stays a variable.
        const char* stored;  // empty when refused
        const char* message; // empty when accepted
    } cases[] = {
        {":~ w. [2:1]", ":~ w. [2:1]", ""},
        {":~ w. [1.5:2]", ":~ w. [1:2]", ""},
        {":~ wv(X). [X:1]", ":~ wv(_0). [_0:1]", ""},
        {":~ wv(X), X == 3. [X:1]", ":~ wv(_0), ==(_0,3). [_0:1]", ""},
        {":~ wv(X). [a:1]", "", "A weight should be a number or a variable"},
        {":~ wv(X). [1:a]", "", "A level should be a number or a variable"},
        {":~ w. [1:0]", "", "Level must be a positive integer."},
        // 2147484 × 1000 does not fit the weight; it is refused, not wrapped.
        {":~ w. [2147484:1]", "", "Weight is too large (at most 2147483.647)"},
        {":~ w. [4294968:1]", "", "Weight is too large (at most 2147483.647)"},
        {":~ w. [2147483.648:1]", "", "Weight is too large (at most 2147483.647)"},
        {":~ w. [2147483.647:1]", ":~ w. [2147483:1]", ""},
    };
    for (const auto& c : cases) {
        SetUp();
        const std::string errors = parse(std::string(c.weak) + "\n");
        EXPECT_EQ(errors, *c.message ? std::string("t.lp: line 1: ") + c.message + ".\n" : "") << c.weak;
        EXPECT_EQ(program(), std::string("edb:\n") + (*c.stored ? c.stored + std::string("\n") : ""))
            << c.weak;
    }
    SetUp();
    // The fourth decimal is dropped, giving 1234. This is only a notice, so parseErrors stays 0,
    // and the level left empty after the colon becomes 1.
    EXPECT_EQ(parse(":~ w. [1.2345:]\n"),
              "t.lp: line 1: Number has more precision than supported. Truncated.\n");
    EXPECT_EQ(parseErrors, 0);
    ASSERT_EQ(parsed.inputWeakConstraints.size(), 1u);
    EXPECT_EQ(parsed.inputWeakConstraints[0].weight.getInteger(), 1234);
    EXPECT_EQ(parsed.inputWeakConstraints[0].level.getInteger(), 1);
}

TEST_F(LanguageTest, WeightFormatsMustAgree)
{
    // The first statement, without brackets, fixes the format. The second gives only a level and
    // is left out, while the third agrees with the first. The missing weight defaults to 1, stored
    // as 1000, and the missing level to 1.
    EXPECT_EQ(parse(":~ wf1.\n:~ wf2. [:2]\n:~ wf3.\n"),
              "t.lp: line 2: Weak constraint has different weight-format than others.\n");
    ASSERT_EQ(parsed.inputWeakConstraints.size(), 2u);
    EXPECT_EQ(parsed.inputWeakConstraints[0].weight.getInteger(), 1000);
    EXPECT_EQ(parsed.inputWeakConstraints[1].level.getInteger(), 1);
}

TEST_F(LanguageTest, MaxintStatement)
{
    // The limit is reported as too small for the 7 already read, but it is stored all the same.
    EXPECT_EQ(parse("mx1(7). #maxint = 5.\n"),
              "t.lp: line 1: #maxint must not be less than the maximum integer (7) occurring in input.\n");
    EXPECT_EQ(parsed.maxInt, 5);

    SetUp();
    // A limit set before reading takes precedence over the statement, so 11 is measured against
    // 10. Two messages appear, but only one counts as a parse error.
    parsed.maxInt = 10;
    EXPECT_EQ(parse("#maxint = 5.\nmx1(11).\n"),
              "t.lp: line 1: Cannot redefine #maxint. Ignoring this definition.\n"
              "t.lp: line 2: number outside of given integer range.\n");
    EXPECT_EQ(parsed.maxInt, 10);
    EXPECT_EQ(parseErrors, 1);

    SetUp();
    EXPECT_EQ(parse("#maxint = a.\n"), "t.lp: line 1: syntax error in #maxint statement.\n");
    SetUp();
    // Without a limit #maxint is reported and then stands for 0, and the fact is kept.
    EXPECT_EQ(parse("mx1(#maxint).\n"),
              "t.lp: line 1: #maxint used but no upper integer bound (option -N) given.\n");
    EXPECT_EQ(parsed.maxInt, 0);
    EXPECT_EQ(program(), "edb: mx1(0).\n");
}

TEST_F(LanguageTest, BuiltinArgumentForms)
{
    // The limit must be set before parsing, because it is written into the atoms: #int(X) becomes
    // #int(0,10,X), and #maxint = X * 2 becomes *(X,2,10). Infix arithmetic is stored with its
    // result last, so X = Y + 2 becomes +(Y,2,X).
    parsed.maxInt = 10;
    EXPECT_EQ(parse("bf1(X) :- #int(X).\nbf2 :- #int(3).\nbf3(X) :- bf4(Y), X = Y + 2.\n"
                    "bf5(X) :- bf4(X), X < 3.\nbf6(X) :- #maxint = X * 2, bf4(X).\n"
                    "bf7(X) :- #rand(X).\nbf8(Y) :- bf4(X), #succ(X, Y).\n"),
              "");
    EXPECT_EQ(program(), "edb:\nbf1(_0) :- #int(0,10,_0).\nbf2 :- #int(0,3,3).\n"
                         "bf3(_0) :- bf4(_1), +(_1,2,_0).\nbf5(_0) :- bf4(_0), <(_0,3).\n"
                         "bf6(_0) :- *(_0,2,10), bf4(_0).\nbf7(_0) :- #rand(0,10,_0).\n"
                         "bf8(_0) :- bf4(_1), #succ(_1,_0).\n");

    SetUp();
    // Without a limit #int is reported and gets the empty range from 0 to -1, whereas #rand runs
    // up to 2147483647 without a message.
    EXPECT_EQ(parse("bf9(X) :- #int(X).\nbf10(X) :- #rand(X).\n"),
              "t.lp: line 1: arithmetics is only supported if #maxint has been set.\n");
    EXPECT_EQ(program(), "edb:\nbf9(_0) :- #int(0,-1,_0).\nbf10(_0) :- #rand(0,2147483647,_0).\n");
}

TEST_F(LanguageTest, NamedConstants)
{
    // The second definition of nc1 is refused and the value 3 stays. nc2 is replaced by ncb, while
    // ncx has no definition and stands for itself.
    EXPECT_EQ(parse("#const nc1 = 3.\n#const nc2 = ncb.\nnc3(nc1, nc2).\n#const nc1 = 4.\nnc3(nc1, ncx).\n"),
              "t.lp: line 4: cannot redefine named constant 'nc1'.\n");
    EXPECT_EQ(program(), "edb: nc3(3,ncb). nc3(3,ncx).\n");

    const struct {
        // In the first case nc5 has already been read as a plain constant, so defining it
        // afterwards is refused.
        const char* definition;
        const char* message;
    } errors[] = {
        {"nc4(nc5).\n#const nc5 = 1.", "constant term 'nc5' already used"},
        {"#const \"q\" = 1.", "a constant name cannot be a quoted string"},
        {"#const Nc = 1.", "a constant name cannot start with a capital letter"},
        {"#const nc6 = Y.", "a variable cannot be assigned to a named constant"},
    };
    for (const auto& e : errors) {
        SetUp();
        const std::string output = parse(std::string(e.definition) + "\n");
        EXPECT_NE(output.find(std::string(": ") + e.message + ".\n"), std::string::npos) << output;
    }
}

TEST_F(LanguageTest, TermMessages)
{
    const struct {
        const char* statement;
        const char* message;
    } cases[] = {
        {"tm1(-1).", "Cannot use true negation for terms"},
        {"tm1(F(a)).", "Functional terms must begin with a lowercase letter"},
        {"tm1([a|b]).", "Syntax for Lists require a variable or a list after the vertical bar '|'"},
        {"tm2(X) :- tm1(X), #append(X, X, [Y|T]).",
         "The last argument of #append must be either a constant or a variable"},
    };
    for (const auto& c : cases) {
        SetUp();
        const std::string output = parse(std::string(c.statement) + "\n");
        // Only the first message is compared, since a statement may cause more. With no output at
        // all, npos + 1 wraps to 0, the substring is empty and the comparison fails.
        EXPECT_EQ(output.substr(0, output.find('\n') + 1), std::string("t.lp: line 1: ") + c.message + ".\n")
            << c.statement;
    }
    SetUp();
    // The minus sign is reported and dropped, so the fact is stored with 1.
    EXPECT_EQ(parse("tm3(-1).\n"), "t.lp: line 1: Cannot use true negation for terms.\n");
    EXPECT_EQ(program(), "edb: tm3(1).\n");
}

TEST_F(LanguageTest, OdbcDirectivesAreKeptAndNotExecuted)
{
    // The fact after the directives checks that ordinary statements are read again once a
    // directive line has ended.
    EXPECT_EQ(parse("#import(db, \"u\", \"p\", \"select x\", od1).\n"
                    "#import(db, \"u\", \"p\", \"select y\", od2, type : T1, T2).\n"
                    "#export(db, \"u\", \"p\", od3, tab, \"x > 1\").\n"
                    "#exportQueryResult(db2, \"u\", \"p\", tab2).\n"
                    "od4.\n"),
              "");
    ASSERT_EQ(odbcImports.size(), 2u);
    // A later import over the same data source goes first.
    EXPECT_EQ(odbcImports[0].texts[3], "select y");
    // The column types are kept as one string, which is empty when the directive gives none.
    EXPECT_EQ(odbcImports[0].texts[5], "T1, T2");
    EXPECT_EQ(odbcImports[1].texts[1], "u");
    EXPECT_EQ(odbcImports[1].texts[5], "");
    ASSERT_EQ(odbcExports.size(), 2u);
    // The stored order differs from the written one: the directive names od3 before tab, but the
    // table goes to index 3 and the predicate to index 4. #exportQueryResult names no predicate,
    // so its index 4 is empty.
    EXPECT_EQ(odbcExports[0].texts[3], "tab");
    EXPECT_EQ(odbcExports[0].texts[4], "od3");
    EXPECT_EQ(odbcExports[0].texts[5], "x > 1");
    EXPECT_EQ(odbcExports[1].texts[3], "tab2");
    EXPECT_EQ(odbcExports[1].texts[4], "");
    EXPECT_EQ(program(), "edb: od4.\n");

    SetUp();
    // Both mistakes are reported, so the directive is read on after the first.
    EXPECT_EQ(parse("#import(db, u, \"p\", \"s\", od5, typ : T).\n"),
              "t.lp: line 1: user string must be enclosed by double quotes.\n"
              "t.lp: line 1: type definition must be start with keyword 'type'.\n");
    SetUp();
    // A directive needs its line end, so input that stops after the full stop is a syntax error.
    EXPECT_EQ(parse("#import(db, \"u\", \"p\", \"s\", od6)."), "t.lp: line 1: syntax error.\n");
    // The directive line was not ended: the next line end still closes it.
    EXPECT_EQ(parse("\n"), "t.lp: line 2: syntax error.\n");
}
