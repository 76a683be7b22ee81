// Magic Sets, first stage: adornment.
//
// An adornment says which arguments of a literal are bound when it is
// evaluated, one letter per argument, "b" bound and "f" free.  For the query
// p(a) and the rule
//     p(X) :- e(X,Y), p(Y).
// the rule is adorned for p#b: X is bound by the head, so e(X,Y) has a bound
// argument, is placed first and binds Y; then p(Y) is adorned p#b as well:
//     p#b(X) :- e(X,Y), p#b(Y).
// Every adorned predicate met on the way (here p#b again) is registered in
// the work list, whose entries are adorned in turn (magic_rewriting.cpp).
//
// The order of a body (the sideways information passing) prefers literals
// with a bound argument, among those EDB literals and comparisons to IDB
// literals, and among IDB literals the one with more bound arguments; a
// negative literal or a comparison waits until all its variables are bound,
// and the other built-ins come last, in their order.
//
// The earlier dialect also passes bindings through the built-ins "=", "+" and
// "*": in
//     p(X) :- e(X), +(X,1,Y), s(Y).
// adorned for p#b, +(X,1,Y) follows e(X) and binds Y, so s is adorned s#b and
// only s(X+1) is asked for.  Such a built-in takes its place once what the
// grounder reads of it is bound: both sides of an equality (the grounder
// compares, it never assigns, so an equality binds nothing new), the two
// operands of "+" and "*" (the grounder computes the last argument from
// them).  Counting it as binding as soon as any of its terms is bound would
// put into a magic rule a built-in the grounder cannot evaluate: +(Y,1,X)
// with X bound does not give Y, and *(Y,2,X) may have no solution (X odd) or
// many (*(Y,0,0)); the magic predicate would then miss the bindings it is
// meant to carry, and the query's answer would be wrong.
#include "rewriting/magic_sets.h"

#include "representation/builtin.h"
#include "rewriting/magic_terms.h"

#include <algorithm>

using namespace magic_terms;

namespace {

using BoundSet = std::set<uint32_t>;

// The letters of a body literal under the bound set: a variable is bound
// when the set holds it, a function or list term only when it is ground,
// every other term always.
std::string adornmentUnder(ATOM const& atom, BoundSet const& bound)
{
    std::string letters;
    for (TERM argument : atom.getArguments()) {
        bool isBound;
        if (argument.isVariable())
            isBound = bound.count(argument.getVariable()) != 0;
        else if (argument.isComplex())
            isBound = argument.isGround();
        else
            isBound = true;
        letters += isBound ? 'b' : 'f';
    }
    return letters;
}

bool isBoundArgument(TERM argument, BoundSet const& bound)
{
    return !argument.isVariable() || bound.count(argument.getVariable()) != 0;
}

bool hasBoundArgument(ATOM const& atom, BoundSet const& bound)
{
    for (TERM argument : atom.getArguments())
        if (isBoundArgument(argument, bound))
            return true;
    return false;
}

std::size_t boundArgumentCount(ATOM const& atom, BoundSet const& bound)
{
    std::size_t count = 0;
    for (TERM argument : atom.getArguments())
        if (isBoundArgument(argument, bound))
            ++count;
    return count;
}

bool hasUnboundVariable(ATOM const& atom, BoundSet const& bound)
{
    return !allIn(variablesOf(atom), bound);
}

int builtinId(ATOM const& atom)
{
    BUILTIN_TYPE const* builtin = findBuiltin(atom.getPredicate());
    return builtin ? builtin->getId() : -1;
}

// Whether the operands of "+" or "*", the arguments before the computed one,
// are bound.
bool operandsBound(ATOM const& atom, BoundSet const& bound)
{
    BUILTIN_TYPE const* builtin = findBuiltin(atom.getPredicate());
    auto const arguments = atom.getArguments();
    std::size_t const operands = std::size_t(builtin->getNeedToBeBound());
    std::set<uint32_t> variables;
    for (std::size_t i = 0; i < operands && i < arguments.size(); ++i)
        addVariables(arguments[i], variables);
    return allIn(variables, bound);
}

// Whether a literal may take the next place of the body.
bool isEligible(TLITERAL<ATOM> const& literal, BoundSet const& bound, ostrel::Dialect dialect)
{
    ATOM const& atom = literal.getAtom();
    if (isPropositional(atom))
        return true;
    if (literal.isNegative())
        return atom.hasArguments() && allIn(variablesOf(atom), bound);
    if (!atom.isBuiltin())
        return true;
    int const id = builtinId(atom);
    if (id >= builtin_id::Inequality && id <= builtin_id::GreaterOrEqual) // the comparisons other than "=="
        return allIn(variablesOf(atom), bound);
    if (dialect != ostrel::Dialect::Earlier)
        return false;
    // The built-ins that pass bindings in the earlier dialect.
    if (id == builtin_id::Equality)
        return allIn(variablesOf(atom), bound);
    return (id == builtin_id::Add || id == builtin_id::Mult) && operandsBound(atom, bound);
}

bool isPropositionalOfType(ATOM const& atom, PREDICATE_NAMES::TYPE type)
{
    return isPropositional(atom) && atom.getType() == type;
}

} // namespace

