// Aggregates in grounding: bounds from the atoms known so far, decided
// aggregates left out, undecided ones interned, and the refusals.
#include "program_fixture.h"

using namespace grounding_test;

namespace {

// An aggregate atom  lower <=/< kind{element : inner} <=/< upper.
ATOM aggregate(uint32_t kind, TERM element, ATOM inner, TERM lower, bool lowerInclusive, TERM upper,
               bool upperInclusive, bool assignment = false)
{
    // The conjunction is the single positive literal inner. element is the one variable whose
    // values are aggregated, so any other variable in inner has to be bound by the rest of the
    // rule body.
    AGGREGATEPRED record;
    record.kind = kind;
    record.variables = {element};
    record.conjunction.add(LITERAL(std::move(inner), false));
    AGGREGATEATOM a;
    a.function.reset(newAggregateFunction(record));
    a.lowerGuard = lower;
    a.lowerInclusive = lowerInclusive;
    a.upperGuard = upper;
    a.upperInclusive = upperInclusive;
    // With assignment set, the callers pass the same variable as both guards, inclusive on both
    // sides, so the guards give it the value of the function instead of testing a range.
    a.assignment = assignment;
    ATOM atom(aggregateKeyword(kind), nullptr, PREDICATE_NAMES::AGGREGATE);
    atom.setAggregate(&a);
    return atom;
}

} // namespace

// ok(X) :- d(X), 2 <= #count{Y : e(X,Y)} <= 9.  Over facts only, the count is
// exact and the literal never reaches a ground body.
TEST_F(GroundingTest, CountOverFactsIsDecided)
{
    // The counts are 2 for X=0, 1 for X=1 and 0 for X=2. An empty count is still a value, 0, so
    // the negated literal holds for X=2 and few(2) is derived.
    facts("e", {{i(0), i(1)}, {i(0), i(2)}, {i(1), i(2)}});
    facts("d", {{i(0)}, {i(1)}, {i(2)}});
    rule({idb("ok", {v(0)})},
         {pos(edb("d", {v(0)})),
          pos(aggregate(AGGREGATE_COUNT, v(1), edb("e", {v(0), v(1)}), i(2), true, i(9), true))});
    rule({idb("few", {v(0)})},
         {pos(edb("d", {v(0)})),
          neg(aggregate(AGGREGATE_COUNT, v(1), edb("e", {v(0), v(1)}), i(2), true, i(9), true))});
    ASSERT_TRUE(ground());
    EXPECT_EQ(trueAtoms(), "ok(0) few(1) few(2)");
    EXPECT_TRUE(result.groundRules.empty());
}

// Elements over undefined atoms stay in the ground set; the aggregate stays
// in the ground body while the guards are not decided.
TEST_F(GroundingTest, AggregatesOverUndefinedAtomsStayInTheResidualProgram)
{
    // The disjunction leaves in(1), in(2) and in(3) undefined, so the count can be anything from 0
    // to 3. The guards 2..2 cut through that range and stay open, 0..3 cover it and make any true,
    // and 4..9 lie beyond it, so many gets no rule.
    facts("d", {{i(1)}, {i(2)}, {i(3)}});
    rule({idb("in", {v(0)}), idb("out", {v(0)})}, {pos(edb("d", {v(0)}))});
    rule({idb("two", {})},
         {pos(aggregate(AGGREGATE_COUNT, v(0), idb("in", {v(0)}), i(2), true, i(2), true))});
    rule({idb("any", {})},
         {pos(aggregate(AGGREGATE_COUNT, v(0), idb("in", {v(0)}), i(0), true, i(3), true))});
    rule({idb("many", {})},
         {pos(aggregate(AGGREGATE_COUNT, v(0), idb("in", {v(0)}), i(4), true, i(9), true))});
    ASSERT_TRUE(ground());
    EXPECT_EQ(trueAtoms(), "any");
    // Three instances of the disjunctive rule, for d(1), d(2) and d(3), and the one rule for two.
    ASSERT_EQ(result.groundRules.size(), 4u);
    EXPECT_EQ(groundAggregateCount >= 1, true);
    bool found = false;
    // rfind with position 0 matches at the start of the text only, so a rule that merely mentions
    // two in its body does not count.
    for (const std::string& r : rulesText())
        if (r.rfind("two :- ", 0) == 0) {
            found = true;
            EXPECT_NE(r.find("#count"), std::string::npos) << r;
        }
    EXPECT_TRUE(found);
}

