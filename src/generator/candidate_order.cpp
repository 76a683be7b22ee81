// The lookahead's candidates kept in their order from level to level.
//
// For  a(1) v b(1).  ...  a(n) v b(n).  every level looks ahead on a(i) of
// every open pair and brings b(i) along; the records all come from the
// memo, and the level keeps the five best of about 2n entries.  Choosing
// a(k) changes the records of a(k) and b(k) only: here the level below
// evaluates those two atoms again, moves their entries in the ordered set
// and takes the first five, instead of comparing every open pair again.
//
// What an atom's evaluation reads, and how a change of it is noticed:
// - its own lookahead records (and, for a head atom it brings along that
//   has other supports, that atom's record): the memo logs every record it
//   drops;
// - its candidate flags: the candidate set logs every change;
// - its score against the threshold the kept evaluation takes: the counts
//   of nearly-unit rules and constraints are kept here from the rule and
//   constraint cells of the undo stack, with the sums the average is taken
//   from; an atom whose score crosses that threshold is evaluated again.
//   A level whose threshold differs either moves the kept evaluation to it
//   (the candidates scored between the two are evaluated again) or, where
//   fewer candidates reach it, looks ahead on just those;
// - whether an earlier atom's lookahead already brought it along (then its
//   positive literal is not looked ahead on), or brought along the atom
//   its own lookahead would: each evaluation whose answer to that changes
//   queues the later atoms that share a rule head with the atoms involved;
// - with weak constraints, the cost of the search level, which the records'
//   costs include: where the values of criterion 7 are not taken relative
//   to it, a change of it queues every atom.
// Atoms are evaluated lowest first, so every earlier atom is final when a
// later one reads it, as in the level's scan.
#include "generator/candidate_order.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstdio>
#include <cstdlib>

#include "generator/candidate_set.h"
#include "generator/propagation.h"

