// What one lookahead's propagation did (HeuristicCounters), a possibly-true
// candidate with the lookaheads of its two sides (HeuristicItem), and the
// comparison criteria that order two records or two candidates
// (GreaterEqualHeuristic).
#pragma once

#include <array>
#include <cassert>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <type_traits>
#include <vector>

#include "representation/cost.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// A criterion number as the options give it, not cut to 32 bits: 1000 + i
// is criterion i the other way round, for any number of thousands, and a
// number that names no criterion is reported as given.
using CriterionNumber = std::uint64_t;

// What propagation did during one lookahead, counted by kind of step.  Each
// assumption of a lookahead starts from zero; the comparison criteria read
// the counts (and the differences of the first three pairs: must-be-true
// atoms eliminated minus introduced).
struct PropagationCounts {
    int mustBeTrueMadeTrue = 0;                // must-be-true atoms made true by a rule (code 4)
    int mustBeTrueMadeTrueWithTwoSupports = 0; // ... with two rules left to support them
    // ... with three rules left; also a must-be-true atom whose potential
    // support dropped to two
    int mustBeTrueMadeTrueWithThreeSupports = 0;
    int madeMustBeTrue = 0;                  // atoms made must-be-true
    int madeMustBeTrueWithTwoSupports = 0;   // ... with two rules left (also a drop to two)
    int madeMustBeTrueWithThreeSupports = 0; // ... with three rules left (also a drop to three)
    int clausesSatisfied = 0;                // rules and constraints that became satisfied
    // Constraints satisfied, and rules satisfied while their head or their
    // body was already decided (no open head atom, or only must-be-true
    // body atoms open).
    int satisfiedWithSideDecided = 0;
    // Unsatisfied rules whose head or body became decided that way.
    int unsatisfiedWithSideDecided = 0;
    int atomsDecided = 0;                  // atoms made false, must-be-true or true directly
    int headCycleRulesSatisfiedByHead = 0; // rules in head cycles satisfied by their head, body true
    int headCycleAtomsMadeTrue = 0;        // atoms made true inside head cycles

    // The counts are plain ints without padding: one comparison of the
    // bytes instead of twelve of the fields.
    bool operator==(const PropagationCounts& o) const { return std::memcmp(this, &o, sizeof o) == 0; }
};
static_assert(std::has_unique_object_representations_v<PropagationCounts>);

// The counts in their fixed order, for the operations that treat them alike.
inline constexpr int PropagationCounts::*propagationCountFields[] = {
    &PropagationCounts::mustBeTrueMadeTrue,
    &PropagationCounts::mustBeTrueMadeTrueWithTwoSupports,
    &PropagationCounts::mustBeTrueMadeTrueWithThreeSupports,
    &PropagationCounts::madeMustBeTrue,
    &PropagationCounts::madeMustBeTrueWithTwoSupports,
    &PropagationCounts::madeMustBeTrueWithThreeSupports,
    &PropagationCounts::clausesSatisfied,
    &PropagationCounts::satisfiedWithSideDecided,
    &PropagationCounts::unsatisfiedWithSideDecided,
    &PropagationCounts::atomsDecided,
    &PropagationCounts::headCycleRulesSatisfiedByHead,
    &PropagationCounts::headCycleAtomsMadeTrue,
};

// The counts of one lookahead and, when the program has cost levels, the
// cost after the lookahead and the weights of the weak constraints it
// satisfied.
struct HeuristicCounters : PropagationCounts {
    std::unique_ptr<COST> lookaheadCost;
    std::unique_ptr<COST> satisfiedWeight;

    HeuristicCounters() = default;
    // With cost records of zeroCost's slots when it has levels.
    explicit HeuristicCounters(const COST& zeroCost);
    HeuristicCounters(const HeuristicCounters& o);
    HeuristicCounters(HeuristicCounters&&) noexcept = default;
    // Deep copy; reuses the cost records already held when their sizes fit.
    HeuristicCounters& operator=(const HeuristicCounters& o)
    {
        static_cast<PropagationCounts&>(*this) = o;
        // Without cost levels neither side holds cost records.
        if (lookaheadCost || satisfiedWeight || o.lookaheadCost || o.satisfiedWeight)
            copyCosts(o);
        return *this;
    }
    HeuristicCounters& operator=(HeuristicCounters&&) noexcept = default;
    // Every count and every level of both cost records times n.
    HeuristicCounters operator*(int n) const;
    // Every count and every cost level zero; each lookahead starts here.
    void reset()
    {
        static_cast<PropagationCounts&>(*this) = PropagationCounts();
        if (lookaheadCost || satisfiedWeight)
            resetCosts();
    }

private:
    void copyCosts(const HeuristicCounters& o);
    void resetCosts();
};

