// The finite-domain (termination) check run before grounding.
#pragma once

#include "rewriting/dependency_graph.h"

#include <cstdint>
#include <ostream>

// True when grounding the program of the predicate graph is guaranteed to
// terminate as far as this conservative test can tell.  Otherwise false,
// after writing the refusal (the offending rule and an advice line) to out.
bool finiteDomainCheck(DEPGRAPH<ATOM>& graph, std::ostream& out);

// The nesting-level part alone: false when the depth of function or list
// terms can grow without limit in a recursive component; then component and
// rule name the component and the rule's position among its recursive rules.
bool checkNestingLevels(DEPGRAPH<ATOM>& graph, uint32_t& component, uint32_t& rule);
