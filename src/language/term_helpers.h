// Small queries over terms, atoms and rules that the parser's checks share.
#pragma once

#include <set>
#include <vector>

#include "representation/builtin.h"
#include "representation/rule.h"
#include "representation/term.h"

// The built-in object registered for a built-in atom's predicate.
inline BUILTIN_TYPE* builtinOf(const ATOM& atom)
{
    return builtinByPredicate.at(atom.getPredicate()).get();
}

// Whether the term is X or holds X at any depth.
inline bool termContains(TERM term, TERM x)
{
    return term == x || (term.isComplex() && term.getComplex().includesTerm(x));
}

// The variables of a complex term, in term order.
inline std::set<TERM> variablesOf(TERM term)
{
    std::set<TERM> variables;
    if (term.isVariable())
        variables.insert(term);
    else if (term.isComplex())
        term.getComplex().getComplexVars(variables);
    return variables;
}

// A rule with copies of the head atoms and of the body (null: none).
inline RULE makeRule(const std::vector<ATOM>& head, const CONJUNCTION* body)
{
    DISJUNCTION disjunction(head.begin(), head.end());
    return RULE(&disjunction, body);
}
