// Reuse of lookahead results from one search level to the next: the counts
// of a lookahead are kept, watched by the atoms whose neighbourhood its
// propagation read, and dropped as soon as the search changes any of that
// neighbourhood.  The watch lists hold at most a fixed multiple of the
// ground program's size.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "generator/aggregate_propagation.h"
#include "generator/ground_program.h"
#include "generator/heuristic_criteria.h"
#include "generator/occurrence_lists.h"
#include "generator/undo_stack.h"
#include "generator/weak_constraints.h"
#include "representation/search_interpretation.h"

namespace ostrel::generator {

class PropagationCore;

class LookaheadMemo {
public:
    LookaheadMemo(const SearchProgram& program, const OccurrenceLists& lists, const PropagationCore& core,
                  const AggregatePropagation& aggregates);

    // At the start of the search: records kept only when `enabled`.
    void reset(const GINTERPRET& I, bool enabled);
    // At the end of a run: everything released.
    void release();
    bool enabled() const { return enabled_; }

    // The record of an assumption (atom * 3 + 0 false, 1 true, 2
    // must-be-true), or null when none is kept; catches up with the changes
    // of the search first.
    const PropagationCounts* recorded(std::uint32_t record, const GINTERPRET& I)
    {
        SyncLookaheadMemo(I);
        const LookaheadRecord& m = lookaheadMemo[record];
        const bool valid = m.slot != noSlot;
        // Records asked for again: found, or dropped since they were kept
        // (not counted where an aggregate function's change dropped them:
        // see functionDropped).
        if (m.version != 0 && (valid || !functionDropped[record])) {
            askedAgainHits += valid;
            if ((++askedAgain & (hitRateWindow - 1)) == 0 || keptEntries >= nextEntryCheck)
                checkHitRate();
        }
        return valid ? &keptCounts[m.slot].counts : nullptr;
    }
    // The version of a record: a new one each time the record is kept, so
    // that what is derived from a record found valid can be kept beside it.
    std::uint32_t version(std::uint32_t record) const { return lookaheadMemo[record].version; }
    bool valid(std::uint32_t record) const { return enabled_ && lookaheadMemo[record].slot != noSlot; }
    // The record when it is valid, without counting the question.
    const PropagationCounts* peek(std::uint32_t record) const
    {
        return valid(record) ? &keptCounts[lookaheadMemo[record].slot].counts : nullptr;
    }
    // Counts n records as asked for again and found, for the ones a kept
    // candidate order did not need to ask for.
    void creditHits(std::uint64_t n)
    {
        askedAgain += n;
        askedAgainHits += n;
    }
    // A consistent lookahead whose record cannot be kept (its aggregate
    // steps read more than bounds).  Where three in four lookaheads are of
    // that kind (checked every so many), the memo would keep too little to
    // pay for itself: it stops for the rest of the run, from the next level.
    void notKept()
    {
        if ((++unkeptRecords & (unkeptWindow - 1)) == 0 && unkeptRecords > 3 * keptRecords)
            stopDue = true;
    }
    // Before a level looks ahead: a memo due to stop stops here.  A level
    // sees the memo on or off throughout, as the kept candidate order needs:
    // its entries rest on records that stay valid while the level runs.
    void stopIfDue()
    {
        if (stopDue)
            enabled_ = false;
    }
    // Catches up with the changes of the search (recorded does so too).
    void catchUp(const GINTERPRET& I) { SyncLookaheadMemo(I); }

