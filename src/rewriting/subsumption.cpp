// Rule subsumption.
//
// p(X) :- q(X).  subsumes  p(a) :- q(a), r(a).  : with X = a every literal of
// the first rule is a literal of the second, so whenever the second rule's
// body holds, the first rule already derives its head.
//
// The search is greedy: it repeatedly takes the literal of r1 with the fewest
// candidates in r2 (ties go to the literal with more unbound variables),
// binds it to one candidate and drops it.  There is no backtracking, so a
// call stays polynomial; callers remove rules only on a true answer.
#include "rewriting/subsumption.h"

#include "representation/builtin.h"
#include "rewriting/clause_access.h"

#include <algorithm>
#include <utility>

namespace {

using Substitution = std::vector<std::pair<TERM, TERM>>;

// One literal of a rule during matching; head atoms take part as positive
// literals.
struct Literal {
    ATOM const* atom;
    bool negated;
};

int builtinId(ATOM const& atom)
{
    if (!atom.isBuiltin())
        return -1;
    BUILTIN_TYPE const* builtin = findBuiltin(atom.getPredicate());
    return builtin ? builtin->getId() : -1;
}

// Whether a extends to b under an extension of theta; theta is not changed.
bool literalMatches(Literal const& a, Literal const& b, Substitution const& theta, bool exchangeB = false)
{
    if (a.atom->isAggregate() || b.atom->isAggregate())
        return false;
    if (a.atom->getPredicate() != b.atom->getPredicate() || a.negated != b.negated)
        return false;
    auto const x = a.atom->getArguments();
    auto const y = b.atom->getArguments();
    if (x.empty())
        return true;
    if (x.size() != y.size())
        return false;
    Substitution copy = theta;
    for (std::size_t p = 0; p < x.size(); ++p) {
        TERM const target = exchangeB && p < 2 ? y[1 - p] : y[p];
        if (!x[p].isVariable()) {
            if (target.isVariable() || !(x[p] == target))
                return false;
            continue;
        }
        bool present = false;
        for (auto const& [variable, value] : copy)
            if (variable == x[p]) {
                if (!(value == target))
                    return false;
                present = true;
            }
        if (!present)
            copy.emplace_back(x[p], target);
    }
    return true;
}

void bindVariables(Substitution& theta, Literal const& a, Literal const& b, bool exchangeB = false)
{
    auto const x = a.atom->getArguments();
    auto const y = b.atom->getArguments();
    for (std::size_t p = 0; p < x.size(); ++p) {
        if (!x[p].isVariable())
            continue;
        std::pair<TERM, TERM> const pair(x[p], exchangeB && p < 2 ? y[1 - p] : y[p]);
        if (std::find(theta.begin(), theta.end(), pair) == theta.end())
            theta.push_back(pair);
    }
}

// How many ways a matches b: 2 when a symmetric built-in (==, !=, +, *)
// matches both as written and with b's first two arguments exchanged.  Each
// way is tested against theta as it was on entry, so that X == Y counts two
// candidates in Y == X as in X == Y; theta then receives the bindings of the
// first way that matched.
int countMatches(Literal const& a, Literal const& b, Substitution& theta)
{
    Substitution const entry = theta;
    int result = 0;
    if (literalMatches(a, b, entry)) {
        bindVariables(theta, a, b);
        result = 1;
    }
    int const id = builtinId(*a.atom);
    if ((id == builtin_id::Equality || id == builtin_id::Inequality || id == builtin_id::Add ||
         id == builtin_id::Mult) &&
        builtinId(*b.atom) == id && b.atom->getArity() >= 2 && literalMatches(a, b, entry, true)) {
        if (result == 0)
            bindVariables(theta, a, b, true);
        ++result;
    }
    return result;
}

int countCandidates(Literal const& literal, std::vector<Literal> const& other, std::size_t& candidate,
                    Substitution const& theta)
{
    int count = 0;
    candidate = other.size();
    for (std::size_t i = 0; i < other.size(); ++i) {
        Substitution copy = theta;
        int const matches = countMatches(literal, other[i], copy);
        count += matches;
        if (matches != 0)
            candidate = i;
    }
    return count;
}

std::size_t unboundVariables(Literal const& literal, Substitution const& theta)
{
    std::vector<TERM> seen;
    for (TERM const t : literal.atom->getArguments()) {
        if (!t.isVariable() || std::find(seen.begin(), seen.end(), t) != seen.end())
            continue;
        seen.push_back(t);
    }
    return static_cast<std::size_t>(std::count_if(seen.begin(), seen.end(), [&](TERM v) {
        return std::none_of(theta.begin(), theta.end(), [&](auto const& pair) { return pair.first == v; });
    }));
}

bool moreUnboundVariables(Literal const& a, Literal const& b, Substitution const& theta)
{
    if (!a.atom->hasArguments())
        return false;
    if (!b.atom->hasArguments())
        return true;
    return unboundVariables(a, theta) > unboundVariables(b, theta);
}

// The literal of `list` with the fewest candidates in `other` and its last
// candidate; 0 when some literal has none.
int calculateMinCandidates(std::vector<Literal> const& list, std::vector<Literal> const& other,
                           std::size_t& chosen, std::size_t& candidate, Substitution const& theta)
{
    std::size_t firstCandidate;
    int best = countCandidates(list[0], other, firstCandidate, theta);
    if (best == 0)
        return 0;
    chosen = 0;
    candidate = firstCandidate;
    for (std::size_t i = 1; i < list.size(); ++i) {
        std::size_t c;
        int const count = countCandidates(list[i], other, c, theta);
        if (count == 0)
            return 0;
        if (count < best || (count == best && moreUnboundVariables(list[i], list[chosen], theta))) {
            best = count;
            chosen = i;
            candidate = c;
        }
    }
    return best;
}

std::vector<Literal> headLiterals(INPUT_RULE const& rule)
{
    std::vector<Literal> out;
    if (auto const* head = clause_access::headOf(rule))
        for (ATOM const& atom : *head)
            out.push_back({&atom, false});
    return out;
}

std::vector<Literal> bodyLiterals(INPUT_RULE const& rule)
{
    std::vector<Literal> out;
    if (auto const* body = clause_access::bodyOf(rule))
        for (auto const& literal : *body)
            out.push_back({&clause_access::atomOf(literal), clause_access::isNegative(literal)});
    return out;
}

} // namespace

