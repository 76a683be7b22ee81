// The lookahead over possibly-true candidates: how the search chooses its
// literal at each level.  LookaheadHeuristic owns what the candidates need
// across levels (the tried marks and scores of the atoms, the records of the
// last lookaheads, the memo of records reused from level to level);
// HeuristicPT is the candidate cache of one level, best first.
//
// Only the innermost level fills its cache, and only while its cache is
// empty: the entries with their records are built in one working cache,
// and what the level reads of them afterwards (the atom, the side, and
// whether the complement goes first) is kept in one stack of choices
// shared by all levels, a level's run above the runs of the levels it is
// nested in.  A level that fills again cuts the stack back to its run's
// start, so the stack holds a few small entries per open level.
#pragma once

#include <cstdint>
#include <utility>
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
#include "generator/paged_array.h"
#include "representation/search_interpretation.h"

namespace ostrel::generator {

class PropagationCore;
class SupportCheck;
class HeuristicPT;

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

class LookaheadHeuristic {
public:
    LookaheadHeuristic(const SearchProgram& program, const OccurrenceLists& lists,
                       const GroundComponents& components, PropagationCore& core, const SupportCheck& support,
                       AggregatePropagation& aggregates, const GeneratorOptions& options,
                       SearchStatistics& statistics);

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
    // `reused`: the memo's record of that side, which the checked build
    // compares with the propagation's counts (null: none).
    bool Lookahead(std::uint32_t atom, bool assumeFalse, bool assumeTrue, GINTERPRET& I,
                   const PropagationCounts* reused);
    // The memo's record of a side: atom * 3 + 0 false, 1 true, 2
    // must-be-true.
    static std::uint32_t lookaheadRecord(std::uint32_t atom, bool assumeFalse, bool assumeTrue)
    {
        return atom * 3 + (assumeFalse ? 0 : assumeTrue ? 1 : 2);
    }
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
    // One side's lookahead (or its record from the memo) into `to`, and the
    // record's version when the memo held it; false when it failed.
    bool lookaheadSide(std::uint32_t atom, bool assumeFalse, bool assumeTrue, GINTERPRET& I,
                       HeuristicCounters& to, std::uint32_t& version);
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
    // Undoes the trails of a lookahead's level, whose entries start at
    // trailFrom.
    static void undoTrails(GINTERPRET& I, std::size_t trailFrom, unsigned mustBeTrueBefore);
    [[noreturn]] void VerifyLookaheadMemoFailure(std::uint32_t atom) const;
#ifdef OSTREL_CHECKED
    // Compares the cost records a fresh lookahead gave with the memo's.
    void verifyRecordedCosts(std::uint32_t record, const GINTERPRET& I, const HeuristicCounters& fresh) const;
#endif
    // Most lookaheads propagate anew (a version 0): those are told apart
    // here, without a call.
    const KeyedOrder::Keys* keysFromMemo(std::size_t slot, std::uint32_t source, std::uint32_t literalVersion,
                                         std::uint32_t complementVersion, const HeuristicCounters& literal,
                                         const HeuristicCounters& complement)
    {
        if (literalVersion == 0 || complementVersion == 0)
            return nullptr;
        return keptKeysOf(slot, source, literalVersion, complementVersion, literal, complement);
    }
    const KeyedOrder::Keys* keptKeysOf(std::size_t slot, std::uint32_t source, std::uint32_t literalVersion,
                                       std::uint32_t complementVersion, const HeuristicCounters& literal,
                                       const HeuristicCounters& complement);

