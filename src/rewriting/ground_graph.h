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
// links are added in rule order, head atom by head atom, so the component
// search numbers the components exactly as the dependency graph of the
// rule objects does with no flag set (rewriting/dependency_graph.h).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "representation/ground_clauses.h"
#include "rewriting/component_search.h"
#include "rewriting/dependency_graph.h"

class GroundGraph {
public:
    static constexpr uint32_t NO_COMPONENT = COMPONENT_FACTORY::NO_COMPONENT;

    explicit GroundGraph(const GroundRuleList& rules);

    // Per component, in evaluation order: its atoms in increasing order.
    FLAT_LISTS components;
    // Per atom slot: its component, NO_COMPONENT for an atom that is no node.
    std::vector<uint32_t> componentOf;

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
    // Whether two head atoms of one rule lie in component c.
    bool disjunctiveEdgeInside(uint32_t c) const { return disjunctiveEdgeInside_[c] != 0; }
    // No cyclic component holds two head atoms of one rule.
    bool isHCF() const { return hcf_; }

private:
    std::vector<uint32_t> programRules_, programStart_;
    std::vector<uint8_t> selfRecursiveRuleInside_, disjunctiveEdgeInside_;
    bool hcf_ = true;
};
