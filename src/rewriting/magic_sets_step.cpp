// The Magic Sets step: the reasons against applying the rewriting, and its
// run.
//
// The rewriting keeps only the rules the query can reach.  That gives the
// same answers when every part of the program left out always has an answer
// set whatever the part kept derives, which holds for programs without
// integrity constraints, weak constraints and aggregates whose negation is
// stratified.  A program such as
//     q.    p :- not p.
// has no answer set, but the query q? never reaches p, so the rewritten
// program would have one; it is not rewritten.
#include "rewriting/magic_sets_step.h"

#include "rewriting/dependency_graph.h"

char const* magicSetsRefusal(MagicSetsProgramFacts const& facts, ostrel::Dialect dialect)
{
    // In the order in which they are reported.
    if (!facts.queryGiven)
        return "No query supplied.";
    if (facts.ownConstraints)
        return "The program contains integrity constraints.";
    if (facts.weakConstraints)
        return "The program contains weak constraints.";
    if (facts.aggregatesUsed)
        return "The program contains aggregates.";
    if (!facts.braveOrCautious)
        return "Neither brave nor cautious reasoning was specified.";
    if (dialect == ostrel::Dialect::Earlier) {
        // The earlier form looks at the query instead of the rules left:
        // with no query literal of a derived predicate with arguments there
        // is nothing to pass bindings to.
        if (facts.queryPropositionalOrEdb)
            return "The query is propositional or EDB.";
    } else if (facts.rulesEmpty) {
        return "IDB is empty or has become empty due to optimizations.";
    }
    if (facts.unstratifiedNegation)
        return "The program contains unstratified negation.";
    return nullptr;
}

bool hasUnstratifiedNegation(std::vector<TRULE<ATOM, TLITERAL<ATOM>>> const& rules)
{
    DEPGRAPH<ATOM> graph(rules, {}, DG_PREDICATE_LEVEL | DG_NEGATION_AND_DISJUNCTION);
    for (uint32_t c = 0; c < graph.componentCount(); ++c)
        if (graph.negativeEdgeInside(c))
            return true;
    return false;
}

bool applyMagicSets(std::vector<TRULE<ATOM, TLITERAL<ATOM>>>& rules,
                    TCONJUNCTION<TLITERAL<ATOM>> const* query, bool queryGround,
                    MagicSetsSettings const& settings, bool printable)
{
    MagicSets magicSets(rules, query, queryGround, settings);
    bool const rewritten = magicSets.rewrite(queryGround);
    if (printable)
        renameInternalPredicates(magicSets);
    return rewritten;
}
