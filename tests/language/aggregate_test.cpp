// Aggregate literals: the guard forms, the checks of aggregation variables
// and conditions, and the auxiliary rules.
#include <string>

#include "fixture.h"
#include "language/reading_context.h"

namespace {

// Names of auxiliary predicates contain the numbers of the predicates in their bodies. Those
// numbers depend on which names were entered before, so the tests look them up after parsing
// instead of writing them out.
std::string index_of(const char* predicate)
{
    return std::to_string(predicateNames.find(predicate).first);
}

} // namespace

TEST_F(LanguageTest, AggregateGuardForms)
{
    const struct {
        const char* written;
        // Guards are stored as inclusive bounds where the number is known: "2 < A" gives the lower
        // bound 3 and "A < 2" the upper bound 1. A missing lower bound becomes 0 and a missing
        // upper one 2147483647. A variable guard cannot be shifted in this way, so "Y < A" keeps
        // its strict sign.
        const char* guards; // lower and upper as stored
    } cases[] = {
        {"2 < A", "3 <= A <= 2147483647"},  {"2 <= A", "2 <= A <= 2147483647"},
        {"2 = A", "2 <= A <= 2"},           {"2 >= A", "0 <= A <= 2"},
        {"2 > A", "0 <= A <= 1"},           {"A < 2", "0 <= A <= 1"},
        {"A <= 2", "0 <= A <= 2"},          {"A = 2", "2 <= A <= 2"},
        {"A >= 2", "2 <= A <= 2147483647"}, {"A > 2", "3 <= A <= 2147483647"},
        {"1 < A < 4", "2 <= A <= 3"},       {"1 < A <= 4", "2 <= A <= 4"},
        {"1 <= A < 4", "1 <= A <= 3"},      {"1 <= A <= 4", "1 <= A <= 4"},
        {"Y < A", "_0 < A <= 2147483647"},  {"A < Y", "0 <= A < _0"},
        {"Y = A", "_0 <= A <= _0"},         {"A = Y", "_0 <= A <= _0"},
    };
    for (const auto& c : cases) {
        // Every case needs an empty program, because program() prints all that was stored and the
        // comparison covers the whole text.
        SetUp();
        std::string written = c.written;
        // The letter A stands for the aggregate in both columns. The literal ag3(Y) binds Y, so
        // the cases with a variable guard are safe too, and Y in the head comes first and is
        // numbered _0, leaving _1 for X.
        written.replace(written.find('A'), 1, "#count{X : ag1(X)}");
        EXPECT_EQ(parse("ag2(Y) :- ag3(Y), " + written + ".\n"), "") << c.written;
        std::string guards = c.guards;
        guards.replace(guards.find('A'), 1, "#count{_1 : ag1(_1)}");
        EXPECT_EQ(program(), "edb:\nag2(_0) :- ag3(_0), " + guards + ".\n") << c.written;
    }
}

TEST_F(LanguageTest, AnAssignmentAggregateBindsItsVariable)
{
    // Equality gives N a value, whichever side it is written on. In the third rule N is only
    // bounded from above by the count, so nothing binds it and the rule is rejected and not
    // stored. Variables are numbered as they are met, which is why N is _0 in the first rule and
    // _1 in the second.
    EXPECT_EQ(parse("as1(N) :- N = #count{X : as2(X)}.\nas3 :- #count{X : as2(X)} = N.\n"
                    "as4(N) :- N < #count{X : as2(X)}.\n"),
              "t.lp: line 3: Rule is not safe.\n");
    EXPECT_EQ(program(), "edb:\nas1(_0) :- _0 <= #count{_1 : as2(_1)} <= _0.\n"
                         "as3 :- _1 <= #count{_0 : as2(_0)} <= _1.\n");
}

