// The comparison criteria and combinations of the lookahead heuristic.
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <random>

#include "generator/heuristic_criteria.h"

namespace {

// Short names of the counts for the tables below.
using P = PropagationCounts;
constexpr int P::*mbtTrue = &P::mustBeTrueMadeTrue;
constexpr int P::*mbtTrue2 = &P::mustBeTrueMadeTrueWithTwoSupports;
constexpr int P::*mbtTrue3 = &P::mustBeTrueMadeTrueWithThreeSupports;
constexpr int P::*mbt = &P::madeMustBeTrue;
constexpr int P::*mbt2 = &P::madeMustBeTrueWithTwoSupports;
constexpr int P::*mbt3 = &P::madeMustBeTrueWithThreeSupports;
constexpr int P::*satisfied = &P::clausesSatisfied;
constexpr int P::*satisfiedDecided = &P::satisfiedWithSideDecided;
constexpr int P::*decided = &P::atomsDecided;
constexpr int P::*hcSatisfied = &P::headCycleRulesSatisfiedByHead;
constexpr int P::*hcTrue = &P::headCycleAtomsMadeTrue;

HeuristicCounters record(std::initializer_list<std::pair<int P::*, int>> counts)
{
    HeuristicCounters r;
    for (auto [field, value] : counts)
        r.*field = value;
    return r;
}

HeuristicCounters withCosts(HeuristicCounters r, std::vector<uint64_t> lookahead,
                            std::vector<uint64_t> satisfied)
{
    r.lookaheadCost = std::make_unique<COST>();
    r.lookaheadCost->weights = std::move(lookahead);
    r.satisfiedWeight = std::make_unique<COST>();
    r.satisfiedWeight->weights = std::move(satisfied);
    return r;
}

HeuristicItem item(const HeuristicCounters& literal, const HeuristicCounters& complement)
{
    HeuristicItem x;
    x.counters = literal;
    x.complement.emplace(complement);
    return x;
}

const std::vector<CriterionNumber> noCriteria;
const std::vector<unsigned> noList;

} // namespace

TEST(HeuristicCriteria, RecordCriteria)
{
    InvalidCriterion invalid;
    GreaterEqualHeuristic h(noCriteria, noList, invalid);
    const HeuristicCounters cheap = withCosts(record({}), {1000, 0}, {0, 2000});
    const HeuristicCounters dear = withCosts(record({}), {0, 3000}, {5000, 0});
    struct Case {
        unsigned criterion;
        HeuristicCounters a, b;
        int expected;
    };
    const Case cases[] = {
        {0, record({{mbtTrue, 5}, {mbt, 1}}), record({{mbtTrue, 1}, {mbt, 0}}), 3}, // (5-1) - (1-0)
        {2, record({{mbtTrue2, 2}, {mbt2, 5}}), record({}), -3},
        {4, record({{mbtTrue3, 4}}), record({{mbt3, 1}}), 5},
        {1, record({{mbtTrue, 2}}), record({{mbt, 2}}), 0}, // exactly one made no must-be-true atom true
        {1, record({{mbtTrue, 2}}), record({{mbtTrue, 1}}), 1},
        {7, cheap, dear, 1}, // lower cost at the top level
        {1007, cheap, dear, -1},
        {2007, cheap, dear, 1},
        {100001007, cheap, dear, -1}, // an odd number of thousands, however many
        {4294967007u, cheap, dear, -1},
        {8, cheap, dear, 1},            // higher satisfied weight at the top
        {7, record({}), record({}), 0}, // no cost levels
        {8, record({}), record({}), 0},
        {12, record({{satisfiedDecided, 3}}), record({{satisfiedDecided, 3}}),
         1}, // identical records: the first wins
        {12, record({{satisfiedDecided, 2}}), record({{satisfiedDecided, 3}}), -1},
        {13, record({{mbtTrue, 5}}), record({}), 1},
        {13, record({}), record({}), 0},
        {14, record({{mbtTrue, 1}}), record({{mbtTrue2, 1}}), 1}, // W(b) - W(a) = 2 - 1
        {29, record({{mbtTrue2, 1}}), record({}), -24},
        {34, record({{mbtTrue, 1}, {mbtTrue3, 1}}), record({}), 6},
        {37, record({{hcSatisfied, 3}, {hcTrue, 1}}), record({{hcSatisfied, 1}}), 500}, // 1500 - 1000
        {21, record({{decided, 7}}), record({{decided, 2}}), 5},
    };
    for (const Case& c : cases)
        EXPECT_EQ(h.compareByIndex(c.criterion, c.a, c.b), c.expected) << "criterion " << c.criterion;
}

