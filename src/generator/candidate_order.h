// The lookahead's candidates kept in their order from level to level.
//
// A level scores every candidate, looks ahead on those that reach the
// average score and keeps the best few.  Where the lookahead's records
// come from the memo, a candidate whose records, flags, score and
// neighbours did not change since the last level gives the same entries
// in the same place: CandidateOrder keeps every entry of the last
// evaluation in one ordered set, with the score sums the average needs,
// and a level evaluates again only the atoms something changed for.
#pragma once

#include <cstdint>
#include <set>
#include <vector>

#include "generator/flat_stack.h"
#include "generator/generator_options.h"
#include "generator/ground_program.h"
#include "generator/heuristic_criteria.h"
#include "generator/occurrence_lists.h"
#include "representation/search_interpretation.h"

namespace ostrel::generator {

class PropagationCore;
class CandidateSet;

// The score a candidate must reach to be looked ahead on: the average of
// the candidates' scores (`total` over `scored` shares), at least 1 where
// some candidate scores; every candidate at `level` 1.
inline std::uint32_t averageScore(std::uint32_t total, std::uint32_t scored, unsigned level)
{
    if (scored == 0 || level == 1)
        return 0;
    if (total > 0 && total < scored)
        return 1;
    return total / scored;
}

class CandidateOrder {
public:
    static constexpr std::uint32_t none = UINT32_MAX;

    // One candidate entry: the values it is ordered by, its place in the
    // level's scan (3 * atom: the positive literal, + 1: the other head atom
    // it brings along, + 2: the negative literal) and its two records.
    struct Entry {
        KeyedOrder::Keys keys{};
        std::uint32_t position = 0;
        std::uint32_t atom = 0;
        bool negative = false;
        PropagationCounts literal, complement;
    };
    // What the evaluation of an atom gave: its entries (slots into the
    // pool, none where absent), whether its positive literal was looked
    // ahead on and the head atom its positive lookahead brought along.
    struct Outcome {
        std::uint32_t slot[3] = {none, none, none};
        std::uint32_t target = none;
        bool positiveVisit = false;
    };

    CandidateOrder(const SearchProgram& program, const OccurrenceLists& lists, const PropagationCore& core,
                   const GeneratorOptions& options);

    // At the start of a search (`enabled`: the scores are kept; `entries`:
    // the entries too, every candidate to evaluate) and at the end of a run.
    void reset(const CandidateSet& candidates, bool enabled, bool entries, const KeyedOrder& order);
    void release();
    bool enabled() const { return enabled_; }
    bool entriesKept() const { return entries_; }
    // The entries are dropped for the rest of the run; the scores stay.
    void stopEntries();

    // With cost records (`slots` sums each; after reset): every entry keeps
    // the cost records of its two lookaheads beside the pool, as
    // setEntryCosts gives them.
    void keepCosts(std::uint32_t slots) { costSlots_ = slots; }
    std::uint32_t costSlots() const { return costSlots_; }
    // The costs of the entry that setOutcome just put in the atom's slot
    // k: the cost and the satisfied weights of its literal's record, then
    // of its complement's (costSlots sums each).
    void setEntryCosts(std::uint32_t atom, unsigned k, const std::uint64_t* costs);
    const std::uint64_t* entryCosts(std::uint32_t slot) const
    {
        return entryCosts_.data() + slot * (4 * std::size_t{costSlots_});
    }
    // Every atom is evaluated again: the values of every entry may have
    // changed (a cost criterion reads the cost of the search level).
    void queueEvery();

    // Logs the flags the candidate set changed and the records the memo
    // dropped (atom of each).
    std::vector<std::uint32_t>* flagLog() { return enabled_ ? &flagChanges_ : nullptr; }
    std::vector<std::uint32_t>* dropLog() { return entries_ ? &dropped_ : nullptr; }

