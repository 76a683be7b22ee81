// Atom sets and interpretations; see atomset.h.
#include "representation/atomset.h"

namespace {
// The set that lookups of predicates beyond a VATOMSET's end see.
const ATOMSET& emptyAtomSet()
{
    // Allocated once and not deleted, so the reference stays valid even while other static objects
    // are being destroyed at exit.
    static const ATOMSET* empty = new ATOMSET();
    return *empty;
}
} // namespace

void ATOMSET::add(const ATOMSET& other)
{
    if (&other == this)
        return;
    insert(other.begin(), other.end());
}

void VATOMSET::growToPredicates(uint32_t atLeast)
{
    // Grows to the whole predicate table at once, sparing a resize per new predicate: with 3
    // entries, a need for 5 and 10 known predicates, it goes to 10. Growth may move the sets, so
    // references from operator[] or setOf do not outlive it.
    uint32_t wanted = std::max(atLeast, predicateNames.size());
    if (sets.size() < wanted)
        sets.resize(wanted);
}

std::pair<ATOMSET::iterator, bool> VATOMSET::add(const ATOM& atom)
{
    growToPredicates(atom.getPredicate() + 1);
    return sets[atom.getPredicate()].insert(atom);
}

std::pair<ATOMSET::iterator, bool> VATOMSET::add(ATOM&& atom)
{
    growToPredicates(atom.getPredicate() + 1);
    // The index is read while the atom still holds its value, before it is handed to insert as
    // movable.
    uint32_t predicate = atom.getPredicate();
    return sets[predicate].insert(std::move(atom));
}

bool VATOMSET::contains(const ATOM& atom) const
{
    // The bound is tested first because the vector may lag behind the predicate table; a missing
    // entry means absent.
    return atom.getPredicate() < sets.size() && sets[atom.getPredicate()].count(atom) != 0;
}

bool VATOMSET::erase(const ATOM& atom)
{
    return atom.getPredicate() < sets.size() && sets[atom.getPredicate()].erase(atom) != 0;
}

ATOMSET::FIND_RESULT VATOMSET::findPredicate(uint32_t predicate) const
{
    const ATOMSET& set = (*this)[predicate];
    ATOMSET::FIND_RESULT result;
    result.name = predicate < predicateNames.size() ? predicateNames.getName(predicate) : "";
    result.current = set.begin();
    result.last = set.end();
    return result;
}

ATOMSET::FIND_RESULT VATOMSET::find(const ATOM& atom) const
{
    // Unlike std::set::find, this ignores the arguments and starts at the predicate's first atom.
    return findPredicate(atom.getPredicate());
}

const ATOMSET& VATOMSET::operator[](uint32_t predicate) const
{
    return predicate < sets.size() ? sets[predicate] : emptyAtomSet();
}

ATOMSET& VATOMSET::setOf(uint32_t predicate)
{
    growToPredicates(predicate + 1);
    return sets[predicate];
}

size_t VATOMSET::atomCount() const
{
    size_t n = 0;
    for (const ATOMSET& set : sets)
        n += set.size();
    return n;
}

void VATOMSET::clear()
{
    // The entries themselves remain, so size() is unchanged while atomCount() drops to 0.
    for (ATOMSET& set : sets)
        set.clear();
}

bool INTERPRET::isTrue(const TLITERAL<ATOM>& literal) const
{
    if (literal.isPositive())
        return trueAtoms.contains(literal.getAtom());
    // An undefined atom makes both literals fail: neither "a" nor "not a" is true.
    return !trueAtoms.contains(literal.getAtom()) && !undefinedAtoms.contains(literal.getAtom());
}
