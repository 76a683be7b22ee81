// Sets of atoms and the grounder's interpretation.
//
//   ATOMSET    an ordered set of atoms (atom order, atom.h), owning copies
//   VATOMSET   one ATOMSET per predicate index, so that the atoms of one
//              predicate are reached directly; it may be shorter than the
//              predicate table (a missing entry is an empty set)
//   INTERPRET  the grounder's interpretation: the true atoms and the
//              undefined atoms, each a flat AtomsByPredicate (sorted_atoms.h)
//              written once by the grounder; an atom in neither is false
// ATOMSET is node based: positions (iterators, FIND_RESULT) stay valid while
// other atoms are inserted or removed, as the parser's facts need.
#ifndef OSTREL_REPRESENTATION_ATOMSET_H
#define OSTREL_REPRESENTATION_ATOMSET_H

#include <cstdint>
#include <iosfwd>
#include <set>
#include <utility>
#include <vector>

#include "representation/atom.h"
#include "representation/rule.h"
#include "representation/sorted_atoms.h"

class ATOMSET : public std::set<ATOM> {
public:
    using std::set<ATOM>::set;

    // A position among the atoms of one predicate: the predicate's name, the
    // current atom and the end of the set.
    struct FIND_RESULT {
        const char* name = nullptr;
        const_iterator current;
        const_iterator last;

        bool exhausted() const { return current == last; }
        const ATOM& operator*() const { return *current; }
        const ATOM* operator->() const { return &*current; }
        // Moves to the next atom; an atom of another predicate counts as the end.
        void advance()
        {
            uint32_t predicate = current->getPredicate();
            ++current;
            if (current != last && current->getPredicate() != predicate)
                current = last;
        }
    };

    // Set union: inserts every atom of other (atoms already present stay).
    void add(const ATOMSET& other);
};

class VATOMSET {
public:
    // Inserts a copy of the atom (growing the vector to the number of
    // predicates first); returns its position and whether it is new.
    std::pair<ATOMSET::iterator, bool> add(const ATOM& atom);
    std::pair<ATOMSET::iterator, bool> add(ATOM&& atom);

    bool contains(const ATOM& atom) const;

    // Removes the atom; true when it was there.
    bool erase(const ATOM& atom);

    // The atoms of the atom's predicate, from the first one.
    ATOMSET::FIND_RESULT find(const ATOM& atom) const;
    ATOMSET::FIND_RESULT findPredicate(uint32_t predicate) const;

    // The set of one predicate (an empty set beyond the vector's end).
    const ATOMSET& operator[](uint32_t predicate) const;
    // The set of one predicate, growing the vector when needed.
    ATOMSET& setOf(uint32_t predicate);

    uint32_t size() const { return uint32_t(sets.size()); } // number of per-predicate entries
    size_t atomCount() const;
    bool empty() const { return atomCount() == 0; }
    void clear(); // empties every per-predicate set

    // Writes the atoms fit for output (text.cpp), predicate by predicate
    // and in set order, each preceded by ", " when something was written
    // before on the line; skips internal predicates and applies the
    // settings' -filter= and -pfilter= sets (and prints atoms without their
    // object under objectsUsed); returns whether something is written on
    // the line.
    bool printCensored(std::ostream& out, bool printedBefore, const OutputSettings& settings) const;

    std::vector<ATOMSET>::const_iterator begin() const { return sets.begin(); }
    std::vector<ATOMSET>::const_iterator end() const { return sets.end(); }

private:
    void growToPredicates(uint32_t atLeast);

    std::vector<ATOMSET> sets;
};

class INTERPRET {
public:
    AtomsByPredicate trueAtoms; // first member: a pointer to INTERPRET also designates it
    AtomsByPredicate undefinedAtoms;

    // A positive literal holds when its atom is true; "not a" holds when a
    // is neither true nor undefined.
    bool isTrue(const TLITERAL<ATOM>& literal) const;
};

#endif
