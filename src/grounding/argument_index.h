// Argument indices and distinct-value statistics of the grounder.
//
// An index object of one predicate maps, per argument position, the value of
// that argument to the atoms that carry it, separately for each part the join
// reads: the EDB facts, the true and the undefined part of I, and, while the
// predicate's component is being grounded, the true and the undefined part of
// Delta.  Positions are built lazily, only for the arguments that the join
// looks up; the parts of I are kept current by the merge of every iteration and
// the Delta parts are emptied after it.  Each key keeps its atoms in insertion
// order, so lookups enumerate them in the order in which they became known.
//
// The statistics count, per predicate and argument position, the distinct
// argument values (by payload) among the atoms known so far; they steer the
// choice of the indexed position and the order of a body.  The counts are kept
// up to date as atoms arrive instead of being recounted for every body.
#pragma once

#include <cstdint>
#include <vector>

#include "grounding/ground_store.h"

namespace grounding {

// A set of 64-bit keys with open addressing (key 0 is stored aside).
class U64Set {
public:
    bool insert(uint64_t key); // true when new
    void clear();
    size_t size() const { return count_ + (hasZero_ ? 1 : 0); }

private:
    std::vector<uint64_t> slots_;
    size_t count_ = 0;
    bool hasZero_ = false;
};

// A hash multimap from a packed term to a chain of atom numbers.
class KeyedChains {
public:
    static constexpr uint32_t END = 0xffffffffu;
    void insert(TermCode key, uint32_t atom);
    uint32_t first(TermCode key) const; // first entry under the key, END if none
    uint32_t next(uint32_t entry) const { return entryNext_[entry]; }
    uint32_t atomAt(uint32_t entry) const { return entryAtom_[entry]; }
    void clear();
    bool empty() const { return entryAtom_.empty(); }

private:
    size_t slotOf(TermCode key) const;
    void grow();
    std::vector<TermCode> keys_;
    std::vector<uint32_t> head_, tail_; // per slot; head_ END = free slot
    std::vector<uint32_t> entryAtom_, entryNext_;
    size_t used_ = 0;
};

// The state of one argument position of an index object.
enum INDEX_ON : uint8_t { NOT_BUILT = 0, BUILT_ON_FACTS = 1, BUILT_ON_I = 2, BUILT_ON_I_AND_DELTA = 3 };

// The index object of one predicate.  Its type is fixed when it is made:
// 1 over the EDB facts, 2 over I, 3 over I and Delta (a predicate that was not
// complete when its first index was made).
struct INDEX_TYPE {
    int type = 0;
    uint32_t predicate = 0;
    uint32_t arity = 0;
    std::vector<uint8_t> states;
    std::vector<KeyedChains> parts[5]; // [part][position]; part 0: facts

    INDEX_TYPE(int type, uint32_t predicate, uint32_t arity);
    int getIndexType() const { return type; }
    bool hasPart(int part) const;
    // The chain of the key at a position of a part; END when the part or the
    // position is not there.
    uint32_t findInstancesWithKEY(TermCode key, uint32_t position, int part) const;
    const KeyedChains& chains(int part, uint32_t position) const { return parts[part][position]; }
    void insert(uint32_t position, TermCode key, uint32_t atom, int part);
    void clearDeltaParts();
};

// Distinct-value statistics per predicate and argument position.
class PredicateStatistics {
public:
    void reset(const std::vector<uint32_t>& arities);
    void release();
    bool computed(uint32_t p) const { return computed_[p]; }
    double distinctValues(uint32_t p, uint32_t i) const { return distinct_[offset_[p] + i]; }
    // Marks the predicate's values stale: computed 0 and every value 0.
    void invalidate(uint32_t p);
    void invalidateAll();
    // Copies the live counts into the values at the positions where `counted`
    // is set (the positions at which the asking atom has a variable or a
    // non-ground function term); other positions keep their value.
    void compute(uint32_t p, const std::vector<bool>& counted, const GroundStore& store);
    // Keeps the live counts of a tracked predicate current when an atom joins
    // the atoms that the statistics cover.
    void noteAtom(uint32_t p, const GroundStore& store, uint32_t atom);
    bool tracked(uint32_t p) const { return tracked_[p]; }
    // Forgets all live counts (after the interpretation was rebuilt).
    void dropTracking();
    // Invalidates the predicates whose flag is 0 among those computed since the
    // last full invalidation.
    void invalidateIncomplete(const std::vector<uint8_t>& complete);

private:
    std::vector<uint8_t> computed_;
    std::vector<size_t> offset_;
    std::vector<double> distinct_;
    std::vector<uint32_t> arity_;
    std::vector<uint8_t> tracked_;
    std::vector<U64Set> seen_;        // per predicate: (position, payload) pairs
    std::vector<uint32_t> liveCount_; // per predicate and position
    std::vector<uint32_t> inUse_;     // predicates computed since the last full invalidation
    std::vector<uint8_t> listed_;
};

} // namespace grounding
