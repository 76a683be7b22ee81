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
    void save(std::uint32_t* cell) { cells_.push_back({cell, *cell}); }
    void enterLevel() { marks_.push_back(cells_.size()); }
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
    std::size_t size() const { return cells_.size(); }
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
        save(&cell);
        cell = value;
    }
    void write(std::int32_t& cell, std::int32_t value)
    {
        save(reinterpret_cast<std::uint32_t*>(&cell));
        cell = value;
    }
    // A 64-bit cell (the bounds of an aggregate function) is saved as its
    // two 32-bit halves, written back through a type that may alias it.
    void write(std::int64_t& cell, std::int64_t value)
    {
        auto* halves = reinterpret_cast<AliasingWord*>(&cell);
        cells_.push_back({halves, halves[0]});
        cells_.push_back({halves + 1, halves[1]});
        cell = value;
    }

private:
    using AliasingWord = std::uint32_t __attribute__((__may_alias__));
    struct Cell {
        AliasingWord* address;
        std::uint32_t old;
    };
    void restoreTo(std::size_t to)
    {
        while (cells_.size() > to) {
            Cell c = cells_.back();
            cells_.pop_back();
            *c.address = c.old;
        }
    }
    std::vector<Cell> cells_;
    std::vector<std::size_t> marks_;
};

} // namespace ostrel::generator
