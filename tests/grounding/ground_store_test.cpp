// The grounder's atom store: interning across many growths of its lookup
// table, and the atom order in which complete predicates are read.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "grounding/ground_store.h"

using namespace grounding;

namespace {

TermCode intCode(int value)
{
    return termCode(TERM::integer(value));
}

TEST(GroundStore, AtomsStayFoundAcrossGrowthAndPredicatesKeepThemApart)
{
    GroundStore store;
    store.reset(3, {2, 2, 0});
    store.reserve(1000, 2000); // the atoms below outgrow what was reserved
    const int n = 40000;
    std::vector<uint32_t> ids;
    bool isNew = false;
    for (int k = 0; k < n; ++k)
        for (uint32_t p = 0; p < 2; ++p) { // the same arguments under two predicates
            TermCode args[2] = {intCode(k), intCode(k % 7)};
            ids.push_back(store.intern(p, args, isNew));
            ASSERT_TRUE(isNew);
        }
    const uint32_t empty = store.intern(2, nullptr, isNew);
    EXPECT_TRUE(isNew);
    EXPECT_EQ(store.intern(2, nullptr, isNew), empty);
    EXPECT_FALSE(isNew);
    EXPECT_EQ(store.size(), size_t(2 * n + 1));
    for (int k = 0; k < n; ++k)
        for (uint32_t p = 0; p < 2; ++p) {
            TermCode args[2] = {intCode(k), intCode(k % 7)};
            const uint32_t id = ids[2 * k + p];
            ASSERT_EQ(store.find(p, args), id);
            ASSERT_EQ(store.intern(p, args, isNew), id);
            ASSERT_FALSE(isNew);
            ASSERT_EQ(store.predicateOf(id), p);
            ASSERT_EQ(store.argsOf(id)[0], args[0]);
            ASSERT_EQ(store.argsOf(id)[1], args[1]);
            ASSERT_EQ(store.groundIndex(id), NO_ATOM);
        }
    TermCode missing[2] = {intCode(n), intCode(0)};
    EXPECT_EQ(store.find(0, missing), NO_ATOM);
}

// Constants come before integers, integers go by value whatever order they
// were met in, and atoms that agree on two arguments are told apart by the third.
TEST(GroundStore, SortAtomsFollowsTheArgumentsOneByOne)
{
    GroundStore store;
    store.reset(1, {3});
    const TermCode ten = intCode(10), two = intCode(2), a = termCode(TERM::constant("a"));
    const std::vector<std::vector<TermCode>> rows = {{ten, two, ten}, {two, a, two},   {two, two, a},
                                                     {ten, two, two}, {two, two, ten}, {a, two, two}};
    std::vector<uint32_t> atoms;
    bool isNew;
    for (const auto& r : rows)
        atoms.push_back(store.intern(0, r.data(), isNew));
    store.sortAtoms(atoms);
    std::vector<std::vector<TermCode>> sorted;
    for (uint32_t x : atoms)
        sorted.emplace_back(store.argsOf(x), store.argsOf(x) + 3);
    const std::vector<std::vector<TermCode>> want = {{a, two, two},   {two, a, two},   {two, two, a},
                                                     {two, two, ten}, {ten, two, two}, {ten, two, ten}};
    EXPECT_EQ(sorted, want);
    for (size_t k = 1; k < atoms.size(); ++k)
        EXPECT_TRUE(store.less(atoms[k - 1], atoms[k]));
}

// The sorted lists are handed over as atom sets without comparing atoms, so
// the store's order must be the atom order: random atoms whose argument
// positions hold one kind each (the compact sort) or mixed kinds, checked
// against the comparison of the atoms built from them.
TEST(GroundStore, SortAtomsGivesTheAtomOrder)
{
    // The smallest integers have keys whose low 32 bits fall below the
    // constants' table indices: only the full keys order mixed kinds.
    const std::vector<TermCode> integers = {
        intCode(-7),     intCode(0), intCode(3), intCode(INT32_MIN + 1), intCode(INT32_MIN + 2),
        intCode(1 << 30)};
    const std::vector<TermCode> constants = {
        termCode(TERM::constant("gs_b")), termCode(TERM::constant("gs_a")), termCode(TERM::constant("gs_c"))};
    std::vector<TermCode> mixed = integers;
    mixed.insert(mixed.end(), constants.begin(), constants.end());
    const std::vector<TermCode>* columns[][3] = {{&integers, &integers, &integers},
                                                 {&constants, &integers, &mixed},
                                                 {&mixed, &constants, &integers},
                                                 {&integers, &mixed, &constants}};
    std::mt19937 random(5);
    for (const auto& kinds : columns)
        for (uint32_t arity : {1u, 2u, 3u}) {
            GroundStore store;
            store.reset(1, {arity});
            std::vector<uint32_t> atoms;
            bool isNew;
            for (int k = 0; k < 300; ++k) {
                TermCode args[3];
                for (uint32_t i = 0; i < arity; ++i)
                    args[i] = (*kinds[i])[random() % kinds[i]->size()];
                const uint32_t atom = store.intern(0, args, isNew);
                if (isNew)
                    atoms.push_back(atom);
            }
            store.sortAtoms(atoms);
            std::vector<ATOM> built;
            for (uint32_t atom : atoms) {
                std::vector<TERM> terms;
                for (uint32_t i = 0; i < arity; ++i)
                    terms.push_back(termFromCode(store.argsOf(atom)[i]));
                built.push_back(ATOM("gs_sorted" + std::to_string(arity), &terms, PREDICATE_NAMES::IDB));
            }
            for (size_t k = 1; k < built.size(); ++k)
                ASSERT_LT(compare(built[k - 1], built[k]), 0) << "arity " << arity << ", position " << k;
        }
}

} // namespace
