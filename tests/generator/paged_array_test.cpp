// The stacks that grow by moving their pages (the undo stack, FlatStack) and
// the tables that start as zero pages: values stay whole when the storage
// grows under them, when a stack shrinks back below the size it grew at and
// grows past it again, and when the storage is returned and taken anew.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "generator/flat_stack.h"
#include "generator/paged_array.h"
#include "generator/undo_stack.h"

using ostrel::generator::FlatStack;
using ostrel::generator::PagedArray;
using ostrel::generator::UndoStack;
using ostrel::generator::ZeroedArray;

TEST(PagedArray, GrowingKeepsTheValuesAndFillsWholePages)
{
    PagedArray<std::uint32_t> a;
    EXPECT_EQ(a.capacity(), 0u);
    a.reserve(3);
    ASSERT_GE(a.capacity(), 3u);
    const std::size_t page = a.capacity(); // one page of values
    for (std::size_t i = 0; i < page; ++i)
        a.data()[i] = static_cast<std::uint32_t>(7 * i + 1);
    a.reserve(page + 1); // onto a second page
    EXPECT_EQ(a.capacity(), 2 * page);
    a.reserve(2 * page); // fits: nothing moves
    EXPECT_EQ(a.capacity(), 2 * page);
    a.reserve(40 * page + 5);
    ASSERT_GE(a.capacity(), 40 * page + 5);
    for (std::size_t i = 0; i < page; ++i)
        ASSERT_EQ(a.data()[i], 7 * i + 1) << i;
    // The pages past the values written come zero.
    EXPECT_EQ(a.data()[page], 0u);
    EXPECT_EQ(a.data()[a.capacity() - 1], 0u);
    a.release();
    EXPECT_EQ(a.capacity(), 0u);
    EXPECT_EQ(a.data(), nullptr);
}

TEST(PagedArray, AFlatStackShrinksBelowWhereItGrewAndGrowsPastItAgain)
{
    // Values of 24 bytes, so that a page does not hold a whole number of them.
    struct Triple {
        std::uint64_t a, b, c;
    };
    FlatStack<Triple> stack;
    auto value = [](std::size_t i, std::uint64_t round) { return Triple{i, round, i * 31 + round}; };
    auto check = [&](std::size_t n, std::uint64_t round, std::size_t roundFrom) {
        ASSERT_TRUE(stack.holds(n));
        for (std::size_t i = 0; i < n; ++i) {
            const Triple t = value(i, i < roundFrom ? 0 : round);
            ASSERT_TRUE(stack[i].a == t.a && stack[i].b == t.b && stack[i].c == t.c) << i;
        }
    };
    for (std::size_t i = 0; i < 5000; ++i) // grows several times
        stack.push_back(value(i, 0));
    check(5000, 0, 5000);
    stack.truncate(10); // back onto the first page
    for (std::size_t i = 10; i < 20000; ++i)
        stack.push_back(value(i, 1));
    check(20000, 1, 10);
    stack.truncate(4999); // just below the last size grown from before
    stack.padTo(6000, value(0, 9));
    EXPECT_EQ(stack[4998].b, 1u);
    EXPECT_EQ(stack[4999].b, 9u);
    EXPECT_EQ(stack[5999].b, 9u);
    stack.release();
    EXPECT_TRUE(stack.empty());
    for (std::size_t i = 0; i < 3000; ++i)
        stack.push_back(value(i, 2));
    check(3000, 2, 0);
}

TEST(PagedArray, UndoStackRestoresLevelsOnBothSidesOfItsGrowth)
{
    // Levels of cells that together fill the first storage many times over:
    // leaving them writes back cells saved before and after each growth, and
    // the levels entered again after leaving grow past the same sizes again.
    UndoStack stack;
    std::vector<std::uint32_t> words(257);
    for (std::size_t k = 0; k < words.size(); ++k)
        words[k] = static_cast<std::uint32_t>(k);
    std::vector<std::vector<std::uint32_t>> atEntry;
    auto enterAndWrite = [&](std::uint32_t cells, std::uint32_t tag) {
        atEntry.push_back(words);
        stack.enterLevel();
        for (std::uint32_t i = 0; i < cells; ++i)
            stack.write(words[(i * 7 + tag) % words.size()], tag * 100000 + i);
    };
    for (std::uint32_t level = 0; level < 6; ++level)
        enterAndWrite(1500 + 700 * level, level + 1);
    const std::size_t deep = stack.size();
    for (int left = 0; left < 4; ++left) {
        stack.leaveLevel();
        ASSERT_EQ(words, atEntry.back());
        atEntry.pop_back();
    }
    enterAndWrite(3 * static_cast<std::uint32_t>(deep), 9);
    stack.leaveLevel();
    ASSERT_EQ(words, atEntry.back());
    atEntry.pop_back();
    while (!atEntry.empty()) {
        stack.leaveLevel();
        ASSERT_EQ(words, atEntry.back());
        atEntry.pop_back();
    }
    EXPECT_EQ(stack.size(), 0u);
}

TEST(PagedArray, AZeroedTableIsZeroWhenTakenAndTakenAgain)
{
    struct Keys {
        std::uint32_t source = 0, version = 0;
    };
    ZeroedArray<Keys> table;
    EXPECT_TRUE(table.empty());
    for (std::size_t n : {std::size_t{1}, std::size_t{3000}, std::size_t{100000}}) {
        table.assignZeros(n);
        ASSERT_EQ(table.size(), n);
        for (std::size_t i = 0; i < n; i += 97)
            ASSERT_TRUE(table[i].source == 0 && table[i].version == 0) << i;
        ASSERT_EQ(table[n - 1].source, 0u);
        table[0] = {5, 6};
        table[n - 1] = {7, 8};
    }
    table.clear();
    EXPECT_TRUE(table.empty());
    table.assignZeros(0);
    EXPECT_TRUE(table.empty());
}