    const SearchProgram& prog;
    const OccurrenceLists& lists;
    const GroundComponents& components;
    PropagationCore& core;
    const SupportCheck& support;
    AggregatePropagation& aggregates;
    // Whether lookaheads note what they read of the aggregates (the program
    // has some), for the memo.
    bool notingAggregateReads = false;
    // Whether the records keep costs (the program has cost levels), and
    // lookaheads note the costs they test, for the memo.
    bool notingCostReads = false;
    // The search level's cost when the last level was filled, and the
    // number of times it changed: criterion 7 reads it through the records'
    // costs, so that the values kept beside records and in the kept
    // entries hold for one cost of the search level.
    COST levelCost;
    std::uint32_t costEpoch = 0;
    // What the kept entries' costs are taken less: the search level's cost
    // where their values are relative to it, else nothing (a record of
    // zeros).
    COST zeroLevelCost;
    const COST& costBase(const GINTERPRET& I) const
    {
        return keyedOrder.relativeCosts ? I.currentCost : zeroLevelCost;
    }
    void followLevelCost(const GINTERPRET& I);
    // The cost records of an entry's two sides, as the kept order keeps
    // them; the scratch of three entries.
    void packCosts(const HeuristicCounters& literal, const HeuristicCounters& complement, const COST& base,
                   std::uint64_t* out) const;
    bool costsOrderRelative(const GINTERPRET& I) const;
    std::vector<std::uint64_t> madeCosts;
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
    // The versions of the memo records the last two sides reused (0:
    // none).
    std::uint32_t firstVersion = 0, secondVersion = 0;
    // Per candidate literal (keysFromMemo): the atom its values under the
    // criteria come from and the records' versions, and the values
    // themselves (keyedOrder.count of them per literal, side by side).
    struct KeptKeys {
        std::uint32_t source = 0, literalVersion = 0, complementVersion = 0, costEpoch = 0;
    };
    ZeroedArray<KeptKeys> keptKeys;
    ZeroedArray<int> keptKeyValues;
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
    CandidateOrder::Entry madeEntries[3];     // scratch of evaluateInOrder
    // Levels that kept the scores, those taken from the kept entries, those
    // where a lookahead failed, and over the others the atoms evaluated
    // again and the entries kept.
    std::uint64_t orderCalls = 0, orderLevels = 0, orderFailures = 0, orderEvaluated = 0, orderEntries = 0;
#ifdef OSTREL_CHECKED
    std::uint64_t orderVerified = 0;
#endif
    HeuristicCounters literalCounters, complementCounters;
    // The cache of the level being filled, and the choices every open
    // level kept of its own (HeuristicPT).  A choice whose order of sides
    // could not be settled when it was kept (the comparison meets an
    // invalid criterion, which is reported when the search reads it) keeps
    // its two records in `deferredRecords`.
    CandidateCacheEntries working;
    struct LevelChoice {
        std::uint32_t atom = 0;
        bool negative = false, complementFirst = false;
        std::uint32_t deferred = CandidateOrder::none;
    };
    std::vector<LevelChoice> levelChoices;
    std::vector<std::pair<HeuristicCounters, HeuristicCounters>> deferredRecords;
    LookaheadMemo memo;
    LevelSet failure; // the levels the last failed lookahead rests on
};

// The candidate cache of one search level, best first.
class HeuristicPT {
public:
    using Choice = LookaheadHeuristic::LevelChoice;

    HeuristicPT(LookaheadHeuristic& lookahead, GINTERPRET& interpretation, unsigned level);
    // An empty cache for a new level nested in `outer` (null: the first
    // level).
    void restart(unsigned newLevel, const HeuristicPT* outer)
    {
        size = 0;
        exhausted = false;
        level = newLevel;
        base_ = first_ = end_ = outer ? outer->end_ : 0;
        deferredBase_ = deferredEnd_ = outer ? outer->deferredEnd_ : 0;
    }
    // Fills the cache (it must be empty); false when the level is
    // inconsistent.
    bool createPTs();
    // The level's choices left, best first.
    bool empty() const { return first_ == end_; }
    const Choice& front() const { return lookahead.levelChoices[first_]; }
    void dropFront() { ++first_; }
    // Whether the front's complement goes first: its lookahead looked
    // better under the criteria.
    bool frontComplementFirst() const;
    bool HandlePT(std::uint32_t atom, bool negative, unsigned& consistent, unsigned& inconsistent);
    // `keys`: the candidate's values under the criteria, when known.
    void insertIntoCache(std::uint32_t atom, bool negative, const HeuristicCounters* literal,
                         const HeuristicCounters* complementRecord, const KeyedOrder::Keys* keys = nullptr);
    // Drops front entries that are no longer candidates.
    void getFirstRealPT();

    LookaheadHeuristic& lookahead;
    GINTERPRET& interpretation;
    bool exhausted = false;
    // The working cache while this level fills it.
    CandidateCacheEntries& cache;
    int capacity;
    int size = 0;

private:
    bool fillCache();
    // Keeps the filled cache's choices as the level's run of the stack.
    void keepChoices();
    std::size_t base_ = 0, first_ = 0, end_ = 0, deferredBase_ = 0, deferredEnd_ = 0;
    std::uint32_t failedAt_ = 0;
    // The level from the kept order; false when a lookahead failed
    // (nothing forced: the level is scanned instead, and failedAt_ holds
    // the atom whose lookahead failed).
    bool createPTsInOrder();
    // A cache item with the values of the kept entry in the slot.
    void fillFromEntry(HeuristicItem& item, std::uint32_t slot);
    // The scan of a level whose kept evaluation failed, up to the atom
    // where it failed: what the scan would do there, taken from the kept
    // outcomes.  Returns the atom the scan goes on from.
    std::uint32_t takeKeptPrefix(bool& choicePointPending, unsigned& consistent);
    // Evaluates an atom as the scan would at its place; false when a
    // lookahead failed.
    bool evaluateInOrder(std::uint32_t atom);
    // Whether the scan has looked ahead on the atom's positive literal, or
    // brought it along, before `position` (3 * atom + k).
    bool triedBefore(std::uint32_t atom, std::uint32_t position) const;
    // Queues the atoms after `after` that share a rule head with `atom`.
    void queueSharingHead(std::uint32_t atom, std::uint32_t after);
#ifdef OSTREL_CHECKED
    // Checks the kept outcomes of the atoms before `upTo`.
    void verifyOrder(std::uint32_t upTo);
#endif
    bool stillCandidate(const Choice& choice) const;
    unsigned level;
};

} // namespace ostrel::generator
