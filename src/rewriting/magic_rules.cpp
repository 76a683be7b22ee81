// Magic Sets, second stage: the magic rules and the modified rule of one
// adorned rule.
//
// From the adorned rule
//     p#bf(X,Y) :- e(X,Z), q#bf(Z,W), r#bf(W,Y).
// the magic rules say which bindings each IDB literal is asked for, given the
// bindings asked of the head:
//     magic#q#bf(Z) :- magic#p#bf(X), e(X,Z).
//     magic#r#bf(W) :- magic#p#bf(X), q#bf(Z,W), e(X,Z).
// (the body of a magic rule collects, walking back from the literal, what
// binds its bound arguments), and the modified rule only fires for bindings
// that are asked for:
//     p#bf(X,Y) :- magic#p#bf(X), e(X,Z), q#bf(Z,W), r#bf(W,Y).
//
// A disjunctive rule is adorned once per head atom after its other head
// atoms have been shifted into the body as negative literals
// (a(X) v b(X) :- c(X)  for a(X) gives  a(X) :- c(X), not b(X)); the
// modified rule moves them back into the head, so that the rewritten program
// keeps the disjunction.
#include "rewriting/magic_sets.h"

#include "rewriting/magic_terms.h"
#include "rewriting/subsumption.h"

using namespace magic_terms;

namespace {

bool sameArguments(ATOM const& a, ATOM const& b)
{
    auto const x = a.getArguments();
    auto const y = b.getArguments();
    if (x.size() != y.size())
        return false;
    for (std::size_t i = 0; i < x.size(); ++i)
        if (compare(x[i], y[i]) != 0)
            return false;
    return true;
}

// The letter of the atom's adornment at the first argument in which the
// variable occurs; 0 when it does not occur.
char letterAtFirstOccurrence(ATOM const& atom, std::string const& adornment, uint32_t variable)
{
    auto const arguments = atom.getArguments();
    for (std::size_t i = 0; i < arguments.size(); ++i)
        if (occursIn(arguments[i], variable))
            return i < adornment.size() ? adornment[i] : 0;
    return 0;
}

bool occursInArguments(ATOM const& atom, uint32_t variable)
{
    for (TERM argument : atom.getArguments())
        if (occursIn(argument, variable))
            return true;
    return false;
}

void collect(std::vector<TRULE<ATOM, TLITERAL<ATOM>>>& rules, TRULE<ATOM, TLITERAL<ATOM>>&& rule,
             bool testSubsumption)
{
    if (testSubsumption && checkNewRuleSubsumption(rule, rules))
        return;
    rules.push_back(std::move(rule));
}

} // namespace

ATOM MagicSets::magic(ATOM const& atom)
{
    std::string const name = nameOf(atom);
    std::vector<TERM> arguments;
    if (atom.getType() == PREDICATE_NAMES::AGGREGATE || atom.hasArguments()) {
        std::string const adornment = getAdornment(name);
        auto const all = atom.getArguments();
        for (std::size_t i = 0; i < all.size() && i < adornment.size(); ++i)
            if (adornment[i] == 'b')
                arguments.push_back(all[i]);
    }
    std::string const magicName = "magic#" + name;
    magicPredicates.insert(magicName);
    return makeAtom(magicName, arguments, atom.getType());
}

MagicSets::RULE_T MagicSets::shiftHead(ATOM const& headAtom, RULE_T const& rule)
{
    if (rule.head->size() == 1)
        return rule;
    TDISJUNCTION<ATOM> head{headAtom};
    CONJUNCTION_T body;
    if (rule.body)
        body = *rule.body;
    for (ATOM const& other : *rule.head)
        if (compare(other, headAtom) != 0)
            body.add(LITERAL_T(other, true));
    return RULE_T(&head, &body);
}