TEST(HeuristicCriteria, CombinationsOfTwoInts)
{
    InvalidCriterion invalid;
    GreaterEqualHeuristic h(noCriteria, noList, invalid);
    EXPECT_EQ(h.CombineHeuristics(2, -1, 3), 3074);
    EXPECT_EQ(h.CombineHeuristics(2, -3, 1), -2);
    EXPECT_EQ(h.CombineHeuristics(2, 2, 3), 5 + 6144);
    EXPECT_EQ(h.CombineHeuristics(3, 2, 3), 12);
    EXPECT_EQ(h.CombineHeuristics(4, 2, 3), 7);
    EXPECT_EQ(h.CombineHeuristics(7, 2, 5), 16);
    EXPECT_EQ(h.CombineHeuristics(8, 2, 5), 23);
    EXPECT_EQ(h.CombineHeuristics(9, 2, 5), 0);
}

TEST(HeuristicCriteria, WholeRecordCombinationsPickByTheCriteria)
{
    const std::vector<CriterionNumber> criteria{9};
    InvalidCriterion invalid;
    GreaterEqualHeuristic h(criteria, noList, invalid);
    const HeuristicItem x =
        item(record({{mbtTrue, 1}, {satisfied, 10}}), record({{mbtTrue, 4}, {satisfied, 20}}));
    EXPECT_EQ(h.CombineHeuristics(5, x).clausesSatisfied,
              10); // the worse record (fewer must-be-true atoms made true)
    EXPECT_EQ(h.CombineHeuristics(6, x).clausesSatisfied, 20);
    EXPECT_EQ(h.CombineHeuristics(7, x).clausesSatisfied, 2 * 20 + 3 * 10);
    EXPECT_EQ(h.CombineHeuristics(8, x).clausesSatisfied, 3 * 20 + 4 * 10);
    EXPECT_EQ(h.CombineHeuristics(11, x).clausesSatisfied, 0);
    // Equal under every criterion: the complement counts as the better one.
    const HeuristicItem tie = item(record({{satisfied, 1}}), record({{satisfied, 2}}));
    EXPECT_EQ(h.CombineHeuristics(5, tie).clausesSatisfied, 1);
    EXPECT_EQ(h.CombineHeuristics(6, tie).clausesSatisfied, 2);
}

// The candidate criteria join the two records of a candidate; for the
// field-by-field combinations they read the joined counters directly, which
// must agree with building the joined records.
TEST(HeuristicCriteria, CandidateCriteriaAgreeWithJoinedRecords)
{
    InvalidCriterion invalid;
    GreaterEqualHeuristic h(noCriteria, noList, invalid);
    std::mt19937 rng(7);
    auto randomRecord = [&] {
        HeuristicCounters r;
        for (auto field : propagationCountFields)
            r.*field = static_cast<int>(rng() % 7) - 2;
        auto small = [&] { return static_cast<unsigned>(rng() % 3); };
        return withCosts(r, {small(), small()}, {small(), small()});
    };
    for (int round = 0; round < 300; ++round) {
        const HeuristicItem x = item(randomRecord(), randomRecord());
        const HeuristicItem y = item(randomRecord(), randomRecord());
        for (unsigned c = 0; c <= 8; ++c)
            for (unsigned i : {6u, 7u, 8u, 9u, 10u, 11u, 12u, 13u, 15u, 21u}) {
                const int joined = h.compareByIndex(i, h.CombineHeuristics(c, x), h.CombineHeuristics(c, y));
                ASSERT_EQ(h.compareByIndex(i, c, x, y), joined) << "criterion " << i << " combination " << c;
            }
    }
}

