// Small makers of the atoms and rules the diagnosis encodings generate (not
// used outside this folder).
#pragma once

#include <initializer_list>

#include "representation/atom.h"
#include "representation/rule.h"

namespace diagnosis_atoms {

// An atom of a generated predicate, which is IDB.
inline ATOM auxiliary(const char* name, std::initializer_list<TERM> arguments)
{
    return ATOM(name, arguments, PREDICATE_NAMES::IDB);
}

// _sol(i): hypothesis i is in the diagnosis.
inline ATOM solution(TERM number)
{
    return auxiliary("_sol", {number});
}

// head :- body.  An empty body gives a rule without body.
inline RULE rule(std::initializer_list<ATOM> headAtoms, std::initializer_list<LITERAL> bodyLiterals)
{
    DISJUNCTION head(headAtoms);
    if (bodyLiterals.size() == 0)
        return RULE(&head, nullptr);
    CONJUNCTION body;
    for (const LITERAL& literal : bodyLiterals)
        body.add(literal);
    return RULE(&head, &body);
}

inline RULE fact(const ATOM& atom)
{
    return rule({atom}, {});
}

} // namespace diagnosis_atoms
