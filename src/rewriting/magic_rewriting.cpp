// Magic Sets, third stage: from the query to the final program.
//
// For the query p(a) and the rules
//     p(X) :- e(X,Y), p(Y).      q(X) :- e(X,X).
// the query seeds the magic predicate of p#b with the fact magic#p#b(a); p#b
// is adorned (magic_adornment.cpp), which gives its magic and modified rules
// (magic_rules.cpp) and registers p#b again, already done.  q is never
// reached and loses its rule.  The adornments are then taken off the
// predicate names, so the final program reads
//     p(X) :- magic#p#b(X), e(X,Y), p(Y).
//     magic#p#b(Y) :- magic#p#b(X), e(X,Y).
//     magic#p#b(a).
// and grounding derives p only for a and the nodes reachable from it.
//
// The work list is used as a stack: the adorned predicates met while one is
// processed come next.  Each adorned predicate enters it once, and at most
// once more to process the occurrence it was first met in (optimised
// variant), so the loop ends.
#include "rewriting/magic_sets.h"

#include "rewriting/magic_terms.h"
#include "rewriting/subsumption.h"

#include <cstdio>

using namespace magic_terms;

namespace {

// The letters of a query literal: free for a variable and for a function or
// list term with a variable, bound otherwise.
std::string queryAdornment(ATOM const& atom)
{
    std::string letters;
    for (TERM argument : atom.getArguments())
        letters += argument.isVariable() || (argument.isComplex() && !argument.isGround()) ? 'f' : 'b';
    return letters;
}

bool isGroundAtom(ATOM const& atom)
{
    for (TERM argument : atom.getArguments())
        if (!argument.isGround())
            return false;
    return true;
}

TRULE<ATOM, TLITERAL<ATOM>> toRule(MagicSets::ADORNED_RULE const& adorned)
{
    TCONJUNCTION<TLITERAL<ATOM>> body;
    for (auto const& literal : adorned.body)
        body.add(literal);
    return TRULE<ATOM, TLITERAL<ATOM>>(&adorned.head, adorned.hasBody ? &body : nullptr);
}

// The atom at a 1-based position of a rule: head atoms first, then the
// atoms of the body literals; null when there is none.
ATOM const* atomAtPosition(TRULE<ATOM, TLITERAL<ATOM>> const& rule, uint64_t position)
{
    if (position == 0)
        return nullptr;
    std::size_t const headSize = rule.head->size();
    if (position <= headSize)
        return &(*rule.head)[position - 1];
    std::size_t const index = position - headSize - 1;
    if (!rule.body || index >= rule.body->size())
        return nullptr;
    return &(*rule.body)[index].getAtom();
}

} // namespace

bool MagicSets::rewriteQuery(bool ground, ADORNED_RULE& queryRule, std::vector<RULE_T>& seeds)
{
    queryRule = ADORNED_RULE();
    queryRule.hasBody = true;
    if (ground) {
        ADORNMENT_GENERATOR const conjunction;
        for (std::size_t i = 0; i < queryConjunction->size(); ++i) {
            LITERAL_T const& literal = (*queryConjunction)[i];
            ATOM const& atom = literal.getAtom();
            if (isIdbOrQuery(atom) && atom.hasArguments()) {
                // A negative query literal asks for the same atom.
                std::string const adorned = nameOf(atom) + "#" + queryAdornment(atom);
                LITERAL_T const positive(makeAtom(adorned, atom.getArguments(), atom.getType()), false);
                queryRule.body.push_back(positive);
                if (!sources.count(positive.getAtom().getPredicate()))
                    insertPredicate(positive, i, AG_TYPE::QUERY, conjunction);
            } else if (isPropositional(atom)) {
                if (!sources.count(atom.getPredicate())) {
                    queryRule.body.push_back(literal);
                    insertPredicate(literal, i, AG_TYPE::QUERY, conjunction);
                }
            }
        }
    } else {
        std::size_t const position = definingRules.find("#query")->second[0];
        ADORNMENT_GENERATOR const generator{position};
        RULE_T const& rule = rules[position];
        ATOM const& head = (*rule.head)[0];
        std::string const adorned = "#query#" + queryAdornment(head);
        makeAtom(adorned, head.getArguments(), PREDICATE_NAMES::QUERY);
        queryRule = adornRule(rule, adorned, AG_TYPE::QUERY, generator);
        if (!settings.requested) {
            bool passesBinding = false;
            for (LITERAL_T const& literal : queryRule.body) {
                ATOM const& atom = literal.getAtom();
                if (isIdbOrQuery(atom) && atom.hasArguments() &&
                    getAdornment(nameOf(atom)).find('b') != std::string::npos)
                    passesBinding = true;
            }
            if (!passesBinding)
                return false;
        }
        for (LITERAL_T const& literal : queryRule.body)
            insertPredicate(literal, 0, AG_TYPE::QUERY, generator);
    }

    bool magicRulesNeeded = false;
    for (LITERAL_T const& literal : queryRule.body) {
        if (!isIdbOrQuery(literal.getAtom()))
            continue;
        ATOM seed = magic(literal.getAtom());
        if (!isGroundAtom(seed)) {
            magicRulesNeeded = true;
            continue;
        }
        TDISJUNCTION<ATOM> head{std::move(seed)};
        seeds.emplace_back(&head, nullptr);
    }
    if (magicRulesNeeded)
        for (RULE_T& rule : generate(queryRule))
            seeds.push_back(std::move(rule));
    return true;
}