// The minimum or maximum of nothing has no value: the instance is dropped,
// also when the literal is negated.
TEST_F(GroundingTest, MinAndMaxOverAnEmptySetFailEvenNegated)
{
    facts("d", {{i(1)}});
    facts("e", {{i(5), i(7)}});
    for (uint32_t kind : {AGGREGATE_MIN, AGGREGATE_MAX}) {
        // Each kind starts from a fresh program; otherwise the rules of the minimum would still be
        // there in the pass for the maximum.
        SetUp();
        facts("d", {{i(1)}});
        facts("e", {{i(5), i(7)}});
        rule({idb("p", {v(0)})}, {pos(edb("d", {v(0)})), pos(aggregate(kind, v(1), edb("e", {v(0), v(1)}),
                                                                       i(0), true, i(9), true))});
        // The facts of e begin with 5, so X=1 has no elements. If the missing value merely counted
        // as out of bounds, the negated literal would hold and q(1) would be true.
        rule({idb("q", {v(0)})}, {pos(edb("d", {v(0)})), neg(aggregate(kind, v(1), edb("e", {v(0), v(1)}),
                                                                       i(0), true, i(9), true))});
        ASSERT_TRUE(ground());
        EXPECT_EQ(trueAtoms(), "") << aggregateKeyword(kind);
    }
}

// No other body literal binds the variable in the guards; it takes the exact sum over the facts,
// 3+4=7 for X=0 and 5 for X=1.
TEST_F(GroundingTest, AssignmentsBindTheirVariable)
{
    facts("e", {{i(0), i(3)}, {i(0), i(4)}, {i(1), i(5)}});
    facts("d", {{i(0)}, {i(1)}});
    rule({idb("total", {v(0), v(2)})},
         {pos(edb("d", {v(0)})),
          pos(aggregate(AGGREGATE_SUM, v(1), edb("e", {v(0), v(1)}), v(2), true, v(2), true, true))});
    ASSERT_TRUE(ground());
    EXPECT_EQ(trueAtoms(), "total(0,7) total(1,5)");
}

// With in(1) and in(2) undefined the count may be 0, 1 or 2, so there is no single value to bind
// the variable to.
TEST_F(GroundingTest, AssignmentsOverUndefinedAtomsAreRefused)
{
    facts("d", {{i(1)}, {i(2)}});
    rule({idb("in", {v(0)}), idb("out", {v(0)})}, {pos(edb("d", {v(0)}))});
    rule({idb("n", {v(1)})},
         {pos(aggregate(AGGREGATE_COUNT, v(0), idb("in", {v(0)}), v(1), true, v(1), true, true))});
    testing::internal::CaptureStderr();
    EXPECT_FALSE(ground());
    std::string err = text(testing::internal::GetCapturedStderr());
    // A false result alone does not show a refusal, since an always violated constraint also ends
    // grounding with false but leaves error unset.
    EXPECT_TRUE(error);
    EXPECT_EQ(
        err,
        "Aggregate function cannot be applied on disjunctive or unstratified predicates, if it is used in an "
        "assignment with an unbounded variable.\n"
        "Error occurs in \n"
        "n(_1) :- _1 <= #count{_0 : in(_0)} <= _1.\n");
}

// The second rule counts atoms of p to derive p, so the aggregate would range over a set its own
// rule can still extend.
TEST_F(GroundingTest, AggregatesOverTheirOwnComponentAreRefused)
{
    facts("d", {{i(1)}});
    rule({idb("p", {v(0)})}, {pos(edb("d", {v(0)}))});
    rule({idb("p", {v(0)})}, {pos(edb("d", {v(0)})), pos(aggregate(AGGREGATE_COUNT, v(1), idb("p", {v(1)}),
                                                                   i(1), true, i(5), true))});
    testing::internal::CaptureStderr();
    EXPECT_FALSE(ground());
    std::string err = text(testing::internal::GetCapturedStderr());
    EXPECT_TRUE(error);
    // Only the start and the tail of the message are compared; how the aggregate itself is printed
    // between them is left open.
    EXPECT_EQ(err.rfind("Error on rule p(_0) :- d(_0), ", 0), 0u) << err;
    EXPECT_NE(err.find(" : the predicates appearing in the aggregate atom cannot be recursive with the head "
                       "of the rule.\n"),
              std::string::npos);
}

// Equal ground sets of the same kind share one interned function.
TEST_F(GroundingTest, EqualGroundAggregatesShareTheirFunction)
{
    facts("d", {{i(1)}, {i(2)}});
    rule({idb("in", {v(0)}), idb("out", {v(0)})}, {pos(edb("d", {v(0)}))});
    // The counted set does not mention X, so the instances for p(1) and p(2) hold the same ground
    // set. Of two undefined atoms 0 to 2 can be true, which leaves the guards 1..1 undecided and
    // keeps the aggregate in both bodies.
    rule({idb("p", {v(1)})}, {pos(edb("d", {v(1)})), pos(aggregate(AGGREGATE_COUNT, v(0), idb("in", {v(0)}),
                                                                   i(1), true, i(1), true))});
    // The counter is compared with its value before grounding, so the test does not rely on it
    // starting at zero.
    uint32_t before = groundAggregateCount;
    ASSERT_TRUE(ground());
    // Two disjunctive rules and two rules for p, yet only one new function.
    EXPECT_EQ(result.groundRules.size(), 4u);
    EXPECT_EQ(groundAggregateCount, before + 1);
}
