// Appending to the flat ground clauses, and their object form.
#include "representation/ground_clauses.h"

#include <memory>

#include "representation/gatom.h"

void GroundRuleList::add(std::span<const uint32_t> head, std::span<const uint32_t> positive,
                         std::span<const uint32_t> negative, bool hasBody)
{
    lits.insert(lits.end(), head.begin(), head.end());
    pos.push_back(uint32_t(lits.size()));
    lits.insert(lits.end(), positive.begin(), positive.end());
    neg.push_back(uint32_t(lits.size()));
    lits.insert(lits.end(), negative.begin(), negative.end());
    start.push_back(uint32_t(lits.size()));
    withBody.push_back(hasBody ? 1 : 0);
}

void GroundRuleList::reserve(size_t rules, size_t literals)
{
    start.reserve(start.size() + rules);
    pos.reserve(pos.size() + rules);
    neg.reserve(neg.size() + rules);
    withBody.reserve(withBody.size() + rules);
    lits.reserve(lits.size() + literals);
}

void GroundClauseList::add(std::span<const uint32_t> positive, std::span<const uint32_t> negative)
{
    lits.insert(lits.end(), positive.begin(), positive.end());
    neg.push_back(uint32_t(lits.size()));
    lits.insert(lits.end(), negative.begin(), negative.end());
    start.push_back(uint32_t(lits.size()));
}

void GroundWeakConstraintList::add(std::span<const uint32_t> positive, std::span<const uint32_t> negative,
                                   TERM w, TERM l)
{
    GroundClauseList::add(positive, negative);
    weight.push_back(w);
    level.push_back(l);
}

namespace {
void fillBody(GCONJUNCTION& body, std::span<const uint32_t> positive, std::span<const uint32_t> negative)
{
    for (uint32_t a : positive)
        body.add(GLITERAL(GATOM(a), false));
    for (uint32_t a : negative)
        body.add(GLITERAL(GATOM(a), true));
}
} // namespace

GRULES ruleObjects(const GroundRuleList& rules)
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
            fillBody(*rule.body, rules.positive(r), rules.negative(r));
        }
        out.push_back(std::move(rule));
    }
    return out;
}

GCONSTRAINTS constraintObjects(const GroundClauseList& constraints)
{
    GCONSTRAINTS out(constraints.size());
    for (uint32_t c = 0; c < constraints.size(); ++c)
        fillBody(out[c], constraints.positive(c), constraints.negative(c));
    return out;
}

GWEAKCONSTRAINTS weakConstraintObjects(const GroundWeakConstraintList& weakConstraints)
{
    GWEAKCONSTRAINTS out;
    out.reserve(weakConstraints.size());
    for (uint32_t w = 0; w < weakConstraints.size(); ++w) {
        GCONJUNCTION body;
        fillBody(body, weakConstraints.positive(w), weakConstraints.negative(w));
        out.emplace_back(body, weakConstraints.weight[w], weakConstraints.level[w]);
    }
    return out;
}

namespace {
// The atom indices of a body, split by sign (an empty body for none).
void splitBody(const GCONJUNCTION* body, std::vector<uint32_t>& positive, std::vector<uint32_t>& negative)
{
    positive.clear();
    negative.clear();
    if (body)
        for (const GLITERAL& literal : *body)
            (literal.isNegative() ? negative : positive).push_back(literal.getAtom().getIndex());
}
} // namespace

GroundRuleList flatRules(const GRULES& rules)
{
    GroundRuleList out;
    std::vector<uint32_t> head, positive, negative;
    for (const GRULE& rule : rules) {
        head.clear();
        if (rule.head)
            for (GATOM atom : *rule.head)
                head.push_back(atom.getIndex());
        splitBody(rule.getBody(), positive, negative);
        out.add(head, positive, negative, rule.hasBody());
    }
    return out;
}

GroundClauseList flatConstraints(const GCONSTRAINTS& constraints)
{
    GroundClauseList out;
    std::vector<uint32_t> positive, negative;
    for (const GCONSTRAINT& constraint : constraints) {
        splitBody(&constraint.getBody(), positive, negative);
        out.add(positive, negative);
    }
    return out;
}