void MagicSets::processOccurrence(std::string const& adornedName, RULE_T const& shifted, AG_TYPE kind,
                                  ADORNMENT_GENERATOR generator, ATOM const& headAtom,
                                  std::vector<RULE_T>& magicRules, std::vector<RULE_T>& modifiedRules)
{
    ADORNED_RULE adorned = adornRule(shifted, adornedName, kind, generator);
    TDISJUNCTION<ATOM> const& originalHead = *rules[generator.rule].head;
    bool const redundant = settings.optimised && redundancy(originalHead, headAtom, adornedName);
    for (RULE_T& rule : generate(adorned))
        if (!settings.optimised || !checkNewRuleSubsumption(rule, magicRules))
            magicRules.push_back(std::move(rule));
    if (redundant)
        return;
    RULE_T modified = modify(adorned, originalHead, headAtom);
    if (!settings.optimised || !checkNewRuleSubsumption(modified, modifiedRules))
        modifiedRules.push_back(std::move(modified));
}

bool MagicSets::rewrite(bool ground)
{
    if (!ground && !definingRules.count("#query"))
        return false;
    ADORNED_RULE queryRule;
    std::vector<RULE_T> seeds;
    if (!rewriteQuery(ground, queryRule, seeds))
        return false;

    std::vector<RULE_T> magicRules;
    std::vector<RULE_T> modifiedRules;
    while (!workList.empty()) {
        auto const [name, target] = workList.back();
        workList.pop_back();
        std::string const unadorned = getUnadornedName(name);
        SOURCE const source = sources.at(predicateNames.find(name).first);
        if (target == TARGET::SOURCE_ONLY) {
            RULE_T const* rule = generatorRule(source.generator);
            ATOM const* atom = rule ? atomAtPosition(*rule, source.position) : nullptr;
            if (atom == nullptr)
                continue;
            RULE_T const shifted = shiftHead(*atom, *rule);
            for (ATOM const& head : *shifted.head)
                if (nameOf(head) == unadorned) {
                    processOccurrence(name, shifted, source.agType, source.generator, *atom, magicRules,
                                      modifiedRules);
                    break;
                }
            continue;
        }
        auto const defining = definingRules.find(unadorned);
        if (defining == definingRules.end())
            continue;
        for (std::size_t position : defining->second) {
            RULE_T const& rule = rules[position];
            AG_TYPE const kind = rule.head->size() == 1 ? AG_TYPE::SINGLE_HEAD : AG_TYPE::DISJUNCTIVE;
            ADORNMENT_GENERATOR const generator{position};
            for (ATOM const& head : *rule.head) {
                if (nameOf(head) != unadorned)
                    continue;
                uint64_t const at = getLiteralPosition(LITERAL_T(head, false), generator, kind);
                if (target == TARGET::ALL_BUT_SOURCE && kind == AG_TYPE::DISJUNCTIVE &&
                    source.agType == AG_TYPE::DISJUNCTIVE && source.generator == generator &&
                    source.position == at)
                    continue;
                processOccurrence(name, shiftHead(head, rule), kind, generator, head, magicRules,
                                  modifiedRules);
            }
        }
    }

    for (RULE_T& seed : seeds)
        magicRules.push_back(std::move(seed));
    rules.erase(rules.begin() + std::ptrdiff_t(factCount), rules.end());
    for (RULE_T& rule : modifiedRules)
        rules.push_back(std::move(rule));
    for (RULE_T& rule : magicRules)
        rules.push_back(std::move(rule));
    if (!ground)
        rules.push_back(toRule(queryRule));
    std::vector<RULE_T> stripped = stripOffAdornments();
    rules.erase(rules.begin() + std::ptrdiff_t(factCount), rules.end());
    for (RULE_T& rule : stripped)
        rules.push_back(std::move(rule));
    if (settings.finalReduction || settings.optimised)
        removeSubsumedRules(rules, factCount);
    return true;
}

std::vector<MagicSets::RULE_T> MagicSets::stripOffAdornments() const
{
    auto strip = [this](ATOM const& atom) {
        std::string const name = nameOf(atom);
        PREDICATE_NAMES::TYPE const type = atom.getType();
        if (magicPredicates.count(name) || type == PREDICATE_NAMES::UNKNOWN || type == PREDICATE_NAMES::EDB ||
            type == PREDICATE_NAMES::BUILTIN || isPropositional(atom) || !carriesAdornment(name))
            return atom;
        return makeAtom(getUnadornedName(name), atom.getArguments(), type);
    };
    std::vector<RULE_T> result;
    result.reserve(rules.size() - factCount);
    for (std::size_t r = factCount; r < rules.size(); ++r) {
        RULE_T const& rule = rules[r];
        TDISJUNCTION<ATOM> head;
        for (ATOM const& atom : *rule.head)
            head.push_back(strip(atom));
        if (!rule.body) {
            result.emplace_back(&head, nullptr);
            continue;
        }
        CONJUNCTION_T body;
        for (LITERAL_T const& literal : *rule.body)
            body.add(LITERAL_T(strip(literal.getAtom()), literal.isNegative()));
        result.emplace_back(&head, &body);
    }
    return result;
}

void renameInternalPredicates(MagicSets const& magicSets)
{
    for (std::string const& magicName : magicSets.magicPredicates) {
        std::string printable = magicName;
        for (char& c : printable)
            if (c == '#')
                c = '_';
        if (predicateNames.find(printable).second)
            for (unsigned n = 0;; ++n) {
                std::string const candidate = printable + "_" + std::to_string(n);
                if (!predicateNames.find(candidate).second) {
                    printable = candidate;
                    break;
                }
            }
        auto const [index, found] = predicateNames.find(magicName);
        if (found)
            predicateNames.rename(index, printable);
    }
}
