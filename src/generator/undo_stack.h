// The undo stack of the search state: every counter of a rule, constraint,
// aggregate function or support check that changes during the search is
// saved here first, as (address, old value), and a search level is undone
// by writing the saved values back, newest first.
//
// Level marks are the stack heights at the entry into each level, so a
// level that saved nothing costs one mark.  For  a :- not b.  choosing b
// false saves the rule's count of open negative literals (1); undoing the
// level writes the 1 back.
//
// Each entry into a level also draws a serial number, never drawn before,
// and the serials of the levels entered and not yet left are kept by depth.
// A flag that is set at most once per branch can then be stored as the
// pair (depth, serial) of the level that set it, without an undo cell: it
// holds exactly while that level does (live), and leaving the level clears
// it as the saved cell would have.  When the serials run out, the owner of
// such stamps renumbers them to the new serials of the levels (renumber()).
#pragma once

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "generator/paged_array.h"

namespace ostrel::generator {

class UndoStack {
public:
    UndoStack()
    {
        reserve(initialCells);
        serialAt_.assign(1, nextSerial());
    }
    UndoStack(const UndoStack&) = delete;
    UndoStack& operator=(const UndoStack&) = delete;

    void save(std::uint32_t* cell) { push(cell, *cell); }
    // Saves the 32-bit word at `word`, read and written back as a word of
    // any type (the bit-fields of a struct that share one word).
    void saveWord(void* word)
    {
        auto* const w = static_cast<AliasingWord*>(word);
        push(w, *w);
    }
    void enterLevel()
    {
        marks_.push_back(size());
        const std::uint32_t serial = nextSerial();
        if (serialAt_.size() <= marks_.size())
            serialAt_.push_back(serial);
        else
            serialAt_[marks_.size()] = serial;
    }
    // Writes back every cell saved since the matching enterLevel.
    void leaveLevel()
    {
        serialAt_[marks_.size()] = left;
        std::size_t to = marks_.back();
        marks_.pop_back();
        restoreTo(to);
    }
    // Writes back everything (end of a run); the base level is entered anew.
    void restoreAll()
    {
        restoreTo(0);
        for (std::size_t d = 1; d <= marks_.size(); ++d)
            serialAt_[d] = left;
        marks_.clear();
        serialAt_[0] = nextSerial();
    }

    // --- stamps --------------------------------------------------------------
    // The stamp of the current level, and whether a stamp's level still
    // holds.  No level ever holds the stamp `never`.
    struct Stamp {
        std::uint32_t depth, serial;
    };
    static constexpr Stamp never{0, 0};
    Stamp stamp() const { return {depth(), serialAt_[marks_.size()]}; }
    bool live(Stamp s) const { return serialAt_[s.depth] == s.serial; }
    // The serials of the levels by depth (index = depth), for a loop that
    // tests many stamps: a stamp holds iff serials[depth] == serial.
    const std::uint32_t* serials() const { return serialAt_.data(); }
    // Called when the serials run out, before they are drawn anew: the
    // owner rewrites every stamp it keeps, a live one (by live()) to the
    // serial renumbered(depth), any other to `never`.
    using Renumber = void (*)(void* owner, const UndoStack& stack);
    void onRenumber(Renumber renumber, void* owner)
    {
        renumber_ = renumber;
        renumberOwner_ = owner;
    }
    // The serial a stamp taken at `depth` has after a renumbering.
    static std::uint32_t renumbered(std::uint32_t depth) { return depth + 1; }
    // Draws serials from `next` on (tests of the renumbering).
    void setNextSerial(std::uint32_t next) { serial_ = next - 1; }
    std::size_t size() const { return static_cast<std::size_t>(top_ - cells_.data()); }
    // Whether the next write grows the store (a call, which a caller may
    // rather make on a path of its own).
    bool full() const { return top_ == limit_; }
    const std::uint32_t* addressAt(std::size_t i) const
    {
        return const_cast<const std::uint32_t*>(cells_.data()[i].address);
    }
    std::size_t lastMark() const { return marks_.back(); }
    // Levels entered and not yet left.
    std::uint32_t depth() const { return static_cast<std::uint32_t>(marks_.size()); }

    // A step that saves up to `cells` words checks for room once, here;
    // its writes then go through the *InRoom forms, which do not test.
    // Growth stays out of line.
    void makeRoom(std::size_t cells)
    {
        if (static_cast<std::size_t>(limit_ - top_) < cells) [[unlikely]]
            reserve(std::max(2 * size(), size() + cells));
    }
    bool hasRoom(std::size_t cells) const { return static_cast<std::size_t>(limit_ - top_) >= cells; }
    void saveWordInRoom(void* word)
    {
        auto* const w = static_cast<AliasingWord*>(word);
        pushInRoom(w, *w);
    }
    void writeInRoom(std::uint32_t& cell, std::uint32_t value)
    {
        pushInRoom(&cell, cell);
        cell = value;
    }
    void writeInRoom(std::int32_t& cell, std::int32_t value)
    {
        pushInRoom(reinterpret_cast<std::uint32_t*>(&cell), static_cast<std::uint32_t>(cell));
        cell = value;
    }

