// Ground atoms and their interning.
//
// A `GATOM` is a ground atom reduced to a 32-bit number: its index in the
// program-wide ground-atom table.  `GATOM(atom)` interns: an atom seen before
// gets its old index, a new one the next index (the table's size).  The
// driver freezes the table after grounding (`freezeGroundAtoms`), so that the
// number of ground atoms, which the ground program carries from then on, can
// size every per-atom array of the model generator; interning a *new* atom
// after the freeze is the internal error "freeze violation" (status 99).  Interning an atom that is
// already present stays allowed.
//
// `groundAtomByIndex[i]` is the ATOM of ground atom i; the reference stays
// valid for the whole run.  Ground atoms compare and hash by their index.
//
// Layout: the atoms live in chunked storage (24 bytes each, never moving);
// argument lists longer than two live in a shared arena; a flat open-
// addressing index of atom numbers with hash fingerprints finds an atom by
// content in one probe.  Ten million atoms of arity two take about 370 MB.
#ifndef OSTREL_REPRESENTATION_GATOM_H
#define OSTREL_REPRESENTATION_GATOM_H

#include <cstdint>
#include <iosfwd>
#include <optional>

#include "representation/atom.h"
#include "representation/storage.h"

class GATOM {
public:
    GATOM() = default;
    explicit GATOM(uint32_t groundAtomIndex) : index(groundAtomIndex) {}
    // Interns the atom (see above).
    explicit GATOM(const ATOM& atom);

    uint32_t getIndex() const { return index; }
    const ATOM& getAtom() const;
    uint32_t getPredicate() const { return getAtom().getPredicate(); }
    bool isAggregate() const { return getAtom().isAggregate(); }

    friend bool operator==(GATOM a, GATOM b) { return a.index == b.index; }
    friend bool operator!=(GATOM a, GATOM b) { return a.index != b.index; }
    friend bool operator<(GATOM a, GATOM b) { return a.index < b.index; }

private:
    uint32_t index = 0;
};

inline int compare(GATOM a, GATOM b)
{
    return a.getIndex() < b.getIndex() ? -1 : a.getIndex() > b.getIndex() ? 1 : 0;
}

struct GATOM_hasher {
    uint64_t operator()(GATOM a) const { return ostrel_hash::mix(a.getIndex()); }
};

// Writes the ground atom's ATOM (text.cpp).
std::ostream& operator<<(std::ostream& out, GATOM atom);

class GROUND_ATOM_TABLE {
public:
    GROUND_ATOM_TABLE() = default;
    GROUND_ATOM_TABLE(const GROUND_ATOM_TABLE&) = delete;
    GROUND_ATOM_TABLE& operator=(const GROUND_ATOM_TABLE&) = delete;
    ~GROUND_ATOM_TABLE();

    // (index, true) for a new atom, (index, false) for a known one.  A new
    // atom while `groundAtomsFrozen` is set is the internal error "freeze violation".
    std::pair<uint32_t, bool> intern(const ATOM& atom);

    // The index of an atom equal to this one, if it has been interned.
    std::optional<uint32_t> find(const ATOM& atom) const;

    // A new index, the last, for a copy of aggregate atom i that `find` and
    // `intern` never return (they keep giving i); only after the freeze.
    // The search uses it where one ground aggregate atom has to be two atoms
    // with the same text.
    uint32_t addUnlisted(uint32_t i);

    const ATOM& operator[](uint32_t i) const { return atoms[i]; }
    uint32_t size() const { return uint32_t(atoms.size()); }

    // Bytes held by the table (atoms, arena, index).
    size_t memoryUsage() const;

private:
    const TERM* storeInArena(std::span<const TERM> arguments);

    STABLE_VECTOR<ATOM> atoms;
    HASH_INDEX index;
    std::vector<TERM*> arenaChunks; // argument lists of atoms with more than two arguments
    size_t arenaUsed = 0;           // terms used in the last chunk
    size_t arenaCapacity = 0;       // terms in the last chunk
    size_t arenaBytes = 0;
};

// Read access by index, with the meaning of a vector from index to atom.
struct GROUND_ATOMS_BY_INDEX {
    const ATOM& operator[](uint32_t i) const;
    uint32_t size() const;
};

extern GROUND_ATOM_TABLE groundAtomTable;
extern const GROUND_ATOMS_BY_INDEX groundAtomByIndex;
extern bool groundAtomsFrozen; // set once, by freezeGroundAtoms

// Sets groundAtomsFrozen and returns the table's size.
uint32_t freezeGroundAtoms();

inline const ATOM& GROUND_ATOMS_BY_INDEX::operator[](uint32_t i) const
{
    return groundAtomTable[i];
}
inline uint32_t GROUND_ATOMS_BY_INDEX::size() const
{
    return groundAtomTable.size();
}
inline const ATOM& GATOM::getAtom() const
{
    return groundAtomTable[index];
}

#endif