    // With cost records (a program with cost levels): after reset, the
    // records keep the costs of their lookaheads, and with weak constraints
    // `weak` tells which of them the costs the search reaches leave valid.
    void keepCosts(const WeakConstraintBound& weak, const GINTERPRET& I);
    bool costsKept() const { return weakBound != nullptr; }
    // The costs of a record just kept by RememberLookahead (nothing when
    // it was not kept): the lookahead's cost records in `counters`, and the
    // costs its propagation tested, from the base it started from (`reads`).
    void RememberCosts(std::uint32_t record, const HeuristicCounters& counters,
                       const WeakConstraintBound::CostReads& reads);
    // The cost records of a valid record into `to`, for the search level's
    // cost `base`.
    void recordedCosts(std::uint32_t record, const COST& base, HeuristicCounters& to) const;
    // From now on the atom of every record dropped is appended to `log`
    // (null: none).
    void logDrops(std::vector<std::uint32_t>* log) { dropLog = log; }
    // Keeps `counts` as the record of a consistent lookahead, watched by the
    // atoms it assigned (the trail from trailFrom) and the atoms whose
    // support count it changed (the core's support log, kept on since the
    // lookahead's assumption), and by the aggregate functions whose state
    // it read (`reads`: a function's aggregate atoms watch the record
    // too, whose codes the steps read).  Called before the lookahead is
    // undone.
    void RememberLookahead(std::uint32_t record, const PropagationCounts& counts, std::size_t trailFrom,
                           const GINTERPRET& I,
                           const std::vector<AggregatePropagation::FunctionRead>& reads);
    // Just before the search undoes its innermost level, and just after.
    void ForgetUndoneLookaheads(const GINTERPRET& I);
    void MemoAfterUndo(const GINTERPRET& I);

private:
    // (most catch-ups find no change: those return inline)
    void SyncLookaheadMemo(const GINTERPRET& I)
    {
        if (I.trail.size() != memoTrailSeen || undoStack.size() != memoUndoSeen)
            catchUpChanges(I);
    }
    void catchUpChanges(const GINTERPRET& I);
    void ForgetChangedLookaheads(const GINTERPRET& I, std::size_t trailFrom, std::size_t trailTo,
                                 std::size_t undoFrom, std::size_t undoTo);
    // (most lists are empty: those are passed over inline)
    void ForgetLookaheadsAt(std::uint32_t atom)
    {
        if (watchHead[atom] != noBlock)
            forgetWatchers(atom);
    }
    void forgetWatchers(std::uint32_t atom);
    // Every so many records asked for again, or entries kept: whether
    // enough were found.
    void checkHitRate();
    void ForgetLookaheadsAround(std::uint32_t atom);
    // Keeps only the entries of valid records in function f's list; with
    // I, the records whose box no longer holds f's state, or whose codes
    // no longer hold in I, are dropped first.
    void sweepFunctionWatches(std::uint32_t f, const GINTERPRET* I);
    // The records whose box f's state (or whose codes I) has left since
    // its last check are dropped.
    void checkFunction(std::uint32_t f, const GINTERPRET& I);
    // The functions whose state, or the codes of whose aggregate atoms,
    // the search changed since they were last checked (each once): checked
    // when the changes are caught up with, or for the changes of an undone
    // level, after the undo.
    void checkChangedFunctions(const GINTERPRET& I);
    void functionChanged(std::uint32_t f)
    {
        if (functionChangeStamp[f] != functionChangeNow) {
            functionChangeStamp[f] = functionChangeNow;
            changedFunctions.push_back(f);
        }
    }
    // Drops the records whose cost box no longer holds for the search
    // level's cost and the best cost.
    void checkCostBoxes(const GINTERPRET& I);
    // The cost heaps keep only the entries of valid records, and the pool
    // only their bounds.
    void compactCostWatches();
    // Walks the weak constraints of the atom as ForgetLookaheadsAround
    // walks its rules and constraints.
    void forgetAroundWeak(std::uint32_t atom);
    void watchFunctions(std::uint32_t record, std::uint32_t version,
                        const std::vector<AggregatePropagation::FunctionRead>& reads, const GINTERPRET& I);
    // The record stops being valid: its watch entries become stale.
    void drop(std::uint32_t record);
    // A fresh block at the head of the atom's watch list; the word of its
    // first entry.  (Inline: most come from the blocks freed before.)
    std::uint32_t newWatchBlock(std::uint32_t atom)
    {
        std::uint32_t fresh = freeBlock;
        if (fresh != noBlock) [[likely]]
            freeBlock = watchWords[fresh];
        else
            fresh = poolBlock();
        const std::uint32_t head = watchHead[atom];
        watchWords[fresh] = head == noBlock ? noBlock : blockOf(head);
        return fresh + 1;
    }
    // A block added at the end of the pool.
    std::uint32_t poolBlock();
    // Frees the blocks of the atom's watch list; the entries it held.
    std::size_t clearWatches(std::uint32_t atom);
    // A compaction of the budget: the stale entries stop counting against
    // it.  The lists keep them unless a version's tag comes round again
    // (`tagRound`) or the entries to come could take them past their cap.
    void compactBudget(bool tagRound);
    // Every watch list keeps only the entries of valid records.
    void compactWatches();
    // Whether a stale entry still counts against the budget: its record was
    // dropped since the last compaction of the budget, at the entry's
    // version or an earlier one.
    bool countedStale(std::uint32_t entry) const { return entry >= firstDropped[entry & recordMask]; }
    // The record becomes valid with `version` and `counts`, watched by the
    // `watches` entries just added.
    void keep(std::uint32_t record, std::uint32_t version, const PropagationCounts& counts,
              std::size_t watches);
#ifdef OSTREL_CHECKED
    // Compares the kept entry counts with a count over the lists and the
    // records.
    void verifyWatchCounts() const;
#endif

