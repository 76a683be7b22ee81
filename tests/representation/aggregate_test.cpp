// Bounds of aggregate functions under the grounder's and the model generator's protocol.
#include <gtest/gtest.h>

#include <memory>

#include "representation/aggregate.h"

namespace {

// Drives aggregate functions by hand through the calls that the grounder and the model generator
// make, and checks the bounds they keep. The ground helper builds a function and feeds it true and
// then undefined values, which leaves a lower and an upper bound. The tests then settle undefined
// values with updateBounds(t, true) or updateBounds(t, false) and watch one bound move towards the
// other. The later tests cover copies, rule instances, guards and the global interning tables,
// whose contents outlive a single test.
TERM i(int value)
{
    return TERM::integer(value);
}

// A function of the given kind over ag_e(X), fed like the grounder does:
// true values first (updateBounds(t, true) then updateBounds(t)), then the
// undefined ones (into the ground set, updateBounds(t)), then finishBounds.
std::unique_ptr<AGGREGATEFUNCTION> ground(uint32_t kind, std::vector<int> trueValues,
                                          std::vector<int> undefinedValues)
{
    AGGREGATEPRED record;
    record.kind = kind;
    record.variables = {TERM::variable(0)};
    record.conjunction.add(TLITERAL<ATOM>(ATOM("ag_e", {TERM::variable(0)}, PREDICATE_NAMES::IDB), false));
    std::unique_ptr<AGGREGATEFUNCTION> f(newAggregateFunction(record));
    // The function does not filter repeated values: a value listed twice here is added or
    // multiplied twice, which the tests with large numbers use.
    for (int v : trueValues) {
        // Two calls per true value: the one with true moves the lower bound, the one without a
        // flag takes the value into the upper bound. With 7 and 8 true and three undefined values,
        // #count gets 2 and 5.
        f->updateBounds(i(v), true);
        f->updateBounds(i(v));
    }
    for (int v : undefinedValues) {
        // Undefined elements are stored in the ground set, true ones are not, so the size of the
        // set is the number of distinct open elements.
        f->groundSet->insert({i(v), GATOM(ATOM("ag_e", {i(v)}, PREDICATE_NAMES::IDB))});
        f->updateBounds(i(v));
    }
    f->finishBounds();
    return f;
}

using BOUNDS = std::pair<int64_t, int64_t>;
BOUNDS bounds(const std::unique_ptr<AGGREGATEFUNCTION>& f)
{
    return {f->lowerBound, f->upperBound};
}
BOUNDS B(int64_t lower, int64_t upper)
{
    return {lower, upper};
}

TEST(Aggregate, CountAndSum)
{
    auto count = ground(AGGREGATE_COUNT, {7, 8}, {1, 2, 3});
    EXPECT_EQ(bounds(count), B(2, 5));
    // A false element can no longer be counted, so the upper bound drops from 5 to 4 and the lower
    // bound stays at 2.
    count->updateBounds(i(1), false);
    EXPECT_EQ(bounds(count), B(2, 4));
    // #count counts any term.
    count->updateBounds(TERM::constant("x"), true);
    EXPECT_EQ(count->lowerBound, 3);

    // The true values give 2 + 3 = 5, and the undefined 4 can still raise the sum to 9. Once 4 is
    // true, the lower bound reaches 9 as well.
    auto sum = ground(AGGREGATE_SUM, {2, 3}, {4});
    EXPECT_EQ(bounds(sum), B(5, 9));
    sum->updateBounds(i(4), true);
    EXPECT_EQ(sum->lowerBound, 9);

    // Sums of large values do not wrap.
    auto big = ground(AGGREGATE_SUM, {INT32_MAX, INT32_MAX}, {INT32_MAX});
    EXPECT_EQ(big->lowerBound, 2 * int64_t(INT32_MAX));
    EXPECT_EQ(big->upperBound, 3 * int64_t(INT32_MAX));
    big->updateBounds(i(INT32_MAX), false);
    EXPECT_EQ(big->upperBound, 2 * int64_t(INT32_MAX));
}

TEST(Aggregate, Times)
{
    // An undefined 0 pulls the lower bound to 0, because it may turn true. It is left out of the
    // upper bound, which is the product of the other factors, 2 * 3 * 5 = 30.
    auto times = ground(AGGREGATE_TIMES, {2, 3}, {0, 5});
    EXPECT_EQ(bounds(times), B(0, 30));
    {
        // Works on a clone, so that 0 is still undefined in times below. With 0 false the lower
        // bound returns to the true product 2 * 3 = 6, and a true 5 makes it 30.
        auto zeroFalse = std::unique_ptr<AGGREGATEFUNCTION>(times->newAggregateFunction());
        zeroFalse->updateBounds(i(0), false);
        EXPECT_EQ(zeroFalse->lowerBound, 6);
        zeroFalse->updateBounds(i(5), true);
        EXPECT_EQ(zeroFalse->lowerBound, 30);
    }
    // A false factor is divided out of the upper bound: 30 / 5 = 6.
    times->updateBounds(i(5), false);
    EXPECT_EQ(times->upperBound, 6);

    // A true 0 fixes the product at 0, whatever later updates bring.
    auto settled = ground(AGGREGATE_TIMES, {0}, {4});
    EXPECT_EQ(bounds(settled), B(0, 0));
    settled->updateBounds(i(4), true);
    settled->updateBounds(i(9));
    EXPECT_EQ(bounds(settled), B(0, 0));

    // The empty product is 1, so without true factors the lower bound is 1 and not 0.
    EXPECT_EQ(bounds(ground(AGGREGATE_TIMES, {}, {3, 4})), B(1, 12));
    EXPECT_EQ(bounds(ground(AGGREGATE_TIMES, {}, {})), B(1, 1));

    // Products beyond 64 bits saturate and stay saturated: never below the true product.
    auto huge = ground(AGGREGATE_TIMES, {}, {INT32_MAX, INT32_MAX - 1, INT32_MAX - 2, 2});
    EXPECT_EQ(huge->upperBound, AGGREGATEFUNCTION::saturated);
    // The three factors left have a product just below 2^63, which would fit. The bound still
    // stays saturated, since a factor cannot be divided out of a value that was cut off.
    huge->updateBounds(i(INT32_MAX), false);
    EXPECT_EQ(huge->upperBound, AGGREGATEFUNCTION::saturated);
    // 65536 * 65536 = 2^32 overflows 32 bits but is kept exactly in the 64-bit bounds.
    auto exact = ground(AGGREGATE_TIMES, {65536, 65536}, {});
    EXPECT_EQ(bounds(exact), B(int64_t(1) << 32, int64_t(1) << 32));
}

TEST(Aggregate, MinAndMax)
{
    auto none = ground(AGGREGATE_MIN, {}, {});
    // The answer depends on the elements as well as on the kind: it is true for this #min without
    // elements, but false below for a #min with undefined ones and for an empty #count.
    EXPECT_TRUE(none->isUndefinedOnEmptySet());
    EXPECT_EQ(bounds(none), B(INT32_MIN, INT32_MIN));
    // The true 4 caps the minimum from above, and the undefined 2 may still lower it.
    EXPECT_EQ(bounds(ground(AGGREGATE_MIN, {4}, {2})), B(2, 4));
    auto onlyUndefined = ground(AGGREGATE_MIN, {}, {2, 7});
    // Without a true element nothing caps the minimum, so the upper bound is INT32_MAX.
    EXPECT_EQ(bounds(onlyUndefined), B(2, INT32_MAX));
    EXPECT_FALSE(onlyUndefined->isUndefinedOnEmptySet());
    // The model generator recomputes the undefined minimum before a false update.
    onlyUndefined->setMinUndef(7);
    onlyUndefined->updateBounds(i(2), false);
    EXPECT_EQ(bounds(onlyUndefined), B(7, INT32_MAX));
    EXPECT_TRUE(onlyUndefined->mayBecomeEmpty());
    // A true element of value 2147483647 (reached by arithmetic) is a true
    // element: the set is not empty.
    auto atLimit = ground(AGGREGATE_MIN, {INT32_MAX}, {3});
    EXPECT_EQ(bounds(atLimit), B(3, INT32_MAX));
    // The upper bound INT32_MAX also stands for "no true element yet", so that bound alone cannot
    // tell whether the set may become empty.
    EXPECT_FALSE(atLimit->mayBecomeEmpty());

    auto max = ground(AGGREGATE_MAX, {4}, {9});
    // The mirror image of #min: the true 4 is the lower bound and the undefined 9 the upper one.
    // Without a true element the lower bound is INT32_MIN.
    EXPECT_EQ(bounds(max), B(4, 9));
    EXPECT_EQ(max->getMaxUndef(), 9);
    EXPECT_EQ(max->getMaxTrue(), 4);
    EXPECT_EQ(ground(AGGREGATE_MAX, {}, {3})->lowerBound, INT32_MIN);
    EXPECT_TRUE(ground(AGGREGATE_MAX, {}, {})->isUndefinedOnEmptySet());
    EXPECT_FALSE(ground(AGGREGATE_COUNT, {}, {})->isUndefinedOnEmptySet());
}

TEST(AggregateDeathTest, NonIntegerValuesStopTheRun)
{
    // #count is not in the list because it accepts terms of any type. The function is built
    // outside the death statement, so the exit must come from the update itself.
    for (uint32_t kind : {AGGREGATE_SUM, AGGREGATE_TIMES, AGGREGATE_MIN, AGGREGATE_MAX}) {
        auto f = ground(kind, {}, {});
        std::string expected = std::string("^Error: free variables inside the ") + aggregateKeyword(kind) +
                               " aggregate must only be instantiated with integer values\\.\n$";
        EXPECT_EXIT(f->updateBounds(TERM::function("ag_f", {i(1)})), testing::ExitedWithCode(1), expected);
    }
}

TEST(Aggregate, CopiesAndClones)
{
    auto max = ground(AGGREGATE_MAX, {4}, {9});
    // The clone must have the same concrete class and the same extremes, but a ground set of its
    // own. That set holds one element, the undefined 9.
    std::unique_ptr<AGGREGATEFUNCTION> clone(max->newAggregateFunction());
    ASSERT_NE(dynamic_cast<MAXFUNCTION*>(clone.get()), nullptr);
    EXPECT_EQ(clone->getMaxUndef(), 9);
    EXPECT_EQ(clone->getMaxTrue(), 4);
    EXPECT_EQ(clone->groundSet->size(), 1u);
    EXPECT_NE(clone->groundSet.get(), max->groundSet.get());

    // For these kinds the base class has no function to create and returns null instead of
    // stopping the run.
    for (uint32_t kind : {0u, 1u, 7u}) {
        AGGREGATEFUNCTION base{AGGREGATEPRED{}};
        base.kind = kind;
        EXPECT_EQ(base.newAggregateFunction(), nullptr);
    }

    // The copy for a rule instance keeps only the first literal, positive, substituted.
    AGGREGATEPRED record;
    record.kind = AGGREGATE_SUM;
    record.variables = {TERM::variable(0)};
    record.conjunction.add(
        TLITERAL<ATOM>(ATOM("ag_c", {TERM::variable(0), TERM::variable(1)}, PREDICATE_NAMES::IDB), true));
    record.conjunction.add(TLITERAL<ATOM>(ATOM("ag_d", {TERM::variable(1)}, PREDICATE_NAMES::IDB), true));
    std::unique_ptr<AGGREGATEFUNCTION> f(newAggregateFunction(record));
    // The array is indexed by variable number. Variable 0 has an empty term and stays a variable,
    // variable 1 becomes 5, so ag_c(X0,X1) turns into ag_c(X0,5).
    TERM substitution[2] = {TERM(), i(5)};
    std::unique_ptr<AGGREGATEFUNCTION> instance(f->newAggregateFunction(substitution));
    ASSERT_EQ(instance->conjunction.size(), 1u);
    EXPECT_TRUE(instance->conjunction[0].isPositive());
    EXPECT_EQ(compare(instance->conjunction[0].getAtom(),
                      ATOM("ag_c", {TERM::variable(0), i(5)}, PREDICATE_NAMES::IDB)),
              0);
    EXPECT_NE(dynamic_cast<SUMFUNCTION*>(instance.get()), nullptr);
}

// An aggregate without an upper guard is told apart from one whose upper
// guard is 2147483647: copies, instances and the atom order keep it.
TEST(Aggregate, UpperGuardNotWritten)
{
    AGGREGATEATOM open;
    open.function = ground(AGGREGATE_SUM, {}, {3});
    open.lowerGuard = i(2);
    open.dropUpperGuard();
    EXPECT_FALSE(open.hasUpperGuard());
    EXPECT_EQ(open.upperGuard, i(2147483647));

    AGGREGATEATOM written(open);
    // Storing a term in upperGuard does not bring the guard back, because its absence is recorded
    // apart from the term. Assigning a fresh atom resets that record.
    written.upperGuard = TERM::variable(0);
    EXPECT_FALSE(written.hasUpperGuard());
    written = AGGREGATEATOM();
    EXPECT_TRUE(written.hasUpperGuard());
    written.function = ground(AGGREGATE_SUM, {}, {3});
    written.lowerGuard = i(2);
    written.upperGuard = TERM::variable(0);

    // Binding the variable to 2147483647 gives the written guard the same term as the dropped one.
    // The two instances then differ in hasUpperGuard alone, and the comparison must still separate
    // them, with the written guard first.
    TERM substitution[1] = {i(2147483647)};
    const AGGREGATEATOM reached(written, substitution);
    const AGGREGATEATOM openInstance(open, substitution);
    EXPECT_TRUE(reached.hasUpperGuard());
    EXPECT_FALSE(openInstance.hasUpperGuard());
    EXPECT_EQ(reached.upperGuard, openInstance.upperGuard);
    EXPECT_LT(compareAggregateAtoms(&reached, &openInstance), 0);
    EXPECT_GT(compareAggregateAtoms(&openInstance, &reached), 0);
    const AGGREGATEATOM copy(open);
    EXPECT_EQ(compareAggregateAtoms(&copy, &open), 0);
}

TEST(Aggregate, InterningTables)
{
    AGGREGATESET set{{i(1), GATOM(ATOM("ag_i", {i(1)}, PREDICATE_NAMES::IDB))}};
    // Interning returns the index and whether the entry is new, so a second call with an equal set
    // gives the same index and false.
    auto [setIndex, newSet] = internAggregateSet(set);
    EXPECT_TRUE(newSet);
    EXPECT_EQ(internAggregateSet(set), std::make_pair(setIndex, false));
    EXPECT_EQ(*aggregateSetByIndex[setIndex], set);

    auto f = ground(AGGREGATE_COUNT, {}, {});
    // A function to be interned names its ground set by index. Its own set is released first, and
    // the stored function later finds the shared set through that index.
    f->groundSet.reset();
    f->setIndex = setIndex;
    // The counter is global and other tests may have raised it, so the check is relative to this
    // value.
    const uint32_t before = groundAggregateCount;
    auto [functionIndex, newFunction] = internAggregateFunction(*f);
    EXPECT_TRUE(newFunction);
    EXPECT_EQ(groundAggregateCount, before + 1);
    EXPECT_EQ(internAggregateFunction(*f), std::make_pair(functionIndex, false));
    EXPECT_EQ(aggregateFunctionByIndex[functionIndex]->getGroundSet(), aggregateSetByIndex[setIndex]);

    // The same open elements over other true ones (#count{X : p(X,X)} and
    // #count{X : p(X,1)} over an open p(1,1)): each keeps its own count.
    f->lowerBound = f->upperBound = 42;
    auto [other, otherIsNew] = internAggregateFunction(*f);
    EXPECT_TRUE(otherIsNew);
    EXPECT_EQ(aggregateFunctionByIndex[other]->lowerBound, 42);
    EXPECT_EQ(internAggregateFunction(*f), std::make_pair(other, false));
    // #max: the true extreme tells them apart too.
    auto max = ground(AGGREGATE_MAX, {4}, {});
    auto otherMax = ground(AGGREGATE_MAX, {3}, {});
    // Both functions get the same set index, so their different true maxima, 4 and 3, must lead to
    // different entries.
    for (auto* m : {max.get(), otherMax.get()}) {
        m->groundSet.reset();
        m->setIndex = setIndex;
    }
    EXPECT_NE(internAggregateFunction(*max).first, internAggregateFunction(*otherMax).first);
}

} // namespace