// A record held in place, or none: a cache entry keeps its complement's
// record here, so that filling an entry allocates nothing (a level's cache
// is filled at every level, and a deep search opens many).
class HeldRecord {
public:
    explicit operator bool() const { return held_; }
    const HeuristicCounters& operator*() const { return record_; }
    HeuristicCounters& operator*() { return record_; }
    const HeuristicCounters* operator->() const { return &record_; }
    HeuristicCounters* operator->() { return &record_; }
    const HeuristicCounters* get() const { return held_ ? &record_ : nullptr; }
    void reset() { held_ = false; }
    // Holds a copy of `from` (the cost records already held are reused).
    HeuristicCounters& emplace(const HeuristicCounters& from)
    {
        record_ = from;
        held_ = true;
        return record_;
    }

private:
    HeuristicCounters record_;
    bool held_ = false;
};

// A candidate literal: the atom, whether it is the negative literal, the
// lookahead of the literal itself and (while both sides are looked ahead)
// that of its complement.
struct HeuristicItem {
    std::uint32_t atom = 0;
    bool complementFlag = false;
    HeuristicCounters counters;
    HeldRecord complement;
    // The candidate's values under the criteria of the list that compare
    // two candidates by the difference of such values.  The cache keeps
    // them laid out as its order compares them (KeyedOrder, MixedOrder);
    // compareKeyedItems computes them when a comparison first needs them
    // (bit j of `known` for criterion j; clear `known` when the records
    // change).
    static constexpr std::size_t maxKeys = 16;
    using Keys = std::array<int, maxKeys>;
    mutable Keys keys{};
    mutable std::uint32_t known = 0;
};

// A candidate as the comparisons read it: its two records (the complement's
// null while only the literal was looked ahead on) and its kept values
// under the keyed criteria (bit j of `known` for criterion j).  A cache
// entry gives one (HeuristicItem::view); a candidate that is not in the
// cache yet is compared through one over the records the lookahead left,
// so that its records are copied only into the entry it takes.
struct CandidateView {
    std::uint32_t atom = 0;
    const HeuristicCounters* literal = nullptr;
    const HeuristicCounters* complement = nullptr;
    std::array<int, HeuristicItem::maxKeys>* keys = nullptr;
    std::uint32_t* known = nullptr;
};

inline CandidateView view(const HeuristicItem& x)
{
    return {x.atom, &x.counters, x.complement.get(), &x.keys, &x.known};
}

