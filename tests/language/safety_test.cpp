// The safety check on bodies built by the parser.
#include <string>

#include "fixture.h"
#include "language/reading_context.h"
#include "language/safety.h"

// Each rule is parsed after a new SetUp and counts as unsafe exactly when the error text contains
// "Rule is not safe", so other messages do not decide a case.
TEST_F(LanguageTest, WhatBindsAVariable)
{
    const struct {
        // A positive atom binds its variables, even inside f(X). Arithmetic binds its result only
        // once its inputs are bound: X gives Y = X + 1, which then gives Z = Y * 2.
        const char* rule;
        bool safe;
    } cases[] = {
        {"sf1(X) :- sf2(f(X)).", true},
        {"sf1(X) :- sf2(Y), not sf6(X).", false},
        {"sf1(X) :- sf2(Y), X = Y + 1.", true},
        {"sf1(Y) :- sf2(X), X = Y + 1.", false}, // Y is an input of +
        {"sf1(X) :- X = Y + 1, Y = X + 1.", false},
        {"sf1(Z) :- sf2(X), Y = X + 1, Z = Y * 2.", true},
        {"sf1(X) :- sf2(Y), #count{Z : sf3(Z, X)} > Y.", false},
        {"sf1(X) :- sf5(X, Y), #count{Z : sf3(Z, X), not sf4(Z)} > Y.", true},
        {"sf1(L) :- sf2(X), #append([X], [a], L).", true},
        {"sf1(X) :- sf2(Y), #member(X, Y).", false},
    };
    for (const auto& c : cases) {
        SetUp();
        const std::string errors = parse(std::string(c.rule) + "\n");
        EXPECT_EQ(errors.find("Rule is not safe") == std::string::npos, c.safe) << c.rule << errors;
    }
}
