// The components of the ground dependency graph (rewriting/ground_graph.h:
// a link from each positive body atom of a rule to each of its head atoms,
// and from each aggregate element to its aggregate atom), with the two
// properties the search needs: a component is cyclic when it has more than
// one atom or a rule with a body atom among its head atoms, and it has a
// head cycle when, besides, two head atoms of one rule lie inside it.
//
// For  a v b. a :- b. b :- a.  the atoms a and b form one cyclic component
// with a head cycle; for  a :- b. b :- a. c v d.  the component {a, b} is
// cyclic but head-cycle-free.
#include "generator/components.h"

#include <algorithm>

namespace ostrel::generator {

// Atoms that are no node of the graph (they occur in constraints only)
// belong to no component.
void GroundComponents::readFromGraph(const GroundGraph& g, const SearchProgram& prog,
                                     const OccurrenceLists& lists)
{
    const std::uint32_t components = static_cast<std::uint32_t>(g.componentCount());
    atomComponent.assign(prog.atomCount, NONE);
    for (std::uint32_t a = 0; a < prog.atomCount && a < g.componentOf.size(); ++a)
        if (g.componentOf[a] != GroundGraph::NO_COMPONENT)
            atomComponent[a] = g.componentOf[a];
    componentCyclic.assign(components, 0);
    componentHeadCycle.assign(components, 0);
    for (std::uint32_t c = 0; c < components; ++c) {
        componentCyclic[c] = g.isCyclicComponent(c);
        componentHeadCycle[c] = componentCyclic[c] && g.disjunctiveEdgeInside(c);
    }
    deriveFlags(prog, lists);
}

void GroundComponents::deriveFlags(const SearchProgram& prog, const OccurrenceLists& lists)
{
    const std::uint32_t n = prog.atomCount;
    const auto& R = prog.rules;
    hasCyclicComponent =
        std::find(componentCyclic.begin(), componentCyclic.end(), 1) != componentCyclic.end();
    hasHeadCycle =
        std::find(componentHeadCycle.begin(), componentHeadCycle.end(), 1) != componentHeadCycle.end();
    atomInHeadCycle.assign(n, 0);
    for (std::uint32_t a = 0; a < n; ++a)
        atomInHeadCycle[a] =
            atomComponent[a] != NONE && componentHeadCycle[atomComponent[a]] && !prog.isAggregate(a);

    // Rules with a head atom in a component with a head cycle take part in it.
    headCycleFreeRule.assign(R.size(), 1);
    for (std::uint32_t r = 0; r < R.size(); ++r)
        for (std::uint32_t h = R.start[r]; h < R.pos[r]; ++h)
            if (atomComponent[R.lits[h]] != NONE && componentHeadCycle[atomComponent[R.lits[h]]])
                headCycleFreeRule[r] = 0;

    // An aggregate atom is a candidate to be made true only where a rule
    // depends on it inside its own component.
    aggregateInCycle.assign(prog.aggregateOf.empty() ? 0 : n, 0);
    for (std::uint32_t a = 0; a < aggregateInCycle.size(); ++a)
        if (prog.isAggregate(a))
            for (const std::uint32_t *it = lists.positiveBodyOccurrences.begin(a),
                                     *itEnd = lists.positiveBodyOccurrences.end(a);
                 it != itEnd; ++it)
                for (std::uint32_t i = R.start[*it]; i < R.pos[*it]; ++i)
                    if (R.lits[i] != a && sameComponent(R.lits[i], a))
                        aggregateInCycle[a] = 1;
}

} // namespace ostrel::generator