    // Catches up with the rule counters changed since the last call and
    // the logs: the score sums are exact afterwards, and every atom whose
    // evaluation may differ is queued.  `threshold` must follow.
    void catchUp(const CandidateSet& candidates);
    // The average score a candidate must reach: `level` 1 takes every
    // candidate.
    std::uint32_t threshold(unsigned level);
    // The scores of the atom's two literals as of the last catch-up (0 for
    // a literal that was no candidate then).
    std::uint32_t positiveScore(std::uint32_t atom) const
    {
        return (scoredFlags_[atom] & 1) ? positiveCount_[atom] : 0;
    }
    std::uint32_t negativeScore(std::uint32_t atom) const
    {
        return (scoredFlags_[atom] & 2) ? negativeCount_[atom] : 0;
    }
    std::uint32_t score(std::uint32_t atom) const { return score_[atom]; }
    // The threshold the kept evaluation takes, and a change of it: the
    // candidates whose score lies between the two are queued.
    std::uint32_t keptThreshold() const { return keptThreshold_; }
    void rekey(std::uint32_t threshold);
    // The number of candidates whose score lies in [low, high).
    std::size_t countBetween(std::uint32_t low, std::uint32_t high) const;
    // The candidates whose score reaches `threshold`, in atom order.
    void reaching(std::uint32_t threshold, std::vector<std::uint32_t>& out) const;
    // Just before the search undoes its innermost level.
    void beforeUndo();

    // The queue of atoms to evaluate, lowest first.
    bool queueEmpty() const { return queuedCount_ == 0; }
    std::uint32_t popQueue();
    void push(std::uint32_t atom)
    {
        if (!entries_)
            return;
        std::uint64_t& word = queuedBits_[atom / 64];
        const std::uint64_t bit = std::uint64_t{1} << (atom % 64);
        if (!(word & bit))
            enqueue(word, bit, atom);
    }
    // After a failed evaluation the queued atoms wait for the next level.
    void keepQueued(std::uint32_t current);
    // The atom's outcome; its record dependency on another atom's
    // lookahead (the head atom it brought along, looked ahead on its own).
    const Outcome& outcome(std::uint32_t atom) const { return outcome_[atom]; }
    bool stable(std::uint32_t atom) const { return !isUnstable_[atom]; }
    // `sameValues`: bit k when entry k has the values and records of the
    // entry in the atom's slot k, so that only its atom may differ (only
    // the atom of such an entry is read; the checked build compares the
    // rest).
    void setOutcome(std::uint32_t atom, const Outcome& o, const Entry* entries[3], unsigned sameValues,
                    bool stable, std::uint32_t borrowed);
    // How many atoms have this atom as their outcome's target, and the
    // exclusive or of those atoms: the one atom itself when there is one.
    std::uint32_t bringerCount(std::uint32_t atom) const { return bringerCount_[atom]; }
    std::uint32_t bringerXor(std::uint32_t atom) const { return bringerXor_[atom]; }

    // Best first: the better values, then the later place in the scan
    // (a candidate goes before the entries it equals).
    struct BestFirst {
        const CandidateOrder* order;
        bool operator()(std::uint32_t a, std::uint32_t b) const;
    };
    using OrderedSlots = std::set<std::uint32_t, BestFirst>;
    // Every entry, best first.
    const OrderedSlots& ordered() const { return ordered_; }
    const Entry& entry(std::uint32_t slot) const { return pool_[slot]; }

#ifdef OSTREL_CHECKED
    // Compares the score sums with a count over every atom.
    void verifyScores(const CandidateSet& candidates) const;
    // Compares the bringer counts with the outcomes' targets.
    void verifyBringers() const;
#endif

private:
    bool nearlyUnitRule(std::uint32_t r) const;
    bool nearlyUnitConstraint(std::uint32_t c) const;
    // Adds d (1 or -1 as an unsigned) to the counts of the atoms of rule r
    // or constraint c; `touchAtoms`: their scores are computed again at the
    // catch-up.
    void countRule(std::uint32_t r, std::uint32_t d, bool touchAtoms);
    void countConstraint(std::uint32_t c, std::uint32_t d, bool touchAtoms);
    void markRule(std::uint32_t r);
    void markConstraint(std::uint32_t c);
    void touch(std::uint32_t atom);
    void readUndo(std::size_t from, std::size_t to);
    // The atom's score from its counts and flags, and what it adds to the
    // sums.
    void rescore(std::uint32_t atom, const CandidateSet& candidates);
    void bucketRemove(std::uint32_t atom);
    void bucketInsert(std::uint32_t atom);
    std::uint32_t allocate(const Entry& e);
    // Queues an atom that is not queued: `bit` of `word` is its own.
    void enqueue(std::uint64_t& word, std::uint64_t bit, std::uint32_t atom);