    // A record's counts are held in keptCounts while it is valid, so that
    // the records of the atoms take 8 bytes each and the counts take room
    // only for the records valid at one time.
    static constexpr std::uint32_t noSlot = UINT32_MAX;
    struct LookaheadRecord {
        std::uint32_t version = 0;
        // Its counts in keptCounts; noSlot while it is not valid.
        std::uint32_t slot = noSlot;
    };
    struct KeptRecord {
        PropagationCounts counts;
        // The entries the record added to the watch lists.
        std::uint32_t watches = 0;
    };
    // One watch entry is a word: the record in the low tagShift bits and
    // the low bits of the version it watches above them.  Checking that
    // tag against the record's version tells a stale entry from a live one
    // as long as no stale entry of the record is tagMask + 1 versions old:
    // every time a record's version reaches a multiple of that, the lists
    // are compacted first (the record is not valid then, so all of its
    // entries go).
    std::uint32_t watchEntry(std::uint32_t record, std::uint32_t version) const
    {
        return record | (version & tagMask) << tagShift;
    }
    // Per record dropped since the last compaction of the budget: the word
    // of the entries of the first version dropped; notDropped for the
    // others.  The entries of a record in the lists have versions of one
    // run of tags (each time the tag comes round the lists are compacted),
    // so that the words of its later versions compare greater.  The records
    // dropped since are listed once each.  (Both are taken at the first
    // compaction that leaves stale entries in the lists.)
    static constexpr std::uint32_t notDropped = UINT32_MAX;
    std::vector<std::uint32_t> firstDropped, droppedSince;
    // Whether the lists hold stale entries the budget no longer counts (a
    // compaction of the budget left them): only then is a list's count for
    // the budget other than its length, and the drops are followed.
    bool uncountedStale = false;
    // Per record: the word of its live entries while it is valid, and a
    // word no entry of it holds (its complement: other record bits) while
    // it is not, so that telling a live entry takes one comparison.
    std::vector<std::uint32_t> liveWord;
    static std::uint32_t deadWord(std::uint32_t record)
    {
        return ~record;
    }
    bool liveEntry(std::uint32_t entry) const
    {
        return liveWord[entry & recordMask] == entry;
    }
    // The watch lists are chains of blocks of eight words in one pool, the
    // newest block of an atom first; half a cache line each (most lists are
    // short).  A block's first word is the next block's first word (or
    // noBlock), the other seven hold entries.  Only the head block may be
    // partly filled: an atom's head is the word of its newest entry, so
    // that head & 7 is the number of entries in the head block.
    static constexpr std::uint32_t noBlock = UINT32_MAX;
    static constexpr std::uint32_t blockWords = 8, blockEntries = blockWords - 1;
    static std::uint32_t blockOf(std::uint32_t head)
    {
        return head & ~(blockWords - 1);
    }
    // Adds an entry to the atom's list, through the heads and the pool's
    // words held by the caller (`words` follows the pool when a block is
    // added); the caller counts it in listEntries.  (Kept in registers over
    // a record's atoms.)
    void addWatch(std::uint32_t atom, std::uint32_t entry, std::uint32_t* heads, std::uint32_t*& words)
    {
        // (noBlock has the low bits of a full head: an empty list takes a
        // fresh block too)
        static_assert((noBlock & (blockWords - 1)) == blockEntries);
        std::uint32_t head = heads[atom];
        if ((head & (blockWords - 1)) == blockEntries) {
            head = newWatchBlock(atom);
            words = watchWords.data();
        } else {
            ++head;
        }
        heads[atom] = head;
        words[head] = entry;
#ifdef OSTREL_CHECKED
        ++countedLength[atom];
#endif
    }

