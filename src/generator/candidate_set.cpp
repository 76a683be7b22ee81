// The lookahead's candidate atoms, kept from one search level to the next.
//
// For  a(1) v b(1).  ...  a(n) v b(n).  level k of a descent has n - k + 1
// open pairs; choosing a(k) satisfies the k-th rule, which removes a(k) and
// b(k) from the set: the level below reads two trail entries and a few undo
// cells instead of passing over the k decided pairs.
//
// The set is exact for the state at the heights trailSeen_ and undoSeen_ of
// the trail and the undo stack, with every change since logged above them.
// A lookahead pops what it pushed, which leaves that state as it was.  When
// the search undoes a level, the changes of the set made by the syncs that
// read only that level's entries are reverted from their own log; where a
// sync also read entries from below the level (changes made at the level
// above after its last sync), the atoms of the level's entries wait in
// `pending_` for the next sync instead.
#include "generator/candidate_set.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstdlib>

#include "generator/propagation.h"

namespace ostrel::generator {

CandidateSet::CandidateSet(const SearchProgram& program, const OccurrenceLists& lists,
                           const GroundComponents& components, const PropagationCore& core,
                           const GeneratorOptions& options)
    : prog(program), lists(lists), components(components), core(core), opts(options)
{}

bool CandidateSet::positiveCondition(std::uint32_t a) const
{
    if (opts.negPTs && opts.aggregatesPresent && prog.isAggregate(a))
        return components.aggregateInOwnCycle(a);
    for (const std::uint32_t *it = lists.headOccurrences.begin(a), *itEnd = lists.headOccurrences.end(a);
         it != itEnd; ++it) {
        const RuleState& s = core.ruleState(*it);
        if (s.satisfied != 0)
            continue;
        if (opts.negPTs ? s.undefinedPositive == 0 && s.undefinedNegative == 0 : positiveBodyHolds(s))
            return true;
    }
    return false;
}

bool CandidateSet::negativeCondition(std::uint32_t a) const
{
    for (const std::uint32_t *it = lists.negativeBodyOccurrences.begin(a),
                             *itEnd = lists.negativeBodyOccurrences.end(a);
         it != itEnd; ++it) {
        const RuleState& s = core.ruleState(*it);
        if (s.satisfied == 0 && s.undefinedPositive == 0)
            return true;
    }
    return false;
}

void CandidateSet::reset(const GINTERPRET& I, bool enabled)
{
    release();
    enabled_ = enabled;
    if (!enabled)
        return;
    const std::uint32_t n = prog.atomCount;
    flags_.assign(n, 0);
    words_.assign((n + 63) / 64, 0);
    summary_.assign((words_.size() + 63) / 64, 0);
    atomStamp_.assign(n, 0);
    ruleStamp_.assign(prog.rules.size(), 0);
    stampNow_ = 1;
    for (std::uint32_t a = 0; a < n; ++a)
        evaluate(a, I, false);
    trailSeen_ = I.trail.size();
    undoSeen_ = core.undo().size();
}

void CandidateSet::release()
{
    enabled_ = false;
    flagLog_ = nullptr;
    std::vector<unsigned char>().swap(flags_);
    std::vector<std::uint64_t>().swap(words_);
    std::vector<std::uint64_t>().swap(summary_);
    std::vector<std::uint32_t>().swap(pending_);
    std::vector<std::uint32_t>().swap(atomStamp_);
    std::vector<std::uint32_t>().swap(ruleStamp_);
    std::vector<std::pair<std::uint32_t, unsigned char>>().swap(changes_);
    std::vector<SyncRecord>().swap(syncs_);
    std::vector<std::uint32_t>().swap(pendingTaken_);
}

unsigned char CandidateSet::flagsOf(std::uint32_t a, const GINTERPRET& I) const
{
    unsigned char f = 0;
    if (I.truth[a] == TV_UNDEFINED) {
        if (positiveCondition(a))
            f |= positiveFlag;
        if (opts.negPTs && negativeCondition(a))
            f |= negativeFlag;
    }
    return f;
}

void CandidateSet::evaluate(std::uint32_t a, const GINTERPRET& I, bool log)
{
    const unsigned char f = flagsOf(a, I);
    if (f == flags_[a])
        return;
    if (log)
        changes_.emplace_back(a, flags_[a]);
    setFlags(a, f);
}

void CandidateSet::setFlags(std::uint32_t a, unsigned char f)
{
    flags_[a] = f;
    if (flagLog_)
        flagLog_->push_back(a);
    const std::uint32_t w = a >> 6;
    const std::uint64_t bit = std::uint64_t{1} << (a & 63);
    if (f != 0) {
        words_[w] |= bit;
        summary_[w >> 6] |= std::uint64_t{1} << (w & 63);
    } else {
        words_[w] &= ~bit;
        if (words_[w] == 0)
            summary_[w >> 6] &= ~(std::uint64_t{1} << (w & 63));
    }
}

std::uint32_t CandidateSet::next(std::uint32_t a) const
{
    if (a >= prog.atomCount)
        return none;
    std::uint32_t w = a >> 6;
    if (const std::uint64_t bits = words_[w] & (~std::uint64_t{0} << (a & 63)))
        return (w << 6) + static_cast<std::uint32_t>(std::countr_zero(bits));
    // The next non-empty word, from the summary.
    ++w;
    std::uint32_t s = w >> 6;
    if (s >= summary_.size())
        return none;
    std::uint64_t sb = summary_[s] & (~std::uint64_t{0} << (w & 63));
    while (sb == 0) {
        if (++s >= summary_.size())
            return none;
        sb = summary_[s];
    }
    w = (s << 6) + static_cast<std::uint32_t>(std::countr_zero(sb));
    return (w << 6) + static_cast<std::uint32_t>(std::countr_zero(words_[w]));
}

void CandidateSet::markAtom(std::uint32_t a)
{
    if (atomStamp_[a] == stampNow_)
        return;
    atomStamp_[a] = stampNow_;
    pending_.push_back(a);
}

// A rule's counters decide the positive condition of its head atoms and
// the negative condition of the atoms under "not" in its body.
void CandidateSet::markRule(std::uint32_t r)
{
    if (ruleStamp_[r] == stampNow_)
        return;
    ruleStamp_[r] = stampNow_;
    const auto& R = prog.rules;
    for (std::uint32_t i = R.start[r]; i < R.pos[r]; ++i)
        markAtom(R.lits[i]);
    if (opts.negPTs)
        for (std::uint32_t i = R.neg[r]; i < R.start[r + 1]; ++i)
            markAtom(R.lits[i]);
}

void CandidateSet::markTrail(const GINTERPRET& I, std::size_t from, std::size_t to)
{
    for (std::size_t i = from; i < to; ++i)
        if (I.trail[i].first >= 0)
            markAtom(static_cast<std::uint32_t>(I.trail[i].first));
}

void CandidateSet::markUndo(std::size_t from, std::size_t to)
{
    const UndoStack& undo = core.undo();
    for (std::size_t i = from; i < to; ++i) {
        const auto [kind, index] = core.cellOwner(undo.addressAt(i));
        if (kind == PropagationCore::CellKind::Rule)
            markRule(index);
    }
}

void CandidateSet::sync(const GINTERPRET& I)
{
    const std::size_t trailNow = I.trail.size(), undoNow = core.undo().size();
    if (pending_.empty() && trailNow == trailSeen_ && undoNow == undoSeen_)
        return;
    syncs_.push_back({trailSeen_, undoSeen_, changes_.size(), pendingTaken_.size()});
    pendingTaken_.insert(pendingTaken_.end(), pending_.begin(), pending_.end());
    markTrail(I, trailSeen_, trailNow);
    markUndo(undoSeen_, undoNow);
    for (const std::uint32_t a : pending_)
        evaluate(a, I, true);
    pending_.clear();
    trailSeen_ = trailNow;
    undoSeen_ = undoNow;
    if (++stampNow_ == 0) {
        std::fill(atomStamp_.begin(), atomStamp_.end(), 0);
        std::fill(ruleStamp_.begin(), ruleStamp_.end(), 0);
        stampNow_ = 1;
    }
#ifdef OSTREL_CHECKED
    verify(I);
#endif
}

// The level's entries under the synced heights are reverted.  The changes
// of the syncs that read nothing below the level are undone from the log;
// the atoms of the level's entries that a sync read together with entries
// below it are evaluated again at the next sync.  Entries above the synced
// heights were never read; reverting them restores the state the set
// describes.
void CandidateSet::beforeUndo(const GINTERPRET& I)
{
    if (!enabled_)
        return;
    std::size_t trailMark = I.trail.size();
    while (trailMark > 0 && I.trail[trailMark - 1].first >= 0)
        --trailMark;
    // The level's marker entry goes with it.
    if (trailMark > 0)
        --trailMark;
    const std::size_t undoMark = core.undo().lastMark();
    while (!syncs_.empty() && syncs_.back().trailFrom >= trailMark && syncs_.back().undoFrom >= undoMark) {
        const SyncRecord& sync = syncs_.back();
        for (std::size_t i = changes_.size(); i-- > sync.changesFrom;)
            setFlags(changes_[i].first, changes_[i].second);
        changes_.resize(sync.changesFrom);
        for (std::size_t i = sync.pendingFrom; i < pendingTaken_.size(); ++i)
            markAtom(pendingTaken_[i]);
        pendingTaken_.resize(sync.pendingFrom);
        trailSeen_ = sync.trailFrom;
        undoSeen_ = sync.undoFrom;
        syncs_.pop_back();
    }
    if (trailSeen_ > trailMark) {
        markTrail(I, trailMark, trailSeen_);
        trailSeen_ = trailMark;
    }
    if (undoSeen_ > undoMark) {
        markUndo(undoMark, undoSeen_);
        undoSeen_ = undoMark;
    }
}

#ifdef OSTREL_CHECKED
void CandidateSet::verify(const GINTERPRET& I)
{
    // Every sync of a small program; of a large one, until the budget is
    // spent.
    constexpr std::uint64_t budget = 50'000'000;
    if (verifiedAtoms > budget)
        return;
    verifiedAtoms += prog.atomCount;
    for (std::uint32_t a = 0; a < prog.atomCount; ++a) {
        const unsigned char f = flagsOf(a, I);
        const bool member = (words_[a >> 6] >> (a & 63)) & 1;
        const bool wordListed = (summary_[a >> 12] >> ((a >> 6) & 63)) & 1;
        if (f != flags_[a] || member != (f != 0) || (member && !wordListed)) {
            std::fprintf(stderr, "kept candidate set differs from a full scan at atom %u\n", a);
            std::abort();
        }
    }
}
#endif

} // namespace ostrel::generator
