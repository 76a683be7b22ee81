// The finite-domain (termination) check run before grounding.
#pragma once

#include "representation/dialect.h"
#include "rewriting/dependency_graph.h"

#include <cstdint>
#include <ostream>

// The limits on the terms grounding can make: the integer limit ("-N=" or
// "#maxint", -1 unset), the nesting depth of function terms ("-maxnesting=",
// or "-maxfuncnesting=" in the earlier dialect, 0 none) and the length of
// lists ("-maxlist=", 0 none).
struct TermLimits {
    int maxInt = -1;
    unsigned maxNesting = 0;
    unsigned maxList = 0;
    ostrel::Dialect dialect = ostrel::Dialect::Current; // the wording of the advice
};

// True when grounding the program of the predicate graph is guaranteed to
// terminate as far as this conservative test can tell.  Otherwise false,
// after writing the refusal (the offending rule and an advice line) to out.
bool finiteDomainCheck(DEPGRAPH<ATOM>& graph, const TermLimits& limits, std::ostream& out);

// The nesting-level part alone: false when the depth of function or list
// terms can grow without limit in a recursive component; then component and
// rule name the component and the rule's position among its recursive rules.
bool checkNestingLevels(DEPGRAPH<ATOM>& graph, const TermLimits& limits, uint32_t& component, uint32_t& rule);