    const SearchProgram& prog;
    const OccurrenceLists& lists;
    const PropagationCore& core;
    const AggregatePropagation& aggregates;
    const UndoStack& undoStack;
    // Per aggregate function: the entries of the records that read its
    // state, each with the box of states the record holds for, and the
    // list's length after its last compaction (a list compacts itself
    // when it has doubled since).  Along a branch a function's lower bound
    // only rises and its upper bound only falls, so that such a change
    // leaves the box of a record only past the largest lower bound or the
    // least upper bound the box allows: two heaps order the entries by
    // those (the least largest lower bound first, the largest least upper
    // bound first), and a change pops the entries whose box it has left;
    // two more order the bounds of the undefined extreme of #min and #max,
    // which moves either way.  A change of the bounds the other way (an
    // undo), or of a #times function (whose boxes are one state and the
    // product kept), checks every entry.
    // `checked` is the state at the last check: every valid record's box
    // holds it.
    struct FunctionWatch {
        std::uint32_t entry;
        AggregatePropagation::BoundsBox box;
        // The codes of the function's first codedAtoms aggregate atoms at
        // the search level, codeBits each (codeOf, or assignedCode).
        std::uint64_t codes;
    };
    // The steps over a function read the codes of its aggregate atoms, and
    // come out the same while each keeps its code or becomes true from
    // undefined or must-be-true (a kept record's steps did nothing on such
    // an atom, and do nothing on a true one, as long as it is not surely
    // false; what else they compared is in the open part of the box): the
    // first codedAtoms of them are held in the function's watch entries,
    // so that a change of their codes drops only the records it leaves
    // out, and a change around them (of the rules they occur in) none.  An
    // atom the lookahead assigned, and those past the first codedAtoms,
    // watch the record as the atoms it assigned do.
    static constexpr std::uint32_t codedAtoms = 16, codeBits = 4;
    enum : std::uint64_t { undefinedCode = 1, falseCode, mustBeTrueCode, trueCode, assignedCode };
    static std::uint64_t codeOf(int truth)
    {
        return truth == TV_UNDEFINED ? undefinedCode
               : truth == TV_FALSE   ? falseCode
               : truth == TV_MUST_BE_TRUE ? mustBeTrueCode
                                          : trueCode;
    }
    bool codesHold(std::uint32_t f, std::uint64_t codes, const GINTERPRET& I) const
    {
        const std::uint32_t* atoms = lists.aggregateAtomsOf.begin(f);
        for (std::uint32_t i = 0; codes != 0; ++i, codes >>= codeBits) {
            const std::uint64_t read = codes & ((1u << codeBits) - 1);
            if (read == assignedCode)
                continue;
            const std::uint64_t now = codeOf(I.truth[atoms[i]]);
            if (read != now && !(now == trueCode && (read == undefinedCode || read == mustBeTrueCode)))
                return false;
        }
        return true;
    }
    // Whether every atom on which the open part of the box was compared
    // (read undefined or must-be-true) is true now, so that the open part
    // no longer matters.  Not for an atom the lookahead assigned (it keeps
    // its code while the record holds), nor past the first codedAtoms.
    bool openPartOver(std::uint32_t f, std::uint64_t codes, const GINTERPRET& I) const
    {
        const std::uint32_t* atoms = lists.aggregateAtomsOf.begin(f);
        if (lists.aggregateAtomsOf.end(f) - atoms > codedAtoms)
            return false;
        for (std::uint32_t i = 0; codes != 0; ++i, codes >>= codeBits) {
            const std::uint64_t read = codes & ((1u << codeBits) - 1);
            if (read == assignedCode ||
                ((read == undefinedCode || read == mustBeTrueCode) && I.truth[atoms[i]] <= 3))
                return false;
        }
        return true;
    }
    // Whether the record of a watch of f holds for f's state and I.
    bool watchHolds(std::uint32_t f, const FunctionWatch& watch, const GINTERPRET& I) const
    {
        return aggregates.inBox(f, watch.box) && codesHold(f, watch.codes, I) &&
               (aggregates.inOpenBox(f, watch.box) || openPartOver(f, watch.codes, I));
    }
    struct BoundHeapEntry {
        std::int64_t bound;
        std::uint32_t watch;
    };
    // The orders of the heaps (a std heap keeps its greatest first).
    static bool leastFirst(const BoundHeapEntry& a, const BoundHeapEntry& b)
    {
        return a.bound > b.bound;
    }
    static bool largestFirst(const BoundHeapEntry& a, const BoundHeapEntry& b)
    {
        return a.bound < b.bound;
    }
    struct FunctionWatches {
        std::vector<FunctionWatch> list;
        std::vector<BoundHeapEntry> byLowerMax, byUpperMin, byUndefMin, byUndefMax;
        std::uint32_t compacted = 0;
        AggregatePropagation::AggregateState checked{};
        // Whether the codes of its aggregate atoms changed since the last
        // check.
        bool codesChanged = false;
    };
    // The heap entries of watch i of the list (pushed onto the heaps, or
    // appended for a heap made afterwards): the bounds of its box, and of
    // the open part unless that no longer matters (`openOver`).
    static void pushWatch(FunctionWatches& w, std::uint32_t i, bool heaps, bool openOver);
    std::vector<FunctionWatches> functionWatches;
    // With cost records: per slot of keptCounts, the cost its record's
    // lookahead added to the base and the weights of the weak constraints
    // it satisfied, costSlots sums each.  The records that tested costs are
    // in two heaps by their box, each entry with its bound less the base
    // (the sum of the highest slot in the entry, those of the others from
    // `rest` on in costBounds): the greatest cost found acceptable, the
    // greatest on top (the first to become unacceptable as the base grows
    // or the best cost falls), and the least found unacceptable, the least
    // on top.  Entries of records dropped otherwise stay until they reach
    // the top or the heaps are compacted (when they have doubled since the
    // last time, and with the watch lists).
    const WeakConstraintBound* weakBound = nullptr;
    std::uint32_t costSlots = 0;
    std::vector<std::uint64_t> recordCosts;
    struct CostWatch {
        std::uint32_t entry;
        std::uint64_t top;
        std::size_t rest;
    };
    std::vector<CostWatch> acceptableWatches, unacceptableWatches;
    std::vector<std::uint64_t> costBounds;
    std::size_t costWatchesCompacted = 0;
    // Whether a's bound is below b's, sums compared from the highest slot.
    bool boundBelow(const CostWatch& a, const CostWatch& b) const
    {
        if (a.top != b.top || costSlots == 1)
            return a.top < b.top;
        const std::uint64_t *x = costBounds.data() + a.rest, *y = costBounds.data() + b.rest;
        for (std::uint32_t i = costSlots - 1; i-- > 0;)
            if (x[i] != y[i])
                return x[i] < y[i];
        return false;
    }
    // A bound in full (the scratch holds it).
    const std::uint64_t* boundOf(const CostWatch& w)
    {
        std::copy_n(costBounds.data() + w.rest, costSlots - 1, boundScratch.data());
        boundScratch[costSlots - 1] = w.top;
        return boundScratch.data();
    }
    std::vector<std::uint64_t> boundScratch;
    // The heaps' orders: the greatest bound on top, and the least.
    struct GreatestOnTop {
        const LookaheadMemo* memo;
        bool operator()(const CostWatch& a, const CostWatch& b) const { return memo->boundBelow(a, b); }
    };
    struct LeastOnTop {
        const LookaheadMemo* memo;
        bool operator()(const CostWatch& a, const CostWatch& b) const { return memo->boundBelow(b, a); }
    };
    // Per weak constraint: the catch-up that last walked its atoms.
    std::vector<std::uint32_t> weakWalked;
    std::vector<std::uint32_t> changedFunctions, functionChangeStamp;
    std::uint32_t functionChangeNow = 0;
    bool enabled_ = false, stopDue = false;
    std::vector<std::uint32_t>* dropLog = nullptr;
    std::vector<LookaheadRecord> lookaheadMemo;
    // The counts of the valid records, and the slots that records dropped
    // left free.
    std::vector<KeptRecord> keptCounts;
    std::vector<std::uint32_t> freeCounts;
    // Per atom: the head of the list of the entries whose lookahead read
    // its neighbourhood.
    std::vector<std::uint32_t> watchHead;
    std::vector<std::uint32_t> watchWords;
    std::uint32_t freeBlock = noBlock;
    // (with more than 2^31 records an entry has no room for a tag: tagMask
    // is 0, and every record kept again compacts the lists first)
    std::uint32_t recordMask = 0, tagShift = 0, tagMask = 0;
    // Per atom: the last walk that met it (the atoms watching a record
    // being kept, or the neighbourhoods walked in a catch-up).
    std::vector<std::uint32_t> memoStamp;
    std::uint32_t memoStampNow = 0;
    void nextStamp()
    {
        if (++memoStampNow == 0) {
            std::fill(memoStamp.begin(), memoStamp.end(), 0);
            memoStampNow = 1;
        }
    }
    std::vector<std::uint32_t> watchScratch;
    // Per rule and constraint: the catch-up that last walked its atoms.  A
    // long one is walked once per catch-up: its atoms' lists are empty after
    // the first walk, so a second one would only read them again.
    static constexpr std::uint32_t longPart = 8;
    std::vector<std::uint32_t> ruleWalked, constraintWalked;
    std::uint32_t walkNow = 0;
    // Whether the rule or constraint is long and was walked in this catch-up
    // (marked walked from now on).
    bool walkedBefore(std::vector<std::uint32_t>& walked, std::uint32_t index, std::uint32_t length)
    {
        if (length <= longPart)
            return false;
        if (walked[index] == walkNow)
            return true;
        walked[index] = walkNow;
        return false;
    }
    // The watch entries the budget allows, per atom, rule cell and
    // constraint cell of the ground program, and the entries the lists may
    // hold, per entry of the budget.
    static constexpr std::size_t watchBudgetFactor = 4, listEntryFactor = 3;
    // Entries counted against the budget, those of valid records, the
    // budget and the number of valid records; the entries in the lists and
    // their cap.
    std::size_t watchEntries = 0, liveWatches = 0, watchBudget = 0, liveRecords = 0;
    std::size_t listEntries = 0, listEntryCap = 0;
    std::size_t memoTrailSeen = 0, memoUndoSeen = 0;
    // Lookups of records kept before in this run, and how many were valid.
    static constexpr std::uint64_t hitRateWindow = 4096;
    std::uint64_t askedAgain = 0, askedAgainHits = 0;
    // Per record: whether the change of an aggregate function's state, or
    // of one of its aggregate atoms, dropped it last.  Such changes
    // drop records in bursts, at the few levels where an aggregate atom
    // changes or a bound passes a guard, and tell nothing of how far the
    // choices reach: the hit rate leaves those records out, and records
    // kept again after them do not count as kept.  Where most catch-ups
    // are such bursts (each dropping more than half of the valid records,
    // over at least burstWindow catch-ups), the memo stops all the same.
    std::vector<std::uint8_t> functionDropped;
    std::uint64_t keptAgainAfterFunction = 0;
    static constexpr std::uint64_t burstWindow = 64;
    std::uint64_t judgedCatchUps = 0, burstCatchUps = 0, functionDrops = 0;
    void markFunctionDrop(std::uint32_t record)
    {
        functionDropped[record] = 1;
        ++functionDrops;
    }
    void dropByFunction(std::uint32_t record)
    {
        drop(record);
        markFunctionDrop(record);
    }
    // While the neighbourhood of an aggregate atom the search changed is
    // walked: the records it drops count as dropped by the change of the
    // function (those whose lookahead assigned the atom, or read its
    // rules, which the atom's change reaches as it does the function's).
    bool aroundAggregateAtom = false;
    // A catch-up (or the check after an undo) that started with `liveBefore`
    // valid records, and the function drops since `dropsBefore`.
    void judgeBurst(std::size_t liveBefore, std::uint64_t dropsBefore);
    // Records kept in this run, and lookaheads whose record could not be.
    static constexpr std::uint64_t unkeptWindow = 1024;
    std::uint64_t keptRecords = 0, unkeptRecords = 0;
    // The watch entries of the records kept in this run, with those read
    // for records turned away by the budget, and the count at which the hit
    // rate is checked next by them; the least number of lookups asked
    // again that such a check reads.
    static constexpr std::uint64_t hitRateEntryWindow = 16 * hitRateWindow * 16, leastAskedAgain = 256;
    std::uint64_t keptEntries = 0, nextEntryCheck = hitRateEntryWindow;
#ifdef OSTREL_CHECKED
    std::uint64_t keptCount = 0, watchVerifyWork = 0;
    // Per atom: the length its list would have had every compaction of the
    // budget freed the stale entries (set to the live entries at each of
    // them), to compare with the entries the budget counts.
    std::vector<std::uint32_t> countedLength;
#endif
};

} // namespace ostrel::generator
