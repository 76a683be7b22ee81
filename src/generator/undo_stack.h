// The undo stack of the search state: every counter of a rule, constraint,
// aggregate function or support check that changes during the search is
// saved here first, as (address, old value), and a search level is undone
// by writing the saved values back, newest first.
//
// Level marks are the stack heights at the entry into each level, so a
// level that saved nothing costs one mark.  For  a :- not b.  choosing b
// false saves the rule's count of open negative literals (1); undoing the
// level writes the 1 back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ostrel::generator {

class UndoStack {
public:
    UndoStack() { reserve(initialCells); }
    UndoStack(const UndoStack&) = delete;
    UndoStack& operator=(const UndoStack&) = delete;

    void save(std::uint32_t* cell) { push(cell, *cell); }
    void enterLevel() { marks_.push_back(size()); }
    // Writes back every cell saved since the matching enterLevel.
    void leaveLevel()
    {
        std::size_t to = marks_.back();
        marks_.pop_back();
        restoreTo(to);
    }
    // Writes back everything (end of a run).
    void restoreAll()
    {
        restoreTo(0);
        marks_.clear();
    }
    std::size_t size() const { return static_cast<std::size_t>(top_ - cells_.data()); }
    const std::uint32_t* addressAt(std::size_t i) const
    {
        return const_cast<const std::uint32_t*>(cells_[i].address);
    }
    std::size_t lastMark() const { return marks_.back(); }
    // Levels entered and not yet left.
    std::uint32_t depth() const { return static_cast<std::uint32_t>(marks_.size()); }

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
    using AliasingWord = std::uint32_t __attribute__((__may_alias__));
    struct Cell {
        AliasingWord* address;
        std::uint32_t old;
    };
    static constexpr std::size_t initialCells = 1024;

    // The cells live in cells_, in use up to top_; limit_ is its end.  A
    // write compares and stores through these two pointers alone, and the
    // store grows (rarely) out of line.
    void push(AliasingWord* address, std::uint32_t old)
    {
        if (top_ == limit_) [[unlikely]]
            reserve(2 * cells_.size());
        top_->address = address;
        top_->old = old;
        ++top_;
    }
    __attribute__((noinline)) void reserve(std::size_t cells)
    {
        const std::size_t used = size();
        cells_.resize(cells);
        top_ = cells_.data() + used;
        limit_ = cells_.data() + cells_.size();
    }
    // Newest first, through a local pointer: the write-back of a cell,
    // which may alias any word, does not make the loop read its bounds
    // again.
    void restoreTo(std::size_t to)
    {
        Cell* const stop = cells_.data() + to;
        for (Cell* c = top_; c != stop;) {
            --c;
            *c->address = c->old;
        }
        top_ = stop;
    }
    std::vector<Cell> cells_;
    Cell* top_ = nullptr;
    Cell* limit_ = nullptr;
    std::vector<std::size_t> marks_;
};

} // namespace ostrel::generator
