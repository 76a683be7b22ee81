// Atom sets split by predicate, and the truth of literals in an interpretation.
#include <gtest/gtest.h>

#include <random>
#include <sstream>

#include "representation/atomset.h"
#include "representation/output_settings.h"

namespace {

// Checks the storage of atoms by predicate in two forms, a vector of node-based sets and a flat
// one of sorted lists, and the truth test of an interpretation built on such sets. The first tests
// use a few fixed atoms; the random one feeds the same atoms to both forms and demands equal
// answers for insertion, lookup, iteration and printing. Names and predicates go into global
// tables shared by the tests, so predicate names carry a prefix for each test, and expected orders
// depend on which constant was interned first.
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
    // Nothing was added yet, so indexing by a known predicate must give an empty set instead of
    // reading past the end.
    EXPECT_TRUE(set[pa.getPredicate()].empty());
}

TEST(AtomSet, AddGrowsToAllPredicatesAndFindWalksOnePredicate)
{
    ATOM pa("as_grow_p", {c("a")}, PREDICATE_NAMES::IDB);
    ATOM qa("as_grow_q", {c("a")}, PREDICATE_NAMES::IDB);
    VATOMSET set;
    auto [position, inserted] = set.add(qa);
    EXPECT_TRUE(inserted);
    // One add sizes the vector to the whole predicate table, so as_grow_p has an empty slot too.
    EXPECT_EQ(set.size(), predicateNames.size());
    EXPECT_TRUE(set[pa.getPredicate()].empty());

    auto [again, insertedAgain] = set.add(ATOM("as_grow_q", {c("a")}, PREDICATE_NAMES::IDB));
    EXPECT_FALSE(insertedAgain);
    // A duplicate add returns the position of the atom already stored.
    EXPECT_EQ(again, position);

    // Constants order by their table index: as_z was interned before as_y.
    TERM z = c("as_z"), y = c("as_y");
    // y goes in before z, so the walk gives a, z, y only if the order is neither that of insertion
    // nor that of the names.
    set.add(ATOM("as_grow_q", {y}, PREDICATE_NAMES::IDB));
    set.add(ATOM("as_grow_q", {z}, PREDICATE_NAMES::IDB));
    set.add(pa);
    std::vector<TERM> seen;
    // The walk starts at the atom found and ends with its predicate's set: as_grow_p(a) is stored
    // as well but must not appear.
    for (ATOMSET::FIND_RESULT it = set.find(qa); !it.exhausted(); it.advance())
        seen.push_back(it->getArgument(0));
    EXPECT_EQ(seen, (std::vector<TERM>{c("a"), z, y}));

    EXPECT_TRUE(set.erase(qa));
    EXPECT_FALSE(set.contains(qa));
    // Four distinct atoms went in, three of as_grow_q and one of as_grow_p; one was erased.
    EXPECT_EQ(set.atomCount(), 3u);
    set.clear();
    EXPECT_TRUE(set.empty());

    ATOMSET one;
    one.insert(pa);
    // Merging a set into itself must leave it unchanged.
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
    // it_p(c) is in neither set, so it counts as false and its negation holds; it_p(b) is
    // undefined and makes both signs fail.
    EXPECT_TRUE(interpretation.isTrue(LITERAL(pc, true)));
}

// The flat form against the node-based set as the oracle: random atoms of
// three predicates (integers and constants as arguments, arities 0, 1, 3)
// inserted in random order, so that most insertions land in the middle.
TEST(SortedAtoms, MatchesAnOrderedSetOnRandomAtoms)
{
    // sa_b is interned before sa_a, so index order and name order differ here.
    const std::vector<TERM> values{TERM::integer(-3), TERM::integer(0),  TERM::integer(7),
                                   c("sa_b"),         c("sa_a"),         TERM::integer(1 << 20),
                                   c("sa_c"),         TERM::integer(-1), TERM::integer(2)};
    const char* names[] = {"sa_p", "sa_q", "sa_r"};
    const uint32_t arities[] = {0, 1, 3};
    std::mt19937 random(13);
    auto randomAtom = [&] {
        uint32_t k = random() % 3;
        std::vector<TERM> arguments;
        for (uint32_t i = 0; i < arities[k]; ++i)
            arguments.push_back(values[random() % values.size()]);
        // A predicate without arguments is built from a null pointer, not from an empty vector.
        return ATOM(names[k], arities[k] ? &arguments : nullptr, PREDICATE_NAMES::IDB);
    };
    for (int round = 0; round < 20; ++round) {
        AtomsByPredicate flat;
        VATOMSET oracle;
        for (int i = 0; i < 200; ++i) {
            ATOM atom = randomAtom();
            // Only 1 + 9 + 729 = 739 different atoms exist, so 200 draws also produce duplicates,
            // and both forms must reject the same ones.
            EXPECT_EQ(flat.add(atom), oracle.add(atom).second);
        }
        ASSERT_EQ(flat.atomCount(), oracle.atomCount());
        for (uint32_t p = 0; p < std::max(flat.size(), oracle.size()); ++p)
            EXPECT_TRUE(std::equal(flat[p].begin(), flat[p].end(), oracle[p].begin(), oracle[p].end()));
        for (int i = 0; i < 100; ++i) {
            ATOM probe = randomAtom();
            EXPECT_EQ(flat.contains(probe), oracle.contains(probe));
        }
        std::ostringstream flatText, oracleText;
        const OutputSettings settings;
        EXPECT_EQ(flat.printCensored(flatText, false, settings),
                  oracle.printCensored(oracleText, false, settings));
        EXPECT_EQ(flatText.str(), oracleText.str());

        // Appending the atoms in order builds the same lists.
        AtomsByPredicate appended;
        for (const SortedAtoms& atoms : flat)
            for (const ATOM& atom : atoms) {
                // append takes an rvalue, and flat is still compared below, so a copy is moved in
                // instead of the stored atom.
                ATOM copy(atom);
                appended.atomsOf(atom.getPredicate()).append(std::move(copy));
            }
        for (uint32_t p = 0; p < flat.size(); ++p)
            EXPECT_TRUE(std::equal(flat[p].begin(), flat[p].end(), appended[p].begin(), appended[p].end()));
    }
    AtomsByPredicate empty;
    EXPECT_FALSE(empty.contains(randomAtom()));
    // An index beyond every known predicate also reads as an empty list.
    EXPECT_TRUE(empty[predicateNames.size() + 5].empty());
}

} // namespace