TEST(HeuristicCriteria, CandidateCriteriaOnDeltas)
{
    InvalidCriterion invalid;
    GreaterEqualHeuristic h(noCriteria, noList, invalid);
    const HeuristicItem x = item(record({{mbtTrue, 2}}), record({{mbtTrue, 3}, {mbt, 1}})); // D0: 2 and 2
    const HeuristicItem y = item(record({{mbtTrue, 1}}), record({}));                       // D0: 1 and 0
    EXPECT_EQ(h.compareByIndex(0, 0, x, y), 4 - 1);
    EXPECT_EQ(h.compareByIndex(0, 1, x, y), 4 - 0);
    EXPECT_EQ(h.compareByIndex(1000, 0, x, y), -3);
    EXPECT_EQ(h.compareByIndex(4000000000u, 0, x, y), 3);
    // Both joined records made must-be-true atoms true: criterion 1 is as
    // criterion 0.
    EXPECT_EQ(h.compareByIndex(1, 0, x, y), 3);
    // 14 weighs D0 + 2 D1 + D2 of the joined deltas, first minus second.
    const HeuristicItem z = item(record({{mbtTrue2, 1}}), record({}));
    EXPECT_EQ(h.compareByIndex(14, 0, z, y), 2 - 1);
}

TEST(HeuristicCriteria, InvalidCriterionIsReportedOnceAndRecorded)
{
    InvalidCriterion invalid;
    GreaterEqualHeuristic h(noCriteria, noList, invalid);
    const HeuristicCounters r;
    testing::internal::CaptureStderr();
    EXPECT_EQ(h.compareByIndex(1032, 0, item(r, r), item(r, r)), 0);
    EXPECT_TRUE(invalid.seen);
    EXPECT_EQ(h.compareByIndex(17, r, r), 0);
    // The number is reported as given, not as the criterion it reduces to.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "1032: Invalid heuristic comparison index.\n");
}

// A number of 1000 or more is valid exactly when its remainder is, for
// records and for candidates, at any number of thousands (past 32 bits
// too), and an invalid one is reported as given.
TEST(HeuristicCriteria, CriterionNumbersPerThousand)
{
    const HeuristicCounters r;
    const HeuristicItem x = item(r, r);
    for (unsigned b = 0; b < 1000; ++b) {
        InvalidCriterion base;
        GreaterEqualHeuristic h(noCriteria, noList, base);
        testing::internal::CaptureStderr();
        h.compareByIndex(b, r, r);
        testing::internal::GetCapturedStderr();
        for (const CriterionNumber thousands :
             {1000ull, 4294967000ull, 4294968000ull, 18446744073709550000ull}) {
            const CriterionNumber i = thousands + b;
            InvalidCriterion onRecords, onCandidates;
            GreaterEqualHeuristic g(noCriteria, noList, onRecords), k(noCriteria, noList, onCandidates);
            testing::internal::CaptureStderr();
            g.compareByIndex(i, r, r);
            const std::string reported = testing::internal::GetCapturedStderr();
            EXPECT_EQ(onRecords.seen, base.seen) << i;
            EXPECT_EQ(reported,
                      base.seen ? std::to_string(i) + ": Invalid heuristic comparison index.\n" : "");
            testing::internal::CaptureStderr();
            k.compareByIndex(i, 0, x, x);
            testing::internal::GetCapturedStderr();
            EXPECT_EQ(onCandidates.seen, base.seen) << i;
        }
    }
    // 4294967296 is criterion 296, invalid; cut to 32 bits it would be 0.
    InvalidCriterion large;
    GreaterEqualHeuristic g(noCriteria, noList, large);
    testing::internal::CaptureStderr();
    EXPECT_EQ(g.compareByIndex(4294967296ull, r, r), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "4294967296: Invalid heuristic comparison index.\n");
    // 4294968002 is criterion 2 at an even thousand.
    const HeuristicItem more = item(record({{mbtTrue2, 2}}), r), less = item(record({{mbtTrue2, 1}}), r);
    EXPECT_EQ(g.compareByIndex(4294968002ull, 0, more, less), g.compareByIndex(2, 0, more, less));
    EXPECT_EQ(g.compareByIndex(4294969002ull, 0, more, less), -g.compareByIndex(2, 0, more, less));
    EXPECT_NE(g.compareByIndex(2, 0, more, less), 0);
}

