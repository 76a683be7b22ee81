// Components of the positive dependency graph over ground atoms (an edge
// from each positive body atom of a rule to each of its head atoms), with
// the two properties the search needs: a component is cyclic when it has
// more than one atom or a rule that depends on its own head, and it has a
// head cycle when, besides, two head atoms of one rule lie inside it.
//
// For  a v b. a :- b. b :- a.  the atoms a and b form one cyclic component
// with a head cycle; for  a :- b. b :- a. c v d.  the component {a, b} is
// cyclic but head-cycle-free.
#include "generator/components.h"

#include <algorithm>

namespace ostrel::generator {

void GroundComponents::compute(const GroundProgram& prog, const OccurrenceLists& lists)
{
    const std::uint32_t n = prog.atomCount;
    const auto& R = prog.rules;
    const AtomOccurrences& positiveBody = lists.positiveBodyOccurrences;
    // Successors of a: the head atoms of the rules in which a is a positive
    // body atom (iterative Tarjan over the occurrence lists).
    std::vector<std::uint32_t> index(n, UINT32_MAX), low(n, 0), stack;
    std::vector<unsigned char> onStack(n, 0);
    atomComponent.assign(n, NONE);
    std::uint32_t counter = 0, components = 0;
    struct Frame {
        std::uint32_t atom;
        const std::uint32_t* rule; // position in the positive-body list
        std::uint32_t head;        // position in the current rule's head
    };
    std::vector<Frame> frames;
    for (std::uint32_t root = 0; root < n; ++root) {
        if (index[root] != UINT32_MAX)
            continue;
        frames.push_back({root, positiveBody.begin(root), 0});
        index[root] = low[root] = counter++;
        stack.push_back(root);
        onStack[root] = 1;
        while (!frames.empty()) {
            Frame& f = frames.back();
            bool descended = false;
            while (f.rule != positiveBody.end(f.atom)) {
                std::uint32_t r = *f.rule;
                std::uint32_t headSize = R.pos[r] - R.start[r];
                if (f.head >= headSize) {
                    ++f.rule;
                    f.head = 0;
                    continue;
                }
                std::uint32_t w = R.lits[R.start[r] + f.head++];
                if (index[w] == UINT32_MAX) {
                    index[w] = low[w] = counter++;
                    stack.push_back(w);
                    onStack[w] = 1;
                    frames.push_back({w, positiveBody.begin(w), 0});
                    descended = true;
                    break;
                }
                if (onStack[w])
                    low[f.atom] = std::min(low[f.atom], index[w]);
            }
            if (descended)
                continue;
            std::uint32_t v = f.atom;
            frames.pop_back();
            if (!frames.empty())
                low[frames.back().atom] = std::min(low[frames.back().atom], low[v]);
            if (low[v] == index[v]) {
                std::uint32_t w;
                do {
                    w = stack.back();
                    stack.pop_back();
                    onStack[w] = 0;
                    atomComponent[w] = components;
                } while (w != v);
                ++components;
            }
        }
    }
    std::vector<std::uint32_t> size(components, 0);
    for (std::uint32_t a = 0; a < n; ++a)
        ++size[atomComponent[a]];
    componentCyclic.assign(components, 0);
    componentHeadCycle.assign(components, 0);
    for (std::uint32_t c = 0; c < components; ++c)
        componentCyclic[c] = size[c] > 1;
    for (std::uint32_t r = 0; r < R.size(); ++r) {
        for (std::uint32_t i = R.pos[r]; i < R.neg[r]; ++i)
            for (std::uint32_t h = R.start[r]; h < R.pos[r]; ++h)
                if (R.lits[i] == R.lits[h])
                    componentCyclic[atomComponent[R.lits[h]]] = 1;
    }
    for (std::uint32_t r = 0; r < R.size(); ++r)
        for (std::uint32_t h1 = R.start[r]; h1 < R.pos[r]; ++h1)
            for (std::uint32_t h2 = h1 + 1; h2 < R.pos[r]; ++h2) {
                std::uint32_t c = atomComponent[R.lits[h1]];
                if (c == atomComponent[R.lits[h2]] && componentCyclic[c])
                    componentHeadCycle[c] = 1;
            }
    deriveFlags(prog, lists);
}

// Atoms that are no node of the graph (they occur in constraints only)
// belong to no component.
void GroundComponents::readFromGraph(DEPGRAPH<GATOM>& g, const GroundProgram& prog,
                                     const OccurrenceLists& lists)
{
    const std::uint32_t components = static_cast<std::uint32_t>(g.componentCount());
    atomComponent.assign(prog.atomCount, NONE);
    for (std::uint32_t a = 0; a < prog.atomCount && a < g.componentOf.size(); ++a)
        if (g.componentOf[a] != DEPGRAPH<GATOM>::NO_COMPONENT)
            atomComponent[a] = g.componentOf[a];
    componentCyclic.assign(components, 0);
    componentHeadCycle.assign(components, 0);
    for (std::uint32_t c = 0; c < components; ++c) {
        componentCyclic[c] = g.isCyclicComponent(c);
        componentHeadCycle[c] = componentCyclic[c] && g.disjunctiveEdgeInside(c);
    }
    deriveFlags(prog, lists);
}

void GroundComponents::deriveFlags(const GroundProgram& prog, const OccurrenceLists& lists)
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
