// COST: the weight sums of the violated weak constraints, one per cost
// level (weights are the weak constraints' weights times 1000), over the
// levels 1 to levelCount().
//
// A record keeps a sum only for the levels its scale names (its slots, in
// ascending order of level); every other level holds 0.  The driver gives
// a program's records one slot per level that a weak constraint uses, so
// that a copy, a comparison or a bound costs what the levels in use cost,
// not the number of the highest level: with weak constraints at levels 3
// and 100000 only, a record holds two sums, and printing it fills in the
// 99998 zero levels.  A record without a scale has one slot per level
// (slot i is level i + 1).
//
// Sums are 64-bit: a weight is below 2^31 and a program has fewer than 2^32
// weak constraints, so no sum of a program's weights can wrap.
// Copies are deep (the scale, which never changes, is shared).  How costs
// are compared, accumulated and printed belongs to the model generator and
// the driver; this is only the shared record.
#ifndef OSTREL_REPRESENTATION_COST_H
#define OSTREL_REPRESENTATION_COST_H

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// A level of a cost bound without a bound.
constexpr uint64_t COST_NO_BOUND = UINT64_MAX;

// The highest weak-constraint level a program may use.  The cost lines
// print every level from 1, so levels are limited rather than printed by
// the billion.
constexpr uint32_t COST_LEVEL_LIMIT = 100000;

// The refusal of a level above the limit.
inline std::string levelLimitMessage()
{
    return "Level must be a positive integer not greater than " + std::to_string(COST_LEVEL_LIMIT);
}

// The largest weight of a weak constraint, times 1000: its scaled value
// fits a signed 32-bit integer (2147483.647 as written).
constexpr int64_t WEIGHT_LIMIT_SCALED = 2147483647;

// The refusal of a weight above the limit.
inline std::string weightLimitMessage()
{
    return "Weight is too large (at most 2147483.647)";
}

// The levels of a cost record and those of them that keep a sum.
struct CostScale {
    uint32_t levelCount = 0;          // levels 1 .. levelCount
    std::vector<uint32_t> slotLevels; // ascending, each within 1 .. levelCount
};

class COST {
public:
    // The slot of a level that keeps no sum.
    static constexpr uint32_t NO_SLOT = UINT32_MAX;

    COST() = default;
    // Levels 1 .. levels, a slot each.
    explicit COST(uint32_t levels, uint64_t initialWeight = 0) : weights(levels, initialWeight) {}
    // A slot per level of the scale.
    explicit COST(std::shared_ptr<const CostScale> scale, uint64_t initialWeight = 0)
        : weights(scale->slotLevels.size(), initialWeight), scale(std::move(scale))
    {}

    uint32_t levelCount() const { return scale ? scale->levelCount : uint32_t(weights.size()); }
    uint32_t slotCount() const { return uint32_t(weights.size()); }
    uint32_t levelOfSlot(uint32_t slot) const { return scale ? scale->slotLevels[slot] : slot + 1; }
    // The slot that keeps the sum of a level counted from 1, NO_SLOT when
    // the level keeps none.
    uint32_t slotOf(uint32_t level) const
    {
        if (!scale)
            return level >= 1 && level <= weights.size() ? level - 1 : NO_SLOT;
        const auto& levels = scale->slotLevels;
        auto at = std::lower_bound(levels.begin(), levels.end(), level);
        return at != levels.end() && *at == level ? uint32_t(at - levels.begin()) : NO_SLOT;
    }
    // Weight sum of a level counted from 1 (0 for a level without a slot).
    uint64_t atLevel(uint32_t level) const
    {
        const uint32_t slot = slotOf(level);
        return slot == NO_SLOT ? 0 : weights[slot];
    }
    // By slot.
    uint64_t& operator[](uint32_t slot) { return weights[slot]; }
    uint64_t operator[](uint32_t slot) const { return weights[slot]; }
    // Calls f(level, sum) for every level from 1 to levelCount(), in order.
    template <class F>
    void forEachLevel(F f) const
    {
        uint32_t slot = 0;
        for (uint32_t level = 1; level <= levelCount(); ++level) {
            if (slot < weights.size() && levelOfSlot(slot) == level)
                f(level, weights[slot++]);
            else
                f(level, uint64_t(0));
        }
    }
    // The same record with every sum 0.
    COST zeroed() const
    {
        COST zero = *this;
        std::fill(zero.weights.begin(), zero.weights.end(), uint64_t(0));
        return zero;
    }

    // Records of one program share their scale: equal sums slot by slot
    // are equal costs.
    friend bool operator==(const COST& a, const COST& b) { return a.weights == b.weights; }

    std::vector<uint64_t> weights;          // one sum per slot
    std::shared_ptr<const CostScale> scale; // null: slot i is level i + 1
};

#endif
