// Interning of the grounder's ground atoms: open addressing over atom numbers,
// arguments in one flat array (see ground_store.h).
#include "grounding/ground_store.h"

#include <algorithm>
#include <cstring>

namespace grounding {

void GroundStore::reset(size_t predicateCount, const std::vector<uint32_t>& arities)
{
    release();
    arity_ = arities;
    arity_.resize(predicateCount, 0);
    parts_.assign(predicateCount, PredicateParts());
    slots_.assignZeros(1024);
}

void GroundStore::reserve(size_t atoms, size_t arguments)
{
    records_.reserve(atoms);
    args_.reserve(arguments);
    state_.reserve(atoms);
    size_t slots = slots_.size();
    while ((atoms + 1) * 2 > slots)
        slots *= 2;
    if (slots > slots_.size())
        resizeSlots(slots);
}

void GroundStore::release()
{
    arity_.clear();
    records_.release();
    args_.release();
    state_.release();
    slots_.release();
    parts_ = {};
}

void GroundStore::releaseLookup()
{
    slots_.release();
}

uint32_t GroundStore::hashOf(uint32_t predicate, const TermCode* args) const
{
    uint64_t h = 0x9e3779b97f4a7c15ull * (predicate + 1);
    const uint32_t n = arity_[predicate];
    for (uint32_t i = 0; i < n; ++i) {
        h ^= args[i] * 0xc2b2ae3d27d4eb4full;
        h = (h << 31) | (h >> 33);
        h *= 0x9e3779b97f4a7c15ull;
    }
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 33;
    return uint32_t(h >> 32);
}

// A slot holds the atom's hash bits beside its number: a probe that meets
// another atom is mostly rejected by them without looking at the atom, and
// the slot of an atom is the low bits of the same hash, so growing the table
// reads only the table.
namespace {
inline uint64_t slotEntry(uint32_t hash, uint32_t atom)
{
    return (uint64_t(hash) << 32) | (uint64_t(atom) + 1);
}
inline uint32_t slotHash(uint64_t entry)
{
    return uint32_t(entry >> 32);
}
inline uint32_t slotAtom(uint64_t entry)
{
    return uint32_t(entry) - 1;
}
} // namespace

uint32_t GroundStore::find(uint32_t predicate, const TermCode* args) const
{
    const uint32_t h = hashOf(predicate, args);
    const size_t mask = slots_.size() - 1;
    const uint32_t n = arity_[predicate];
    for (size_t i = h & mask;; i = (i + 1) & mask) {
        const uint64_t s = slots_[i];
        if (!s)
            return NO_ATOM;
        if (slotHash(s) == h && sameAtom(slotAtom(s), predicate, args, n))
            return slotAtom(s);
    }
}

void GroundStore::resizeSlots(size_t slots)
{
    PodArray<uint64_t> old;
    old.swap(slots_);
    slots_.assignZeros(slots);
    const size_t mask = slots_.size() - 1;
    for (uint64_t s : old) {
        if (!s)
            continue;
        size_t i = slotHash(s) & mask;
        while (slots_[i])
            i = (i + 1) & mask;
        slots_[i] = s;
    }
}

uint32_t GroundStore::intern(uint32_t predicate, const TermCode* args, bool& isNew)
{
    if ((records_.size() + 1) * 2 > slots_.size())
        resizeSlots(slots_.size() * 2);
    const uint32_t h = hashOf(predicate, args);
    const size_t mask = slots_.size() - 1;
    const uint32_t n = arity_[predicate];
    size_t i = h & mask;
    for (;; i = (i + 1) & mask) {
        const uint64_t s = slots_[i];
        if (!s)
            break;
        if (slotHash(s) == h && sameAtom(slotAtom(s), predicate, args, n)) {
            isNew = false;
            return slotAtom(s);
        }
    }
    uint32_t a = uint32_t(records_.size());
    records_.push_back(AtomRecord{args_.size(), predicate, NO_ATOM});
    args_.append(args, n);
    state_.push_back(0);
    slots_[i] = slotEntry(h, a);
    isNew = true;
    return a;
}

// A key whose unsigned order is the term order: kind, then integers by value
// and everything else by table index.
static inline uint64_t orderKey(TermCode c)
{
    const int32_t kind = codeKind(c);
    if (kind == 2)
        return (uint64_t(2) << 32) | uint32_t(integerValueAt(codePayload32(c)) ^ INT32_MIN);
    if (kind == 3)
        return uint64_t(3) << 32;
    return (uint64_t(uint32_t(kind)) << 32) | codePayload32(c);
}

bool GroundStore::less(uint32_t a, uint32_t b) const
{
    uint32_t n = arityOf(a);
    const TermCode* x = argsOf(a);
    const TermCode* y = argsOf(b);
    for (uint32_t i = 0; i < n; ++i) {
        if (x[i] == y[i])
            continue;
        uint64_t kx = orderKey(x[i]), ky = orderKey(y[i]);
        if (kx != ky)
            return kx < ky;
    }
    return false;
}

namespace {
// What sortAtoms sorts: the order keys of an atom's first two arguments, and
// the atom.
struct SortRecord {
    static constexpr bool compact = false;
    uint64_t first = 0, second = 0;
    uint32_t atom = 0;

