// Hash multimaps of the argument indices and the live distinct-value counts
// (see argument_index.h).
#include "grounding/argument_index.h"

#include "representation/storage.h"

namespace grounding {

using ostrel_hash::mix;

// Open addressing with linear probing. A slot holding 0 is free, which is why key 0 lives in a
// flag and never enters the table.
bool U64Set::insert(uint64_t key)
{
    if (key == 0) {
        bool isNew = !hasZero_;
        hasZero_ = true;
        return isNew;
    }
    // Growing before the probe keeps at least half of the slots free, so every probe loop meets a
    // free one and ends. With 16 slots and 8 keys, (8 + 1) * 2 = 18 exceeds 16 and the table
    // doubles to 32. Sizes stay powers of two, as the mask requires.
    if ((count_ + 1) * 2 > slots_.size()) {
        std::vector<uint64_t> old;
        old.swap(slots_);
        slots_.assign(old.empty() ? 16 : old.size() * 2, 0);
        size_t mask = slots_.size() - 1;
        for (uint64_t k : old) {
            if (!k)
                continue;
            size_t i = mix(k) & mask;
            while (slots_[i])
                i = (i + 1) & mask;
            slots_[i] = k;
        }
    }
    size_t mask = slots_.size() - 1;
    size_t i = mix(key) & mask;
    while (slots_[i]) {
        if (slots_[i] == key)
            return false;
        i = (i + 1) & mask;
    }
    slots_[i] = key;
    ++count_;
    return true;
}

void U64Set::clear()
{
    slots_ = {};
    count_ = 0;
    hasZero_ = false;
}

// Returns the slot holding the key, or the free slot where it would go. The table must not be
// empty. Occupancy is read from head_ rather than keys_, so a key of 0 is valid and keys left
// behind by clear() are ignored.
size_t KeyedChains::slotOf(TermCode key) const
{
    size_t mask = keys_.size() - 1;
    size_t i = mix(key) & mask;
    while (head_[i] != END && keys_[i] != key)
        i = (i + 1) & mask;
    return i;
}

// Only the slot arrays are rebuilt. Entries keep their numbers, so the chains move by copying head
// and tail.
void KeyedChains::grow()
{
    std::vector<TermCode> oldKeys;
    std::vector<uint32_t> oldHead, oldTail;
    oldKeys.swap(keys_);
    oldHead.swap(head_);
    oldTail.swap(tail_);
    size_t n = oldKeys.empty() ? 16 : oldKeys.size() * 2;
    keys_.assign(n, 0);
    head_.assign(n, END);
    tail_.assign(n, END);
    for (size_t j = 0; j < oldKeys.size(); ++j) {
        if (oldHead[j] == END)
            continue;
        size_t i = slotOf(oldKeys[j]);
        keys_[i] = oldKeys[j];
        head_[i] = oldHead[j];
        tail_[i] = oldTail[j];
    }
}

void KeyedChains::insert(TermCode key, uint32_t atom)
{
    // The load counts distinct keys, not entries: a thousand atoms under one key occupy one slot.
    if ((used_ + 1) * 2 > keys_.size())
        grow();
    uint32_t e = uint32_t(entryAtom_.size());
    entryAtom_.push_back(atom);
    entryNext_.push_back(END);
    size_t i = slotOf(key);
    if (head_[i] == END) {
        keys_[i] = key;
        head_[i] = tail_[i] = e;
        ++used_;
    } else {
        // Appending at the tail keeps insertion order without walking the chain. The same atom
        // inserted twice appears twice.
        entryNext_[tail_[i]] = e;
        tail_[i] = e;
    }
}

uint32_t KeyedChains::first(TermCode key) const
{
    // Without slots the mask in slotOf() would wrap around and the probe would read out of bounds.
    if (keys_.empty())
        return END;
    return head_[slotOf(key)];
}

void KeyedChains::clear()
{
    // Emptied after every iteration: release the memory when the table grew far
    // beyond what it holds, so that clearing stays proportional to the contents.
    if (keys_.size() > 64 && keys_.size() > 8 * used_) {
        keys_ = {};
        head_ = {};
        tail_ = {};
    } else {
        // Resetting the heads is enough: insert() rewrites key and tail when it claims a free
        // slot.
        std::fill(head_.begin(), head_.end(), END);
    }
    entryAtom_.clear();
    entryNext_.clear();
    used_ = 0;
}

INDEX_TYPE::INDEX_TYPE(int t, uint32_t p, uint32_t n) : type(t), predicate(p), arity(n)
{
    states.assign(n, NOT_BUILT);
    for (auto& part : parts)
        part.resize(n);
}

bool INDEX_TYPE::hasPart(int part) const
{
    switch (type) {
    case 1:
        return true; // the facts' index ignores the part
    case 2:
        return part == 1 || part == 2;
    case 3:
        return part >= 1 && part <= 4;
    }
    return false;
}

uint32_t INDEX_TYPE::findInstancesWithKEY(TermCode key, uint32_t position, int part) const
{
    if (!hasPart(part) || position >= arity)
        return KeyedChains::END;
    // A type 1 index keeps its single set of chains in part 0, whichever part is asked for;
    // insert() redirects the same way.
    if (type == 1)
        part = 0;
    return parts[part][position].first(key);
}

void INDEX_TYPE::insert(uint32_t position, TermCode key, uint32_t atom, int part)
{
    if (!hasPart(part) || position >= arity)
        return;
    if (type == 1)
        part = 0;
    parts[part][position].insert(key, atom);
}

void INDEX_TYPE::clearDeltaParts()
{
    for (int part = 3; part <= 4; ++part)
        for (auto& c : parts[part])
            c.clear();
    for (auto& s : states)
        if (s == BUILT_ON_I_AND_DELTA)
            s = BUILT_ON_I;
}

void PredicateStatistics::reset(const std::vector<uint32_t>& arities)
{
    arity_ = arities;
    size_t n = arities.size();
    computed_.assign(n, 0);
    // Prefix sums flatten the positions of all predicates into one array: arities 2, 0, 3 give
    // offsets 0, 2, 2, 5, so position 1 of predicate 2 is element 3.
    offset_.assign(n + 1, 0);
    for (size_t p = 0; p < n; ++p)
        offset_[p + 1] = offset_[p] + arities[p];
    distinct_.assign(offset_[n], 0.0);
    liveCount_.assign(offset_[n], 0);
    tracked_.assign(n, 0);
    seen_.assign(n, U64Set());
    inUse_.clear();
    listed_.assign(n, 0);
}

void PredicateStatistics::release()
{
    computed_ = {};
    offset_ = {};
    distinct_ = {};
    arity_ = {};
    tracked_ = {};
    seen_ = {};
    liveCount_ = {};
    inUse_ = {};
    listed_ = {};
}

// The live counts survive, so the next compute() of a tracked predicate needs no rescan.
void PredicateStatistics::invalidate(uint32_t p)
{
    computed_[p] = 0;
    for (size_t i = offset_[p]; i < offset_[p + 1]; ++i)
        distinct_[i] = 0.0;
}

void PredicateStatistics::invalidateAll()
{
    for (uint32_t p : inUse_) {
        invalidate(p);
        listed_[p] = 0;
    }
    inUse_.clear();
}

// The predicates stay in inUse_ and listed_, so a later compute() does not list them twice.
void PredicateStatistics::invalidateIncomplete(const std::vector<uint8_t>& complete)
{
    for (uint32_t p : inUse_)
        if (!complete[p])
            invalidate(p);
}

void PredicateStatistics::noteAtom(uint32_t p, const GroundStore& store, uint32_t atom)
{
    const TermCode* args = store.argsOf(atom);
    // Position and payload share one key, the position in the upper half, so equal values at
    // different positions count separately. Repeated atoms change nothing.
    for (uint32_t i = 0; i < arity_[p]; ++i)
        if (seen_[p].insert((uint64_t(i) << 32) | codePayload32(args[i])))
            ++liveCount_[offset_[p] + i];
}

void PredicateStatistics::compute(uint32_t p, const std::vector<bool>& counted, const GroundStore& store)
{
    computed_[p] = 1;
    if (!listed_[p]) {
        listed_[p] = 1;
        inUse_.push_back(p);
    }
    if (!tracked_[p]) {
        // Start counting: every atom the statistics cover, once.  From now on the
        // arrivals are counted one by one (noteAtom).
        tracked_[p] = 1;
        const PredicateParts& parts = store.parts(p);
        for (uint32_t a : parts.facts)
            noteAtom(p, store, a);
        // An entry of an undefined list may have lost its state bit, so the bit decides whether it
        // counts.
        for (uint32_t a : parts.iUndefined)
            if (store.state(a) & IN_I_UNDEFINED)
                noteAtom(p, store, a);
        for (uint32_t a : parts.iTrue)
            noteAtom(p, store, a);
        for (uint32_t a : parts.deltaUndefined)
            if (store.state(a) & IN_DELTA_UNDEFINED)
                noteAtom(p, store, a);
        for (uint32_t a : parts.deltaTrue)
            noteAtom(p, store, a);
    }
    // The count is added, which amounts to a copy only while the value is 0, as invalidate()
    // leaves it.
    for (uint32_t i = 0; i < arity_[p]; ++i)
        if (i < counted.size() && counted[i])
            distinct_[offset_[p] + i] += double(liveCount_[offset_[p] + i]);
}

void PredicateStatistics::dropTracking()
{
    // Flags, seen pairs and counts must go together: with old pairs kept, noteAtom() would take
    // returning values for known and leave their counts at 0. The next compute() rescans the
    // store.
    std::fill(tracked_.begin(), tracked_.end(), 0);
    for (auto& s : seen_)
        s.clear();
    std::fill(liveCount_.begin(), liveCount_.end(), 0);
}

} // namespace grounding
