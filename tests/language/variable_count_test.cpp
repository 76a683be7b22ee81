// The variable count covers every variable number in use.
#include "fixture.h"
#include "language/reading_context.h"
#include "language/variable_count.h"

TEST_F(LanguageTest, VariableCount)
{
    EXPECT_EQ(countVariables(parsed), 0u);
    EXPECT_EQ(parse("vc1(a). vc2 :- vc1(a).\n"), "");
    EXPECT_EQ(countVariables(parsed), 0u);
    EXPECT_EQ(parse("vc3(X, Y) :- vc4(X, f(Y)).\n"), "");
    EXPECT_EQ(countVariables(parsed), 2u);

    // N, numbered after X, occurs only as the guard of an assignment
    // aggregate: a substitution must still have room for it.
    SetUp();
    EXPECT_EQ(parse("vc5 :- #count{X : vc6(X)} = N.\n"), "");
    EXPECT_EQ(countVariables(parsed), 2u);
    SetUp();
    EXPECT_EQ(parse(":~ vc7(X, Y), Z = #sum{W : vc8(W)}. [Z:1]\n"), "");
    EXPECT_EQ(countVariables(parsed), 4u);
}