namespace ostrel::generator {

bool CandidateOrder::BestFirst::operator()(std::uint32_t a, std::uint32_t b) const
{
    const Entry &x = order->pool_[a], &y = order->pool_[b];
    const int v = order->keyed.compare(x.keys, y.keys);
    if (v != 0)
        return v > 0;
    return x.position > y.position;
}

CandidateOrder::CandidateOrder(const SearchProgram& program, const OccurrenceLists& lists,
                               const PropagationCore& core, const GeneratorOptions& options)
    : prog(program), lists(lists), core(core), opts(options), ordered_(BestFirst{this})
{}

bool CandidateOrder::nearlyUnitRule(std::uint32_t r) const
{
    return nearlyUnit(core.ruleState(r));
}

bool CandidateOrder::nearlyUnitConstraint(std::uint32_t c) const
{
    return nearlyUnit(core.constraintState(c));
}

// A nearly-unit rule counts for the negative literals of its head atoms and
// of its atoms under "not", and for the positive literals of its positive
// body atoms; a constraint for the positive and the negative literals of
// its atoms.
void CandidateOrder::countRule(std::uint32_t r, std::uint32_t d, bool touchAtoms)
{
    const auto& R = prog.rules;
    for (std::uint32_t i = R.start[r]; i < R.start[r + 1]; ++i) {
        const std::uint32_t a = R.lits[i];
        (i >= R.pos[r] && i < R.neg[r] ? positiveCount_ : negativeCount_)[a] += d;
        if (touchAtoms)
            touch(a);
    }
}

void CandidateOrder::countConstraint(std::uint32_t c, std::uint32_t d, bool touchAtoms)
{
    const auto& K = prog.constraints;
    for (std::uint32_t i = K.start[c]; i < K.start[c + 1]; ++i) {
        const std::uint32_t a = K.lits[i];
        (i < K.neg[c] ? positiveCount_ : negativeCount_)[a] += d;
        if (touchAtoms)
            touch(a);
    }
}

void CandidateOrder::reset(const CandidateSet& candidates, bool enabled, bool entries,
                           const KeyedOrder& order)
{
    release();
    enabled_ = enabled;
    entries_ = enabled && entries;
    if (!enabled)
        return;
    keyed = order;
    const std::uint32_t n = prog.atomCount;
    const auto& R = prog.rules;
    const auto& K = prog.constraints;
    ruleCounted_.assign(R.size(), 0);
    constraintCounted_.assign(K.size(), 0);
    positiveCount_.assign(n, 0);
    negativeCount_.assign(n, 0);
    for (std::uint32_t r = 0; r < R.size(); ++r)
        if (nearlyUnitRule(r)) {
            ruleCounted_[r] = 1;
            countRule(r, 1, false);
        }
    for (std::uint32_t c = 0; c < K.size(); ++c)
        if (nearlyUnitConstraint(c)) {
            constraintCounted_[c] = 1;
            countConstraint(c, 1, false);
        }
    score_.assign(n, 0);
    scoredFlags_.assign(n, 0);
    share_.assign(n, 0);
    scoredShare_.assign(n, 0);
    bucketAt_.assign(n, none);
    total_ = scored_ = 0;
    keptThreshold_ = 0;
    ruleStamp_.assign(R.size(), 0);
    constraintStamp_.assign(K.size(), 0);
    atomStamp_.assign(n, 0);
    stamp_ = 1;
    if (entries_) {
        queuedBits_.assign((static_cast<std::size_t>(n) + 63) / 64, 0);
        queuedWords_.assign((queuedBits_.size() + 63) / 64, 0);
        queuedCount_ = 0;
        queueLow_ = 0;
        isUnstable_.assign(n, 0);
        borrower_.assign(n, none);
        outcome_.assign(n, Outcome{});
        bringerCount_.assign(n, 0);
        bringerXor_.assign(n, 0);
    }
    for (std::uint32_t a = 0; a < n; ++a) {
        rescore(a, candidates);
        if (candidates.positive(a) || candidates.negative(a))
            push(a);
    }
    undoSeen_ = core.undo().size();
}

void CandidateOrder::stopEntries()
{
    entries_ = false;
    ordered_.clear();
    pool_.release();
    std::vector<std::uint64_t>().swap(entryCosts_);
    std::vector<std::uint32_t>().swap(free_);
    std::vector<OrderedSlots::iterator>().swap(placed_);
    std::vector<OrderedSlots::node_type>().swap(spareNodes_);
    std::vector<Outcome>().swap(outcome_);
    std::vector<std::uint32_t>().swap(bringerCount_);
    std::vector<std::uint32_t>().swap(bringerXor_);
    std::vector<std::uint32_t>().swap(dropped_);
    std::vector<std::uint64_t>().swap(queuedBits_);
    std::vector<std::uint64_t>().swap(queuedWords_);
    queuedCount_ = 0;
    std::vector<std::uint32_t>().swap(unstable_);
    std::vector<unsigned char>().swap(isUnstable_);
    std::vector<std::uint32_t>().swap(borrower_);
}

void CandidateOrder::release()
{
    enabled_ = false;
    entries_ = false;
    ordered_.clear();
    pool_.release();
    costSlots_ = 0;
    std::vector<std::uint64_t>().swap(entryCosts_);
    std::vector<std::uint32_t>().swap(free_);
    std::vector<OrderedSlots::iterator>().swap(placed_);
    std::vector<OrderedSlots::node_type>().swap(spareNodes_);
    std::vector<Outcome>().swap(outcome_);
    std::vector<std::uint32_t>().swap(bringerCount_);
    std::vector<std::uint32_t>().swap(bringerXor_);
    std::vector<unsigned char>().swap(ruleCounted_);
    std::vector<unsigned char>().swap(constraintCounted_);
    std::vector<std::uint32_t>().swap(positiveCount_);
    std::vector<std::uint32_t>().swap(negativeCount_);
    std::vector<std::uint32_t>().swap(score_);
    std::vector<unsigned char>().swap(scoredFlags_);
    std::vector<std::uint32_t>().swap(share_);
    std::vector<std::uint32_t>().swap(scoredShare_);
    std::vector<std::vector<std::uint32_t>>().swap(buckets_);
    std::vector<std::uint32_t>().swap(bucketAt_);
    std::vector<std::uint32_t>().swap(pendingRules_);
    std::vector<std::uint32_t>().swap(pendingConstraints_);
    std::vector<std::uint32_t>().swap(touched_);
    std::vector<std::uint32_t>().swap(ruleStamp_);
    std::vector<std::uint32_t>().swap(constraintStamp_);
    std::vector<std::uint32_t>().swap(atomStamp_);
    std::vector<std::uint32_t>().swap(flagChanges_);
    std::vector<std::uint32_t>().swap(dropped_);
    std::vector<std::uint64_t>().swap(queuedBits_);
    std::vector<std::uint64_t>().swap(queuedWords_);
    queuedCount_ = 0;
    std::vector<std::uint32_t>().swap(unstable_);
    std::vector<unsigned char>().swap(isUnstable_);
    std::vector<std::uint32_t>().swap(borrower_);
}

void CandidateOrder::markRule(std::uint32_t r)
{
    if (ruleStamp_[r] != stamp_) {
        ruleStamp_[r] = stamp_;
        pendingRules_.push_back(r);
    }
}

void CandidateOrder::markConstraint(std::uint32_t c)
{
    if (constraintStamp_[c] != stamp_) {
        constraintStamp_[c] = stamp_;
        pendingConstraints_.push_back(c);
    }
}

void CandidateOrder::touch(std::uint32_t a)
{
    if (atomStamp_[a] != stamp_) {
        atomStamp_[a] = stamp_;
        touched_.push_back(a);
    }
}

void CandidateOrder::readUndo(std::size_t from, std::size_t to)
{
    const UndoStack& undo = core.undo();
    for (std::size_t i = from; i < to; ++i) {
        const auto [kind, index] = core.cellOwner(undo.addressAt(i));
        if (kind == PropagationCore::CellKind::Rule)
            markRule(index);
        else if (kind == PropagationCore::CellKind::Constraint)
            markConstraint(index);
    }
}

// The cells of the level about to be undone change back: their rules and
// constraints are counted again at the next catch-up.
void CandidateOrder::beforeUndo()
{
    if (!enabled_)
        return;
    const std::size_t mark = core.undo().lastMark();
    readUndo(mark, core.undo().size());
    undoSeen_ = std::min(undoSeen_, mark);
}

void CandidateOrder::bucketRemove(std::uint32_t a)
{
    if (bucketAt_[a] == none)
        return;
    auto& bucket = buckets_[score_[a]];
    const std::uint32_t last = bucket.back();
    bucket[bucketAt_[a]] = last;
    bucketAt_[last] = bucketAt_[a];
    bucket.pop_back();
    bucketAt_[a] = none;
}

void CandidateOrder::bucketInsert(std::uint32_t a)
{
    if (score_[a] >= buckets_.size())
        buckets_.resize(score_[a] + 1);
    auto& bucket = buckets_[score_[a]];
    bucketAt_[a] = static_cast<std::uint32_t>(bucket.size());
    bucket.push_back(a);
}

// A candidate's score is what the level's scan adds up for it: the
// positive count while it is a positive candidate, the negative count while
// it is a negative one.  Its share of the total counts the positive score
// a second time when it is both (the scan adds both scores at its negative
// literal).
void CandidateOrder::rescore(std::uint32_t a, const CandidateSet& candidates)
{
    const bool positive = candidates.positive(a), negative = candidates.negative(a);
    const std::uint32_t p = positive ? positiveCount_[a] : 0, q = negative ? negativeCount_[a] : 0;
    const std::uint32_t score = p + q, share = p + (negative ? q + p : 0),
                        scoredShare = static_cast<std::uint32_t>(positive) + negative;
    total_ += static_cast<std::uint64_t>(share) - share_[a];
    scored_ += static_cast<std::uint64_t>(scoredShare) - scoredShare_[a];
    share_[a] = share;
    scoredShare_[a] = scoredShare;
    scoredFlags_[a] = static_cast<unsigned char>(positive | (negative << 1));
    const bool member = positive || negative;
    if (score != score_[a] || member != (bucketAt_[a] != none)) {
        // Whether the kept evaluation looks ahead on the atom.
        if ((score >= keptThreshold_) != (score_[a] >= keptThreshold_))
            push(a);
        bucketRemove(a);
        score_[a] = score;
        if (member)
            bucketInsert(a);
    }
}

void CandidateOrder::catchUp(const CandidateSet& candidates)
{
    readUndo(undoSeen_, core.undo().size());
    undoSeen_ = core.undo().size();
    for (const std::uint32_t r : pendingRules_) {
        const unsigned char now = nearlyUnitRule(r);
        if (now != ruleCounted_[r]) {
            ruleCounted_[r] = now;
            countRule(r, now ? 1u : static_cast<std::uint32_t>(-1), true);
        }
    }
    for (const std::uint32_t c : pendingConstraints_) {
        const unsigned char now = nearlyUnitConstraint(c);
        if (now != constraintCounted_[c]) {
            constraintCounted_[c] = now;
            countConstraint(c, now ? 1u : static_cast<std::uint32_t>(-1), true);
        }
    }
    pendingRules_.clear();
    pendingConstraints_.clear();
    for (const std::uint32_t a : flagChanges_) {
        touch(a);
        push(a);
    }
    flagChanges_.clear();
    for (const std::uint32_t a : touched_)
        rescore(a, candidates);
    touched_.clear();
    if (entries_)
        for (const std::uint32_t a : dropped_) {
            push(a);
            if (borrower_[a] != none)
                push(borrower_[a]);
        }
    dropped_.clear();
    std::size_t kept = 0;
    for (const std::uint32_t a : unstable_)
        if (isUnstable_[a]) {
            push(a);
            unstable_[kept++] = a;
        }
    unstable_.resize(kept);
    if (++stamp_ == 0) {
        std::fill(ruleStamp_.begin(), ruleStamp_.end(), 0);
        std::fill(constraintStamp_.begin(), constraintStamp_.end(), 0);
        std::fill(atomStamp_.begin(), atomStamp_.end(), 0);
        stamp_ = 1;
    }
}

std::uint32_t CandidateOrder::threshold(unsigned level)
{
    return averageScore(static_cast<std::uint32_t>(total_), static_cast<std::uint32_t>(scored_), level);
}

std::size_t CandidateOrder::countBetween(std::uint32_t low, std::uint32_t high) const
{
    std::size_t k = 0;
    for (std::uint32_t s = low; s < high && s < buckets_.size(); ++s)
        k += buckets_[s].size();
    return k;
}

void CandidateOrder::rekey(std::uint32_t threshold)
{
    const std::uint32_t low = std::min(threshold, keptThreshold_), high = std::max(threshold, keptThreshold_);
    for (std::uint32_t s = low; s < high && s < buckets_.size(); ++s)
        for (const std::uint32_t a : buckets_[s])
            push(a);
    keptThreshold_ = threshold;
}

void CandidateOrder::reaching(std::uint32_t threshold, std::vector<std::uint32_t>& out) const
{
    out.clear();
    for (std::uint32_t s = threshold; s < buckets_.size(); ++s)
        out.insert(out.end(), buckets_[s].begin(), buckets_[s].end());
    std::sort(out.begin(), out.end());
}

void CandidateOrder::enqueue(std::uint64_t& word, std::uint64_t bit, std::uint32_t a)
{
    word |= bit;
    queuedWords_[a / 4096] |= std::uint64_t{1} << (a / 64 % 64);
    ++queuedCount_;
    queueLow_ = std::min(queueLow_, a);
}

// The lowest queued atom: its word is the first not zero from the lowest
// one that may hold a queued atom.
std::uint32_t CandidateOrder::popQueue()
{
    std::size_t w = queueLow_ / 4096;
    std::uint64_t words = queuedWords_[w] & (~std::uint64_t{0} << (queueLow_ / 64 % 64));
    while (words == 0)
        words = queuedWords_[++w];
    const std::size_t at = w * 64 + static_cast<std::size_t>(std::countr_zero(words));
    std::uint64_t& word = queuedBits_[at];
    const std::uint32_t a =
        static_cast<std::uint32_t>(at * 64 + static_cast<std::size_t>(std::countr_zero(word)));
    word &= word - 1;
    if (word == 0)
        queuedWords_[w] &= ~(std::uint64_t{1} << (at % 64));
    --queuedCount_;
    queueLow_ = a;
#ifdef OSTREL_CHECKED
    // While it stays cheap: no atom below `a` is queued, every word not
    // zero has its bit, and the count is the number of atoms queued.
    if (queueVerifyWork_ < 50'000'000) {
        queueVerifyWork_ += queuedBits_.size();
        std::size_t count = 0;
        for (std::size_t i = 0; i < queuedBits_.size(); ++i) {
            const std::uint64_t bits = queuedBits_[i];
            count += static_cast<std::size_t>(std::popcount(bits));
            if ((bits != 0) != ((queuedWords_[i / 64] >> (i % 64)) & 1) ||
                (bits != 0 && i * 64 + static_cast<std::size_t>(std::countr_zero(bits)) < a)) {
                std::fprintf(stderr, "queue of atoms to evaluate is inconsistent after atom %u\n", a);
                std::abort();
            }
        }
        if (count != queuedCount_) {
            std::fprintf(stderr, "count of atoms to evaluate differs from the queue\n");
            std::abort();
        }
    }
#endif
    return a;
}

void CandidateOrder::keepQueued(std::uint32_t current)
{
    push(current);
}

void CandidateOrder::queueEvery()
{
    for (std::uint32_t a = 0; a < prog.atomCount; ++a)
        push(a);
}

void CandidateOrder::setEntryCosts(std::uint32_t atom, unsigned k, const std::uint64_t* costs)
{
    const std::size_t stride = 4 * std::size_t{costSlots_}, at = outcome_[atom].slot[k] * stride;
    if (entryCosts_.size() < at + stride)
        entryCosts_.resize(std::max(at + stride, 2 * entryCosts_.size()));
    std::copy(costs, costs + stride, entryCosts_.begin() + static_cast<std::ptrdiff_t>(at));
}

std::uint32_t CandidateOrder::allocate(const Entry& e)
{
    std::uint32_t slot;
    if (!free_.empty()) {
        slot = free_.back();
        free_.pop_back();
        pool_[slot] = e;
    } else {
        slot = static_cast<std::uint32_t>(pool_.size());
        pool_.push_back(e);
        placed_.emplace_back();
    }
    return slot;
}

void CandidateOrder::setOutcome(std::uint32_t a, const Outcome& o, const Entry* entries[3],
                                unsigned sameValues, bool stable, std::uint32_t borrowed)
{
    Outcome& mine = outcome_[a];
    if (mine.target != o.target) {
        if (mine.target != none) {
            --bringerCount_[mine.target];
            bringerXor_[mine.target] ^= a;
        }
        if (o.target != none) {
            ++bringerCount_[o.target];
            bringerXor_[o.target] ^= a;
        }
    }
    mine.target = o.target;
    mine.positiveVisit = o.positiveVisit;
    for (int k = 0; k < 3; ++k) {
        std::uint32_t& slot = mine.slot[k];
        if (sameValues & (1u << k)) {
            assert(slot != none && entries[k] && pool_[slot].position == entries[k]->position &&
                   pool_[slot].negative == entries[k]->negative &&
                   pool_[slot].literal == entries[k]->literal &&
                   pool_[slot].complement == entries[k]->complement &&
                   keyed.compare(pool_[slot].keys, entries[k]->keys) == 0);
            pool_[slot].atom = entries[k]->atom;
            continue;
        }
        // An entry whose values did not change keeps its place.
        if (slot != none && entries[k] && keyed.compare(pool_[slot].keys, entries[k]->keys) == 0) {
            pool_[slot] = *entries[k];
            continue;
        }
        // The entry leaves the order through its place; its node waits for
        // the next entry to enter (the new one, often), unless enough wait.
        if (slot != none) {
            if (spareNodes_.size() < maxSpareNodes)
                spareNodes_.push_back(ordered_.extract(placed_[slot]));
            else
                ordered_.erase(placed_[slot]);
            free_.push_back(slot);
            slot = none;
        }
        if (entries[k]) {
            slot = allocate(*entries[k]);
            if (!spareNodes_.empty()) {
                OrderedSlots::node_type node = std::move(spareNodes_.back());
                spareNodes_.pop_back();
                node.value() = slot;
                placed_[slot] = ordered_.insert(std::move(node)).position;
            } else {
                placed_[slot] = ordered_.insert(slot).first;
            }
        }
    }
    if (!stable && !isUnstable_[a])
        unstable_.push_back(a);
    isUnstable_[a] = !stable;
    if (borrowed != none)
        borrower_[borrowed] = a;
}

#ifdef OSTREL_CHECKED
void CandidateOrder::verifyBringers() const
{
    std::vector<std::uint32_t> count(outcome_.size(), 0), folded(outcome_.size(), 0);
    for (std::uint32_t a = 0; a < outcome_.size(); ++a)
        if (const std::uint32_t t = outcome_[a].target; t != none) {
            ++count[t];
            folded[t] ^= a;
        }
    if (count != bringerCount_ || folded != bringerXor_) {
        std::fprintf(stderr, "kept bringer counts differ from the outcomes' targets\n");
        std::abort();
    }
}

// The scores as the level's scan counts them, from the occurrence lists.
void CandidateOrder::verifyScores(const CandidateSet& candidates) const
{
    auto rules = [&](const AtomOccurrences& occ, std::uint32_t a) {
        std::uint32_t k = 0;
        for (const std::uint32_t *it = occ.begin(a), *itEnd = occ.end(a); it != itEnd; ++it)
            k += nearlyUnitRule(*it);
        return k;
    };
    auto constraints = [&](const AtomOccurrences& occ, std::uint32_t a) {
        std::uint32_t k = 0;
        for (const std::uint32_t *it = occ.begin(a), *itEnd = occ.end(a); it != itEnd; ++it)
            k += nearlyUnitConstraint(*it);
        return k;
    };
    std::uint32_t total = 0, scored = 0;
    for (std::uint32_t a = 0; a < prog.atomCount; ++a) {
        const std::uint32_t p = rules(lists.positiveBodyOccurrences, a) +
                                constraints(lists.positiveConstraintOccurrences, a),
                            q = rules(lists.headOccurrences, a) + rules(lists.negativeBodyOccurrences, a) +
                                constraints(lists.negativeConstraintOccurrences, a);
        const bool positive = candidates.positive(a), negative = candidates.negative(a);
        const std::uint32_t ps = positive ? p : 0, ns = negative ? q : 0;
        total += ps + (negative ? ns + ps : 0);
        scored += static_cast<std::uint32_t>(positive) + negative;
        if (ps + ns != score_[a] || (positive && p != positiveCount_[a]) ||
            (negative && q != negativeCount_[a])) {
            std::fprintf(stderr, "kept score of atom %u differs from a count\n", a);
            std::abort();
        }
    }
    if (total != static_cast<std::uint32_t>(total_) || scored != static_cast<std::uint32_t>(scored_)) {
        std::fprintf(stderr, "kept score sums differ from a count\n");
        std::abort();
    }
}
#endif

} // namespace ostrel::generator
