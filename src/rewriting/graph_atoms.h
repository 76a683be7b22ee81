// How the dependency graph sees atoms: the node of an atom, the atom
// registered for a node, and how a node prints.  A node is a predicate, and
// an aggregate atom stands for the predicate of the first literal of its
// conjunction.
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

} // namespace graph_atoms