TEST(HeuristicCriteria, ScalingARecord)
{
    const HeuristicCounters r = withCosts(record({{mbtTrue, 2}, {hcTrue, -1}}), {3}, {4});
    const HeuristicCounters s = r * 3;
    EXPECT_EQ(s.mustBeTrueMadeTrue, 6);
    EXPECT_EQ(s.headCycleAtomsMadeTrue, -3);
    EXPECT_EQ(s.lookaheadCost->weights, std::vector<uint64_t>{9});
    EXPECT_EQ(s.satisfiedWeight->weights, std::vector<uint64_t>{12});
}

// The cache compares candidates by values kept per candidate for the
// criteria that take a difference of such values: the same results as the
// full comparison for every criterion (reversed by the thousands too) and
// combination, the values computed once and reused.
TEST(HeuristicCriteria, KeyedComparisonsAgreeWithFullOnes)
{
    std::mt19937 rng(11);
    auto randomRecord = [&](bool costs) {
        HeuristicCounters r;
        for (auto field : propagationCountFields)
            r.*field = static_cast<int>(rng() % 9) - 3;
        if (!costs)
            return r;
        // (now and then sums whose 32 bits the cost criteria compare wrap
        // around, or lie above them)
        auto small = [&]() -> std::uint64_t {
            const std::uint64_t v = rng() % 3;
            switch (rng() % 8) {
            case 0:
                return 0xFFFFFFFFu - v;
            case 1:
                return (std::uint64_t{1} << 40) + v;
            default:
                return v;
            }
        };
        return withCosts(r, {small(), small()}, {small(), small()});
    };
    std::vector<CriterionNumber> all;
    for (unsigned i : {0u,  1u,  2u,  3u,  4u,  5u,  6u,  7u,  8u,  9u,  10u, 11u,
                       12u, 13u, 14u, 15u, 16u, 21u, 29u, 30u, 31u, 33u, 34u, 37u})
        for (unsigned thousands : {0u, 1000u, 2000u, 3000u})
            all.push_back(i + thousands);
    for (int round = 0; round < 400; ++round) {
        // Two criteria per list, so that ties on the first reach the second.
        const std::vector<CriterionNumber> criteria{all[rng() % all.size()], all[rng() % all.size()]};
        const std::vector<unsigned> combinations{static_cast<unsigned>(rng() % 9),
                                                 static_cast<unsigned>(rng() % 9)};
        InvalidCriterion invalid;
        GreaterEqualHeuristic h(criteria, combinations, invalid);
        const bool costs = round % 2 == 0;
        const HeuristicItem x = item(randomRecord(costs), randomRecord(costs));
        HeuristicItem y = item(randomRecord(costs), randomRecord(costs));
        // Every third pair ties on the literal side.
        if (round % 3 == 0)
            y.counters = x.counters;
        const std::uint32_t mask = h.keyedCriteria();
        for (int twice = 0; twice < 2; ++twice) {
            ASSERT_EQ(h.compareKeyedItems(x, y, mask), h.compareItems(x, y))
                << criteria[0] << "/" << combinations[0] << ", " << criteria[1] << "/" << combinations[1];
            ASSERT_EQ(h.compareKeyedItems(y, x, mask), h.compareItems(y, x));
        }
        // Where the whole list is keyed (or compares costs the records do
        // not have, or costs level by level), the values alone give the
        // same.
        if (const KeyedOrder order = h.keyedOrder(costs ? 2 : 0); order.complete) {
            KeyedOrder::Keys kx{}, ky{};
            h.itemKeys(order, x.counters, *x.complement, kx);
            h.itemKeys(order, y.counters, *y.complement, ky);
            ASSERT_EQ(order.compare(kx, ky), h.compareItems(x, y))
                << criteria[0] << "/" << combinations[0] << ", " << criteria[1] << "/" << combinations[1];
            ASSERT_EQ(order.compare(ky, kx), h.compareItems(y, x));
        }
        EXPECT_FALSE(invalid.seen);
    }
}

