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
// Records are kept only where the read set is that local: not with weak
// constraints or aggregates (their propagation reads costs and aggregate
// sums), and not for a lookahead that queued a component for the support
// check (the check reads the whole component).  Checked builds recompute
// every reused record and compare.
//
// The memo pays only where records live long: of the records asked for
// again, it counts how many were still valid; when fewer than one in four
// were (checked every so many lookups), the memo stops for the rest of the
// run.  The records it gave were exact, so the choices stay the same
// either way.
#include "generator/lookahead_memo.h"

#include <algorithm>

#include "generator/propagation.h"

namespace ostrel::generator {

LookaheadMemo::LookaheadMemo(const GroundProgram& program, const OccurrenceLists& lists,
                             const PropagationCore& core)
    : prog(program), lists(lists), core(core)
{}

void LookaheadMemo::reset(const GINTERPRET& I, bool enabled)
{
    enabled_ = enabled;
    lookaheadMemo.assign(enabled ? static_cast<std::size_t>(prog.atomCount) * 3 : 0, LookaheadRecord{});
    memoWatchers.clear();
    memoWatchers.resize(enabled ? prog.atomCount : 0);
    memoStamp.assign(enabled ? prog.atomCount : 0, 0);
    memoWatchLimit.assign(enabled ? prog.atomCount : 0, minWatchLimit);
    memoStampNow = 0;
    memoTrailSeen = I.trail.size();
    memoUndoSeen = core.undo().size();
    askedAgain = askedAgainHits = 0;
}

void LookaheadMemo::release()
{
    enabled_ = false;
    dropLog = nullptr;
    std::vector<LookaheadRecord>().swap(lookaheadMemo);
    std::vector<std::vector<std::pair<std::uint32_t, std::uint32_t>>>().swap(memoWatchers);
    std::vector<std::uint32_t>().swap(memoStamp);
    std::vector<std::uint32_t>().swap(memoWatchLimit);
}

const PropagationCounts* LookaheadMemo::recorded(std::uint32_t record, const GINTERPRET& I)
{
    SyncLookaheadMemo(I);
    const LookaheadRecord& m = lookaheadMemo[record];
    const bool valid = m.valid;
    // Records asked for again: found, or dropped since they were kept.
    if (m.version != 0) {
        askedAgainHits += valid;
        if ((++askedAgain & (hitRateWindow - 1)) == 0 && askedAgain >= 4 * hitRateWindow &&
            askedAgainHits * 4 < askedAgain) {
            // Keeping and dropping records costs more than the lookaheads
            // it saves where few survive until they are asked for again
            // (choices that reach far, as in graph colouring): the memo
            // stops for the rest of the run.
            enabled_ = false;
        }
    }
    return valid ? &lookaheadMemo[record].counts : nullptr;
}

void LookaheadMemo::ForgetLookaheadsAt(std::uint32_t atom)
{
    auto& watchers = memoWatchers[atom];
    if (dropLog) {
        ForgetAndLog(watchers);
        return;
    }
    for (auto [record, version] : watchers)
        if (lookaheadMemo[record].version == version)
            lookaheadMemo[record].valid = false;
    watchers.clear();
}

// The same, logging the atom of each record dropped; apart, so that the
// loop without the log stays a small leaf (it runs for every atom around
// every change, most with no records).
[[gnu::noinline]] void
LookaheadMemo::ForgetAndLog(std::vector<std::pair<std::uint32_t, std::uint32_t>>& watchers)
{
    for (auto [record, version] : watchers) {
        LookaheadRecord& m = lookaheadMemo[record];
        if (m.version == version && m.valid) {
            m.valid = false;
            dropLog->push_back(record / 3);
        }
    }
    watchers.clear();
}

void LookaheadMemo::ForgetLookaheadsAround(std::uint32_t atom)
{
    ForgetLookaheadsAt(atom);
    const auto& R = prog.rules;
    const auto& K = prog.constraints;
    auto rules = [&](const AtomOccurrences& occ) {
        for (const std::uint32_t *it = occ.begin(atom), *itEnd = occ.end(atom); it != itEnd; ++it)
            for (std::uint32_t i = R.start[*it]; i < R.start[*it + 1]; ++i)
                ForgetLookaheadsAt(R.lits[i]);
    };
    auto constraints = [&](const AtomOccurrences& occ) {
        for (const std::uint32_t *it = occ.begin(atom), *itEnd = occ.end(atom); it != itEnd; ++it)
            for (std::uint32_t i = K.start[*it]; i < K.start[*it + 1]; ++i)
                ForgetLookaheadsAt(K.lits[i]);
    };
    rules(lists.headOccurrences);
    rules(lists.positiveBodyOccurrences);
    rules(lists.negativeBodyOccurrences);
    constraints(lists.positiveConstraintOccurrences);
    constraints(lists.negativeConstraintOccurrences);
}

// Drops the records that the changes logged in the trail entries
// [trailFrom, trailTo) and the undo-stack entries [undoFrom, undoTo) may
// have made stale.
void LookaheadMemo::ForgetChangedLookaheads(const GINTERPRET& I, std::size_t trailFrom, std::size_t trailTo,
                                            std::size_t undoFrom, std::size_t undoTo)
{
    for (std::size_t i = trailFrom; i < trailTo; ++i)
        if (I.trail[i].first >= 0)
            ForgetLookaheadsAround(static_cast<std::uint32_t>(I.trail[i].first));

    const auto& R = prog.rules;
    const auto& K = prog.constraints;
    for (std::size_t i = undoFrom; i < undoTo; ++i) {
        const auto [kind, index] = core.cellOwner(core.undo().addressAt(i));
        if (kind == PropagationCore::CellKind::Support) {
            ForgetLookaheadsAround(index);
        } else if (kind == PropagationCore::CellKind::Rule) {
            for (std::uint32_t j = R.start[index]; j < R.start[index + 1]; ++j)
                ForgetLookaheadsAt(R.lits[j]);
        } else if (kind == PropagationCore::CellKind::Constraint) {
            for (std::uint32_t j = K.start[index]; j < K.start[index + 1]; ++j)
                ForgetLookaheadsAt(K.lits[j]);
        }
        // Other cells belong to the support check, which a kept record never
        // involved.
    }
}

// Catches up with the search-level changes since the last call.  Between
// two calls the trail and the undo stack only grow: a lookahead pops what
// it pushed, and a search level that is undone reports its changes first
// (ForgetUndoneLookaheads).
void LookaheadMemo::SyncLookaheadMemo(const GINTERPRET& I)
{
    ForgetChangedLookaheads(I, memoTrailSeen, I.trail.size(), memoUndoSeen, core.undo().size());
    memoTrailSeen = I.trail.size();
    memoUndoSeen = core.undo().size();
}

// Called just before the search undoes its innermost level: every change of
// that level is about to be reverted.
void LookaheadMemo::ForgetUndoneLookaheads(const GINTERPRET& I)
{
    SyncLookaheadMemo(I);
    std::size_t trailFrom = I.trail.size();
    while (trailFrom > 0 && I.trail[trailFrom - 1].first >= 0)
        --trailFrom;
    ForgetChangedLookaheads(I, trailFrom, I.trail.size(), core.undo().lastMark(), core.undo().size());
}

// After the undo: the stacks are back at the level's entry heights.
void LookaheadMemo::MemoAfterUndo(const GINTERPRET& I)
{
    memoTrailSeen = I.trail.size();
    memoUndoSeen = core.undo().size();
}

// Keeps `counters` as the record of a consistent lookahead, watched by the
// atoms it assigned (the trail from trailFrom) and the atoms whose support
// count it changed (the undo stack from undoFrom).  Called before the
// lookahead is undone.
void LookaheadMemo::RememberLookahead(std::uint32_t record, const PropagationCounts& counts,
                                      std::size_t trailFrom, std::size_t undoFrom, const GINTERPRET& I)
{
    LookaheadRecord& m = lookaheadMemo[record];
    ++m.version;
    m.valid = true;
    m.counts = counts;
    if (++memoStampNow == 0) {
        std::fill(memoStamp.begin(), memoStamp.end(), 0);
        memoStampNow = 1;
    }
    auto watch = [&](std::uint32_t a) {
        if (memoStamp[a] == memoStampNow)
            return;
        memoStamp[a] = memoStampNow;
        auto& watchers = memoWatchers[a];
        // Entries of records recomputed since are dropped now and then, so
        // that a list stays proportional to the records it really serves.
        // The next pass waits until the list has doubled from what the last
        // one kept: a list of records that stay valid is not passed over
        // again at every few entries.
        if (watchers.size() >= memoWatchLimit[a]) {
            std::erase_if(watchers, [&](const std::pair<std::uint32_t, std::uint32_t>& w) {
                return !lookaheadMemo[w.first].valid || lookaheadMemo[w.first].version != w.second;
            });
            memoWatchLimit[a] =
                std::max<std::uint32_t>(minWatchLimit, 2 * static_cast<std::uint32_t>(watchers.size()));
        }
        watchers.emplace_back(record, m.version);
    };
    for (std::size_t i = trailFrom; i < I.trail.size(); ++i)
        watch(static_cast<std::uint32_t>(I.trail[i].first));
    for (std::size_t i = undoFrom; i < core.undo().size(); ++i) {
        const auto [kind, index] = core.cellOwner(core.undo().addressAt(i));
        if (kind == PropagationCore::CellKind::Support)
            watch(index);
    }
}

} // namespace ostrel::generator
