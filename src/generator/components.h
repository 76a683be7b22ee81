// The components of the positive dependency graph over ground atoms and the
// properties the search reads from them: which components are cyclic, which
// have a head cycle, which rules take part in a head cycle, and which
// aggregate atoms lie on a cycle through a rule of their own component.
#pragma once

#include <cstdint>
#include <vector>

#include "generator/ground_program.h"
#include "generator/occurrence_lists.h"
#include "representation/gatom.h"
#include "rewriting/ground_graph.h"

namespace ostrel::generator {

class GroundComponents {
public:
    static constexpr std::uint32_t NONE = UINT32_MAX;

    // Read from the ground dependency graph, which also links the elements
    // of an aggregate to the aggregate atom.
    void readFromGraph(const GroundGraph& graph, const SearchProgram& program, const OccurrenceLists& lists);

    // Per atom: its component, NONE for an atom that is no node of the graph.
    std::vector<std::uint32_t> atomComponent;
    std::vector<unsigned char> componentCyclic, componentHeadCycle;
    bool hasCyclicComponent = false, hasHeadCycle = false;

    // An ordinary atom of a component with a head cycle.
    bool inHeadCycle(std::uint32_t a) const { return !atomInHeadCycle.empty() && atomInHeadCycle[a]; }
    // Whether rule r has no head atom in a component with a head cycle.
    bool ruleHeadCycleFree(std::uint32_t r) const { return headCycleFreeRule[r] != 0; }
    // An aggregate atom that a rule with a head atom in its own component
    // depends on.
    bool aggregateInOwnCycle(std::uint32_t a) const
    {
        return !aggregateInCycle.empty() && aggregateInCycle[a];
    }
    // Whether x and y lie in one component.
    bool sameComponent(std::uint32_t x, std::uint32_t y) const
    {
        return atomComponent[x] != NONE && atomComponent[x] == atomComponent[y];
    }

private:
    void deriveFlags(const SearchProgram& program, const OccurrenceLists& lists);

    std::vector<unsigned char> atomInHeadCycle;   // per atom
    std::vector<unsigned char> headCycleFreeRule; // per rule
    std::vector<unsigned char> aggregateInCycle;  // per atom, empty without aggregates
};

} // namespace ostrel::generator
