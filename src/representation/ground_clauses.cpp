// Appending to the flat ground clauses.
#include "representation/ground_clauses.h"

// Head, positive and negative literals go into lits as one run; pos and neg record where the
// second and third parts begin, start where the rule ends. On empty lits, 2 head, 1 positive and 3
// negative literals push 2, 3 and 6.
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

// Both counts are additions to what the list already holds, not totals.
void GroundRuleList::reserve(size_t rules, size_t literals)
{
    start.reserve(start.size() + rules);
    pos.reserve(pos.size() + rules);
    neg.reserve(neg.size() + rules);
    withBody.reserve(withBody.size() + rules);
    lits.reserve(lits.size() + literals);
}

// Without a head, the positive literals begin where the previous clause ended, so only neg and
// start are recorded.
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
    // One weight and one level per clause keep both arrays parallel to the clauses.
    GroundClauseList::add(positive, negative);
    weight.push_back(w);
    level.push_back(l);
}