// The comparison of two candidates by their kept values alone, for a list
// whose every criterion is keyed, compares nothing (the cost criteria on
// records without costs) or compares costs level by level (the cost
// criteria under combinations 0 to 4: a value per level, compared by
// order).  A candidate's values are laid out in the order of the keyed
// criteria, a reversed criterion's (an odd thousand) negated: with
// wrap-around arithmetic -(a - b) = (-a) - (-b), so the first difference
// gives what compareItems gives.
struct KeyedOrder {
    using Keys = std::array<int, HeuristicItem::maxKeys>;
    static constexpr std::size_t maxKeyCount = HeuristicItem::maxKeys;
    bool complete = false;
    unsigned count = 0;
    // The position in the list of each keyed criterion, and whether it is
    // reversed.
    std::array<std::uint8_t, HeuristicItem::maxKeys> position{};
    std::array<bool, HeuristicItem::maxKeys> reversed{};
    // How itemKeys computes each value: under combination 0 most criteria
    // add one value of each record, computed directly; any other through
    // the criterion's number and combination.
    enum class Value : std::uint8_t {
        ByCriterion,
        MustBeTrueBalance,            // D0: made true minus made must-be-true
        MustBeTrueBalanceTwoSupports, // D1
        MustBeTrueBalanceThreeSupports,
        SideDecidedBalance, // D7: satisfied minus unsatisfied with a side decided
        HeadCycleRatio,
        MustBeTrueMadeTrue,
        MustBeTrueMadeTrueWithTwoSupports,
        MustBeTrueMadeTrueWithThreeSupports,
        SatisfiedWithSideDecided,
        AtomsDecided,
        ClausesSatisfied,
        // criteria 7 and 8 on cost records: the two sides' sums at one
        // level (costSlot), joined by the combination
        LookaheadCostAtLevel,
        SatisfiedWeightAtLevel,
    };
    std::array<Value, HeuristicItem::maxKeys> value{};
    // The default list without cost records: D0, D1, D2, 15, 37, 9, 10, 11,
    // none reversed.  itemKeys computes those eight values directly.
    bool usual = false;
    // Bit k: value k is compared by order, not by difference: a cost
    // criterion's joined sum at one level, as an unsigned number that is
    // greater the better the candidate (the criteria compare costs so).
    // The first unequal value of that kind gives 1 or -1.
    std::uint32_t ordered = 0;
    std::array<std::uint8_t, HeuristicItem::maxKeys> costSlot{};
    // Criterion 7's values taken from the costs less a base cost (itemKeys'
    // `base`), where that orders the candidates as the costs themselves
    // do: under combinations 0 and 4, which add the two sides' sums, while
    // no joined sum reaches 2^32 (set by the user of the order).
    bool relativeCosts = false;

    // The difference at the first value in [from, to) where a and b differ
    // (0 when they are all equal); `ordered` holds a bit per position.  The
    // orders compare many candidates whose values are mostly equal: four
    // values at a time are compared at once, and the first difference is
    // found from the mask of unequal ones.  A group reads four values only
    // where all four lie inside the keys (values past `to` in it are read
    // and ignored); the last values of a range that ends near the end of
    // the keys are compared one by one.
    static int compareRange(const Keys& a, const Keys& b, unsigned from, unsigned to,
                            std::uint32_t ordered = 0)
    {
        assert(from <= to && to <= maxKeyCount);
        unsigned k = from;
#if defined(__SSE2__)
        for (; k < to && k + 4 <= maxKeyCount; k += 4) {
            const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a.data() + k));
            const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b.data() + k));
            const unsigned equal =
                static_cast<unsigned>(_mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(x, y))));
            if (equal != 0xF) {
                const unsigned at = k + static_cast<unsigned>(std::countr_zero(~equal));
                if (at >= to)
                    return 0;
                return difference(a[at], b[at], (ordered >> at) & 1);
            }
        }
#endif
        for (; k < to; ++k)
            if (a[k] != b[k])
                return difference(a[k], b[k], (ordered >> k) & 1);
        return 0;
    }
    static int compare(const Keys& a, const Keys& b, unsigned count, std::uint32_t ordered = 0)
    {
        return compareRange(a, b, 0, count, ordered);
    }
    int compare(const Keys& a, const Keys& b) const
    {
        return compare(a, b, count, ordered);
    }
    // Two unequal values: their difference, with wrap-around, or for a
    // value compared by order 1 or -1.
    static int difference(int x, int y, bool byOrder)
    {
        const auto u = static_cast<std::uint32_t>(x), v = static_cast<std::uint32_t>(y);
        if (byOrder)
            return u > v ? 1 : -1;
        return static_cast<int>(u - v);
    }
};

// The comparison of two candidates whose keyed values are all kept (laid
// out as a KeyedOrder over every keyed criterion), for a list where some
// criteria need the records: the list as runs of keyed criteria, each
// compared by the kept values, and single criteria compared from the
// records.
struct MixedOrder {
    KeyedOrder keys; // every keyed criterion, `complete` not used
    struct Run {
        unsigned keyed = 0;            // keyed criteria in the run, or 0:
        CriterionNumber criterion = 0; // one criterion from the records,
        unsigned combination = 0;      // with its combination
    };
    std::vector<Run> runs;
};

// Set when a comparison met a criterion number that names no criterion; the
// run then ends with status 1 (the number is reported on standard error
// once, when it is first evaluated).  A `quiet` one only records: a
// comparison made ahead of time tells by it whether the comparison it
// stands for would meet such a number.
struct InvalidCriterion {
    bool seen = false;
    bool quiet = false;
};

