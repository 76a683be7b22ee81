// Where each ground atom occurs: the rules with the atom in the head, in the
// positive body and under "not", the constraints and weak constraints with
// the atom positive and under "not", and the aggregate elements over the
// atom.  Built once per generator from the flat ground program and read by
// every part of the search; only the support check's set-up reorders two of
// the lists, once, before any run.
//
// For  a :- b.  c :- not b.  :- b, d.  the lists of b are: positive body
// {rule 0}, negative body {rule 1}, positive constraint {constraint 0}.
#pragma once

#include <cstdint>
#include <vector>

#include "generator/ground_program.h"

namespace ostrel::generator {

// Lists of numbers, one per key, held flat.
struct FlatLists {
    std::vector<std::uint32_t> start, items;
    const std::uint32_t* begin(std::uint32_t k) const { return items.data() + start[k]; }
    const std::uint32_t* end(std::uint32_t k) const { return items.data() + start[k + 1]; }
    bool empty(std::uint32_t k) const { return start[k] == start[k + 1]; }
};

// One kind of occurrence list of the atoms.  All lists of one atom lie side
// by side in one store, so that an atom's handler reads one run of offsets
// and one run of items.
struct AtomOccurrences {
    static constexpr std::uint32_t KINDS = 8;
    const std::uint32_t* offsets = nullptr; // the store's offsets plus the kind
    std::uint32_t* base = nullptr;
    const std::uint32_t* begin(std::uint32_t a) const { return base + offsets[a * KINDS]; }
    const std::uint32_t* end(std::uint32_t a) const { return base + offsets[a * KINDS + 1]; }
    std::uint32_t size(std::uint32_t a) const { return offsets[a * KINDS + 1] - offsets[a * KINDS]; }
    bool empty(std::uint32_t a) const { return size(a) == 0; }
};

// The kinds of list, in the order they lie side by side in the store.
enum OccurrenceKind : std::uint32_t {
    HeadList,
    PositiveBodyList,
    NegativeBodyList,
    PositiveConstraintList,
    NegativeConstraintList,
    PositiveWeakList,
    NegativeWeakList,
    AggregateElementList,
};

// Every list of one atom, through local pointers to its offsets and to the
// store: a handler that walks several lists of the atom reads the two
// pointers once (an undo cell may alias any word, so pointers read from the
// lists' members would be read again after every counter write).
struct AtomListBounds {
    struct Range {
        const std::uint32_t *first, *last;
        const std::uint32_t* begin() const { return first; }
        const std::uint32_t* end() const { return last; }
        bool empty() const { return first == last; }
    };
    const std::uint32_t* base;
    const std::uint32_t* offsets;
    Range operator[](OccurrenceKind k) const { return {base + offsets[k], base + offsets[k + 1]}; }
    bool empty(OccurrenceKind k) const { return offsets[k] == offsets[k + 1]; }
};

class OccurrenceLists {
public:
    explicit OccurrenceLists(const SearchProgram& program);
    OccurrenceLists(const OccurrenceLists&) = delete;
    OccurrenceLists& operator=(const OccurrenceLists&) = delete;

    // Rules, constraints and weak constraints by the atom's place in them.
    AtomOccurrences headOccurrences, positiveBodyOccurrences, negativeBodyOccurrences;
    AtomOccurrences positiveConstraintOccurrences, negativeConstraintOccurrences;
    AtomOccurrences positiveWeakOccurrences, negativeWeakOccurrences;
    // Element indices over the atom, of the functions whose aggregate atoms
    // occur in some body.
    AtomOccurrences aggregateOccurrences;
    // Per function: its aggregate atoms met in bodies, in the order of rules,
    // constraints and weak constraints.
    FlatLists aggregateAtomsOf;
    std::vector<std::uint32_t> elementFunction; // per element: its function
    // Per atom: it occurs in a body, a constraint, a weak constraint or an
    // aggregate set.
    std::vector<unsigned char> inSomeBody;

    AtomListBounds of(std::uint32_t atom) const
    {
        return {items_.data(), offsets_.data() + std::size_t(atom) * AtomOccurrences::KINDS};
    }

    // Reorders the list of each atom: the rules r with front(r, atom) first,
    // most recent first (as if each were inserted at the front), the others
    // after them in their order.  firstOther[atom] is the length of the front
    // part.
    template <typename Front>
    void putInFront(AtomOccurrences& kind, std::uint32_t atoms, Front front,
                    std::vector<std::uint32_t>& firstOther);

private:
    std::vector<std::uint32_t> offsets_, items_;
};

template <typename Front>
void OccurrenceLists::putInFront(AtomOccurrences& kind, std::uint32_t atoms, Front front,
                                 std::vector<std::uint32_t>& firstOther)
{
    firstOther.assign(atoms, 0);
    std::vector<std::uint32_t> ahead, behind;
    for (std::uint32_t a = 0; a < atoms; ++a) {
        ahead.clear();
        behind.clear();
        for (const std::uint32_t *it = kind.begin(a), *itEnd = kind.end(a); it != itEnd; ++it)
            (front(*it, a) ? ahead : behind).push_back(*it);
        std::uint32_t* out = kind.base + kind.offsets[a * AtomOccurrences::KINDS];
        for (auto it = ahead.rbegin(); it != ahead.rend(); ++it)
            *out++ = *it;
        for (std::uint32_t r : behind)
            *out++ = r;
        firstOther[a] = static_cast<std::uint32_t>(ahead.size());
    }
}

} // namespace ostrel::generator