TEST_F(LanguageTest, AggregateMessages)
{
    // Several causes share a message. A term is refused as not free when it is a constant, is
    // bound outside the aggregate, does not occur in the condition, or also serves as the guard.
    // In the cyclic case Z waits for N through "Y < N", and N waits for Z through "W < Z".
    const struct {
        const char* statement;
        const char* message;
    } cases[] = {
        {"am1 :- #count{X : am2(X)} > 1, #sum{X : am3(X)} > 2.",
         "Variables to be aggregated over can not be used in a different aggregate atom"},
        {"am1 :- #count{X, X : am2(X)} > 1.",
         "Variables to be aggregated over can not be used in a different aggregate atom"},
        {"am1 :- #count{a : am2(a)} > 1.", "Terms to be aggregated over must be free variables"},
        {"am5(X) :- am6(X), #count{X : am3(X)} > 1.", "Terms to be aggregated over must be free variables"},
        {"am1 :- #count{X, Y : am2(X)} > 0.", "Terms to be aggregated over must be free variables"},
        {"am1 :- X < #count{X : am2(X)}.", "Terms to be aggregated over must be free variables"},
        {"am1 :- #count{X : am2(X), not am4(X, Y)} > 1.", "Aggregate conjunction is not safe"},
        {"am1 :- Z = #count{Y : am2(Y), Y < N}, N = #count{W : am3(W), W < Z}.",
         "Cyclic dependency among aggregates"},
        {"am1 :- #avg{X : am2(X)} > 1.", "Unsupported aggregate predicate #avg"},
        {"am1 :- #any{X : am2(X)} > 1.", "Unsupported aggregate predicate #any"},
        {"am1 :- a < #count{X : am2(X)}.", "A guard should be a number or a variable"},
        {"am1 :- #count{X : am2(X)} < 0.", "Upper guard should be greater than 0"},
        {"am1 :- #count{X : #count{Y : am2(Y)} > X}.", "Aggregate atoms cannot be nested"},
    };
    for (const auto& c : cases) {
        SetUp();
        const std::string errors = parse(std::string(c.statement) + "\n");
        // Only the first line of the output is compared, as one mistake may lead to further
        // messages. If nothing was reported, find gives npos, adding 1 wraps to 0, and the empty
        // string fails the comparison.
        EXPECT_EQ(errors.substr(0, errors.find('\n') + 1), std::string("t.lp: line 1: ") + c.message + ".\n")
            << c.statement;
        EXPECT_GE(reading->parseErrors, 1) << c.statement;
    }
}

TEST_F(LanguageTest, AuxiliaryRulesBindTheGlobalVariablesOfAggregates)
{
    EXPECT_EQ(parse("aq(Y) :- ar(Y), #count{X : ap(X), not as(X, Y)} > 1, at(W).\n"), "");
    // The condition has two literals, so it moves to a rule of its own, whose head carries the
    // global Y as well as the aggregated X. Y occurs in the condition only under negation, so
    // ar(Y) is taken along to bind it; at(W) shares no variable with the condition and stays out.
    const std::string aux =
        "aux#_0_1~" + index_of("ar") + "_0~" + index_of("ap") + "_1!~" + index_of("as") + "_1_0|2";
    EXPECT_EQ(program(), "edb:\n" + aux +
                             "(_0,_1) :- ar(_0), ap(_1), not as(_1,_0).\n"
                             "aq(_0) :- ar(_0), 2 <= #count{_1 : " +
                             aux + "(_0,_1)} <= 2147483647, at(_2).\n");
}

TEST_F(LanguageTest, AuxiliaryRulesAreShared)
{
    // Once variables are numbered, the conditions sh2(X,Z) and sh2(Y,W) read the same and so give
    // the same auxiliary name. The condition of sh4 is a single atom with no variable besides the
    // aggregated one, and it is used directly without an auxiliary rule.
    EXPECT_EQ(parse("sh1 :- #count{X : sh2(X, Z)} > 1.\nsh3 :- #count{Y : sh2(Y, W)} > 2.\n"
                    "sh4 :- #count{X : sh5(X)} > 1.\n"),
              "");
    // The local variable Z is projected away; the second rule reuses the
    // first rule's auxiliary predicate.
    const std::string aux = "aux#_0~" + index_of("sh2") + "_0_1|1";
    EXPECT_EQ(program(), "edb:\n" + aux +
                             "(_0) :- sh2(_0,_1).\n"
                             "sh1 :- 2 <= #count{_0 : " +
                             aux +
                             "(_0)} <= 2147483647.\n"
                             "sh3 :- 3 <= #count{_0 : " +
                             aux +
                             "(_0)} <= 2147483647.\n"
                             "sh4 :- 2 <= #count{_0 : sh5(_0)} <= 2147483647.\n");
}

TEST_F(LanguageTest, AssignmentAggregatesSupplyBindingsToOthers)
{
    EXPECT_EQ(parse("dq(Z) :- Z = #count{Y : dp(Y)}, N = #count{W : dr(W), W < Z}, ds(N).\n"), "");
    const std::string rules = program();
    // The second aggregate's auxiliary rule takes Z from the first
    // aggregate, whose literal joins its body.
    const size_t auxLine = rules.find("\naux#");
    // The test must stop here if there is no auxiliary rule, since the line is cut out from this
    // position.
    ASSERT_NE(auxLine, std::string::npos) << rules;
    const std::string aux = rules.substr(auxLine + 1, rules.find('\n', auxLine + 1) - auxLine - 1);
    EXPECT_NE(aux.find("(_0,_3) :- "), std::string::npos) << aux;
    // The body literals are looked for one by one, so their order in the auxiliary rule is left
    // open.
    for (const char* literal : {"dr(_3)", "<(_3,_0)", "_0 <= #count{_1 : dp(_1)} <= _0"})
        EXPECT_NE(aux.find(literal), std::string::npos) << aux;
    EXPECT_NE(rules.find("dq(_0) :- _0 <= #count{_1 : dp(_1)} <= _0, _2 <= #count{_3 : aux#"),
              std::string::npos)
        << rules;
}
