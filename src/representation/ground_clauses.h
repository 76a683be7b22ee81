// The ground program's clauses as the grounder makes them: flat arrays of
// ground-atom indices, one offset per part of a clause, no object per rule.
//
// For the rules  a v b :- c, not d.   e.   the arrays are
//     lits  = [a b c d | e]
//     start = [0 4 5]   pos = [2 5]   neg = [3 5]   withBody = [1 0]
// so rule 0 has head [0,2), positive body [2,3), negative body [3,4); rule 1
// is the fact e (no body written).  Head atoms and body literals keep the
// grounder's order, repetitions included; a rule whose body literals all
// held is written "e :- ." and keeps withBody 1.
#ifndef OSTREL_REPRESENTATION_GROUND_CLAUSES_H
#define OSTREL_REPRESENTATION_GROUND_CLAUSES_H

#include <cstdint>
#include <span>
#include <vector>

#include "representation/term.h"

struct GroundRuleList {
    std::vector<uint32_t> start{0}, pos, neg, lits;
    std::vector<uint8_t> withBody; // per rule: 1 when the rule has a body part, maybe empty

    uint32_t size() const { return uint32_t(pos.size()); }
    bool empty() const { return pos.empty(); }
    std::span<const uint32_t> head(uint32_t r) const
    {
        return {lits.data() + start[r], lits.data() + pos[r]};
    }
    std::span<const uint32_t> positive(uint32_t r) const
    {
        return {lits.data() + pos[r], lits.data() + neg[r]};
    }
    std::span<const uint32_t> negative(uint32_t r) const
    {
        return {lits.data() + neg[r], lits.data() + start[r + 1]};
    }
    void add(std::span<const uint32_t> head, std::span<const uint32_t> positive,
             std::span<const uint32_t> negative, bool hasBody);
    void reserve(size_t rules, size_t literals);
};

// Constraints (and the bodies of weak constraints): clause c has positive
// literals [start[c], neg[c]) and negative literals [neg[c], start[c+1]).
struct GroundClauseList {
    std::vector<uint32_t> start{0}, neg, lits;

    uint32_t size() const { return uint32_t(neg.size()); }
    bool empty() const { return neg.empty(); }
    std::span<const uint32_t> positive(uint32_t c) const
    {
        return {lits.data() + start[c], lits.data() + neg[c]};
    }
    std::span<const uint32_t> negative(uint32_t c) const
    {
        return {lits.data() + neg[c], lits.data() + start[c + 1]};
    }
    void add(std::span<const uint32_t> positive, std::span<const uint32_t> negative);
};

// Weak constraints: a clause list with the weight (times 1000) and the
// level of each, as the integer terms the grounder left.
struct GroundWeakConstraintList : GroundClauseList {
    std::vector<TERM> weight, level;

    void add(std::span<const uint32_t> positive, std::span<const uint32_t> negative, TERM w, TERM l);
};

#endif
