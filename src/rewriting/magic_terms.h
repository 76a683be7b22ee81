// Small helpers over atoms and terms shared by the three Magic Sets files.
#pragma once

#include "representation/atom.h"

#include <cstdint>
#include <set>
#include <span>
#include <string>
#include <vector>

namespace magic_terms {

// Adds every variable number of a term, at any depth.
inline void addVariables(TERM term, std::set<uint32_t>& variables)
{
    if (term.isVariable())
        variables.insert(term.getVariable());
    else if (term.isComplex())
        term.getComplex().foreachVar([&](TERM variable) { variables.insert(variable.getVariable()); });
}

inline std::set<uint32_t> variablesOf(ATOM const& atom)
{
    std::set<uint32_t> variables;
    for (TERM argument : atom.getArguments())
        addVariables(argument, variables);
    return variables;
}

// Whether the variable occurs in the term, at any depth.
inline bool occursIn(TERM term, uint32_t variable)
{
    if (term.isVariable())
        return term.getVariable() == variable;
    return term.isComplex() && term.getComplex().includesTerm(TERM::variable(variable));
}

inline bool allIn(std::set<uint32_t> const& variables, std::set<uint32_t> const& bound)
{
    for (uint32_t variable : variables)
        if (!bound.count(variable))
            return false;
    return true;
}

inline bool isPropositional(ATOM const& atom)
{
    return atom.getType() != PREDICATE_NAMES::AGGREGATE && !atom.hasArguments();
}

inline bool isIdbOrQuery(ATOM const& atom)
{
    return atom.getType() == PREDICATE_NAMES::IDB || atom.getType() == PREDICATE_NAMES::QUERY;
}

inline bool isEdbOrBuiltin(ATOM const& atom)
{
    return atom.getType() == PREDICATE_NAMES::EDB || atom.getType() == PREDICATE_NAMES::BUILTIN;
}

inline std::string nameOf(ATOM const& atom)
{
    return atom.getPredicateName();
}

// An atom of the named predicate over the given arguments (none: no
// argument vector), entering the name with the given type.
inline ATOM makeAtom(std::string const& name, std::span<TERM const> arguments, PREDICATE_NAMES::TYPE type)
{
    if (arguments.empty())
        return ATOM(name, nullptr, type);
    std::vector<TERM> const copy(arguments.begin(), arguments.end());
    return ATOM(name, &copy, type);
}

// The variables standing at the "b" positions of an adornment, at any depth.
inline std::set<uint32_t> boundPositionVariables(ATOM const& atom, std::string const& adornment)
{
    std::set<uint32_t> variables;
    auto const arguments = atom.getArguments();
    for (std::size_t i = 0; i < arguments.size() && i < adornment.size(); ++i)
        if (adornment[i] == 'b')
            addVariables(arguments[i], variables);
    return variables;
}

} // namespace magic_terms
