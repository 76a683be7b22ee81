// Reuse of lookahead results from one search level to the next.
//
// Every level looks ahead on every candidate whose score reaches the
// average, so a long descent repeats most lookaheads of the level above,
// although a choice changes the interpretation only near the atoms it
// assigns.  A lookahead's record (the twelve counters) is a function of the
// part of the state that its propagation reads; when none of that part has
// changed, the record is reused instead of propagating again, and the
// search makes exactly the same choices.
//
// What a lookahead reads: for every atom it assigned, the rules and
// constraints of the atom's occurrence lists with their counters, and the
// truth codes and support counts of their atoms; for every atom whose
// support count it changed (and may have examined for its one remaining
// rule), the same around that atom.  Those atoms watch the record.  The
// search-level changes are read from the interpretation's trail and the undo
// stack: a changed truth code or support count of atom y drops the records
// watched by y and by every atom that shares a rule or constraint with y; a
// changed counter of a rule or constraint drops those watched by its atoms.
// Undoing a search level counts as a change of everything it reverts.
//
// Records are kept only where the read set is that local: not for a
// lookahead that queued a component for the support check (the check reads
// the whole component), nor for one whose weak constraints' pass read the
// counters of every weak constraint.  A lookahead that assigned an atom of
// a weak constraint read its counters, which change with the codes of its
// atoms: a changed code drops the records watched by the atoms of the
// atom's weak constraints too.  Of the costs a record reads only the
// outcome of its tests against the best cost (weak_constraints.h): it keeps
// the cost its lookahead added, and holds while the greatest cost it found
// acceptable stays acceptable and the least it found unacceptable stays
// unacceptable, measured from the search level's cost.  For
//   a v c.  b v d.  :~ a, b. [1:1]  :~ c. [1:1]
// once a model of cost 1 is found, the lookahead on a at a level of cost 0
// finds the weight of a and b together unaffordable and derives b false:
// its record holds while the level's cost plus 1 stays at the best cost or
// above, so that a rise of the level's cost or a fall of the best cost
// leaves it valid.  Two heaps of the records' bounds, the greatest
// acceptable and the least unacceptable on top, drop the records that a
// change of either cost leaves out, each in logarithmic time.
//
// Of the aggregates a record may read the state of functions, the codes of
// their aggregate atoms and those of a few elements, which watch it: each
// function read keeps a list of the records with the box of states they
// hold for (aggregate_propagation.h), and a search-level change of its state
// drops those whose box no longer holds it.  For
// :- #count{X : p(X)} > 10.  the lookahead on p(5) compares the lower
// bound, one more than the search level's, with 11: its record holds while
// the search level's lower bound stays below 10, whatever the search does
// to the other elements.  For  :- #max{X : p(X)} < 3.  the lookahead on
// p(7) raises the lower bound to 7, above 2 whatever the search level's:
// its record holds whatever the search does to the function.  A lookahead
// whose aggregate steps assign element atoms or read more elements is not
// kept.  Checked builds recompute every reused record and compare.
//
// The steps also read the codes of the function's aggregate atoms.  Those
// codes are held in the function's watch entry, not in the atoms' lists:
// an aggregate atom in a rule body shares the rule with its head, which the
// search changes as soon as the aggregate holds, and the lists would drop
// every record that read the function then.  For
//   ok :- #min{X : p(X)} <= 3.  :- not ok.
// the aggregate atom is must-be-true, and the lookahead on p(7) compares
// the bounds with the guard on both sides: not surely false, not surely
// true.  Once the search makes p(1) true, the atom is true and ok with it;
// a true atom's step asks only whether it is surely false, so the record
// holds while the comparisons of that question come out the same, whatever
// the other ones do.  The box keeps those apart (its open part, which
// matters while some atom read undefined or must-be-true is not true), and
// a change of an atom's code drops only the records its new code leaves
// out (any code but true, from undefined or must-be-true).  An aggregate
// atom the lookahead assigned watches the record as the other atoms it
// assigned do.  Where a step's answer rests on elements staying not false
// (two elements in the guards of a must-be-true #max, which the search may
// make true), they watch the record in a second list per atom, walked when
// the atom becomes false.
//
// Memory.  A lookahead that runs along a chain of n steps (a plan: every
// fluent carries over to the next step) assigns O(n) atoms, and each of
// them watches its record: the lists of the first level alone would hold
// O(n^2) entries.  The lists share one pool of small blocks, and a budget
// of watchBudgetFactor entries per atom, rule cell and constraint cell of
// the ground program bounds them: a record whose entries would pass it is
// not kept (its lookahead is performed again when it is asked for, with
// the same counts).  Entries of records dropped or kept anew stay in their
// lists until a change around the atom clears its list or the budget is
// reached; then a compaction of the budget, when that frees a quarter of
// it, stops counting the entries of records no longer valid.  On the
// benchmark families the valid records never needed more than 3 entries
// per unit of program size (strategic companies: 2.9; graph colouring
// 2.6, queens 2.2): 4 keeps every record there and leaves room for the
// stale entries between compactions.
//
// The budget counts what the lists would hold had every compaction of it
// freed the stale entries; the lists themselves hold up to
// listEntryFactor budgets and are compacted (only the entries of valid
// records stay) when the entries the budget still allows could pass that.
// Where the valid records take most of the budget (three quarters of it
// on the largest strategic companies instances), a compaction of the
// budget frees a small part of it: a pass over the lists each time would
// read every live entry again and again, while the lists kept longer lose
// most stale entries when a change clears their atom's list, and a pass
// frees several budgets at once.  A stale entry counts while its record
// was dropped since the last compaction of the budget, at the entry's
// version or an earlier one: the record keeps the entry word of the first
// version dropped since then, and the words of a record's versions in the
// lists compare as the versions do (see watchEntry).  Checked builds count
// the entries of both kinds again now and then and compare.
//
// An entry is one word (the record, and the low bits of its version: see
// watchEntry), seven to a block of eight words.  The counts of a record
// are held in a pool while it is valid (a dropped record's place is
// reused), so that an atom's three records take 24 bytes beside them.
//
// With no valid record (a program whose lookaheads all queue the support
// check, or a search whose choices drop every record) the catch-up with
// the search's changes reads nothing: the entries left are all stale.
//
// The memo pays only where records live long: of the records asked for
// again, it counts how many were still valid; when fewer than one in four
// were (checked every so many lookups, and every so many watch entries
// kept or read), the memo stops for the rest of the run.  Records dropped
// by a change of an aggregate function or of an aggregate atom are left
// out of that count: such changes come at the few levels where an
// aggregate atom changes or a bound passes a guard (in
// c :- #count{X : p(X)} > 7.  the eighth p made true), and drop most
// records there, which says nothing of the levels after.  It stops when
// the next level starts, not in the middle of one: the kept candidate order
// takes the entries of a level's earlier atoms from records that must
// stay valid until the level ends.  The records it gave were exact, so the
// choices stay the same either way.
#include "generator/lookahead_memo.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "generator/propagation.h"

