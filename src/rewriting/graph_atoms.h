// How the dependency graph sees atoms: the node of an atom, the atom
// registered for a node, and how a node prints.  Over ATOM a node is a
// predicate, and an aggregate atom stands for the predicate of the first
// literal of its conjunction; over GATOM a node is the ground atom itself.
#pragma once

#include "representation/text.h"
#include "rewriting/clause_access.h"

#include <ostream>

namespace graph_atoms {

using clause_access::atomOf;
using clause_access::bodyOf;
using clause_access::headOf;
using clause_access::isNegative;
using clause_access::literalsOf;
using clause_access::positivePart;

// ---- predicate graph ----

inline bool isAggregate(ATOM const& atom)
{
    return atom.isAggregate();
}
inline bool hasNode(ATOM const& atom)
{
    return !atom.isAggregate() || clause_access::aggregateInnerAtom(atom) != nullptr;
}
inline ATOM const& nodeAtom(ATOM const& atom)
{
    if (atom.isAggregate())
        return *clause_access::aggregateInnerAtom(atom);
    return atom;
}
inline uint32_t nodeOf(ATOM const& atom)
{
    return nodeAtom(atom).getPredicate();
}
inline bool sameAtom(ATOM const& a, ATOM const& b)
{
    return compare(a, b) == 0;
}
inline void printNodeAtom(std::ostream& out, ATOM const& atom)
{
    out << atom;
}
inline char const* predicateName(uint32_t node)
{
    return predicateNames.getName(node);
}

// ---- ground graph ----

inline bool isAggregate(GATOM atom)
{
    return atom.isAggregate();
}
inline bool hasNode(GATOM)
{
    return true;
}
inline GATOM const& nodeAtom(GATOM const& atom)
{
    return atom;
}
inline uint32_t nodeOf(GATOM atom)
{
    return atom.getIndex();
}

// Ground atoms print in full, or under "-satlike" as their number unless they
// are aggregate atoms.
inline void printNodeAtom(std::ostream& out, GATOM atom)
{
    printGroundAtom(out, atom);
}

// Calls f(GATOM const&) for the ground atom of every element of a ground
// aggregate atom's set, in the set's order.
template <class F>
void forEachSetElement(GATOM atom, F&& f)
{
    ATOM const& aggregateAtom = atom.getAtom();
    AGGREGATEATOM const* aggregate = aggregateAtom.getAggregate();
    if (aggregate == nullptr)
        return;
    AGGREGATEFUNCTION const* function = aggregate->getFunction();
    if (function == nullptr)
        return;
    if (auto const* set = function->getGroundSet())
        for (auto const& element : *set)
            f(element.second);
}

} // namespace graph_atoms