// The values of a candidate under a list of keyed criteria, laid out by
// the order, are each criterion's own value of the candidate (negated for
// an odd thousand): lists that join every value by combination 0, which
// itemKeys computes directly, and lists mixing combinations.
TEST(HeuristicCriteria, ItemKeysAreTheCriteriaValues)
{
    std::mt19937 rng(5);
    const std::vector<unsigned> keyed{0, 2, 4, 6, 9, 10, 11, 14, 15, 16, 21, 29, 30, 31, 33, 34, 37};
    for (int round = 0; round < 300; ++round) {
        std::vector<CriterionNumber> criteria;
        std::vector<unsigned> combinations;
        const bool summed = round % 2 == 0;
        for (int j = 0; j < 1 + round % 10; ++j) {
            criteria.push_back(keyed[rng() % keyed.size()] + 1000 * static_cast<unsigned>(rng() % 3));
            combinations.push_back(summed ? 0 : static_cast<unsigned>(rng() % 5));
        }
        HeuristicCounters l, r;
        for (auto field : propagationCountFields) {
            l.*field = static_cast<int>(rng() % 2001) - 1000;
            r.*field = round % 7 == 0 ? std::numeric_limits<int>::max() - static_cast<int>(rng() % 5)
                                      : static_cast<int>(rng() % 2001) - 1000;
        }
        InvalidCriterion invalid;
        GreaterEqualHeuristic h(criteria, combinations, invalid);
        const KeyedOrder order = h.keyedOrder(0);
        ASSERT_TRUE(order.complete);
        KeyedOrder::Keys keys{};
        h.itemKeys(order, l, r, keys);
        for (unsigned k = 0; k < order.count; ++k) {
            const unsigned j = order.position[k];
            const int v = h.itemKey(criteria[j], combinations[j], l, r);
            const bool reversed = (criteria[j] / 1000) % 2 == 1;
            ASSERT_EQ(keys[k], reversed ? static_cast<int>(0u - static_cast<unsigned>(v)) : v)
                << "criterion " << criteria[j] << "/" << combinations[j] << " at " << k;
        }
    }
}

