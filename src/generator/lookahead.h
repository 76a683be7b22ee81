// The lookahead over possibly-true candidates: how the search chooses its
// literal at each level.  LookaheadHeuristic owns what the candidates need
// across levels (the tried marks and scores of the atoms, the records of the
// last lookaheads, the memo of records reused from level to level);
// HeuristicPT is the candidate cache of one level, best first.
#pragma once

#include <cstdint>
#include <vector>

#include "generator/candidate_order.h"
#include "generator/candidate_set.h"
#include "generator/components.h"
#include "generator/conflict_reasons.h"
#include "generator/generator_options.h"
#include "generator/ground_program.h"
#include "generator/heuristic_criteria.h"
#include "generator/lookahead_memo.h"
#include "generator/occurrence_lists.h"
#include "representation/search_interpretation.h"

namespace ostrel::generator {

class PropagationCore;
class SupportCheck;
class HeuristicPT;

class LookaheadHeuristic {
public:
    LookaheadHeuristic(const SearchProgram& program, const OccurrenceLists& lists,
                       const GroundComponents& components, PropagationCore& core, const SupportCheck& support,
                       const GeneratorOptions& options, SearchStatistics& statistics);

    // At the start and the end of the search of a run.
    void startSearch(const GINTERPRET& I);
    void endRun()
    {
        memo.release();
        candidates.release();
        order.release();
    }
    // Around the undo of a search level: the memo drops what it reverts,
    // the candidate set notes what it must evaluate again.
    void beforeUndo(const GINTERPRET& I)
    {
        order.beforeUndo();
        candidates.beforeUndo(I);
        if (memo.enabled())
            memo.ForgetUndoneLookaheads(I);
    }
    void afterUndo(const GINTERPRET& I)
    {
        if (memo.enabled())
            memo.MemoAfterUndo(I);
    }

    // Assumes one side of the atom (false, true or must-be-true),
    // propagates, records the core's counters and undoes; true when the
    // propagation failed (the complement is then forced in the core).
    bool Lookahead(std::uint32_t atom, bool assumeFalse, bool assumeTrue, GINTERPRET& I);
    // The lookahead of the literal into *first and of its complement into
    // *second (either may be null); false when one failed.
    bool LookaheadBothSides(std::uint32_t atom, bool negative, GINTERPRET& I, HeuristicCounters* first,
                            HeuristicCounters* second);
    bool isPositivePT(std::uint32_t atom, const GINTERPRET& I) const;
    bool isNegativePT(std::uint32_t atom, const GINTERPRET& I) const;
    void ClearCandidateArrays();
    // The next choice of a level from its cache: refills the cache while it
    // runs empty.  False when the level is inconsistent; otherwise `found`
    // says whether a candidate is left.
    bool NextFromCache(HeuristicPT& pt, bool& found);

    // Criteria comparisons over the generator's lists.
    GreaterEqualHeuristic comparator() const
    {
        return GreaterEqualHeuristic(opts.criteria, opts.combinations,
                                     const_cast<InvalidCriterion&>(invalidCriterion));
    }
    // A comparison met an invalid criterion.
    bool criterionFailed() const { return invalidCriterion.seen; }

private:
    friend class HeuristicPT;
    bool positiveCandidateCondition(std::uint32_t atom) const { return candidates.positiveCondition(atom); }
    bool negativeCandidateCondition(std::uint32_t atom) const { return candidates.negativeCondition(atom); }
    // The head atom that a positive lookahead on `atom` brings along: the
    // other open head atom of the one rule that can still support the atom,
    // when that rule's body is true and it has exactly those two open head
    // atoms; CandidateOrder::none otherwise.
    std::uint32_t broughtAlong(std::uint32_t atom, const GINTERPRET& I) const;
    // The kept entries end for the rest of the run (the memo stopped, or
    // they did not pay); the kept scores stay unless `all`.
    void stopKeptEntries(bool all = false)
    {
        order.stopEntries();
        memo.logDrops(nullptr);
        if (all) {
            order.release();
            candidates.logFlagChanges(nullptr);
        }
    }
    // Marks an atom whose tried mark or score is about to be set, so that
    // ClearCandidateArrays resets only those.
    void touch(std::uint32_t atom)
    {
        if (!touched[atom]) {
            touched[atom] = 1;
            touchedList.push_back(atom);
        }
    }
    [[noreturn]] void VerifyLookaheadMemoFailure(std::uint32_t atom) const;
    const KeyedOrder::Keys* keysFromMemo(std::size_t slot, std::uint32_t source, std::uint32_t literalVersion,
                                         std::uint32_t complementVersion, const HeuristicCounters& literal,
                                         const HeuristicCounters& complement);

