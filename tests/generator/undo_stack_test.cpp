// The level stamps of the undo stack: a stamp holds exactly while the level
// that took it holds, also across the renumbering when the serials run out.
// Besides, a word of bit-fields saved as one cell comes back whole.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "generator/propagation.h"
#include "generator/undo_stack.h"

using ostrel::generator::RuleState;
using ostrel::generator::UndoStack;

namespace {

// Stamps kept by an owner that renumbers them as the stack asks.
struct StampOwner {
    std::vector<UndoStack::Stamp> stamps;
    int renumberings = 0;
    static void renumber(void* self, const UndoStack& stack)
    {
        auto& owner = *static_cast<StampOwner*>(self);
        ++owner.renumberings;
        for (UndoStack::Stamp& s : owner.stamps)
            s = stack.live(s) ? UndoStack::Stamp{s.depth, UndoStack::renumbered(s.depth)} : UndoStack::never;
    }
};

} // namespace

TEST(UndoStackStamps, AStampHoldsWhileItsLevelHolds)
{
    UndoStack stack;
    EXPECT_FALSE(stack.live(UndoStack::never));
    const UndoStack::Stamp base = stack.stamp();
    stack.enterLevel();
    const UndoStack::Stamp first = stack.stamp();
    stack.enterLevel();
    const UndoStack::Stamp second = stack.stamp();
    EXPECT_TRUE(stack.live(base) && stack.live(first) && stack.live(second));
    stack.leaveLevel();
    EXPECT_FALSE(stack.live(second));
    // A level entered again at the same depth is another level.
    stack.enterLevel();
    EXPECT_EQ(stack.stamp().depth, second.depth);
    EXPECT_FALSE(stack.live(second));
    EXPECT_TRUE(stack.live(first));
    // The end of a run leaves every level, the base level too.
    stack.restoreAll();
    EXPECT_FALSE(stack.live(base) || stack.live(first));
    EXPECT_TRUE(stack.live(stack.stamp()));
    EXPECT_FALSE(stack.live(UndoStack::never));
}

TEST(UndoStackStamps, RenumberingKeepsExactlyTheLiveStamps)
{
    // Serials run out while levels are entered and left: on entering, on
    // the end of a run, and again later.
    for (int wrapAt : {0, 1, 2, 5}) {
        SCOPED_TRACE(wrapAt);
        UndoStack stack;
        StampOwner owner;
        stack.onRenumber(&StampOwner::renumber, &owner);
        stack.enterLevel();
        owner.stamps.push_back(stack.stamp()); // live throughout
        stack.enterLevel();
        owner.stamps.push_back(stack.stamp()); // left below
        stack.setNextSerial(UINT32_MAX - 1 - static_cast<std::uint32_t>(wrapAt));
        stack.leaveLevel();
        for (int i = 0; i < 8; ++i) {
            stack.enterLevel();
            owner.stamps.push_back(stack.stamp());
            stack.enterLevel();
            owner.stamps.push_back(stack.stamp());
            stack.leaveLevel();
            stack.leaveLevel();
        }
        EXPECT_EQ(owner.renumberings, 1);
        EXPECT_TRUE(stack.live(owner.stamps[0]));
        for (std::size_t k = 1; k < owner.stamps.size(); ++k)
            EXPECT_FALSE(stack.live(owner.stamps[k])) << k;
        // A level entered later does not hold a stamp of a level left.
        stack.enterLevel();
        const UndoStack::Stamp now = stack.stamp();
        EXPECT_TRUE(stack.live(now));
        for (std::size_t k = 1; k < owner.stamps.size(); ++k)
            EXPECT_FALSE(owner.stamps[k].depth == now.depth && owner.stamps[k].serial == now.serial);
        stack.restoreAll();
        EXPECT_FALSE(stack.live(owner.stamps[0]));
    }
}

// A rule's satisfied flag and supported head share the first word of its
// state; one saved cell brings both back on leaving the level, at each of
// two nested levels, and leaves the counters after them alone.
TEST(UndoStackWords, OneCellRestoresBothFlagsOfARule)
{
    UndoStack stack;
    std::vector<RuleState> rules(2, RuleState{});
    rules[1].undefinedHead = 2;
    const std::vector<RuleState> before = rules;
    RuleState& s = rules[1];

    stack.enterLevel();
    stack.saveWord(&s);
    s.satisfied = 2;
    s.supportedHead = 3;
    stack.write(s.undefinedHead, 1);
    const std::vector<RuleState> atFirst = rules;

    stack.enterLevel();
    stack.saveWord(&s);
    s.satisfied = 3;
    s.supportedHead = 0;
    EXPECT_EQ(stack.size(), 3u);

    stack.leaveLevel();
    EXPECT_EQ(rules, atFirst);
    EXPECT_EQ(s.satisfied, 2u);
    EXPECT_EQ(s.supportedHead, 3u);
    stack.leaveLevel();
    EXPECT_EQ(rules, before);
}

TEST(UndoStackWords, ALevelOfAnySizeComesBackWholeWithRepeatedCellsOldestLast)
{
    // The write-back runs eight cells a round after the odd ones (one, two
    // and four): every count from 0 to 19, with each word written several
    // times on the level.
    for (std::uint32_t count = 0; count < 20; ++count) {
        UndoStack stack;
        std::vector<std::uint32_t> words(5);
        for (std::uint32_t k = 0; k < words.size(); ++k)
            words[k] = 100 + k;
        const std::vector<std::uint32_t> before = words;
        stack.enterLevel();
        stack.write(words[0], 7); // one cell below the level
        const std::vector<std::uint32_t> below = words;
        stack.enterLevel();
        for (std::uint32_t k = 0; k < count; ++k)
            stack.write(words[k % words.size()], 1000 + k);
        EXPECT_EQ(stack.size(), count + 1);
        stack.leaveLevel();
        EXPECT_EQ(words, below) << count << " cells";
        stack.leaveLevel();
        EXPECT_EQ(words, before) << count << " cells";
    }
}

// A step checks for the room of all its writes at once: when the stack has
// one cell left, room for three grows it, and the cells written before the
// growth come back as well as those written after it (the checked build
// asserts each write within the room).
TEST(UndoStackWords, RoomMadeForSeveralWritesHoldsThemAcrossGrowth)
{
    UndoStack stack;
    std::vector<std::uint32_t> words(3000);
    for (std::uint32_t k = 0; k < words.size(); ++k)
        words[k] = k;
    const std::vector<std::uint32_t> before = words;
    stack.enterLevel();
    std::uint32_t next = 0;
    while (stack.hasRoom(2))
        stack.write(words[next++], 1u << 20);
    ASSERT_TRUE(stack.hasRoom(1));
    ASSERT_LT(next + 3, words.size());
    stack.makeRoom(3);
    EXPECT_TRUE(stack.hasRoom(3));
    stack.writeInRoom(words[next], 7);
    stack.saveWordInRoom(&words[next + 1]);
    words[next + 1] = 8;
    stack.writeInRoom(words[next], 9); // the same word twice: oldest comes back
    EXPECT_EQ(stack.size(), next + 3);
    stack.leaveLevel();
    EXPECT_EQ(words, before);
}