    // Saves the cell, then writes the new value.
    void write(std::uint32_t& cell, std::uint32_t value)
    {
        push(&cell, cell);
        cell = value;
    }
    void write(std::int32_t& cell, std::int32_t value)
    {
        push(reinterpret_cast<std::uint32_t*>(&cell), static_cast<std::uint32_t>(cell));
        cell = value;
    }
    // A 64-bit cell (the bounds of an aggregate function) is saved as its
    // two 32-bit halves, written back through a type that may alias it.
    void write(std::int64_t& cell, std::int64_t value)
    {
        auto* halves = reinterpret_cast<AliasingWord*>(&cell);
        push(halves, halves[0]);
        push(halves + 1, halves[1]);
        cell = value;
    }

private:
    // Serials run from 1 to lastSerial; `left` marks a depth not entered.
    static constexpr std::uint32_t lastSerial = UINT32_MAX - 1, left = UINT32_MAX;
    std::uint32_t nextSerial()
    {
        if (serial_ == lastSerial) [[unlikely]]
            renumber();
        return ++serial_;
    }
    // Every level entered gets the serial renumbered(depth); the next one
    // drawn follows the deepest.
    __attribute__((noinline)) void renumber()
    {
        if (renumber_ != nullptr)
            renumber_(renumberOwner_, *this);
        for (std::size_t d = 0; d <= marks_.size() && d < serialAt_.size(); ++d)
            serialAt_[d] = renumbered(static_cast<std::uint32_t>(d));
        serial_ = renumbered(static_cast<std::uint32_t>(marks_.size()));
    }

    using AliasingWord = std::uint32_t __attribute__((__may_alias__));
    struct Cell {
        AliasingWord* address;
        std::uint32_t old;
    };
    static constexpr std::size_t initialCells = 1024;

    // The cells live in cells_, in use up to top_; limit_ is its end.  A
    // write compares and stores through these two pointers alone, and the
    // store grows (rarely) out of line, to twice the cells it holds when full.
    void push(AliasingWord* address, std::uint32_t old)
    {
        if (top_ == limit_) [[unlikely]]
            reserve(2 * size());
        pushInRoom(address, old);
    }
    // A write within the room a makeRoom call made.
    void pushInRoom(AliasingWord* address, std::uint32_t old)
    {
        assert(top_ != limit_);
        top_->address = address;
        top_->old = old;
        ++top_;
    }
    __attribute__((noinline)) void reserve(std::size_t cells)
    {
        const std::size_t used = size();
        cells_.reserve(cells);
        top_ = cells_.data() + used;
        limit_ = cells_.data() + cells_.capacity();
    }
    // Newest first, through a local pointer: the write-back of a cell,
    // which may alias any word, does not make the loop read its bounds
    // again.  Eight cells a round once the odd ones are written back (a
    // lookahead's level holds a few cells per atom it assigns).
    void restoreTo(std::size_t to)
    {
        Cell* const stop = cells_.data() + to;
        Cell* c = top_;
        const std::size_t count = static_cast<std::size_t>(c - stop);
        if (count & 1) {
            --c;
            *c->address = c->old;
        }
        if (count & 2) {
            c -= 2;
            *c[1].address = c[1].old;
            *c[0].address = c[0].old;
        }
        if (count & 4) {
            c -= 4;
            *c[3].address = c[3].old;
            *c[2].address = c[2].old;
            *c[1].address = c[1].old;
            *c[0].address = c[0].old;
        }
        while (c != stop) {
            c -= 8;
            *c[7].address = c[7].old;
            *c[6].address = c[6].old;
            *c[5].address = c[5].old;
            *c[4].address = c[4].old;
            *c[3].address = c[3].old;
            *c[2].address = c[2].old;
            *c[1].address = c[1].old;
            *c[0].address = c[0].old;
        }
        top_ = stop;
    }
    // Grows without a copy (see paged_array.h): a search that goes deep
    // saves many cells, and a copied stack would hold them twice or more.
    PagedArray<Cell> cells_;
    Cell* top_ = nullptr;
    Cell* limit_ = nullptr;
    std::vector<std::size_t> marks_;
    std::vector<std::uint32_t> serialAt_;
    std::uint32_t serial_ = 0;
    Renumber renumber_ = nullptr;
    void* renumberOwner_ = nullptr;
};

} // namespace ostrel::generator
