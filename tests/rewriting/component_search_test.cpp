#include "rewriting/component_search.h"

#include <gtest/gtest.h>

#include <random>

namespace {

using Links = std::vector<std::pair<uint32_t, uint32_t>>;
constexpr uint32_t NONE = COMPONENT_FACTORY::NO_COMPONENT;

COMPONENT_FACTORY searchAndGroup(std::size_t slots, Links const& links,
                                 std::vector<uint8_t> const* isNode = nullptr)
{
    ADJACENCY_LIST adjacency(slots, links);
    COMPONENT_FACTORY factory = searchComponents(adjacency, isNode ? isNode->data() : nullptr);
    groupComponents(factory);
    return factory;
}

TEST(ComponentSearch, NoSlotsGivesNoComponents)
{
    COMPONENT_FACTORY factory = searchAndGroup(0, {});
    EXPECT_EQ(factory.componentCount, 0u);
    EXPECT_TRUE(factory.componentOf.empty());
}

TEST(ComponentSearch, EmptySlotsTakeNoNumber)
{
    std::vector<uint8_t> isNode{1, 0, 1};
    ADJACENCY_LIST adjacency(3, {});
    COMPONENT_FACTORY factory = searchComponents(adjacency, isNode.data());
    EXPECT_EQ(factory.componentCount, 2u);
    EXPECT_EQ(factory.componentOf, (std::vector<uint32_t>{0, NONE, 1}));
}

TEST(ComponentSearch, CycleIsOneComponent)
{
    COMPONENT_FACTORY factory = searchAndGroup(2, {{0, 1}, {1, 0}});
    EXPECT_EQ(factory.componentCount, 1u);
    EXPECT_EQ(factory.componentOf, (std::vector<uint32_t>{0, 0}));
}

TEST(ComponentSearch, TwoPiecesAreSearchedThenGrouped)
{
    // a=0 -> b=1, c=2 -> d=3.
    ADJACENCY_LIST adjacency(4, {{0, 1}, {2, 3}});
    COMPONENT_FACTORY factory = searchComponents(adjacency, nullptr);
    EXPECT_EQ(factory.componentOf, (std::vector<uint32_t>{1, 0, 3, 2}));
    ASSERT_EQ(factory.weakEdges.size(), 2u);
    EXPECT_EQ(factory.weakEdges[0].from, 0u);
    EXPECT_EQ(factory.weakEdges[0].to, 1u);
    EXPECT_TRUE(factory.weakEdges[0].treeEdge);
    EXPECT_EQ(factory.weakEdges[1].from, 2u);
    EXPECT_EQ(factory.weakEdges[1].to, 3u);

    groupComponents(factory);
    EXPECT_EQ(factory.componentOf, (std::vector<uint32_t>{2, 3, 0, 1}));
}

TEST(ComponentSearch, LinkIntoEarlierTreeRecordsNonTreeWeakEdge)
{
    // Slot 1 links to slot 0 (0 depends on 1), whose component closed in an
    // earlier search tree; slot 2 is unrelated.
    ADJACENCY_LIST adjacency(3, {{1, 0}});
    COMPONENT_FACTORY factory = searchComponents(adjacency, nullptr);
    ASSERT_EQ(factory.weakEdges.size(), 1u);
    EXPECT_EQ(factory.weakEdges[0].from, 1u);
    EXPECT_EQ(factory.weakEdges[0].to, 0u);
    EXPECT_FALSE(factory.weakEdges[0].treeEdge);
    groupComponents(factory);
    // {0, 1} is one group, holding the lowest slot, so it comes last; inside
    // it 1 comes before 0, which depends on it.
    EXPECT_EQ(factory.componentOf, (std::vector<uint32_t>{2, 1, 0}));
}

TEST(ComponentSearch, NegativeDependencyPlacesComponentFirst)
{
    // p(X) :- q(X).  r :- not p(a).   with p=0, q=1, r=2: the link q -> p and
    // the negative dependency p -> r.
    COMPONENT_FACTORY factory = searchAndGroup(3, {{1, 0}});
    EXPECT_EQ(factory.componentOf, (std::vector<uint32_t>{2, 1, 0})); // r, q, p
    EXPECT_TRUE(orderByNegativeDependencies(factory, {{0, 2}}));
    EXPECT_EQ(factory.componentOf, (std::vector<uint32_t>{1, 0, 2})); // q, p, r
}

TEST(ComponentSearch, NegativeDependencyInsideOneComponentChangesNothing)
{
    COMPONENT_FACTORY factory = searchAndGroup(2, {{0, 1}, {1, 0}});
    EXPECT_FALSE(orderByNegativeDependencies(factory, {{0, 1}}));
    EXPECT_EQ(factory.componentOf, (std::vector<uint32_t>{0, 0}));
}

TEST(ComponentSearch, NegativeCycleKeepsPreviousOrder)
{
    // p :- not q.  q :- not p.  seen without negative links: two separate
    // components; the two negative dependencies close a cycle, so they form
    // one block and keep their relative order.
    COMPONENT_FACTORY factory = searchAndGroup(2, {});
    std::vector<uint32_t> before = factory.componentOf;
    EXPECT_TRUE(orderByNegativeDependencies(factory, {{1, 0}, {0, 1}}));
    EXPECT_EQ(factory.componentOf, before);
}

// Components and order against reachability on random graphs: two nodes
// share a component exactly when each reaches the other, and every link runs
// from a higher to a lower number after the search, and from a lower to a
// higher one after the grouping.
TEST(ComponentSearch, AgreesWithReachabilityOnRandomGraphs)
{
    std::mt19937 random(7);
    for (int round = 0; round < 200; ++round) {
        std::size_t const n = 1 + random() % 12;
        Links links;
        std::size_t const linkCount = random() % (2 * n + 1);
        for (std::size_t i = 0; i < linkCount; ++i)
            links.emplace_back(random() % n, random() % n);

        std::vector<std::vector<bool>> reach(n, std::vector<bool>(n, false));
        for (std::size_t i = 0; i < n; ++i)
            reach[i][i] = true;
        for (auto [a, b] : links)
            reach[a][b] = true;
        for (std::size_t k = 0; k < n; ++k)
            for (std::size_t i = 0; i < n; ++i)
                for (std::size_t j = 0; j < n; ++j)
                    if (reach[i][k] && reach[k][j])
                        reach[i][j] = true;

        ADJACENCY_LIST adjacency(n, links);
        COMPONENT_FACTORY factory = searchComponents(adjacency, nullptr);
        for (auto [a, b] : links)
            EXPECT_GE(factory.componentOf[a], factory.componentOf[b]);
        for (std::size_t i = 0; i < n; ++i)
            for (std::size_t j = 0; j < n; ++j)
                EXPECT_EQ(factory.componentOf[i] == factory.componentOf[j], reach[i][j] && reach[j][i]);

        std::size_t const count = factory.componentCount;
        groupComponents(factory);
        EXPECT_EQ(factory.componentCount, count);
        std::vector<bool> used(count, false);
        for (std::size_t i = 0; i < n; ++i)
            used[factory.componentOf[i]] = true;
        EXPECT_EQ(std::count(used.begin(), used.end(), true), static_cast<long>(count));
        for (auto [a, b] : links)
            EXPECT_LE(factory.componentOf[a], factory.componentOf[b]);
    }
}

TEST(ComponentSearch, LongChainDoesNotRecurse)
{
    // A chain of a million links, closed into one cycle: a recursive search
    // would need a million frames on the call stack.
    std::size_t const n = 1000000;
    Links links;
    for (uint32_t i = 0; i + 1 < n; ++i)
        links.emplace_back(i, i + 1);
    links.emplace_back(n - 1, 0);
    COMPONENT_FACTORY factory = searchAndGroup(n, links);
    EXPECT_EQ(factory.componentCount, 1u);
}

} // namespace