// ---------------------------------------------------------------- construction

MagicSets::MagicSets(std::vector<RULE_T>& rules_, CONJUNCTION_T const* query, bool ground,
                     MagicSetsSettings const& settings_)
    : rules(rules_), queryConjunction(query), queryIsGround(ground), settings(settings_)
{
    auto isFact = [&](std::size_t i) {
        return rules[i].head && rules[i].head->size() == 1 && !rules[i].body;
    };
    // Facts to the front: the first non-fact swaps with the last fact.
    if (!rules.empty()) {
        std::size_t last = rules.size() - 1;
        while (factCount <= last) {
            if (isFact(factCount)) {
                ++factCount;
                continue;
            }
            while (last > factCount && !isFact(last))
                --last;
            if (last <= factCount)
                break;
            std::swap(rules[factCount], rules[last]);
        }
    }
    for (std::size_t r = factCount; r < rules.size(); ++r)
        if (rules[r].head)
            for (ATOM const& atom : *rules[r].head)
                definingRules[nameOf(atom)].push_back(r);
}

// ---------------------------------------------------------------- names

bool MagicSets::carriesAdornment(std::string const& name)
{
    if (name.find("#query") != std::string::npos)
        return std::count(name.begin(), name.end(), '#') > 1;
    if (!name.empty() && name[0] == '#')
        return false;
    return name.find('#') != std::string::npos;
}

std::string MagicSets::getAdornment(std::string const& name)
{
    std::size_t const hash = name.rfind('#');
    return hash == std::string::npos ? std::string() : name.substr(hash + 1);
}

std::string MagicSets::getUnadornedName(std::string const& name)
{
    return carriesAdornment(name) ? name.substr(0, name.rfind('#')) : name;
}

// ---------------------------------------------------------------- adornment

bool MagicSets::hasBoundTerms(ATOM const& atom, BoundSet const& bound) const
{
    return hasBoundArgument(atom, bound);
}

uint64_t MagicSets::getLiteralPosition(LITERAL_T const& literal, ADORNMENT_GENERATOR generator,
                                       AG_TYPE kind) const
{
    RULE_T const* rule = generatorRule(generator);
    if (kind == AG_TYPE::QUERY || rule == nullptr)
        return 0;
    TDISJUNCTION<ATOM> const& head = *rule->head;
    std::size_t const searched =
        kind == AG_TYPE::SINGLE_HEAD ? std::min<std::size_t>(1, head.size()) : head.size();
    for (std::size_t h = 0; h < searched; ++h)
        if (compare(head[h], literal.getAtom()) == 0)
            return h + 1;
    if (rule->body)
        for (std::size_t i = 0; i < rule->body->size(); ++i)
            if ((*rule->body)[i] == literal)
                return head.size() + i + 1;
    return 0;
}

std::pair<std::string, MagicSets::TARGET>* MagicSets::findInWorkList(std::string const& name)
{
    for (auto& entry : workList)
        if (entry.first == name)
            return &entry;
    return nullptr;
}

void MagicSets::insertPredicate(LITERAL_T const& literal, uint64_t position, AG_TYPE kind,
                                ADORNMENT_GENERATOR generator)
{
    uint32_t const predicate = literal.getAtom().getPredicate();
    std::string const name = nameOf(literal.getAtom());
    auto found = sources.find(predicate);
    if (found == sources.end()) {
        TARGET const target =
            settings.optimised && kind == AG_TYPE::DISJUNCTIVE ? TARGET::ALL_BUT_SOURCE : TARGET::ALL;
        workList.emplace_back(name, target);
        sources.emplace(predicate, SOURCE{kind, generator, position, target == TARGET::ALL});
        return;
    }
    SOURCE& source = found->second;
    if (auto* entry = findInWorkList(name)) {
        // Still waiting: a second occurrence elsewhere widens it to all.
        if (entry->second != TARGET::ALL_BUT_SOURCE)
            return;
        if (source.agType == kind && source.generator == generator && source.position == position)
            return;
        entry->second = TARGET::ALL;
        source.sourceCovered = true;
        return;
    }
    // Already processed without its source occurrence: process that one now.
    if (source.sourceCovered)
        return;
    if (source.agType == kind && source.generator == generator)
        return;
    RULE_T const* rule = generatorRule(source.generator);
    if (rule == nullptr)
        return;
    std::string const unadorned = getUnadornedName(name);
    for (ATOM const& atom : *rule->head)
        if (nameOf(atom) == unadorned) {
            source.sourceCovered = true;
            workList.emplace_back(name, TARGET::SOURCE_ONLY);
            return;
        }
}

