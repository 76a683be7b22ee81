// COST: one unsigned weight sum per cost level (index = level - 1; weights
// are the weak constraints' weights times 1000) and the number of levels.
// Sums are 64-bit: a weight is below 2^31 and a program has fewer than 2^32
// weak constraints, so no sum of a program's weights can wrap.
// Copies are deep; a record with no levels has no array.  How costs are
// compared, accumulated and printed belongs to the model generator and the
// driver; this is only the shared record.
#ifndef OSTREL_REPRESENTATION_COST_H
#define OSTREL_REPRESENTATION_COST_H

#include <cstdint>
#include <string>
#include <vector>

// A level of a cost bound without a bound.
constexpr uint64_t COST_NO_BOUND = UINT64_MAX;

// The highest weak-constraint level a program may use.  A cost record holds
// one sum per level up to the highest one used, and the cost lines print
// every level from 1, so levels are limited rather than allocated and
// printed by the billion.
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

class COST {
public:
    COST() = default;
    explicit COST(uint32_t levels, uint64_t initialWeight = 0) : weights(levels, initialWeight) {}

    uint32_t levelCount() const { return uint32_t(weights.size()); }
    bool empty() const { return weights.empty(); }
    // Weight sum of a level counted from 1.
    uint64_t& atLevel(uint32_t level) { return weights[level - 1]; }
    uint64_t atLevel(uint32_t level) const { return weights[level - 1]; }
    // By array index (level - 1).
    uint64_t& operator[](uint32_t i) { return weights[i]; }
    uint64_t operator[](uint32_t i) const { return weights[i]; }
    uint64_t* data() { return weights.empty() ? nullptr : weights.data(); }
    const uint64_t* data() const { return weights.empty() ? nullptr : weights.data(); }

    friend bool operator==(const COST& a, const COST& b) { return a.weights == b.weights; }

    std::vector<uint64_t> weights;
};

#endif
