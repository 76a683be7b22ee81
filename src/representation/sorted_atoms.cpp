// Flat sets of atoms; see sorted_atoms.h.
#include "representation/sorted_atoms.h"

#include <algorithm>
#include <cassert>

namespace {
// The list that lookups of predicates beyond an AtomsByPredicate's end see.
const SortedAtoms& emptyAtomList()
{
    // Allocated once and never deleted, so a reference handed out here stays valid even while
    // other static objects are destroyed at exit.
    static const SortedAtoms* empty = new SortedAtoms();
    return *empty;
}
} // namespace

bool SortedAtoms::contains(const ATOM& atom) const
{
    auto at = std::lower_bound(atoms.begin(), atoms.end(), atom);
    return at != atoms.end() && compare(*at, atom) == 0;
}

void SortedAtoms::append(ATOM&& atom)
{
    // The strict comparison rules out duplicates as well as atoms out of order; binary search in
    // contains and insert depends on both.
    assert(atoms.empty() || compare(atoms.back(), atom) < 0);
    atoms.push_back(std::move(atom));
}

bool SortedAtoms::insert(ATOM atom)
{
    if (atoms.empty() || compare(atoms.back(), atom) < 0) {
        atoms.push_back(std::move(atom));
        return true;
    }
    auto at = std::lower_bound(atoms.begin(), atoms.end(), atom);
    // Dereferencing is valid here: the test above failed, so the last atom is not less than the
    // new one and the search stops at or before it.
    if (compare(*at, atom) == 0)
        return false;
    atoms.insert(at, std::move(atom));
    return true;
}

void AtomsByPredicate::growToPredicates(uint32_t atLeast)
{
    // Growing to the whole predicate table at once saves a resize per new predicate. A resize can
    // move the lists, so references obtained earlier from atomsOf or operator[] may then dangle.
    uint32_t wanted = std::max(atLeast, predicateNames.size());
    if (lists.size() < wanted)
        lists.resize(wanted);
}

bool AtomsByPredicate::add(const ATOM& atom)
{
    growToPredicates(atom.getPredicate() + 1);
    return lists[atom.getPredicate()].insert(atom);
}

bool AtomsByPredicate::contains(const ATOM& atom) const
{
    return atom.getPredicate() < lists.size() && lists[atom.getPredicate()].contains(atom);
}

const SortedAtoms& AtomsByPredicate::operator[](uint32_t predicate) const
{
    return predicate < lists.size() ? lists[predicate] : emptyAtomList();
}

SortedAtoms& AtomsByPredicate::atomsOf(uint32_t predicate)
{
    growToPredicates(predicate + 1);
    return lists[predicate];
}

size_t AtomsByPredicate::atomCount() const
{
    size_t n = 0;
    for (const SortedAtoms& list : lists)
        n += list.size();
    return n;
}

void AtomsByPredicate::clear()
{
    for (SortedAtoms& list : lists)
        list.clear();
}
