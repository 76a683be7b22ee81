// Basic rewriting.
//
// A predicate whose TYPE is still unknown after parsing heads no rule and has
// no fact, so none of its atoms can be true:
//     p :- q, r.      is dropped (its body can never hold),
//     p :- r, not q.  becomes  p :- r.
// and a head atom that the rule's own body negates can never be derived by
// it:  a v b :- c, not a.  becomes  b :- c, not a.  (a rule left without a
// head becomes a constraint, with the rule's stage).
//
// Deleting an element moves the vector's last element into its place, which
// is then examined next; so deletions change the order of the rules.
#include "rewriting/basic_rewriting.h"

#include <utility>

namespace {

using RULE_T = TRULE<ATOM, TLITERAL<ATOM>>;
using CONSTRAINT_T = TCONSTRAINT<TLITERAL<ATOM>>;

bool undefinedPredicate(ATOM const& atom)
{
    return atom.getType() == PREDICATE_NAMES::UNKNOWN;
}

void classify(ATOM const& atom, bool& builtinsUsed, bool& aggregatesUsed)
{
    if (atom.getType() == PREDICATE_NAMES::BUILTIN)
        builtinsUsed = true;
    else if (atom.getType() == PREDICATE_NAMES::AGGREGATE)
        aggregatesUsed = true;
}

template <class T>
void deleteAt(std::vector<T>& items, std::size_t i)
{
    if (i + 1 != items.size())
        items[i] = std::move(items.back());
    items.pop_back();
}

// Steps 1 and 2 on one body: false when the body can never hold (the element
// is to be deleted).  Negative literals of undefined predicates are removed.
// A remaining negative literal sets negationUsed, except in a query
// constraint of at most one literal (":- not p(a)." made from the query
// p(a)), which is no use of negation by the program itself.
bool simplifyBody(TCONJUNCTION<TLITERAL<ATOM>>& body, bool queryConstraint, bool& builtinsUsed,
                  bool& aggregatesUsed, bool& negationUsed, const BasicRewritingSettings& settings)
{
    const bool ORb = settings.ORb, ORdr = settings.ORdr;
    for (std::size_t i = 0; i < body.positiveCount(); ++i) {
        ATOM const& atom = body[i].getAtom();
        if (ORb && ORdr && undefinedPredicate(atom))
            return false;
        classify(atom, builtinsUsed, aggregatesUsed);
    }
    for (std::size_t i = body.firstNegative(); i < body.size();) {
        ATOM const& atom = body[i].getAtom();
        if (ORb && undefinedPredicate(atom)) {
            body.erase(i);
            continue;
        }
        if (!(queryConstraint && body.size() <= 1))
            negationUsed = true;
        classify(atom, builtinsUsed, aggregatesUsed);
        ++i;
    }
    return true;
}

} // namespace

bool basicRewriting(std::vector<RULE_T>& rules, std::vector<CONSTRAINT_T>& constraints,
                    std::vector<TWEAKCONSTRAINT<TLITERAL<ATOM>>> const& weakConstraints, bool& builtinsUsed,
                    bool& aggregatesUsed, bool& negationUsed, const BasicRewritingSettings& settings)
{
    const bool ORb = settings.ORb;
    builtinsUsed = aggregatesUsed = negationUsed = false;

    for (std::size_t r = 0; r < rules.size();) {
        RULE_T& rule = rules[r];
        if (!rule.body) {
            ++r;
            continue;
        }
        if (!simplifyBody(*rule.body, false, builtinsUsed, aggregatesUsed, negationUsed, settings)) {
            deleteAt(rules, r);
            continue;
        }
        if (ORb) {
            if (rule.body->empty()) {
                rule.body.reset();
            } else if (!settings.wellFounded && rule.head) {
                auto& head = *rule.head;
                auto const& body = *rule.body;
                std::size_t kept = 0;
                for (std::size_t h = 0; h < head.size(); ++h) {
                    bool negatedInBody = false;
                    for (std::size_t i = body.firstNegative(); i < body.size(); ++i)
                        if (compare(head[h], body[i].getAtom()) == 0) {
                            negatedInBody = true;
                            break;
                        }
                    if (!negatedInBody) {
                        if (kept != h)
                            head[kept] = std::move(head[h]);
                        ++kept;
                    }
                }
                head.resize(kept);
                if (head.empty()) {
                    // Nothing is left to derive: the body must not hold.
                    constraints.emplace_back(body);
                    constraints.back().setQueryConstraint(false);
                    constraints.back().stage = rule.stage;
                    deleteAt(rules, r);
                    continue;
                }
            }
        }
        ++r;
    }

    for (std::size_t c = 0; c < constraints.size();) {
        CONSTRAINT_T& constraint = constraints[c];
        if (!simplifyBody(constraint.getBody(), constraint.isQueryConstraint(), builtinsUsed, aggregatesUsed,
                          negationUsed, settings)) {
            deleteAt(constraints, c);
            continue;
        }
        if (ORb && constraint.empty())
            return false;
        ++c;
    }

    for (auto const& weak : weakConstraints)
        for (std::size_t i = 0; i < weak.positiveCount(); ++i)
            classify(weak[i].getAtom(), builtinsUsed, aggregatesUsed);
    return true;
}
