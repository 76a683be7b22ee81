// The grounder's reading of the dependency graph over predicates: its
// components in evaluation order, their predicates and their rules.
#include "grounding/grounding.h"
#include "rewriting/dependency_graph.h"

// Copies the dependency graph into the plan that the component driver walks. Predicates the graph
// does not cover keep NO_COMPONENT, and the graph's own marker for that case is translated to the
// plan's. The order of the components is taken over unchanged, and the rules are kept as pointers,
// so they must outlive the grounding.
GROUNDING::GROUNDING(const DEPGRAPH<ATOM>* graph, const Program& source, const GroundingSettings& given,
                     GroundProgram& result, GroundingTimers& phaseTimes)
    : program(source), settings(given),
      headNestingLimit(given.dialect == ostrel::Dialect::Current ? given.maxNesting : 0),
      candidateNestingLimit(given.dialect == ostrel::Dialect::Earlier ? given.maxNesting : 0), out(result),
      timers(phaseTimes), printInstantiation(given.printInstantiation)
{
    const DEPGRAPH<ATOM>& g = *graph;
    plan.componentOf.assign(predicateNames.size(), grounding::ComponentPlan::NO_COMPONENT);
    for (size_t p = 0; p < g.componentOf.size() && p < plan.componentOf.size(); ++p)
        plan.componentOf[p] = g.componentOf[p] == DEPGRAPH<ATOM>::NO_COMPONENT
                                  ? grounding::ComponentPlan::NO_COMPONENT
                                  : g.componentOf[p];
    const size_t count = g.componentCount();
    plan.nodes.resize(count);
    plan.rules.resize(count);
    plan.split.resize(count);
    for (size_t c = 0; c < count; ++c) {
        for (uint32_t node : g.components[c])
            plan.nodes[c].push_back(node);
        auto program = g.programs[c];
        for (const RULE* r : program.exitRules())
            plan.rules[c].push_back(r);
        // The split is taken between the two loops, so it equals the number of exit rules: with
        // two exit rules and one recursive rule it is 2, the index of the recursive one.
        plan.split[c] = plan.rules[c].size();
        for (const RULE* r : program.recursiveRules())
            plan.rules[c].push_back(r);
    }
}