    SortRecord() = default;
    SortRecord(uint64_t first, uint64_t second, uint32_t atom) : first(first), second(second), atom(atom) {}
    bool sameKeys(const SortRecord& y) const { return first == y.first && second == y.second; }
    bool keysBefore(const SortRecord& y) const
    {
        return first != y.first ? first < y.first : second < y.second;
    }
};

// The same with the low 32 bits of both keys in one word (first above
// second), for argument positions that hold one kind each.
struct __attribute__((packed)) CompactSortRecord {
    static constexpr bool compact = true;
    uint64_t keys = 0;
    uint32_t atom = 0;

    CompactSortRecord() = default;
    CompactSortRecord(uint64_t first, uint64_t second, uint32_t atom)
        : keys((first << 32) | uint32_t(second)), atom(atom)
    {}
    bool sameKeys(const CompactSortRecord& y) const { return keys == y.keys; }
    bool keysBefore(const CompactSortRecord& y) const { return keys < y.keys; }
};
static_assert(sizeof(CompactSortRecord) == 12);
} // namespace

void GroundStore::sortAtoms(std::vector<uint32_t>& atoms) const
{
    if (atoms.size() < 2)
        return;
    const uint32_t n = arityOf(atoms[0]);
    if (n == 0)
        return;
    // Sort by the keys of the first two arguments, computed once per atom and
    // kept beside it, so that comparisons do not chase the atoms' arguments;
    // ties beyond the second argument are settled argument by argument.
    // When all first arguments are of one kind, and all second ones too (as
    // in p(1,2), p(3,1)), the low 32 bits of each key order them alike: both
    // go into one word, compared at once, and a record takes 12 bytes instead
    // of 24, which halves the memory the sort takes beside the store. The
    // compact records are tried first and given up at the first argument of
    // another kind.
    const TermCode* front = argsOf(atoms[0]);
    const int32_t firstKind = codeKind(front[0]);
    const int32_t secondKind = n > 1 ? codeKind(front[1]) : 0;
    auto sortBy = [&](auto record) {
        using Record = decltype(record);
        std::vector<Record> keyed(atoms.size());
        for (size_t i = 0; i < atoms.size(); ++i) {
            const TermCode* args = argsOf(atoms[i]);
            if (Record::compact &&
                (codeKind(args[0]) != firstKind || (n > 1 && codeKind(args[1]) != secondKind)))
                return false;
            keyed[i] = Record(orderKey(args[0]), n > 1 ? orderKey(args[1]) : 0, atoms[i]);
        }
        std::sort(keyed.begin(), keyed.end(), [this, n](const Record& x, const Record& y) {
            if (!x.sameKeys(y))
                return x.keysBefore(y);
            return n > 2 && less(x.atom, y.atom);
        });
        for (size_t i = 0; i < atoms.size(); ++i)
            atoms[i] = keyed[i].atom;
        return true;
    };
    if (!sortBy(CompactSortRecord()))
        sortBy(SortRecord());
}

} // namespace grounding