// The order by values alone where differences wrap around (counts near the
// ends of the int range), reversed criteria among them; and the lists it
// does not cover.
TEST(HeuristicCriteria, KeyedOrderAtTheEndsOfTheRange)
{
    constexpr int lowest = std::numeric_limits<int>::min(), highest = std::numeric_limits<int>::max();
    const std::vector<std::pair<int, int>> values{
        {lowest, 0}, {highest, 1}, {0, lowest}, {-1, highest}, {highest, highest}, {lowest, lowest}, {5, -7}};
    const std::vector<std::vector<CriterionNumber>> lists{{0}, {1000}, {9, 1010}, {2014, 3021}, {1037, 6}};
    for (const auto& criteria : lists) {
        for (unsigned c : {0u, 1u, 4u}) {
            const std::vector<unsigned> combinations(criteria.size(), c);
            InvalidCriterion invalid;
            GreaterEqualHeuristic h(criteria, combinations, invalid);
            const KeyedOrder order = h.keyedOrder(0);
            ASSERT_TRUE(order.complete) << criteria[0];
            for (const auto& [a, b] : values)
                for (const auto& [p, q] : values) {
                    HeuristicCounters l, r, m, n;
                    for (auto field : propagationCountFields) {
                        l.*field = a;
                        r.*field = b;
                        m.*field = p;
                        n.*field = q;
                    }
                    const HeuristicItem x = item(l, r), y = item(m, n);
                    KeyedOrder::Keys kx{}, ky{};
                    h.itemKeys(order, l, r, kx);
                    h.itemKeys(order, m, n, ky);
                    ASSERT_EQ(order.compare(kx, ky), h.compareItems(x, y))
                        << criteria[0] << "/" << c << ": " << a << "," << b << " against " << p << "," << q;
                }
        }
    }
    InvalidCriterion invalid;
    const std::vector<unsigned> zeros(3, 0);
    // Criterion 12 needs the records; with cost records criterion 7 takes
    // a value per level under combinations 0 to 4, where the values fit.
    EXPECT_FALSE(GreaterEqualHeuristic({0, 12}, zeros, invalid).keyedOrder(0).complete);
    EXPECT_TRUE(GreaterEqualHeuristic({0, 7, 8}, zeros, invalid).keyedOrder(0).complete);
    EXPECT_EQ(GreaterEqualHeuristic({0, 7, 8}, zeros, invalid).keyedOrder(3).count, 7u);
    EXPECT_FALSE(GreaterEqualHeuristic({0, 7}, {0, 5}, invalid).keyedOrder(1).complete);
    EXPECT_FALSE(GreaterEqualHeuristic({0, 7, 8}, zeros, invalid).keyedOrder(8).complete);
}

// Values compared several at a time: the first difference decides, with
// wrap-around, wherever it falls in a group, and values past `count` (the
// rest of the last group, or whole groups) are never read as differences.
TEST(HeuristicCriteria, KeyedCompareFindsTheFirstDifference)
{
    constexpr int lowest = std::numeric_limits<int>::min(), highest = std::numeric_limits<int>::max();
    struct Case {
        unsigned count, at; // the first index where the values differ
        int a, b, expected;
    };
    const std::vector<Case> cases{
        {1, 0, 3, 1, 2},
        {1, 1, 0, 9, 0},
        {3, 2, -4, 5, -9},
        {3, 3, 1, 2, 0},
        {4, 3, 7, 7, 0},
        {4, 4, 0, 1, 0},
        {5, 4, 2, 0, 2},
        {8, 5, lowest, highest, 1},
        {8, 7, highest, lowest, -1},
        {8, 8, 1, 0, 0},
        {13, 12, 0, -1, 1},
        {13, 13, 5, 6, 0},
        {16, 15, 1, 2, -1},
        {16, 0, 0, highest, lowest + 1},
        {0, 0, 1, 2, 0},
    };
    for (const Case& c : cases) {
        KeyedOrder::Keys x{}, y{};
        for (unsigned k = 0; k < KeyedOrder::maxKeyCount; ++k)
            x[k] = y[k] = static_cast<int>(k * 37) - 100;
        if (c.at < KeyedOrder::maxKeyCount) {
            x[c.at] = c.a;
            y[c.at] = c.b;
        }
        // Past the difference every value differs: only the first counts.
        for (unsigned k = c.at + 1; k < KeyedOrder::maxKeyCount; ++k)
            y[k] = x[k] + 1000;
        EXPECT_EQ(KeyedOrder::compare(x, y, c.count), c.expected) << c.count << " at " << c.at;
        EXPECT_EQ(KeyedOrder::compare(y, x, c.count),
                  static_cast<int>(0u - static_cast<unsigned>(c.expected)))
            << c.count << " at " << c.at;
    }
}

