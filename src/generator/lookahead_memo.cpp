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
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "generator/model_generator.h"

void MODEL_GENERATOR::ResetLookaheadMemo(const GINTERPRET& I)
{
    memoEnabled = opts.OH && opts.reuseLookaheads && costLevels == 0 &&
                  prog.weakConstraints.start.size() <= 1 && prog.aggregateOf.empty();
    lookaheadMemo.assign(memoEnabled ? static_cast<std::size_t>(prog.atomCount) * 3 : 0, LookaheadRecord{});
    memoWatchers.clear();
    memoWatchers.resize(memoEnabled ? prog.atomCount : 0);
    memoStamp.assign(memoEnabled ? prog.atomCount : 0, 0);
    memoStampNow = 0;
    memoTrailSeen = I.trail.size();
    memoUndoSeen = undo.size();
}

void MODEL_GENERATOR::ForgetLookaheadsAt(std::uint32_t atom)
{
    auto& watchers = memoWatchers[atom];
    for (auto [record, version] : watchers)
        if (lookaheadMemo[record].version == version)
            lookaheadMemo[record].valid = false;
    watchers.clear();
}

void MODEL_GENERATOR::ForgetLookaheadsAround(std::uint32_t atom)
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
    rules(headOccurrences);
    rules(positiveBodyOccurrences);
    rules(negativeBodyOccurrences);
    constraints(positiveConstraintOccurrences);
    constraints(negativeConstraintOccurrences);
}

// Drops the records that the changes logged in the trail entries
// [trailFrom, trailTo) and the undo-stack entries [undoFrom, undoTo) may
// have made stale.
void MODEL_GENERATOR::ForgetChangedLookaheads(const GINTERPRET& I, std::size_t trailFrom, std::size_t trailTo,
                                              std::size_t undoFrom, std::size_t undoTo)
{
    for (std::size_t i = trailFrom; i < trailTo; ++i)
        if (I.trail[i].first >= 0)
            ForgetLookaheadsAround(static_cast<std::uint32_t>(I.trail[i].first));

    const char* ruleBase = reinterpret_cast<const char*>(ruleState.data());
    const char* ruleEnd = reinterpret_cast<const char*>(ruleState.data() + ruleState.size());
    const char* constraintBase = reinterpret_cast<const char*>(constraintState.data());
    const char* constraintEnd =
        reinterpret_cast<const char*>(constraintState.data() + constraintState.size());
    const char* supportBase = reinterpret_cast<const char*>(potentialSupport.data());
    const char* supportEnd = reinterpret_cast<const char*>(potentialSupport.data() + potentialSupport.size());
    const auto& R = prog.rules;
    const auto& K = prog.constraints;
    for (std::size_t i = undoFrom; i < undoTo; ++i) {
        const char* cell = reinterpret_cast<const char*>(undo.addressAt(i));
        if (cell >= supportBase && cell < supportEnd) {
            ForgetLookaheadsAround(static_cast<std::uint32_t>((cell - supportBase) / sizeof(std::int32_t)));
        } else if (cell >= ruleBase && cell < ruleEnd) {
            const std::uint32_t r = static_cast<std::uint32_t>((cell - ruleBase) / sizeof(RuleState));
            for (std::uint32_t j = R.start[r]; j < R.start[r + 1]; ++j)
                ForgetLookaheadsAt(R.lits[j]);
        } else if (cell >= constraintBase && cell < constraintEnd) {
            const std::uint32_t c = static_cast<std::uint32_t>((cell - constraintBase) / sizeof(ClauseState));
            for (std::uint32_t j = K.start[c]; j < K.start[c + 1]; ++j)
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
void MODEL_GENERATOR::SyncLookaheadMemo(const GINTERPRET& I)
{
    ForgetChangedLookaheads(I, memoTrailSeen, I.trail.size(), memoUndoSeen, undo.size());
    memoTrailSeen = I.trail.size();
    memoUndoSeen = undo.size();
}

// Called just before the search undoes its innermost level: every change of
// that level is about to be reverted.
void MODEL_GENERATOR::ForgetUndoneLookaheads(const GINTERPRET& I)
{
    SyncLookaheadMemo(I);
    std::size_t trailFrom = I.trail.size();
    while (trailFrom > 0 && I.trail[trailFrom - 1].first >= 0)
        --trailFrom;
    ForgetChangedLookaheads(I, trailFrom, I.trail.size(), undo.lastMark(), undo.size());
}

// After the undo: the stacks are back at the level's entry heights.
void MODEL_GENERATOR::MemoAfterUndo(const GINTERPRET& I)
{
    memoTrailSeen = I.trail.size();
    memoUndoSeen = undo.size();
}

// Keeps `counters` as the record of a consistent lookahead, watched by the
// atoms it assigned (the trail from trailFrom) and the atoms whose support
// count it changed (the undo stack from undoFrom).  Called before the
// lookahead is undone.
void MODEL_GENERATOR::RememberLookahead(std::uint32_t record, std::size_t trailFrom, std::size_t undoFrom,
                                        const GINTERPRET& I)
{
    LookaheadRecord& m = lookaheadMemo[record];
    ++m.version;
    m.valid = true;
    std::copy(std::begin(counters.k), std::end(counters.k), m.k);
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
        if (watchers.size() >= 32 && (watchers.size() & (watchers.size() - 1)) == 0)
            std::erase_if(watchers, [&](const std::pair<std::uint32_t, std::uint32_t>& w) {
                return !lookaheadMemo[w.first].valid || lookaheadMemo[w.first].version != w.second;
            });
        watchers.emplace_back(record, m.version);
    };
    for (std::size_t i = trailFrom; i < I.trail.size(); ++i)
        watch(static_cast<std::uint32_t>(I.trail[i].first));
    const std::int32_t* supportBase = potentialSupport.data();
    const std::int32_t* supportEnd = supportBase + potentialSupport.size();
    for (std::size_t i = undoFrom; i < undo.size(); ++i) {
        const auto* cell = reinterpret_cast<const std::int32_t*>(undo.addressAt(i));
        if (cell >= supportBase && cell < supportEnd)
            watch(static_cast<std::uint32_t>(cell - supportBase));
    }
}

#ifdef OSTREL_CHECKED
void MODEL_GENERATOR::VerifyLookaheadMemoFailure(std::uint32_t atom) const
{
    std::fprintf(stderr, "reused lookahead record of atom %u differs from a fresh lookahead\n", atom);
    std::abort();
}
#endif
