// Small accessors over rules, literals and aggregate atoms shared by the
// analysis and rewriting code, so that each reads the same way over the
// non-ground and the ground program.
#pragma once

#include "representation/aggregate.h"
#include "representation/builtin.h"
#include "representation/rule.h"

#include <span>

namespace clause_access {

template <class A, class L>
TDISJUNCTION<A> const* headOf(TRULE<A, L> const& rule)
{
    return rule.head.get();
}

template <class A, class L>
TCONJUNCTION<L> const* bodyOf(TRULE<A, L> const& rule)
{
    return rule.body.get();
}

template <class L>
TCONJUNCTION<L> const& literalsOf(TCONSTRAINT<L> const& constraint)
{
    return constraint.getBody();
}

template <class A>
A const& atomOf(TLITERAL<A> const& literal)
{
    return literal.getAtom();
}

template <class A>
bool isNegative(TLITERAL<A> const& literal)
{
    return literal.isNegative();
}

template <class L>
std::span<L const> positivePart(TCONJUNCTION<L> const& body)
{
    return {body.getLiterals().data(), body.positiveCount()};
}

// The atom of the first literal of an aggregate atom's conjunction; null when
// the atom is no aggregate or its conjunction is empty.
inline ATOM const* aggregateInnerAtom(ATOM const& atom)
{
    AGGREGATEATOM const* aggregate = atom.getAggregate();
    if (aggregate == nullptr)
        return nullptr;
    AGGREGATEFUNCTION const* function = aggregate->getFunction();
    if (function == nullptr || function->conjunction.empty())
        return nullptr;
    return &function->conjunction[0].getAtom();
}

inline bool isAssignmentAggregate(ATOM const& atom)
{
    AGGREGATEATOM const* aggregate = atom.getAggregate();
    return aggregate != nullptr && aggregate->assignment;
}

inline TERM aggregateGuardVariable(ATOM const& atom)
{
    return atom.getAggregate()->lowerGuard;
}

inline BUILTIN_TYPE const* builtinOf(ATOM const& atom)
{
    return atom.isBuiltin() ? findBuiltin(atom.getPredicate()) : nullptr;
}

} // namespace clause_access