void MagicSets::adornAndAddLiteralToBody(LITERAL_T const& literal, std::vector<LITERAL_T>& body, AG_TYPE kind,
                                         ADORNMENT_GENERATOR generator, BoundSet const& bound)
{
    uint64_t const position = getLiteralPosition(literal, generator, kind);
    ATOM const& atom = literal.getAtom();
    if (isIdbOrQuery(atom) && atom.hasArguments()) {
        std::string const adorned = nameOf(atom) + "#" + adornmentUnder(atom, bound);
        LITERAL_T adornedLiteral(makeAtom(adorned, atom.getArguments(), atom.getType()),
                                 literal.isNegative());
        insertPredicate(adornedLiteral, position, kind, generator);
        body.push_back(std::move(adornedLiteral));
        return;
    }
    if (isIdbOrQuery(atom))
        insertPredicate(literal, position, kind, generator);
    body.push_back(literal);
}

namespace {

// Whether the candidate c takes the place of the best literal so far: a
// literal with a bound argument before one without, then EDB literals and
// comparisons before IDB literals, then the IDB literal with more bound
// arguments; ties keep the earlier literal.
bool replacesBest(ATOM const& best, ATOM const& c, BoundSet const& bound)
{
    using T = PREDICATE_NAMES;
    if (isPropositionalOfType(best, T::UNKNOWN) || isPropositionalOfType(best, T::EDB))
        return false;
    if (isPropositionalOfType(c, T::EDB))
        return true;
    if (isPropositional(best) && isIdbOrQuery(best))
        return true;
    if (isPropositional(c) && isIdbOrQuery(c))
        return false;
    bool const bestBound = hasBoundArgument(best, bound);
    bool const candidateBound = hasBoundArgument(c, bound);
    if (bestBound != candidateBound)
        return candidateBound;
    if (!bestBound)
        return !(isEdbOrBuiltin(best) || isIdbOrQuery(c));
    if (isEdbOrBuiltin(best))
        return false;
    if (!isIdbOrQuery(c))
        return true;
    if (!hasUnboundVariable(best, bound))
        return false;
    if (!hasUnboundVariable(c, bound))
        return true;
    return boundArgumentCount(c, bound) > boundArgumentCount(best, bound);
}

} // namespace

MagicSets::ADORNED_RULE MagicSets::adornRule(RULE_T const& rule, std::string const& adornedHead, AG_TYPE kind,
                                             ADORNMENT_GENERATOR generator)
{
    ADORNED_RULE result;
    ATOM const& head = (*rule.head)[0];
    bool const propositionalHead = isPropositional(head);
    if (!propositionalHead)
        result.head.push_back(makeAtom(adornedHead, head.getArguments(), head.getType()));
    else if (rule.body)
        result.head.push_back(head);
    else
        result.head = *rule.head;
    if (!rule.body)
        return result;
    result.hasBody = true;

    BoundSet bound;
    if (!propositionalHead)
        bound = boundPositionVariables(head, getAdornment(adornedHead));

    std::vector<LITERAL_T> remaining(rule.body->begin(), rule.body->end());
    while (!remaining.empty()) {
        std::size_t best = remaining.size();
        for (std::size_t i = 0; i < remaining.size(); ++i) {
            if (!isEligible(remaining[i], bound, settings.dialect))
                continue;
            if (best == remaining.size() ||
                replacesBest(remaining[best].getAtom(), remaining[i].getAtom(), bound))
                best = i;
        }
        if (best == remaining.size())
            break;
        adornAndAddLiteralToBody(remaining[best], result.body, kind, generator, bound);
        ATOM const& placed = remaining[best].getAtom();
        // A literal whose arguments are all unbound variables binds nothing.
        if (hasBoundArgument(placed, bound)) {
            std::set<uint32_t> const variables = variablesOf(placed);
            bound.insert(variables.begin(), variables.end());
        }
        remaining.erase(remaining.begin() + std::ptrdiff_t(best));
    }
    for (LITERAL_T const& literal : remaining)
        adornAndAddLiteralToBody(literal, result.body, kind, generator, bound);
    return result;
}