// Compares records or candidates by a list of criterion numbers, each with a
// combination number that says how the two sides of a candidate are joined.
// Every comparison gives a signed int: positive when the first argument is
// better, negative when the second is, 0 when the criterion does not
// separate them.  An invalid criterion number compares as 0 and is recorded
// in `invalid`; the search stops when it finds it recorded.
class GreaterEqualHeuristic {
public:
    GreaterEqualHeuristic(const std::vector<CriterionNumber>& criteria,
                          const std::vector<unsigned>& combinations, InvalidCriterion& invalid)
        : criteria(criteria), combinations(combinations), invalid(invalid)
    {}

    int compareByIndex(CriterionNumber i, const HeuristicCounters& a, const HeuristicCounters& b) const;
    int compareByIndex(CriterionNumber i, unsigned c, const HeuristicItem& x, const HeuristicItem& y) const;
    int CombineHeuristics(unsigned c, int p, int q) const;
    HeuristicCounters CombineHeuristics(unsigned c, const HeuristicItem& x) const;
    bool exactlyOneHCHasNoMBTEliminated(unsigned c, const HeuristicItem& x, const HeuristicItem& y) const;

    // The first non-zero criterion of the list on two records (0 when all
    // give 0).
    int compareRecords(const HeuristicCounters& a, const HeuristicCounters& b) const;
    // The same on two candidates, each criterion with its combination.
    int compareItems(const HeuristicItem& x, const HeuristicItem& y) const;

    // Whether criterion i under combination c compares two candidates by the
    // difference of one value per candidate (itemKey); those criteria are
    // compared from values computed once per candidate.
    static bool keyed(CriterionNumber i, unsigned c);
    int itemKey(CriterionNumber i, unsigned c, const HeuristicItem& x) const;
    // The same from the candidate's two records (C: the complement's, or a
    // record of zeros).
    int itemKey(CriterionNumber i, unsigned c, const HeuristicCounters& L, const HeuristicCounters& C) const;
    // Bit j: criterion j of the list is keyed (among the first
    // HeuristicItem::maxKeys).
    std::uint32_t keyedCriteria() const;
    // compareItems with the keyed criteria (`keyedMask`, from
    // keyedCriteria) compared by the values kept in the candidates: the
    // same result.
    int compareKeyedItems(const HeuristicItem& x, const HeuristicItem& y, std::uint32_t keyedMask) const
    {
        return compareKeyed(view(x), view(y), keyedMask);
    }
    int compareKeyed(const CandidateView& x, const CandidateView& y, std::uint32_t keyedMask) const;
    // The list as a mixed order.
    MixedOrder mixedOrder() const;
    // compareItems on two candidates whose keyed values are kept as the
    // mixed order lays them out (itemKeys with order.keys): the same
    // result.
    int compareMixed(const MixedOrder& order, const CandidateView& x, const CandidateView& y) const;
    // The order by kept values alone; `complete` is false where some
    // criterion needs the records.  Criteria 7 and 8 compare nothing on
    // records without costs (`costSlots` 0); on records with costs they
    // take a value per slot, the highest first, under combinations 0 to 4.
    // `costRecords`).
    KeyedOrder keyedOrder(std::uint32_t costSlots) const;
    // The values of a candidate under the keyed criteria, laid out as the
    // order compares them.
    void itemKeys(const KeyedOrder& order, const HeuristicCounters& L, const HeuristicCounters& C,
                  KeyedOrder::Keys& out, const COST* base = nullptr) const;

private:
    int invalidCriterion(CriterionNumber i) const;
    // itemKeys' value k of a cost criterion.
    int costValue(const KeyedOrder& order, unsigned k, const HeuristicCounters& L, const HeuristicCounters& C,
                  const COST* base) const;
    // The item comparisons on the records of two candidates.
    int compareSides(CriterionNumber i, unsigned c, const HeuristicCounters& xl, const HeuristicCounters& xc,
                     const HeuristicCounters& yl, const HeuristicCounters& yc) const;
    HeuristicCounters combine(unsigned c, const HeuristicCounters& L, const HeuristicCounters& C) const;

    const std::vector<CriterionNumber>& criteria;
    const std::vector<unsigned>& combinations;
    InvalidCriterion& invalid;
};