std::vector<MagicSets::RULE_T> MagicSets::generate(ADORNED_RULE const& adorned)
{
    std::vector<RULE_T> result;
    ATOM const& head = adorned.head[0];
    bool const queryRule = nameOf(head).find("#query") != std::string::npos;
    for (std::size_t i = 0; i < adorned.body.size(); ++i) {
        ATOM const& literal = adorned.body[i].getAtom();
        if (!isIdbOrQuery(literal))
            continue;
        if (!(carriesAdornment(nameOf(literal)) || isPropositional(literal)) || compare(literal, head) == 0)
            continue;
        std::set<uint32_t> needed;
        if (!isPropositional(literal))
            needed = boundPositionVariables(literal, getAdornment(nameOf(literal)));
        ATOM magicLiteral = magic(literal);
        ATOM const magicHead = magic(head);
        if (compare(magicLiteral, magicHead) == 0)
            continue;

        CONJUNCTION_T body;
        if (!queryRule)
            body.add(LITERAL_T(magicHead, false));
        // Walk back from the literal and take what binds the needed variables.
        for (std::size_t j = i; j-- > 0;) {
            LITERAL_T const& earlier = adorned.body[j];
            ATOM const& atom = earlier.getAtom();
            if (isPropositional(atom))
                continue;
            PREDICATE_NAMES::TYPE const type = atom.getType();
            bool taken = false;
            if (!needed.empty()) {
                std::set<uint32_t> const tried = needed;
                for (uint32_t variable : tried) {
                    if (type == PREDICATE_NAMES::UNKNOWN || type == PREDICATE_NAMES::EDB ||
                        type == PREDICATE_NAMES::BUILTIN) {
                        if (!occursInArguments(atom, variable))
                            continue;
                        std::set<uint32_t> const variables = variablesOf(atom);
                        needed.insert(variables.begin(), variables.end());
                        taken = true;
                        break;
                    }
                    if (earlier.isNegative() && !allIn(variablesOf(atom), needed))
                        continue;
                    if (!occursInArguments(atom, variable))
                        continue;
                    std::string const adornment = getAdornment(nameOf(atom));
                    if (carriesAdornment(nameOf(atom)) &&
                        letterAtFirstOccurrence(atom, adornment, variable) != 'f')
                        continue;
                    // The literal produces the variable.  A negative literal
                    // binds nothing, so the variable stays needed: otherwise
                    // the magic rule could lose the literal that binds it.
                    if (earlier.isPositive())
                        needed.erase(variable);
                    std::set<uint32_t> const bound = boundPositionVariables(atom, adornment);
                    needed.insert(bound.begin(), bound.end());
                    taken = true;
                    break;
                }
            }
            if (!taken && type == PREDICATE_NAMES::UNKNOWN)
                taken = true;
            if (taken)
                body.add(earlier);
        }
        TDISJUNCTION<ATOM> magicHeadList{std::move(magicLiteral)};
        collect(result, RULE_T(&magicHeadList, body.empty() ? nullptr : &body), settings.optimised);
    }
    return result;
}

MagicSets::RULE_T MagicSets::modify(ADORNED_RULE& adorned, TDISJUNCTION<ATOM> const& originalHead,
                                    ATOM const& shiftedFor)
{
    std::vector<LITERAL_T> body;
    if (originalHead.size() > 1) {
        // The head atoms that shifting put into the body, each once.  Only
        // these go back into the head: a negative body literal of the input
        // rule that happens to equal another head atom stays a condition.
        std::vector<ATOM const*> shifted;
        for (ATOM const& atom : originalHead)
            if (compare(atom, shiftedFor) != 0)
                shifted.push_back(&atom);
        for (LITERAL_T& literal : adorned.body) {
            bool moved = false;
            if (literal.isNegative()) {
                std::string const unadorned = getUnadornedName(nameOf(literal.getAtom()));
                for (auto it = shifted.begin(); it != shifted.end(); ++it)
                    if (nameOf(**it) == unadorned && sameArguments(**it, literal.getAtom())) {
                        adorned.head.push_back(literal.getAtom());
                        shifted.erase(it);
                        moved = true;
                        break;
                    }
            }
            if (!moved)
                body.push_back(std::move(literal));
        }
    } else {
        body = std::move(adorned.body);
    }
    // Magic atoms in front, the last head atom's first.
    CONJUNCTION_T conjunction;
    for (std::size_t h = adorned.head.size(); h-- > 0;)
        conjunction.add(LITERAL_T(magic(adorned.head[h]), false));
    for (LITERAL_T const& literal : body)
        conjunction.add(literal);
    adorned.body = std::vector<LITERAL_T>(conjunction.begin(), conjunction.end());
    adorned.hasBody = true;
    return RULE_T(&adorned.head, &conjunction);
}

bool MagicSets::redundancy(TDISJUNCTION<ATOM> const& originalHead, ATOM const& shiftedFor,
                           std::string const& adornedName)
{
    std::string const adornment = getAdornment(adornedName);
    for (ATOM const& atom : originalHead) {
        if (compare(atom, shiftedFor) == 0)
            continue;
        if (!(atom.hasArguments() || atom.getType() == PREDICATE_NAMES::AGGREGATE) ||
            !sameArguments(atom, shiftedFor))
            continue;
        std::string const name = nameOf(atom) + "#" + adornment;
        ATOM const adorned = makeAtom(name, atom.getArguments(), atom.getType());
        if (sources.count(adorned.getPredicate()))
            return findInWorkList(name) == nullptr;
    }
    return false;
}
