// Terms, complex terms and the interning tables.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <sstream>

#include "representation/term.h"

namespace {

std::string text(TERM t)
{
    std::ostringstream out;
    t.printTo(out);
    return out.str();
}

TERM var(uint32_t n)
{
    return TERM::variable(n);
}

TEST(NamesTable, InterningGivesDenseStableIndices)
{
    NAMESTABLE<NAMES_ITEM> table;
    auto first = table.add(std::string_view("a"));
    auto again = table.add(NAMES_ITEM("a"));
    auto other = table.add("b");
    EXPECT_EQ(first, std::make_pair(0u, true));
    EXPECT_EQ(again, std::make_pair(0u, false));
    EXPECT_EQ(other, std::make_pair(1u, true));
    EXPECT_EQ(table.size(), 2u);
    EXPECT_EQ(table.find("b"), std::make_pair(1u, true));
    EXPECT_FALSE(table.find("c").second);

    // Entries keep their address while the table grows far past its first chunk.
    const NAMES_ITEM* address = &table[0];
    for (int i = 0; i < 20000; ++i)
        table.add("n" + std::to_string(i));
    EXPECT_EQ(&table[0], address);
    EXPECT_EQ(table.find("n19999"), std::make_pair(20001u, true));
    EXPECT_STREQ(table[table.find("n777").first].c_str(), "n777");
}

// Adds and truncations in random order against a model of the table.  A
// removal takes the newest entry, which is last in its probe run until the
// table grows: growing places the entries again in slot order, and the
// entries behind a removed one must then move back for every later lookup
// to reach them.  So each round starts from an empty table, which grows
// between the truncations.
TEST(NamesTable, TruncateGivesBackTheNewestEntries)
{
    std::mt19937 random(11);
    for (int round = 0; round < 200; ++round) {
        NAMESTABLE<int> table;
        std::vector<int> byIndex;
        std::map<int, uint32_t> indexOf;
        for (int phase = 0; phase < 4; ++phase) {
            const int adds = int(random() % 200);
            for (int k = 0; k < adds; ++k) {
                const int value = int(random() % 1000) - 300;
                const auto [index, isNew] = table.add(value);
                const auto known = indexOf.find(value);
                ASSERT_EQ(isNew, known == indexOf.end()) << value;
                ASSERT_EQ(index, isNew ? byIndex.size() : known->second) << value;
                if (isNew) {
                    indexOf[value] = index;
                    byIndex.push_back(value);
                }
            }
            const uint32_t keep = uint32_t(random() % (byIndex.size() + 1));
            table.truncate(keep);
            for (uint32_t i = keep; i < byIndex.size(); ++i)
                indexOf.erase(byIndex[i]);
            byIndex.resize(keep);
            ASSERT_EQ(table.size(), byIndex.size());
            for (int value = -300; value < 700; ++value) {
                const auto known = indexOf.find(value);
                const auto found = table.find(value);
                ASSERT_EQ(found.second, known != indexOf.end()) << value;
                if (found.second)
                    ASSERT_EQ(found.first, known->second) << value;
            }
            for (uint32_t i = 0; i < byIndex.size(); ++i)
                ASSERT_EQ(table[i], byIndex[i]);
        }
    }
}

TEST(NamesTable, KeyOrderIsByteOrder)
{
    NAMESTABLE<NAMES_ITEM> table;
    for (const char* name : {"b", "B", "a", "ab", "\xc3\xa9"})
        table.add(name);
    std::vector<std::string> sorted;
    for (uint32_t i : table.indicesInKeyOrder())
        sorted.push_back(table[i].c_str());
    EXPECT_EQ(sorted, (std::vector<std::string>{"B", "a", "ab", "b", "\xc3\xa9"}));
}

TEST(Term, OrderByKindThenValue)
{
    // Integers interned out of order still order by value.
    NAMESTABLE<int> integers;
    EXPECT_EQ(integers.add(5).first, 0u);
    EXPECT_EQ(integers.add(3).first, 1u);
    TERM five = TERM::integer(987654321);
    TERM three = TERM::integer(123456789);
    ASSERT_LT(five.payload, three.payload);
    EXPECT_LT(compare(three, five), 0);
    EXPECT_GT(compare(five, three), 0);
    EXPECT_EQ(compare(TERM::integer(987654321), five), 0);

    // Kinds first, whatever the payloads.
    const std::vector<TERM> ascending{var(1000), TERM::constant("zz_last"), TERM::integer(-7),
                                      TERM::nullTerm(), TERM::function("f", {TERM::constant("a")})};
    for (size_t i = 0; i < ascending.size(); ++i)
        for (size_t j = 0; j < ascending.size(); ++j)
            EXPECT_EQ(compare(ascending[i], ascending[j]), i < j ? -1 : i > j ? 1 : 0) << i << " " << j;

    EXPECT_EQ(compare(TERM::nullTerm(), TERM()), 0);
    EXPECT_LT(compare(TERM::integer(INT32_MIN), TERM::integer(INT32_MAX)), 0); // no overflow
    EXPECT_EQ(TERM_hasher()(TERM::constant("k")), TERM_hasher()(TERM::constant("k")));
}

TEST(Term, TextForms)
{
    EXPECT_EQ(text(var(3)), "_3");
    EXPECT_EQ(text(TERM::constant("\"quoted text\"")), "\"quoted text\"");
    EXPECT_EQ(text(TERM::integer(-12)), "-12");
    EXPECT_EQ(text(TERM::nullTerm()), "NullConst");
    EXPECT_EQ(text(TERM::list({})), "[]");
    TERM a = TERM::constant("a");
    EXPECT_EQ(text(TERM::function("f", {a, TERM::list({TERM::integer(1), TERM::integer(2)})})), "f(a,[1,2])");
    TERM bar = TERM::listWithBar(var(0), var(1));
    EXPECT_EQ(text(bar), "[_0|_1]");
    std::ostringstream withX;
    bar.printTo(withX, 'X');
    EXPECT_EQ(withX.str(), "[X0|X1]");
    EXPECT_EQ(text(TERM::function("g", {TERM::function("h", {var(2)})})), "g(h(_2))");
}

TEST(ComplexTerm, GroundFlagTakesNoPartInInterning)
{
    TERM fx = TERM::function("fgf", {var(0)});
    COMPLEX_TERM copy = fx.getComplex();
    copy.ground = !copy.ground;
    EXPECT_EQ(TERM::complex(copy), fx);
    EXPECT_FALSE(fx.getComplex().ground);
    EXPECT_TRUE(TERM::function("fgf", {TERM::integer(1)}).getComplex().ground);
}

TEST(ComplexTerm, Walks)
{
    TERM a = TERM::constant("a");
    // f(g(A),B) with A = variable 5, B = variable 2.
    TERM f = TERM::function("f", {TERM::function("g", {var(5)}), var(2)});
    uint32_t max = 0;
    EXPECT_TRUE(f.getMaxVar(max));
    EXPECT_EQ(max, 5u);
    max = 1;
    EXPECT_FALSE(a.getMaxVar(max));
    EXPECT_EQ(max, 1u);

    std::set<TERM> vars;
    f.getComplex().getComplexVars(vars);
    EXPECT_EQ(vars, (std::set<TERM>{var(2), var(5)}));

    // foreachVarCheck visits variables after a nested term too, and stops at the first false.
    std::vector<uint32_t> seen;
    EXPECT_TRUE(f.getComplex().foreachVarCheck([&](TERM v) {
        seen.push_back(v.payload);
        return true;
    }));
    EXPECT_EQ(seen, (std::vector<uint32_t>{5, 2}));
    seen.clear();
    EXPECT_FALSE(f.getComplex().foreachVarCheck([&](TERM v) {
        seen.push_back(v.payload);
        return false;
    }));
    EXPECT_EQ(seen, (std::vector<uint32_t>{5}));
    unsigned counts[8] = {};
    TERM repeated = TERM::function("r", {var(1), TERM::list({var(1), var(3)})});
    repeated.getComplex().foreachVar([&](TERM v) { ++counts[v.payload]; });
    EXPECT_EQ(counts[1], 2u);
    EXPECT_EQ(counts[3], 1u);

    EXPECT_TRUE(TERM::function("f", {TERM::function("g", {var(0)})})
                    .getComplex()
                    .includesTerm(TERM::function("g", {var(0)})));
    TERM fa = TERM::function("f", {a});
    EXPECT_FALSE(fa.getComplex().includesTerm(fa));
    EXPECT_TRUE(fa.getComplex().includesTerm(a));

    EXPECT_EQ(fa.getComplex().getNestingLevel(), 1u);
    EXPECT_EQ(TERM::function("f", {TERM::function("g", {a})}).getComplex().getNestingLevel(), 2u);
    TERM nested =
        TERM::list({TERM::integer(1), TERM::list({TERM::integer(2), TERM::list({TERM::integer(3)})})});
    EXPECT_EQ(nested.getComplex().getNestingLevel(), 3u);
}

// The grounder can build terms nested far deeper than the call stack
// allows recursion (t(Y, f(T)) :- t(X, T), #succ(X, Y). under a large
// #maxint): writing them, their nesting level and the walks that look for
// variables must not recurse through them.
TEST(ComplexTerm, DeepTermsCostNoCallStack)
{
    constexpr int depth = 200000;
    TERM deep = TERM::constant("a");
    for (int i = 0; i < depth; ++i)
        deep = TERM::function("f", {deep});
    EXPECT_EQ(deep.getComplex().getNestingLevel(), uint32_t(depth));
    const std::string written = text(deep);
    EXPECT_EQ(written.size(), 3u * depth + 1);
    EXPECT_EQ(written.substr(0, 6), "f(f(f(");
    EXPECT_EQ(written.find('a'), size_t(2 * depth));

    // A variable next to the deep ground part is still found.
    const TERM withVariable = TERM::function("g", {deep, TERM::list({var(4), deep})});
    uint32_t max = 0;
    EXPECT_TRUE(withVariable.getMaxVar(max));
    EXPECT_EQ(max, 4u);
    std::vector<uint32_t> seen;
    withVariable.getComplex().foreachVar([&](TERM v) { seen.push_back(v.payload); });
    EXPECT_EQ(seen, std::vector<uint32_t>{4});
    EXPECT_TRUE(withVariable.getComplex().includesTerm(var(4)));
    EXPECT_FALSE(withVariable.getComplex().includesTerm(var(5)));

    TERM lists = TERM::list({});
    for (int i = 0; i < depth; ++i)
        lists = TERM::listWithBar(TERM::integer(i % 10), TERM::list({lists}));
    EXPECT_EQ(lists.getComplex().getNestingLevel(), uint32_t(depth + 1));
    EXPECT_EQ(text(lists).substr(0, 8), "[9,[8,[7");
}

TEST(ComplexTerm, UnboundTests)
{
    TERM f = TERM::function("u", {TERM::constant("a"), TERM::list({var(1)}), var(0)});
    TERM substitution[2] = {TERM::integer(1), TERM()};
    EXPECT_TRUE(f.getComplex().isUnbound(substitution));
    substitution[1] = TERM::integer(2);
    EXPECT_FALSE(f.getComplex().isUnbound(substitution));

    bool bound[2] = {true, false};
    EXPECT_TRUE(f.getComplex().isUnbound(bound));
    int positions[2] = {0, 3};
    EXPECT_TRUE(f.getComplex().isUnbound(positions, 3)); // variable 1 bound only at position 3
    EXPECT_FALSE(f.getComplex().isUnbound(positions, 4));

    TERM ground = TERM::function("u", {TERM::integer(3)});
    TERM none[1] = {TERM()};
    bool noneBound[1] = {false};
    EXPECT_FALSE(ground.getComplex().isUnbound(none));
    EXPECT_FALSE(ground.getComplex().isUnbound(noneBound));
}

TEST(ComplexTerm, BindVarsFlattensBoundLists)
{
    // [H|T] with H variable 0 and T variable 1.
    TERM headTail = TERM::listWithBar(var(0), var(1));
    TERM substitution[2] = {TERM::constant("a"), TERM()};
    EXPECT_FALSE(headTail.getComplex().areListsProperlyBound(substitution));
    substitution[1] = TERM::constant("notalist");
    EXPECT_FALSE(headTail.getComplex().areListsProperlyBound(substitution));
    substitution[1] = TERM::list({TERM::constant("b"), TERM::constant("c")});
    EXPECT_TRUE(headTail.getComplex().areListsProperlyBound(substitution));
    // Also when the barred list sits inside another term.
    TERM wrapped = TERM::function("w", {headTail});
    TERM unbound[2] = {TERM::constant("a"), TERM()};
    EXPECT_FALSE(wrapped.getComplex().areListsProperlyBound(unbound));

    TERM flat = headTail.getComplex().bindVars(substitution);
    EXPECT_EQ(flat, TERM::list({TERM::constant("a"), TERM::constant("b"), TERM::constant("c")}));
    EXPECT_TRUE(flat.getComplex().ground);
    EXPECT_EQ(text(flat), "[a,b,c]");

    // Partly bound: the unbound variable stays and the result is not ground.
    TERM f = TERM::function("pb", {var(0), TERM::function("g", {var(1)})});
    TERM partial[2] = {TERM::integer(7), TERM()};
    TERM bound = f.getComplex().bindVars(partial);
    EXPECT_EQ(text(bound), "pb(7,g(_1))");
    EXPECT_FALSE(bound.getComplex().ground);
}

} // namespace