    const SearchProgram& prog;
    const OccurrenceLists& lists;
    const GroundComponents& components;
    PropagationCore& core;
    const SupportCheck& support;
    const GeneratorOptions& opts;
    SearchStatistics& stats;
    InvalidCriterion invalidCriterion;
    // The criteria of the list that the cache compares by kept values.
    std::uint32_t keyedCriteria = 0;
    // How the cache compares candidates where some criterion needs the
    // records.
    MixedOrder mixedOrder;
    // Whether (and how) the cache compares by kept values alone.
    KeyedOrder keyedOrder;
    // The versions of the memo records the last lookahead (0: none) and
    // the last two sides reused.
    std::uint32_t reusedVersion = 0, firstVersion = 0, secondVersion = 0;
    // Per candidate literal (keysFromMemo): the atom its values under the
    // criteria come from and the records' versions, and the values
    // themselves (keyedOrder.count of them per literal, side by side).
    struct KeptKeys {
        std::uint32_t source = 0, literalVersion = 0, complementVersion = 0;
    };
    std::vector<KeptKeys> keptKeys;
    std::vector<int> keptKeyValues;
    // The values keysFromMemo gave last.
    KeyedOrder::Keys keysGiven{};
    std::vector<unsigned char> positiveTried, negativeTried;
    std::vector<std::uint32_t> positiveScore, negativeScore;
    std::vector<unsigned char> touched;
    std::vector<std::uint32_t> touchedList;
    CandidateSet candidates;
    CandidateOrder order;
    // While set, a failed lookahead forces nothing: the level is scanned
    // again from its start (the kept order only reads).
    bool deferFailures = false;
    std::vector<std::uint32_t> reachingAtoms; // scratch of createPTs
    // Levels that kept the scores, those taken from the kept entries, those
    // where a lookahead failed, and over the others the atoms evaluated
    // again and the entries kept.
    std::uint64_t orderCalls = 0, orderLevels = 0, orderFailures = 0, orderEvaluated = 0, orderEntries = 0;
#ifdef OSTREL_CHECKED
    std::uint64_t orderVerified = 0;
#endif
    HeuristicCounters literalCounters, complementCounters;
    LookaheadMemo memo;
    LevelSet failure; // the levels the last failed lookahead rests on
};

// The entries of a candidate cache, best first.  Entries stay in their
// slots; the order is a list of slot numbers, so that placing a candidate
// in front moves a few numbers rather than whole records.  A slot an entry
// leaves is reused, with its cost records.
class CandidateCacheEntries {
public:
    class Iterator {
    public:
        Iterator(const CandidateCacheEntries& entries, std::size_t at) : entries(&entries), at(at) {}
        const HeuristicItem& operator*() const { return entries->slots[entries->order[at]]; }
        const HeuristicItem* operator->() const { return &**this; }
        Iterator& operator++()
        {
            ++at;
            return *this;
        }
        bool operator==(const Iterator& o) const { return at == o.at; }

    private:
        const CandidateCacheEntries* entries;
        std::size_t at;
    };

    // Room for n entries, taken at once.
    void reserve(std::size_t n)
    {
        slots.reserve(n);
        order.reserve(n);
        free.reserve(n);
    }
    bool empty() const { return order.empty(); }
    std::size_t size() const { return order.size(); }
    const HeuristicItem& operator[](std::size_t i) const { return slots[order[i]]; }
    const HeuristicItem& front() const { return (*this)[0]; }
    const HeuristicItem& back() const { return slots[order.back()]; }
    Iterator begin() const { return Iterator(*this, 0); }
    Iterator end() const { return Iterator(*this, order.size()); }

    void clear()
    {
        free.insert(free.end(), order.begin(), order.end());
        order.clear();
    }
    // Drops the first n entries.
    void dropFront(std::size_t n)
    {
        free.insert(free.end(), order.begin(), order.begin() + static_cast<std::ptrdiff_t>(n));
        order.erase(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(n));
    }
    // A new entry at `at` (its slot to be filled by the caller).
    HeuristicItem& insert(std::size_t at)
    {
        std::uint32_t slot;
        if (!free.empty()) {
            slot = free.back();
            free.pop_back();
        } else {
            slot = static_cast<std::uint32_t>(slots.size());
            slots.emplace_back();
        }
        order.insert(order.begin() + static_cast<std::ptrdiff_t>(at), slot);
        return slots[slot];
    }
    // The last entry's slot moved to `at`, for a new entry.
    HeuristicItem& replaceLastAt(std::size_t at)
    {
        const std::uint32_t slot = order.back();
        order.pop_back();
        order.insert(order.begin() + static_cast<std::ptrdiff_t>(at), slot);
        return slots[slot];
    }

private:
    std::vector<HeuristicItem> slots;
    std::vector<std::uint32_t> order, free;
};

// The candidate cache of one search level, best first.
class HeuristicPT {
public:
    HeuristicPT(LookaheadHeuristic& lookahead, GINTERPRET& interpretation, unsigned level);
    // An empty cache for a new level (the storage is kept).
    void restart(unsigned newLevel)
    {
        cache.clear();
        size = 0;
        exhausted = false;
        level = newLevel;
    }
    // Fills the cache; false when the level is inconsistent.
    bool createPTs();
    bool HandlePT(std::uint32_t atom, bool negative, unsigned& consistent, unsigned& inconsistent);
    // `keys`: the candidate's values under the criteria, when known.
    void insertIntoCache(std::uint32_t atom, bool negative, const HeuristicCounters* literal,
                         const HeuristicCounters* complementRecord, const KeyedOrder::Keys* keys = nullptr);
    // Drops front entries that are no longer candidates.
    void getFirstRealPT();

    LookaheadHeuristic& lookahead;
    GINTERPRET& interpretation;
    bool exhausted = false;
    CandidateCacheEntries cache;
    int capacity;
    int size = 0;

private:
    // The level from the kept order; false when a lookahead failed
    // (nothing forced: the level is scanned instead).
    bool createPTsInOrder();
    // Evaluates an atom as the scan would at its place; false when a
    // lookahead failed.
    bool evaluateInOrder(std::uint32_t atom);
    // Whether the scan has looked ahead on the atom's positive literal, or
    // brought it along, before `position` (3 * atom + k).
    bool triedBefore(std::uint32_t atom, std::uint32_t position) const;
    // Queues the atoms after `after` that share a rule head with `atom`.
    void queueSharingHead(std::uint32_t atom, std::uint32_t after);
#ifdef OSTREL_CHECKED
    void verifyOrder();
#endif
    bool stillCandidate(const HeuristicItem& item) const;
    unsigned level;
};

} // namespace ostrel::generator
