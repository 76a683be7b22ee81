// The flat ground clauses as rule, constraint and weak-constraint objects and
// back, for tests that write small ground programs as objects or print the
// grounder's lists with the objects' printers.  Body literals of an object
// are the positive ones first, then the negative ones, as in the flat form,
// so a round trip gives the same lists.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "representation/gatom.h"
#include "representation/ground_clauses.h"
#include "representation/rule.h"

namespace ground_objects_detail {
inline void fillBody(GCONJUNCTION& body, std::span<const uint32_t> positive,
                     std::span<const uint32_t> negative)
{
    for (uint32_t a : positive)
        body.add(GLITERAL(GATOM(a), false));
    for (uint32_t a : negative)
        body.add(GLITERAL(GATOM(a), true));
}

// The atom indices of a body, split by sign (an empty body for none).
inline void splitBody(const GCONJUNCTION* body, std::vector<uint32_t>& positive,
                      std::vector<uint32_t>& negative)
{
    positive.clear();
    negative.clear();
    if (body)
        for (const GLITERAL& literal : *body)
            (literal.isNegative() ? negative : positive).push_back(literal.getAtom().getIndex());
}
} // namespace ground_objects_detail

inline GRULES ruleObjects(const GroundRuleList& rules)
{
    GRULES out;
    out.reserve(rules.size());
    for (uint32_t r = 0; r < rules.size(); ++r) {
        GRULE rule;
        rule.head = std::make_unique<GDISJUNCTION>();
        rule.head->reserve(rules.head(r).size());
        for (uint32_t a : rules.head(r))
            rule.head->push_back(GATOM(a));
        if (rules.withBody[r]) {
            rule.body = std::make_unique<GCONJUNCTION>();
            ground_objects_detail::fillBody(*rule.body, rules.positive(r), rules.negative(r));
        }
        out.push_back(std::move(rule));
    }
    return out;
}

inline GCONSTRAINTS constraintObjects(const GroundClauseList& constraints)
{
    GCONSTRAINTS out(constraints.size());
    for (uint32_t c = 0; c < constraints.size(); ++c)
        ground_objects_detail::fillBody(out[c], constraints.positive(c), constraints.negative(c));
    return out;
}

inline GWEAKCONSTRAINTS weakConstraintObjects(const GroundWeakConstraintList& weakConstraints)
{
    GWEAKCONSTRAINTS out;
    out.reserve(weakConstraints.size());
    for (uint32_t w = 0; w < weakConstraints.size(); ++w) {
        GCONJUNCTION body;
        ground_objects_detail::fillBody(body, weakConstraints.positive(w), weakConstraints.negative(w));
        out.emplace_back(body, weakConstraints.weight[w], weakConstraints.level[w]);
    }
    return out;
}

inline GroundRuleList flatRules(const GRULES& rules)
{
    GroundRuleList out;
    std::vector<uint32_t> head, positive, negative;
    for (const GRULE& rule : rules) {
        head.clear();
        if (rule.head)
            for (GATOM atom : *rule.head)
                head.push_back(atom.getIndex());
        ground_objects_detail::splitBody(rule.getBody(), positive, negative);
        out.add(head, positive, negative, rule.hasBody());
    }
    return out;
}

inline GroundClauseList flatConstraints(const GCONSTRAINTS& constraints)
{
    GroundClauseList out;
    std::vector<uint32_t> positive, negative;
    for (const GCONSTRAINT& constraint : constraints) {
        ground_objects_detail::splitBody(&constraint.getBody(), positive, negative);
        out.add(positive, negative);
    }
    return out;
}
