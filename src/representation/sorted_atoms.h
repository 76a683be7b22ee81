// Flat sets of atoms: the form of the grounder's interpretation.
//
//   SortedAtoms       the atoms of one predicate in atom order (atom.h), side
//                     by side in one vector; membership by binary search
//   AtomsByPredicate  one SortedAtoms per predicate index; it may be shorter
//                     than the predicate table (a missing entry is empty)
//
// The grounder keeps each predicate's true and undefined atoms as lists
// already sorted in atom order, so handing them over is one append per atom
// into a vector reserved to its final size: no node per atom, and readers
// walk contiguous memory. For q(2). q(1). p(3). (q interned before p) the
// true part is [q(1), q(2)] at q's index and [p(3)] at p's.
//
// Unlike the node-based ATOMSET, an insertion moves the atoms after it, so
// positions do not survive changes; the interpretation is written once, by
// the hand-over, and read afterwards. An insertion before the last atom is
// linear in the atoms after it: fine for the small sets tests build.
#ifndef OSTREL_REPRESENTATION_SORTED_ATOMS_H
#define OSTREL_REPRESENTATION_SORTED_ATOMS_H

#include <cstdint>
#include <iosfwd>
#include <vector>

#include "representation/atom.h"

struct OutputSettings;

class SortedAtoms {
public:
    using const_iterator = std::vector<ATOM>::const_iterator;

    const_iterator begin() const { return atoms.begin(); }
    const_iterator end() const { return atoms.end(); }
    size_t size() const { return atoms.size(); }
    bool empty() const { return atoms.empty(); }
    const ATOM& operator[](size_t i) const { return atoms[i]; }

    bool contains(const ATOM& atom) const;

    // Inserts the atom in order; false (nothing changes) when an equal atom
    // is held. An atom that follows every atom held is appended (one
    // comparison); elsewhere the atoms after it move.
    bool insert(ATOM atom);
    // Appends an atom known to follow every atom held (checked in the
    // checked build): the hand-over's case, without a comparison.
    void append(ATOM&& atom);

    void reserve(size_t n) { atoms.reserve(n); }
    void clear() { atoms.clear(); }

private:
    std::vector<ATOM> atoms;
};

class AtomsByPredicate {
public:
    // Inserts a copy of the atom in order (growing the vector to the number
    // of predicates first); false when it was there already.
    bool add(const ATOM& atom);

    bool contains(const ATOM& atom) const;

    // The atoms of one predicate (an empty list beyond the vector's end).
    const SortedAtoms& operator[](uint32_t predicate) const;
    // The atoms of one predicate, growing the vector when needed.
    SortedAtoms& atomsOf(uint32_t predicate);

    uint32_t size() const { return uint32_t(lists.size()); } // number of per-predicate entries
    size_t atomCount() const;
    bool empty() const { return atomCount() == 0; }
    void clear(); // empties every predicate's list, keeping the vector

    // Writes the atoms fit for output like VATOMSET::printCensored.
    bool printCensored(std::ostream& out, bool printedBefore, const OutputSettings& settings) const;

    std::vector<SortedAtoms>::const_iterator begin() const { return lists.begin(); }
    std::vector<SortedAtoms>::const_iterator end() const { return lists.end(); }

private:
    void growToPredicates(uint32_t atLeast);

    std::vector<SortedAtoms> lists;
};

#endif
