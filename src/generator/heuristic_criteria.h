// What one lookahead's propagation did (HeuristicCounters), a possibly-true
// candidate with the lookaheads of its two sides (HeuristicItem), and the
// comparison criteria that order two records or two candidates
// (GreaterEqualHeuristic).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "representation/cost.h"

// Counters k0..k11 filled by propagation during one lookahead, and, when the
// program has cost levels, the cost after the lookahead and the weights of
// the weak constraints it satisfied.
struct HeuristicCounters {
    int k[12] = {};
    std::unique_ptr<COST> lookaheadCost;
    std::unique_ptr<COST> satisfiedWeight;

    HeuristicCounters() = default;
    explicit HeuristicCounters(unsigned costLevels);
    HeuristicCounters(const HeuristicCounters& o);
    HeuristicCounters(HeuristicCounters&&) noexcept = default;
    // Deep copy; reuses the cost records already held when their sizes fit.
    HeuristicCounters& operator=(const HeuristicCounters& o);
    HeuristicCounters& operator=(HeuristicCounters&&) noexcept = default;
    // Every counter and every level of both cost records times n.
    HeuristicCounters operator*(int n) const;
    void reset();
};

// A candidate literal: the atom, whether it is the negative literal, the
// lookahead of the literal itself and (while both sides are looked ahead)
// that of its complement.
struct HeuristicItem {
    std::uint32_t atom = 0;
    bool complementFlag = false;
    HeuristicCounters counters;
    std::unique_ptr<HeuristicCounters> complement;
};

// Set when a comparison met a criterion number that names no criterion; the
// run then ends with status 1 (the number is reported on standard error
// once, when it is first evaluated).
struct InvalidCriterion {
    bool seen = false;
};

// Compares records or candidates by a list of criterion numbers, each with a
// combination number that says how the two sides of a candidate are joined.
// Every comparison gives a signed int: positive when the first argument is
// better, negative when the second is, 0 when the criterion does not
// separate them.  An invalid criterion number compares as 0 and is recorded
// in `invalid`; the search stops when it finds it recorded.
class GreaterEqualHeuristic {
public:
    GreaterEqualHeuristic(const std::vector<unsigned>& criteria, const std::vector<unsigned>& combinations,
                          InvalidCriterion& invalid)
        : criteria(criteria), combinations(combinations), invalid(invalid)
    {}

    int compareByIndex(unsigned i, const HeuristicCounters& a, const HeuristicCounters& b) const;
    int compareByIndex(unsigned i, unsigned c, const HeuristicItem& x, const HeuristicItem& y) const;
    int CombineHeuristics(unsigned c, int p, int q) const;
    HeuristicCounters CombineHeuristics(unsigned c, const HeuristicItem& x) const;
    bool exactlyOneHCHasNoMBTEliminated(unsigned c, const HeuristicItem& x, const HeuristicItem& y) const;

    // The first non-zero criterion of the list on two records (0 when all
    // give 0).
    int compareRecords(const HeuristicCounters& a, const HeuristicCounters& b) const;
    // The same on two candidates, each criterion with its combination.
    int compareItems(const HeuristicItem& x, const HeuristicItem& y) const;

private:
    int invalidCriterion(unsigned i) const;

    const std::vector<unsigned>& criteria;
    const std::vector<unsigned>& combinations;
    InvalidCriterion& invalid;
};