    const SearchProgram& prog;
    const OccurrenceLists& lists;
    const PropagationCore& core;
    const GeneratorOptions& opts;
    bool enabled_ = false, entries_ = false;
    KeyedOrder keyed;

    // Nearly-unit rules and constraints as counted, and per atom the
    // number of them its positive and negative literal would bring down
    // to one open literal.
    std::vector<unsigned char> ruleCounted_, constraintCounted_;
    std::vector<std::uint32_t> positiveCount_, negativeCount_;
    // Per atom: its score as counted, its share of the sums; the sums.
    std::vector<std::uint32_t> score_, share_, scoredShare_;
    std::vector<unsigned char> scoredFlags_;
    std::uint64_t total_ = 0, scored_ = 0;
    // Candidates by score, for the atoms a new threshold passes over.
    std::vector<std::vector<std::uint32_t>> buckets_;
    std::vector<std::uint32_t> bucketAt_;
    std::uint32_t keptThreshold_ = 0;

    std::size_t undoSeen_ = 0;
    std::vector<std::uint32_t> pendingRules_, pendingConstraints_, touched_;
    std::vector<std::uint32_t> ruleStamp_, constraintStamp_, atomStamp_;
    std::uint32_t stamp_ = 1;
    std::vector<std::uint32_t> flagChanges_, dropped_;

    // The atoms to evaluate, each atom once: a bit per atom, and a bit per
    // word of those that is set when the word is not zero, so that the
    // lowest is found by a short walk over the second (each of its words
    // covers 4096 atoms).  No atom below queueLow_ is queued.
    std::vector<std::uint64_t> queuedBits_, queuedWords_;
    std::size_t queuedCount_ = 0;
    std::uint32_t queueLow_ = 0;
#ifdef OSTREL_CHECKED
    std::uint64_t queueVerifyWork_ = 0;
#endif
    // Atoms whose entries rest on a lookahead the memo did not keep:
    // evaluated at every level.
    std::vector<std::uint32_t> unstable_;
    std::vector<unsigned char> isUnstable_;
    // The atom whose entry borrowed this atom's own lookahead.
    std::vector<std::uint32_t> borrower_;

    std::vector<Outcome> outcome_;
    // Per atom: the atoms whose outcome targets it, counted and folded by
    // exclusive or, so that "brought along by an earlier atom" needs no walk
    // over the atoms sharing a head with it unless two or more target it.
    std::vector<std::uint32_t> bringerCount_, bringerXor_;
    // The entries by slot; a deep search keeps many, and the pool grows
    // without a copy of them.
    FlatStack<Entry> pool_;
    std::vector<std::uint32_t> free_;
    std::uint32_t costSlots_ = 0;
    std::vector<std::uint64_t> entryCosts_;
    OrderedSlots ordered_;
    // Per slot in the order: its place there.
    std::vector<OrderedSlots::iterator> placed_;
    // Nodes of entries that left the order, for the next entries to enter:
    // a few, so that a level that drops many entries frees their memory.
    static constexpr std::size_t maxSpareNodes = 64;
    std::vector<OrderedSlots::node_type> spareNodes_;
};

} // namespace ostrel::generator