// Lists whose kept values reach the room for them: criterion 7 takes a
// value per cost level, so five levels beside eleven or more other keyed
// criteria fill it.  An order that fits is complete and compares as the
// records do; one that does not is left incomplete (the candidates are
// then compared from their records), and nothing is written or read past
// the values.  The values live in blocks of their own size on the heap, so
// that the checked build reports any access past them.
TEST(HeuristicCriteria, OrdersAtTheEdgeOfTheRoomForValues)
{
    std::mt19937 rng(23);
    constexpr unsigned levels = 5;
    auto randomRecord = [&]() {
        HeuristicCounters r;
        for (auto field : propagationCountFields)
            r.*field = static_cast<int>(rng() % 5) - 2;
        std::vector<std::uint64_t> cost(levels), satisfied(levels);
        for (unsigned l = 0; l < levels; ++l) {
            cost[l] = rng() % 2;
            satisfied[l] = rng() % 2;
        }
        return withCosts(r, cost, satisfied);
    };
    for (unsigned total = 13; total <= 20; ++total) {
        // Criterion 7 first, last and in the middle, the rest criterion 0,
        // which keeps one value each.
        for (unsigned at : {0u, (total - levels) / 2, total - levels}) {
            std::vector<CriterionNumber> criteria(total - levels + 1, 0);
            criteria[at] = 7;
            const std::vector<unsigned> combinations(criteria.size(), 0);
            InvalidCriterion invalid;
            GreaterEqualHeuristic h(criteria, combinations, invalid);
            const KeyedOrder order = h.keyedOrder(levels);
            ASSERT_LE(order.count, KeyedOrder::maxKeyCount);
            ASSERT_EQ(order.complete, total <= KeyedOrder::maxKeyCount) << total << " values, 7 at " << at;
            if (!order.complete)
                continue;
            for (int round = 0; round < 50; ++round) {
                const HeuristicItem x = item(randomRecord(), randomRecord());
                const HeuristicItem y = item(randomRecord(), randomRecord());
                auto kx = std::make_unique<KeyedOrder::Keys>(), ky = std::make_unique<KeyedOrder::Keys>();
                h.itemKeys(order, x.counters, *x.complement, *kx);
                h.itemKeys(order, y.counters, *y.complement, *ky);
                ASSERT_EQ(order.compare(*kx, *ky), h.compareItems(x, y)) << total << " values, 7 at " << at;
            }
        }
    }
}

// The mixed order's runs of kept values, where a run ends at the last of
// the room: a list of criterion 0 with one criterion that needs the records
// (1) at any place, fifteen to twenty criteria long.
TEST(HeuristicCriteria, MixedOrderRunsEndingAtTheEdgeOfTheRoom)
{
    std::mt19937 rng(29);
    auto randomRecord = [&]() {
        HeuristicCounters r;
        for (auto field : propagationCountFields)
            r.*field = static_cast<int>(rng() % 3) - 1;
        return r;
    };
    for (unsigned length = 15; length <= 20; ++length)
        for (unsigned at = 0; at < length; ++at) {
            std::vector<CriterionNumber> criteria(length, 0);
            criteria[at] = 1;
            const std::vector<unsigned> combinations(length, 0);
            InvalidCriterion invalid;
            GreaterEqualHeuristic h(criteria, combinations, invalid);
            const MixedOrder order = h.mixedOrder();
            ASSERT_LE(order.keys.count, KeyedOrder::maxKeyCount);
            for (int round = 0; round < 20; ++round) {
                HeuristicItem x = item(randomRecord(), randomRecord());
                HeuristicItem y = item(randomRecord(), randomRecord());
                if (round % 2 == 0)
                    y = item(x.counters, *x.complement); // ties reach the last run
                auto kx = std::make_unique<KeyedOrder::Keys>(), ky = std::make_unique<KeyedOrder::Keys>();
                h.itemKeys(order.keys, x.counters, *x.complement, *kx);
                h.itemKeys(order.keys, y.counters, *y.complement, *ky);
                std::uint32_t knownX = 0, knownY = 0;
                const CandidateView vx{1, &x.counters, x.complement.get(), kx.get(), &knownX};
                const CandidateView vy{2, &y.counters, y.complement.get(), ky.get(), &knownY};
                ASSERT_EQ(h.compareMixed(order, vx, vy), h.compareItems(x, y)) << length << ", 1 at " << at;
            }
        }
}