namespace ostrel::generator {

LookaheadMemo::LookaheadMemo(const SearchProgram& program, const OccurrenceLists& lists,
                             const PropagationCore& core, const AggregatePropagation& aggregates)
    : prog(program), lists(lists), core(core), aggregates(aggregates), undoStack(core.undo())
{}

void LookaheadMemo::reset(const GINTERPRET& I, bool enabled)
{
    release();
    enabled_ = enabled;
    stopDue = false;
    if (!enabled)
        return;
    lookaheadMemo.assign(static_cast<std::size_t>(prog.atomCount) * 3, LookaheadRecord{});
    liveWord.resize(lookaheadMemo.size());
    for (std::uint32_t r = 0; r < liveWord.size(); ++r)
        liveWord[r] = deadWord(r);
    // (with aggregates, a second list per atom: the records whose
    // aggregate steps rest on the atom staying not false)
    watchHead.assign(prog.aggregateOf.empty() ? prog.atomCount : 2 * std::size_t{prog.atomCount}, noBlock);
    functionWatches.assign(prog.functions.size(), {});
    for (std::uint32_t f = 0; f < prog.functions.size(); ++f)
        functionWatches[f].checked = aggregates.undoableState()[f];
    functionChangeStamp.assign(prog.functions.size(), 0);
    functionChangeNow = 1;
    changedFunctions.clear();
    memoStamp.assign(watchHead.size(), 0);
    memoStampNow = 0;
    // An entry word holds a record and the low bits of its version.
    const std::uint64_t records = std::uint64_t{prog.atomCount} * 3;
    std::uint32_t recordBits = 1;
    while (recordBits < 32 && records > (std::uint64_t{1} << recordBits))
        ++recordBits;
    if (recordBits == 32) {
        recordMask = UINT32_MAX;
        tagShift = tagMask = 0;
    } else {
        recordMask = (std::uint32_t{1} << recordBits) - 1;
        tagShift = recordBits;
        tagMask = UINT32_MAX >> recordBits;
    }
#ifdef OSTREL_CHECKED
    // Three tag bits, so that a record's version comes round every eight
    // keeps and the compactions that keep a stale entry from passing for a
    // live one run (and are verified) on small programs too.
    tagMask &= 7;
#endif
    ruleWalked.assign(prog.rules.size(), 0);
    constraintWalked.assign(prog.constraints.size(), 0);
    walkNow = 0;
    watchEntries = liveWatches = liveRecords = listEntries = 0;
    uncountedStale = false;
#ifdef OSTREL_CHECKED
    countedLength.assign(watchHead.size(), 0);
#endif
    const std::size_t size =
        static_cast<std::size_t>(prog.atomCount) + prog.rules.lits.size() + prog.constraints.lits.size();
    watchBudget = watchBudgetFactor * size;
    listEntryCap = listEntryFactor * watchBudget;
    // The most blocks the lists can hold: the full ones, and one partly
    // filled per list.  Reserved at once, so that the pool never holds two
    // copies while it grows (pages not yet used take no memory).
    watchWords.reserve((listEntryCap / blockEntries + watchHead.size()) * blockWords);
    // Likewise the counts, a slot for every record.
    keptCounts.reserve(lookaheadMemo.size());
    freeCounts.reserve(lookaheadMemo.size());
    memoTrailSeen = I.trail.size();
    memoUndoSeen = undoStack.size();
    askedAgain = askedAgainHits = 0;
    keptRecords = unkeptRecords = 0;
    functionDropped.assign(lookaheadMemo.size(), 0);
    keptAgainAfterFunction = judgedCatchUps = burstCatchUps = functionDrops = 0;
    keptEntries = 0;
    nextEntryCheck = hitRateEntryWindow;
#ifdef OSTREL_CHECKED
    keptCount = watchVerifyWork = 0;
#endif
}

void LookaheadMemo::release()
{
    enabled_ = false;
    dropLog = nullptr;
    std::vector<LookaheadRecord>().swap(lookaheadMemo);
    std::vector<std::uint32_t>().swap(liveWord);
    std::vector<std::uint8_t>().swap(functionDropped);
    std::vector<KeptRecord>().swap(keptCounts);
    std::vector<std::uint32_t>().swap(freeCounts);
    std::vector<std::uint32_t>().swap(watchHead);
    std::vector<std::uint32_t>().swap(watchWords);
    std::vector<FunctionWatches>().swap(functionWatches);
    std::vector<std::uint32_t>().swap(functionChangeStamp);
    std::vector<std::uint32_t>().swap(changedFunctions);
    std::vector<std::uint32_t>().swap(memoStamp);
    std::vector<std::uint32_t>().swap(watchScratch);
    std::vector<std::uint32_t>().swap(ruleWalked);
    std::vector<std::uint32_t>().swap(constraintWalked);
    std::vector<std::uint32_t>().swap(firstDropped);
    std::vector<std::uint32_t>().swap(droppedSince);
    weakBound = nullptr;
    costSlots = 0;
    std::vector<std::uint64_t>().swap(recordCosts);
    std::vector<CostWatch>().swap(acceptableWatches);
    std::vector<CostWatch>().swap(unacceptableWatches);
    std::vector<std::uint64_t>().swap(costBounds);
    std::vector<std::uint64_t>().swap(boundScratch);
    std::vector<std::uint32_t>().swap(weakWalked);
    costWatchesCompacted = 0;
    freeBlock = noBlock;
    watchEntries = liveWatches = liveRecords = listEntries = 0;
}

// Keeping and dropping records costs more than the lookaheads they save
// where few survive until they are asked for again (choices that reach
// far, as in graph colouring), or where a record is found valid less than
// once on average (most are dropped before a later level asks for them:
// weak constraints over most atoms, as in vertex covers): the memo stops
// for the rest of the run.  The rate is read every so many lookups asked
// again, from the first few thousand on (a memo that rarely holds costs
// about a quarter of the search there already), and every so many watch
// entries kept or read: what keeping, catching up with and dropping
// records costs grows with their entries.  Where each lookahead assigns
// thousands of atoms (a subset-minimal diagnosis, whose every copy of the
// theory one assumption decides), the lookups' window alone would come
// after the search; the entries' window comes after as much work as the
// lookups' takes with records of 16 entries.
void LookaheadMemo::checkHitRate()
{
    const bool byEntries = keptEntries >= nextEntryCheck;
    if (byEntries)
        nextEntryCheck = keptEntries + hitRateEntryWindow;
    if ((askedAgain >= hitRateWindow || (byEntries && askedAgain >= leastAskedAgain)) &&
        askedAgainHits * 4 < askedAgain)
        stopDue = true;
    if (askedAgain >= 16 * hitRateWindow && askedAgainHits < keptRecords - keptAgainAfterFunction)
        stopDue = true;
}

void LookaheadMemo::judgeBurst(std::size_t liveBefore, std::uint64_t dropsBefore)
{
    if (liveBefore == 0)
        return;
    ++judgedCatchUps;
    burstCatchUps += 2 * (functionDrops - dropsBefore) > liveBefore;
    if (judgedCatchUps >= burstWindow && 2 * burstCatchUps > judgedCatchUps)
        stopDue = true;
}

// (inline: forgetWatchers calls it for every live entry it meets)
inline __attribute__((always_inline)) void LookaheadMemo::drop(std::uint32_t record)
{
    LookaheadRecord& m = lookaheadMemo[record];
    if (uncountedStale && firstDropped[record] == notDropped) {
        firstDropped[record] = liveWord[record];
        droppedSince.push_back(record);
    }
    freeCounts.push_back(m.slot);
    liveWatches -= keptCounts[m.slot].watches;
    m.slot = noSlot;
    liveWord[record] = deadWord(record);
    --liveRecords;
    if (dropLog)
        dropLog->push_back(record / 3);
}

std::size_t LookaheadMemo::clearWatches(std::uint32_t atom)
{
    const std::uint32_t head = watchHead[atom];
    watchHead[atom] = noBlock;
    std::uint32_t b = blockOf(head);
    std::size_t entries = head - b;
    for (;;) {
        const std::uint32_t next = watchWords[b];
        watchWords[b] = freeBlock;
        freeBlock = b;
        if (next == noBlock)
            break;
        entries += blockEntries;
        b = next;
    }
    listEntries -= entries;
    return entries;
}

std::uint32_t LookaheadMemo::poolBlock()
{
    const auto fresh = static_cast<std::uint32_t>(watchWords.size());
    watchWords.resize(watchWords.size() + blockWords);
    return fresh;
}

// The arrays the walk reads stay in registers: drop writes into them, but
// never moves them.  Every block after the head block is full: those are
// walked seven entries at a time.
void LookaheadMemo::forgetWatchers(std::uint32_t atom)
{
    const std::uint32_t* const words = watchWords.data();
    const std::uint32_t* const live = liveWord.data();
    const std::uint32_t mask = recordMask;
    const std::uint32_t head = watchHead[atom];
    auto walk = [&](auto&& visit) __attribute__((always_inline))
    {
        for (std::uint32_t i = blockOf(head) + 1; i <= head; ++i)
            visit(words[i]);
        for (std::uint32_t b = words[blockOf(head)]; b != noBlock; b = words[b]) {
            const std::uint32_t* const block = words + b + 1;
#pragma GCC unroll 7
            for (std::uint32_t j = 0; j < blockEntries; ++j)
                visit(block[j]);
        }
    };
    if (!uncountedStale) {
        walk([&](std::uint32_t entry) __attribute__((always_inline)) {
            if (live[entry & mask] == entry) {
                drop(entry & mask);
                if (aroundAggregateAtom)
                    markFunctionDrop(entry & mask);
            }
        });
        const std::size_t entries = clearWatches(atom);
        watchEntries -= entries;
#ifdef OSTREL_CHECKED
        if (entries != countedLength[atom]) {
            std::fprintf(
                stderr, "entries of atom %u counted against the watch budget differ from its list's\n", atom);
            std::abort();
        }
        countedLength[atom] = 0;
#endif
        return;
    }
    // The entries the budget counts: the live ones, dropped now, and the
    // stale ones that its last compaction would have left (countedStale).
    const std::uint32_t* const first = firstDropped.data();
    std::size_t counted = 0;
    walk([&](std::uint32_t entry) __attribute__((always_inline)) {
        if (live[entry & mask] == entry) {
            drop(entry & mask);
            if (aroundAggregateAtom)
                markFunctionDrop(entry & mask);
            ++counted;
        } else {
            counted += entry >= first[entry & mask];
        }
    });
    watchEntries -= counted;
#ifdef OSTREL_CHECKED
    if (counted != countedLength[atom]) {
        std::fprintf(stderr, "entries of atom %u counted against the watch budget differ from its list's\n",
                     atom);
        std::abort();
    }
    countedLength[atom] = 0;
#endif
    clearWatches(atom);
}

void LookaheadMemo::ForgetLookaheadsAround(std::uint32_t atom)
{
    // Once per catch-up: the second walk would find the same lists empty.
    if (memoStamp[atom] == memoStampNow)
        return;
    memoStamp[atom] = memoStampNow;
    ForgetLookaheadsAt(atom);
    const auto& R = prog.rules;
    const auto& K = prog.constraints;
    auto rules = [&](const AtomOccurrences& occ) {
        for (const std::uint32_t *it = occ.begin(atom), *itEnd = occ.end(atom); it != itEnd; ++it) {
            const std::uint32_t from = R.start[*it], to = R.start[*it + 1];
            if (walkedBefore(ruleWalked, *it, to - from))
                continue;
            for (std::uint32_t i = from; i < to; ++i)
                ForgetLookaheadsAt(R.lits[i]);
        }
    };
    auto constraints = [&](const AtomOccurrences& occ) {
        for (const std::uint32_t *it = occ.begin(atom), *itEnd = occ.end(atom); it != itEnd; ++it) {
            const std::uint32_t from = K.start[*it], to = K.start[*it + 1];
            if (walkedBefore(constraintWalked, *it, to - from))
                continue;
            for (std::uint32_t i = from; i < to; ++i)
                ForgetLookaheadsAt(K.lits[i]);
        }
    };
    rules(lists.headOccurrences);
    rules(lists.positiveBodyOccurrences);
    rules(lists.negativeBodyOccurrences);
    constraints(lists.positiveConstraintOccurrences);
    constraints(lists.negativeConstraintOccurrences);
    if (!weakWalked.empty())
        forgetAroundWeak(atom);
}

// A lookahead that assigned an atom of a weak constraint read its counters
// and, for its one open literal, its atoms' codes; the counters change only
// with those codes.
void LookaheadMemo::forgetAroundWeak(std::uint32_t atom)
{
    const auto& W = prog.weakConstraints;
    for (const AtomOccurrences* occ : {&lists.positiveWeakOccurrences, &lists.negativeWeakOccurrences})
        for (const std::uint32_t *it = occ->begin(atom), *itEnd = occ->end(atom); it != itEnd; ++it) {
            const std::uint32_t from = W.start[*it], to = W.start[*it + 1];
            if (walkedBefore(weakWalked, *it, to - from))
                continue;
            for (std::uint32_t i = from; i < to; ++i)
                ForgetLookaheadsAt(W.lits[i]);
        }
}

void LookaheadMemo::sweepFunctionWatches(std::uint32_t f, const GINTERPRET* I)
{
    FunctionWatches& w = functionWatches[f];
    std::size_t kept = 0;
    for (const FunctionWatch& watch : w.list) {
        if (!liveEntry(watch.entry))
            continue;
        if (I && !watchHolds(f, watch, *I)) {
            dropByFunction(watch.entry & recordMask);
            continue;
        }
        w.list[kept++] = watch;
    }
    w.list.resize(kept);
    w.compacted = static_cast<std::uint32_t>(kept);
    w.byLowerMax.clear();
    w.byUpperMin.clear();
    w.byUndefMin.clear();
    w.byUndefMax.clear();
    for (std::uint32_t i = 0; i < kept; ++i)
        pushWatch(w, i, false, I && openPartOver(f, w.list[i].codes, *I));
    std::make_heap(w.byLowerMax.begin(), w.byLowerMax.end(), leastFirst);
    std::make_heap(w.byUpperMin.begin(), w.byUpperMin.end(), largestFirst);
    std::make_heap(w.byUndefMin.begin(), w.byUndefMin.end(), largestFirst);
    std::make_heap(w.byUndefMax.begin(), w.byUndefMax.end(), leastFirst);
}

void LookaheadMemo::pushWatch(FunctionWatches& w, std::uint32_t i, bool heaps, bool openOver)
{
    const AggregatePropagation::BoundsBox& box = w.list[i].box;
    auto push = [&](std::vector<BoundHeapEntry>& heap, std::int64_t bound, auto before) {
        heap.push_back({bound, i});
        if (heaps)
            std::push_heap(heap.begin(), heap.end(), before);
    };
    push(w.byLowerMax, openOver ? box.lowerMax : std::min(box.lowerMax, box.openLowerMax), leastFirst);
    push(w.byUpperMin, openOver ? box.upperMin : std::max(box.upperMin, box.openUpperMin), largestFirst);
    // (only #min and #max boxes bound the undefined extreme, each on one
    // side)
    if (box.extraUndefMin != INT64_MIN)
        push(w.byUndefMin, box.extraUndefMin, largestFirst);
    if (box.extraUndefMax != INT64_MAX)
        push(w.byUndefMax, box.extraUndefMax, leastFirst);
}

void LookaheadMemo::checkFunction(std::uint32_t f, const GINTERPRET& I)
{
    FunctionWatches& w = functionWatches[f];
    const AggregatePropagation::AggregateState& s = aggregates.undoableState()[f];
    const AggregatePropagation::AggregateState was = w.checked;
    w.checked = s;
    const bool codesChanged = w.codesChanged;
    w.codesChanged = false;
    if (liveRecords == 0 || w.list.empty())
        return;
    const bool onward = prog.functions[f].kind != AGG_TIMES && s.lower >= was.lower && s.upper <= was.upper;
    if (!onward || codesChanged) {
        sweepFunctionWatches(f, &I);
        return;
    }
    // (a record whose open part the state has left holds where that part
    // no longer matters: its entry goes back with the bound of its box,
    // which the state has not left)
    auto popWhile = [&](std::vector<BoundHeapEntry>& heap, auto before, auto left, auto boxBound) {
        while (!heap.empty() && left(heap.front().bound)) {
            const std::uint32_t i = heap.front().watch;
            std::pop_heap(heap.begin(), heap.end(), before);
            heap.pop_back();
            const FunctionWatch& watch = w.list[i];
            if (!liveEntry(watch.entry))
                continue;
            if (aggregates.inBox(f, watch.box) && openPartOver(f, watch.codes, I)) {
                heap.push_back({boxBound(watch.box), i});
                std::push_heap(heap.begin(), heap.end(), before);
                continue;
            }
            dropByFunction(watch.entry & recordMask);
        }
    };
    popWhile(
        w.byLowerMax, leastFirst, [&](std::int64_t lowerMax) { return lowerMax < s.lower; },
        [](const AggregatePropagation::BoundsBox& box) { return box.lowerMax; });
    popWhile(
        w.byUpperMin, largestFirst, [&](std::int64_t upperMin) { return upperMin > s.upper; },
        [](const AggregatePropagation::BoundsBox& box) { return box.upperMin; });
    // (the undefined extreme moves either way, and leaves a box on one
    // side or the other)
    popWhile(
        w.byUndefMin, largestFirst, [&](std::int64_t undefMin) { return undefMin > s.extraUndef; },
        [](const AggregatePropagation::BoundsBox& box) { return box.extraUndefMin; });
    popWhile(
        w.byUndefMax, leastFirst, [&](std::int64_t undefMax) { return undefMax < s.extraUndef; },
        [](const AggregatePropagation::BoundsBox& box) { return box.extraUndefMax; });
}

void LookaheadMemo::checkChangedFunctions(const GINTERPRET& I)
{
    for (const std::uint32_t f : changedFunctions)
        checkFunction(f, I);
    changedFunctions.clear();
    if (++functionChangeNow == 0) {
        std::fill(functionChangeStamp.begin(), functionChangeStamp.end(), 0);
        functionChangeNow = 1;
    }
}

// Drops the records that the changes logged in the trail entries
// [trailFrom, trailTo) and the undo-stack entries [undoFrom, undoTo) may
// have made stale.  With no valid record there is nothing to drop: the
// entries left in the lists are stale, and the next compaction frees them.
void LookaheadMemo::ForgetChangedLookaheads(const GINTERPRET& I, std::size_t trailFrom, std::size_t trailTo,
                                            std::size_t undoFrom, std::size_t undoTo)
{
    if (liveRecords == 0)
        return;
    // Nothing adds watches during a catch-up: a rule or constraint whose
    // atoms were all walked, or an atom whose neighbourhood was, has nothing
    // left to drop.
    if (++walkNow == 0) {
        std::fill(ruleWalked.begin(), ruleWalked.end(), 0);
        std::fill(constraintWalked.begin(), constraintWalked.end(), 0);
        std::fill(weakWalked.begin(), weakWalked.end(), 0);
        walkNow = 1;
    }
    nextStamp();
    // (without aggregates, only the neighbourhoods; the codes of an
    // aggregate atom are held in its function's watch entries, checked with
    // the function, and the atoms made false clear their lists of the
    // records resting on their staying not false)
    if (prog.aggregateOf.empty()) {
        for (std::size_t i = trailFrom; i < trailTo && liveRecords != 0; ++i)
            if (const int a = I.trail[i].first; a >= 0)
                ForgetLookaheadsAround(static_cast<std::uint32_t>(a));
    } else {
        for (std::size_t i = trailFrom; i < trailTo && liveRecords != 0; ++i) {
            const int a = I.trail[i].first;
            if (a < 0)
                continue;
            const auto atom = static_cast<std::uint32_t>(a);
            const std::int32_t aggregate = prog.aggregateOf[atom];
            aroundAggregateAtom = aggregate >= 0;
            ForgetLookaheadsAround(atom);
            aroundAggregateAtom = false;
            if (I.truth[atom] == TV_FALSE)
                ForgetLookaheadsAt(prog.atomCount + atom);
            if (aggregate >= 0) {
                const std::uint32_t f = prog.aggregateAtoms[static_cast<std::uint32_t>(aggregate)].function;
                functionWatches[f].codesChanged = true;
                functionChanged(f);
            }
        }
    }

    const auto& R = prog.rules;
    const auto& K = prog.constraints;
    for (std::size_t i = undoFrom; i < undoTo && liveRecords != 0; ++i) {
        const auto [kind, index] = core.cellOwner(undoStack.addressAt(i));
        if (kind == PropagationCore::CellKind::Support) {
            ForgetLookaheadsAround(index);
        } else if (kind == PropagationCore::CellKind::Rule) {
            if (walkedBefore(ruleWalked, index, R.start[index + 1] - R.start[index]))
                continue;
            for (std::uint32_t j = R.start[index]; j < R.start[index + 1]; ++j)
                ForgetLookaheadsAt(R.lits[j]);
        } else if (kind == PropagationCore::CellKind::Constraint) {
            if (walkedBefore(constraintWalked, index, K.start[index + 1] - K.start[index]))
                continue;
            for (std::uint32_t j = K.start[index]; j < K.start[index + 1]; ++j)
                ForgetLookaheadsAt(K.lits[j]);
        } else if (std::uint32_t f; aggregates.functionOfCell(undoStack.addressAt(i), f)) {
            // Which records the new bounds leave out is known only once the
            // change is complete (after the undo of a level).
            functionChanged(f);
        }
        // Other cells belong to the support check, which a kept record never
        // involved, or to weak constraints, whose counters change with the
        // codes of their atoms (walked above).
    }
}

// Catches up with the search-level changes since the last call.  Between
// two calls the trail and the undo stack only grow: a lookahead pops what
// it pushed, and a search level that is undone reports its changes first
// (ForgetUndoneLookaheads).
void LookaheadMemo::catchUpChanges(const GINTERPRET& I)
{
    const std::size_t liveBefore = liveRecords;
    const std::uint64_t dropsBefore = functionDrops;
    ForgetChangedLookaheads(I, memoTrailSeen, I.trail.size(), memoUndoSeen, undoStack.size());
    checkChangedFunctions(I);
    judgeBurst(liveBefore, dropsBefore);
    if (weakBound)
        checkCostBoxes(I);
    memoTrailSeen = I.trail.size();
    memoUndoSeen = undoStack.size();
}

// Called just before the search undoes its innermost level: every change of
// that level is about to be reverted.
void LookaheadMemo::ForgetUndoneLookaheads(const GINTERPRET& I)
{
    SyncLookaheadMemo(I);
    if (liveRecords == 0)
        return;
    std::size_t trailFrom = I.trail.size();
    while (trailFrom > 0 && I.trail[trailFrom - 1].first >= 0)
        --trailFrom;
    ForgetChangedLookaheads(I, trailFrom, I.trail.size(), undoStack.lastMark(), undoStack.size());
}

// After the undo: the stacks are back at the level's entry heights.
void LookaheadMemo::MemoAfterUndo(const GINTERPRET& I)
{
    const std::size_t liveBefore = liveRecords;
    const std::uint64_t dropsBefore = functionDrops;
    checkChangedFunctions(I);
    judgeBurst(liveBefore, dropsBefore);
    if (weakBound)
        checkCostBoxes(I);
    memoTrailSeen = I.trail.size();
    memoUndoSeen = undoStack.size();
}

// The stale entries stop counting against the budget.  The lists keep
// them, to be freed with the list of their atom, as long as they can take
// the entries that the budget allows until its next compaction; otherwise,
// or when a version's tag comes round again (no stale entry of the record
// may carry it), they are freed now.
void LookaheadMemo::compactBudget(bool tagRound)
{
    uncountedStale = !(tagRound || listEntries + (watchBudget - liveWatches) > listEntryCap);
    if (!uncountedStale)
        compactWatches();
    else if (firstDropped.empty())
        firstDropped.assign(lookaheadMemo.size(), notDropped);
    watchEntries = liveWatches;
    for (const std::uint32_t r : droppedSince)
        firstDropped[r] = notDropped;
    droppedSince.clear();
#ifdef OSTREL_CHECKED
    // The lists as a compaction freeing the stale entries would leave them.
    for (std::uint32_t a = 0; a < watchHead.size(); ++a) {
        countedLength[a] = 0;
        if (watchHead[a] == noBlock)
            continue;
        for (std::uint32_t b = blockOf(watchHead[a]), last = watchHead[a];;) {
            for (std::uint32_t i = b + 1; i <= last; ++i)
                countedLength[a] += liveEntry(watchWords[i]);
            b = watchWords[b];
            if (b == noBlock)
                break;
            last = b + blockEntries;
        }
    }
    verifyWatchCounts();
#endif
}

// Every list keeps the entries of valid records, in the first blocks of
// its chain (the head block is the only one that may be partly filled);
// the blocks left over return to the pool.  Where nothing is stale the list
// stays as it is.  One pass costs a few instructions per entry: the lists
// hold up to the whole budget.
void LookaheadMemo::compactWatches()
{
    std::uint32_t* const words = watchWords.data();
    const std::uint32_t* const live = liveWord.data();
    const std::uint32_t mask = recordMask;
    for (std::uint32_t f = 0; f < functionWatches.size(); ++f)
        if (!functionWatches[f].list.empty())
            sweepFunctionWatches(f, nullptr);
    if (weakBound)
        compactCostWatches();
    std::vector<std::uint32_t> kept(blockEntries);
    for (std::uint32_t a = 0; a < watchHead.size(); ++a) {
        const std::uint32_t head = watchHead[a];
        if (head == noBlock)
            continue;
        // The live entries in walk order, the head block's first; every
        // other block is full (the inner loops run a constant count).
        std::uint32_t* out = kept.data();
        std::size_t n = 0;
        for (std::uint32_t i = blockOf(head) + 1; i <= head; ++i) {
            const std::uint32_t entry = words[i];
            out[n] = entry;
            n += live[entry & mask] == entry;
        }
        std::size_t entries = head - blockOf(head);
        for (std::uint32_t b = words[blockOf(head)]; b != noBlock; b = words[b]) {
            if (kept.size() < n + blockEntries) {
                kept.resize(2 * kept.size());
                out = kept.data();
            }
            const std::uint32_t* const block = words + b + 1;
#pragma GCC unroll 7
            for (std::uint32_t j = 0; j < blockEntries; ++j) {
                const std::uint32_t entry = block[j];
                out[n] = entry;
                n += live[entry & mask] == entry;
            }
            entries += blockEntries;
        }
        if (n == 0) {
            clearWatches(a);
            continue;
        }
        // A list of live entries stays as it is (the order of a list's
        // entries decides nothing but the order its records are dropped in).
        if (n == entries)
            continue;
        // The chain has a block for every blockEntries entries it held, so
        // it has enough for the kept ones: the head block takes the last
        // ones met (fewer where they do not fill it), each block after it
        // the blockEntries before.
        listEntries -= entries - n;
        std::uint32_t count = static_cast<std::uint32_t>((n - 1) % blockEntries + 1);
        watchHead[a] = blockOf(head) + count;
        std::uint32_t b = blockOf(head);
        std::copy(out + (n - count), out + n, words + b + 1);
        n -= count;
        std::uint32_t last = b;
        b = words[b];
        for (; n > 0; n -= blockEntries) {
            const std::uint32_t* const from = out + (n - blockEntries);
#pragma GCC unroll 7
            for (std::uint32_t j = 0; j < blockEntries; ++j)
                words[b + 1 + j] = from[j];
            last = b;
            b = words[b];
        }
        words[last] = noBlock;
        while (b != noBlock) {
            const std::uint32_t next = words[b];
            words[b] = freeBlock;
            freeBlock = b;
            b = next;
        }
    }
}

// (inline: every record kept passes here)
inline __attribute__((always_inline)) void LookaheadMemo::keep(std::uint32_t record, std::uint32_t version,
                                                               const PropagationCounts& counts,
                                                               std::size_t watches)
{
    LookaheadRecord& m = lookaheadMemo[record];
    m.version = version;
    if (freeCounts.empty()) {
        m.slot = static_cast<std::uint32_t>(keptCounts.size());
        keptCounts.push_back({counts, static_cast<std::uint32_t>(watches)});
    } else {
        m.slot = freeCounts.back();
        freeCounts.pop_back();
        keptCounts[m.slot] = {counts, static_cast<std::uint32_t>(watches)};
    }
    liveWord[record] = watchEntry(record, version);
    liveWatches += watches;
    watchEntries += watches;
    keptEntries += watches;
    ++keptRecords;
    keptAgainAfterFunction += functionDropped[record];
    functionDropped[record] = 0;
    ++liveRecords;
#ifdef OSTREL_CHECKED
    // Now and then, while the counts stay cheap to check.
    if ((++keptCount & 255) == 0 && watchVerifyWork < 200'000'000) {
        watchVerifyWork += listEntries + lookaheadMemo.size() + watchHead.size();
        verifyWatchCounts();
    }
#endif
}

// Keeps `counters` as the record of a consistent lookahead, watched by the
// atoms it assigned (the trail from trailFrom) and the atoms whose support
// count it changed (the core's support log).  Called before the
// lookahead is undone.  Where its entries would take the lists past their
// budget, the record is not kept: the lookahead is performed again when it
// is asked for.
void LookaheadMemo::RememberLookahead(std::uint32_t record, const PropagationCounts& counts,
                                      std::size_t trailFrom, const GINTERPRET& I,
                                      const std::vector<AggregatePropagation::FunctionRead>& reads)
{
    LookaheadRecord& m = lookaheadMemo[record];
    if (m.slot != noSlot)
        drop(record);
    nextStamp();
    const FlatStack<std::uint32_t>& supportChanges = core.supportChanges();
    const std::vector<std::uint32_t>& elementReads = aggregates.elementReads();
    const std::vector<std::uint32_t>& notFalseReads = aggregates.notFalseReads();
    std::size_t aggregateAtoms = elementReads.size() + notFalseReads.size();
    for (const auto& read : reads)
        if (const std::size_t n =
                lists.aggregateAtomsOf.end(read.function) - lists.aggregateAtomsOf.begin(read.function);
            n > codedAtoms)
            aggregateAtoms += n - codedAtoms;
    const std::size_t most = std::min<std::size_t>(
        watchHead.size(), I.trail.size() - trailFrom + supportChanges.size() + aggregateAtoms);
    // The aggregate atoms of the functions read past the first codedAtoms
    // (whose codes the function's watch entry holds), and the element
    // atoms whose codes the aggregate steps read, watch the record as the
    // atoms it assigned do.
    auto forAggregateAtoms = [&](auto&& visit) {
        for (const auto& read : reads) {
            const std::uint32_t *at = lists.aggregateAtomsOf.begin(read.function),
                                *atEnd = lists.aggregateAtomsOf.end(read.function);
            for (at += std::min<std::ptrdiff_t>(codedAtoms, atEnd - at); at != atEnd; ++at)
                visit(*at);
        }
        for (const std::uint32_t a : elementReads)
            visit(a);
        for (const std::uint32_t a : notFalseReads)
            visit(prog.atomCount + a);
    };
    std::uint32_t* const stamps = memoStamp.data();
    const std::uint32_t now = memoStampNow;
    const std::pair<int, int>* const trail = I.trail.data();
    const std::uint32_t version = m.version + 1;
    std::size_t k = 0;
    if (watchEntries + most <= watchBudget && (version & tagMask) != 0) {
        // The atoms fit whatever the repeats, and no compaction is due: each
        // watches the record as soon as it is met, in the order the scratch
        // below would list them.
        const std::uint32_t entry = watchEntry(record, version);
        std::uint32_t* const heads = watchHead.data();
        std::uint32_t* words = watchWords.data();
        auto watch = [&](std::uint32_t a) {
            if (stamps[a] != now) {
                stamps[a] = now;
                addWatch(a, entry, heads, words);
                ++k;
            }
        };
        for (std::size_t i = trailFrom, end = I.trail.size(); i < end; ++i)
            watch(static_cast<std::uint32_t>(trail[i].first));
        if (!supportChanges.empty())
            for (const std::uint32_t *it = &supportChanges[0], *end = it + supportChanges.size(); it != end;
                 ++it)
                watch(*it);
        forAggregateAtoms(watch);
        listEntries += k;
        keep(record, version, counts, k);
        if (!reads.empty())
            watchFunctions(record, version, reads, I);
        return;
    }
    // The atoms that watch the record, as long as they fit in the budget:
    // the room left, or what a compaction would leave.
    const std::size_t stale = watchEntries - liveWatches;
    const std::size_t room = watchBudget - (stale >= watchBudget / 4 ? liveWatches : watchEntries);
    // (each atom at most once: the scratch grows to the most atoms a
    // lookahead read, up to every atom)
    if (watchScratch.size() < most)
        watchScratch.resize(std::max(most, 2 * watchScratch.size()));
    std::uint32_t* const atoms = watchScratch.data();
    auto read = [&](std::uint32_t a) {
        if (stamps[a] != now) {
            stamps[a] = now;
            atoms[k++] = a;
        }
    };
    if (most <= room) {
        // (they fit whatever the repeats)
        for (std::size_t i = trailFrom, end = I.trail.size(); i < end; ++i)
            read(static_cast<std::uint32_t>(trail[i].first));
        for (std::size_t i = 0, end = supportChanges.size(); i < end; ++i)
            read(supportChanges[i]);
        forAggregateAtoms(read);
    } else {
        for (std::size_t i = trailFrom, end = I.trail.size(); i < end && k <= room; ++i)
            read(static_cast<std::uint32_t>(trail[i].first));
        for (std::size_t i = 0, end = supportChanges.size(); i < end && k <= room; ++i)
            read(supportChanges[i]);
        forAggregateAtoms(read);
        if (k > room) {
            keptEntries += k;
            return;
        }
    }
    // Compacting pays when it frees a quarter of the budget: each entry is
    // freed once, so the passes cost a constant per entry kept.  A version
    // whose tag comes round again needs one too, so that no stale entry of
    // the record carries that tag (the record is not valid now: the
    // compaction frees all of its entries).
    if (watchEntries + k > watchBudget || (version & tagMask) == 0)
        compactBudget((version & tagMask) == 0);
    const std::uint32_t entry = watchEntry(record, version);
    std::uint32_t* words = watchWords.data();
    for (std::size_t i = 0; i < k; ++i)
        addWatch(atoms[i], entry, watchHead.data(), words);
    listEntries += k;
    keep(record, version, counts, k);
    if (!reads.empty())
        watchFunctions(record, version, reads, I);
}

// The record, just kept, joins the list of each function it read, with its
// box and the search-level codes of the function's first aggregate atoms
// (an atom the lookahead assigned, stamped by the walk that watched the
// record, watches it already: its code is left out).  A list that has
// doubled since its last compaction is compacted first, so that the
// entries of records dropped by their atoms do not pile up where the
// function's bounds rarely change.
void LookaheadMemo::watchFunctions(std::uint32_t record, std::uint32_t version,
                                   const std::vector<AggregatePropagation::FunctionRead>& reads,
                                   const GINTERPRET& I)
{
    const std::uint32_t entry = watchEntry(record, version);
    for (const auto& read : reads) {
        FunctionWatches& w = functionWatches[read.function];
        if (w.list.size() >= 2 * std::size_t{w.compacted} + 16)
            sweepFunctionWatches(read.function, nullptr);
        // Every valid record's box holds the state now: the catch-up before
        // the lookahead checked them, or there were none to check.
        w.checked = aggregates.undoableState()[read.function];
        std::uint64_t codes = 0;
        const std::uint32_t* const atoms = lists.aggregateAtomsOf.begin(read.function);
        const auto count = static_cast<std::uint32_t>(
            std::min<std::ptrdiff_t>(codedAtoms, lists.aggregateAtomsOf.end(read.function) - atoms));
        for (std::uint32_t i = 0; i < count; ++i)
            codes |= (memoStamp[atoms[i]] == memoStampNow ? assignedCode : codeOf(I.truth[atoms[i]]))
                     << (i * codeBits);
        w.list.push_back({entry, read.box, codes});
        pushWatch(w, static_cast<std::uint32_t>(w.list.size() - 1), true, false);
    }
}

// --- records that read the costs ------------------------------------------

void LookaheadMemo::keepCosts(const WeakConstraintBound& weak, const GINTERPRET& I)
{
    if (!enabled_)
        return;
    weakBound = &weak;
    costSlots = I.currentCost.slotCount();
    boundScratch.assign(costSlots, 0);
    if (prog.weakConstraints.size() != 0)
        weakWalked.assign(prog.weakConstraints.size(), 0);
}

void LookaheadMemo::RememberCosts(std::uint32_t record, const HeuristicCounters& counters,
                                  const WeakConstraintBound::CostReads& reads)
{
    const LookaheadRecord& m = lookaheadMemo[record];
    if (m.slot == noSlot)
        return;
    const std::size_t stride = 2 * std::size_t{costSlots}, at = m.slot * stride;
    if (recordCosts.size() < at + stride)
        recordCosts.resize(std::max(at + stride, 2 * recordCosts.size()));
    std::uint64_t* const costs = recordCosts.data() + at;
    for (std::uint32_t i = 0; i < costSlots; ++i) {
        costs[i] = counters.lookaheadCost->weights[i] - reads.base[i];
        costs[costSlots + i] = counters.satisfiedWeight->weights[i];
    }
    if (!reads.acceptableRead && !reads.unacceptableRead)
        return;
    if (acceptableWatches.size() + unacceptableWatches.size() >= 2 * costWatchesCompacted + 64)
        compactCostWatches();
    const std::uint32_t entry = watchEntry(record, m.version);
    // (each bound less the base: the lookahead's tests only added to it)
    auto push = [&](std::vector<CostWatch>& heap, const std::vector<std::uint64_t>& tested, auto order) {
        const std::size_t rest = costBounds.size();
        for (std::uint32_t i = 0; i + 1 < costSlots; ++i)
            costBounds.push_back(tested[i] - reads.base[i]);
        heap.push_back({entry, tested[costSlots - 1] - reads.base[costSlots - 1], rest});
        std::push_heap(heap.begin(), heap.end(), order);
    };
    if (reads.acceptableRead)
        push(acceptableWatches, reads.greatestAcceptable, GreatestOnTop{this});
    if (reads.unacceptableRead)
        push(unacceptableWatches, reads.leastUnacceptable, LeastOnTop{this});
}

void LookaheadMemo::recordedCosts(std::uint32_t record, const COST& base, HeuristicCounters& to) const
{
    const std::uint64_t* const costs =
        recordCosts.data() + lookaheadMemo[record].slot * (2 * std::size_t{costSlots});
    std::uint64_t* const cost = to.lookaheadCost->weights.data();
    std::uint64_t* const satisfied = to.satisfiedWeight->weights.data();
    for (std::uint32_t i = 0; i < costSlots; ++i) {
        cost[i] = base[i] + costs[i];
        satisfied[i] = costs[costSlots + i];
    }
}

// Each heap gives up its top while that record's box no longer holds (a
// bound that tested acceptable tests unacceptable now, or the other way
// round): every valid entry below the top holds when the top does, a
// smaller sum testing acceptable wherever a greater one does.
void LookaheadMemo::checkCostBoxes(const GINTERPRET& I)
{
    auto settle = [&](std::vector<CostWatch>& heap, bool acceptableSide, auto order) {
        while (!heap.empty()) {
            const CostWatch top = heap.front();
            if (liveEntry(top.entry)) {
                if (weakBound->acceptableAbove(I.currentCost, boundOf(top)) == acceptableSide)
                    return;
                drop(top.entry & recordMask);
            }
            std::pop_heap(heap.begin(), heap.end(), order);
            heap.pop_back();
        }
    };
    settle(acceptableWatches, true, GreatestOnTop{this});
    settle(unacceptableWatches, false, LeastOnTop{this});
}

void LookaheadMemo::compactCostWatches()
{
    std::vector<std::uint64_t> bounds;
    auto keepValid = [&](std::vector<CostWatch>& heap) {
        std::size_t kept = 0;
        for (std::size_t i = 0; i < heap.size(); ++i) {
            const CostWatch w = heap[i];
            if (!liveEntry(w.entry))
                continue;
            heap[kept++] = {w.entry, w.top, bounds.size()};
            bounds.insert(bounds.end(), costBounds.begin() + static_cast<std::ptrdiff_t>(w.rest),
                          costBounds.begin() + static_cast<std::ptrdiff_t>(w.rest + costSlots - 1));
        }
        heap.resize(kept);
    };
    keepValid(acceptableWatches);
    keepValid(unacceptableWatches);
    costBounds.swap(bounds);
    std::make_heap(acceptableWatches.begin(), acceptableWatches.end(), GreatestOnTop{this});
    std::make_heap(unacceptableWatches.begin(), unacceptableWatches.end(), LeastOnTop{this});
    costWatchesCompacted = acceptableWatches.size() + unacceptableWatches.size();
}

#ifdef OSTREL_CHECKED
void LookaheadMemo::verifyWatchCounts() const
{
    std::size_t entries = 0, counted = 0, live = 0, records = 0, recorded = 0;
    bool lengths = true;
    for (std::uint32_t a = 0; a < watchHead.size(); ++a) {
        const std::uint32_t head = watchHead[a];
        const std::size_t countedBefore = counted;
        if (head == noBlock) {
            lengths = lengths && countedLength[a] == 0;
            continue;
        }
        for (std::uint32_t b = blockOf(head), last = head;;) {
            entries += last - b;
            for (std::uint32_t i = b + 1; i <= last; ++i) {
                const std::uint32_t entry = watchWords[i];
                live += liveEntry(entry);
                counted += !uncountedStale || liveEntry(entry) || countedStale(entry);
            }
            b = watchWords[b];
            if (b == noBlock)
                break;
            last = b + blockEntries;
        }
        lengths = lengths && counted - countedBefore == countedLength[a];
    }
    bool words = true;
    std::size_t dropped = 0;
    for (std::uint32_t r = 0; r < lookaheadMemo.size(); ++r) {
        const LookaheadRecord& m = lookaheadMemo[r];
        if (!firstDropped.empty() && firstDropped[r] != notDropped) {
            // (the word of a version the record has had)
            ++dropped;
            words =
                words && (firstDropped[r] & recordMask) == r && firstDropped[r] <= watchEntry(r, m.version);
        }
        if (m.slot != noSlot) {
            ++records;
            recorded += keptCounts[m.slot].watches;
        }
        words = words && liveWord[r] == (m.slot != noSlot ? watchEntry(r, m.version) : deadWord(r));
    }
    if (!words || !lengths || records + freeCounts.size() != keptCounts.size() || entries != listEntries ||
        counted != watchEntries || live != liveWatches || recorded != liveWatches || records != liveRecords ||
        dropped != droppedSince.size() || watchEntries > watchBudget || listEntries > listEntryCap) {
        std::fprintf(stderr, "kept watch counts of the lookahead memo differ from a count\n");
        std::abort();
    }
}
#endif

} // namespace ostrel::generator
