// Atom sets split by predicate, and the truth of literals in an interpretation.
#include <gtest/gtest.h>

#include "representation/atomset.h"

namespace {

TERM c(const char* name)
{
    return TERM::constant(name);
}

TEST(AtomSet, EmptyVectorLooksEmpty)
{
    VATOMSET set;
    ATOM pa("as_p", {c("a")}, PREDICATE_NAMES::IDB);
    EXPECT_FALSE(set.contains(pa));
    EXPECT_TRUE(set.find(pa).exhausted());
    EXPECT_TRUE(set[pa.getPredicate()].empty());
}

TEST(AtomSet, AddGrowsToAllPredicatesAndFindWalksOnePredicate)
{
    ATOM pa("as_grow_p", {c("a")}, PREDICATE_NAMES::IDB);
    ATOM qa("as_grow_q", {c("a")}, PREDICATE_NAMES::IDB);
    VATOMSET set;
    auto [position, inserted] = set.add(qa);
    EXPECT_TRUE(inserted);
    EXPECT_EQ(set.size(), predicateNames.size());
    EXPECT_TRUE(set[pa.getPredicate()].empty());

    auto [again, insertedAgain] = set.add(ATOM("as_grow_q", {c("a")}, PREDICATE_NAMES::IDB));
    EXPECT_FALSE(insertedAgain);
    EXPECT_EQ(again, position);

    // Constants order by their table index: as_z was interned before as_y.
    TERM z = c("as_z"), y = c("as_y");
    set.add(ATOM("as_grow_q", {y}, PREDICATE_NAMES::IDB));
    set.add(ATOM("as_grow_q", {z}, PREDICATE_NAMES::IDB));
    set.add(pa);
    std::vector<TERM> seen;
    for (ATOMSET::FIND_RESULT it = set.find(qa); !it.exhausted(); it.advance())
        seen.push_back(it->getArgument(0));
    EXPECT_EQ(seen, (std::vector<TERM>{c("a"), z, y}));

    EXPECT_TRUE(set.erase(qa));
    EXPECT_FALSE(set.contains(qa));
    EXPECT_EQ(set.atomCount(), 3u);
    set.clear();
    EXPECT_TRUE(set.empty());

    ATOMSET one;
    one.insert(pa);
    one.add(one);
    EXPECT_EQ(one.size(), 1u);
}

TEST(Interpretation, UndefinedAtomsMakeNeitherLiteralTrue)
{
    ATOM pa("it_p", {c("a")}, PREDICATE_NAMES::IDB);
    ATOM pb("it_p", {c("b")}, PREDICATE_NAMES::IDB);
    ATOM pc("it_p", {c("c")}, PREDICATE_NAMES::IDB);
    INTERPRET interpretation;
    interpretation.trueAtoms.add(pa);
    interpretation.undefinedAtoms.add(pb);
    EXPECT_TRUE(interpretation.isTrue(LITERAL(pa, false)));
    EXPECT_FALSE(interpretation.isTrue(LITERAL(pa, true)));
    EXPECT_FALSE(interpretation.isTrue(LITERAL(pb, false)));
    EXPECT_FALSE(interpretation.isTrue(LITERAL(pb, true)));
    EXPECT_FALSE(interpretation.isTrue(LITERAL(pc, false)));
    EXPECT_TRUE(interpretation.isTrue(LITERAL(pc, true)));
}

} // namespace