bool subsumes(INPUT_RULE const& r1, INPUT_RULE const& r2)
{
    std::vector<Literal> head = headLiterals(r1);
    std::vector<Literal> body = bodyLiterals(r1);
    std::vector<Literal> const head2 = headLiterals(r2);
    std::vector<Literal> const body2 = bodyLiterals(r2);
    bool const r2HasHead = clause_access::headOf(r2) != nullptr;
    bool const r2HasBody = clause_access::bodyOf(r2) != nullptr;
    Substitution theta;

    for (;;) {
        if (head.empty() && body.empty())
            return true;
        int headCount = 0, bodyCount = 0;
        std::size_t h = 0, hCandidate = 0, b = 0, bCandidate = 0;
        if (!head.empty()) {
            if (!r2HasHead)
                return false;
            headCount = calculateMinCandidates(head, head2, h, hCandidate, theta);
            if (headCount == 0)
                return false;
        }
        if (!body.empty()) {
            if (!r2HasBody)
                return false;
            bodyCount = calculateMinCandidates(body, body2, b, bCandidate, theta);
            if (bodyCount == 0)
                return false;
        }
        bool takeHead;
        if (head.empty())
            takeHead = false;
        else if (body.empty() || headCount < bodyCount)
            takeHead = true;
        else if (headCount == bodyCount)
            takeHead = moreUnboundVariables(head[h], body[b], theta);
        else
            takeHead = false;

        if (takeHead) {
            countMatches(head[h], head2[hCandidate], theta);
            head.erase(head.begin() + static_cast<std::ptrdiff_t>(h));
        } else {
            countMatches(body[b], body2[bCandidate], theta);
            body.erase(body.begin() + static_cast<std::ptrdiff_t>(b));
        }
    }
}

bool removeSubsumedRules(std::vector<INPUT_RULE>& rules, std::size_t start)
{
    std::size_t i = start;
    while (i + 1 < rules.size()) {
        bool removedI = false;
        for (std::size_t j = i + 1; j < rules.size();) {
            if (subsumes(rules[j], rules[i])) {
                rules[i] = std::move(rules.back());
                rules.pop_back();
                removedI = true;
                break;
            }
            if (subsumes(rules[i], rules[j]))
                rules.erase(rules.begin() + static_cast<std::ptrdiff_t>(j));
            else
                ++j;
        }
        if (!removedI)
            ++i;
    }
    return true;
}

bool checkNewRuleSubsumption(INPUT_RULE const& rule, std::vector<INPUT_RULE>& rules)
{
    for (std::size_t i = 0; i < rules.size();) {
        if (subsumes(rules[i], rule))
            return true;
        if (subsumes(rule, rules[i]))
            rules.erase(rules.begin() + static_cast<std::ptrdiff_t>(i));
        else
            ++i;
    }
    return false;
}
