// The dependency graph over the ground atoms of a flat ground program, as
// the model generator and the model checker read it.
//
// A link runs from each positive body atom of a rule to each of its head
// atoms, and from each element atom of a ground aggregate set to the
// aggregate atom (for every head atom of a rule that holds the aggregate, in
// either sign).  For
//     a v b :- c.    c :- a.    d :- not a.
// the components are {a, c} (cyclic, with the head pair a, b not inside it),
// {b} and {d}; d depends on a only negatively, so no link joins them.  The
// links are added in rule order, head atom by head atom; the component
// search numbers the components from them in evaluation order.
//
// Built with negationAndDisjunction (the "--depgraph" dump, the
// stratification test of the planning front-end), a "not" literal links to
// the head atoms of its rule as well, and the two atoms of every head pair
// link to each other; {a, b, c, d} of the example is then one component.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "representation/ground_clauses.h"
#include "rewriting/component_search.h"
#include "rewriting/dependency_graph.h"

struct GroundGraphShape {
    // "not" literals and head pairs become links too.
    bool negationAndDisjunction = false;
    // The link lists stay after the component search (the dump prints them).
    bool keepLinks = false;
};

// The element atoms of each aggregate atom, for programs whose atoms are not
// in the ground-atom table (generator programs built over atom numbers).
struct AggregateElementLists {
    // Per atom: its list in `elements`, -1 for an ordinary atom; empty when
    // there are no aggregates.
    std::vector<int32_t> listOf;
    FLAT_LISTS elements;
};

class GroundGraph {
public:
    static constexpr uint32_t NO_COMPONENT = COMPONENT_FACTORY::NO_COMPONENT;

    // Aggregate atoms and their elements are read from the ground-atom table.
    explicit GroundGraph(const GroundRuleList& rules, GroundGraphShape shape = {});
    // Aggregate atoms and their elements are read from the lists.
    GroundGraph(const GroundRuleList& rules, const AggregateElementLists& aggregates,
                GroundGraphShape shape = {});

    // Per component, in evaluation order: its atoms in increasing order.
    FLAT_LISTS components;
    // Per atom slot: its component, NO_COMPONENT for an atom that is no node.
    std::vector<uint32_t> componentOf;
    // Per atom slot: the atoms that depend on it; empty unless keepLinks.
    ADJACENCY_LIST links;

    std::size_t componentCount() const { return components.size(); }
    // The rules with a head atom in component c (indices into the rule
    // list), those without a positive body atom inside c first, each part in
    // rule order.
    std::span<const uint32_t> programOf(uint32_t c) const
    {
        return {programRules_.data() + programStart_[c], programRules_.data() + programStart_[c + 1]};
    }
    bool isCyclicComponent(uint32_t c) const
    {
        return selfRecursiveRuleInside_[c] != 0 || components[c].size() > 1;
    }
    // Whether a rule of component c has a body atom (of either sign) among
    // its head atoms.
    bool selfRecursiveRuleInside(uint32_t c) const { return selfRecursiveRuleInside_[c] != 0; }
    // Whether two head atoms of one rule lie in component c.
    bool disjunctiveEdgeInside(uint32_t c) const { return disjunctiveEdgeInside_[c] != 0; }
    // Whether a "not" literal of a rule and a head atom of that rule lie in
    // component c; only known with negationAndDisjunction (false otherwise).
    bool negativeEdgeInside(uint32_t c) const
    {
        return !negativeEdgeInside_.empty() && negativeEdgeInside_[c] != 0;
    }
    // No cyclic component holds two head atoms of one rule.
    bool isHCF() const { return hcf_; }

private:
    template <class Aggregates>
    void build(const GroundRuleList& rules, const Aggregates& aggregates, GroundGraphShape shape);

    std::vector<uint32_t> programRules_, programStart_;
    std::vector<uint8_t> selfRecursiveRuleInside_, disjunctiveEdgeInside_, negativeEdgeInside_;
    bool hcf_ = true;
};
