// Aggregates in grounding.
//
// For  ok(X) :- node(X), #count{Y : edge(X,Y)} >= 2.  the join reaches the
// aggregate with X bound, enumerates the atoms edge(X,Y) known so far (through
// an index on X where one exists), and folds every element into the
// function's bounds: an element whose atom is already true counts for sure,
// any other may count and is kept in the ground set.  The guards are then
// tested against the bounds: an aggregate that is certainly false rejects the
// instance, one that is certainly true is left out of the ground body, and
// only an undecided one reaches the ground program, with its set and function
// interned.  Aggregates over predicates that are still being grounded are
// refused, so the atoms an aggregate ranges over never grow after it was
// grounded.
#include <climits>
#include <iostream>

#include "grounding/grounding.h"
#include "grounding/join_state.h"
#include "representation/aggregate.h"

using namespace grounding;

namespace {
enum { TYPE_EDB = 1, TYPE_IDB = 2, TYPE_BUILTIN = 3, TYPE_AGGREGATE = 4, TYPE_QUERY = 5 };
}

bool GROUNDING::CheckRecursiveAggregates(const RULE& r, size_t component)
{
    const Clause& clause = compiled(r);
    for (const Literal& l : clause.body) {
        if (l.kind != LIT_AGGREGATE)
            continue;
        uint32_t p = clause.aggregates[l.aggregate].recursionPredicate;
        uint32_t c = plan.component(p);
        if (c == ComponentPlan::NO_COMPONENT || c >= component) {
            std::cerr << "Error on rule ";
            printRuleText(std::cerr, r);
            std::cerr << " : the predicates appearing in the aggregate atom cannot be recursive with the "
                         "head of the rule."
                      << std::endl;
            return true;
        }
    }
    return false;
}

bool GROUNDING::MatchAggregate(Clause& clause, const Literal& l, int indexPosition)
{
    Aggregate& g = clause.aggregates[l.aggregate];
    AGGREGATEFUNCTION& f = *g.function;
    const Literal& q = g.inner;
    if (g.lowerIsVariable && !isNull(substitution[g.lowerVariable])) {
        // The variable is bound by an earlier literal: from now on the aggregate
        // is a comparison in this clause (also over an empty set, which must not
        // bind the variable anew).
        g.assignment = false;
        if (g.source)
            setAggregateAssignment(*g.source, false); // the working copy of the atom
    }
    if (!g.assignment) {
        if (g.lowerIsVariable && termKind(substitution[g.lowerVariable]) != 2)
            return false;
        if (g.upperIsVariable && termKind(substitution[g.upperVariable]) != 2)
            return false;
    }
    if (q.kind != LIT_REGULAR || atomCount[q.predicate] == 0) {
        aggregateFinish(f);
        return true;
    }
    Cell cell;
    openCell(cell, clause, q, 0, indexPosition);
    const size_t mark = trail.size();
    while (MatchAtom(clause, q, cell)) {
        uint32_t atom = cell.matched;
        TERM t = g.hasElementVariable ? substitution[g.elementVariable] : nullTerm();
        uint8_t s = store.state(atom);
        bool isTrue = q.predicateType == TYPE_EDB ? (s & IS_FACT) : (s & IN_I_TRUE);
        if (isTrue) {
            aggregateUpdateTrue(f, t);
            aggregateUpdate(f, t);
        } else {
            aggregateInsert(f, t, groundAtomIndex(atom));
            aggregateUpdate(f, t);
        }
        undoTo(mark);
    }
    aggregateFinish(f);
    return true;
}

static bool guardValue(const TERM& guard, const std::vector<TERM>& substitution, int64_t& value)
{
    TERM t = guard;
    if (termKind(t) == 0)
        t = substitution[termPayload(t)];
    if (termKind(t) != 2)
        return false;
    value = integerValue(t);
    return true;
}

// The values [L, U] that the guards admit under the substitution; U is
// INT64_MAX where no upper guard is written (sums and products of 32-bit
// values pass every integer, and nothing bounds them then).  False where a
// guard has no integer value.
static bool guardRange(const Aggregate& g, const std::vector<TERM>& substitution, int64_t& L, int64_t& U)
{
    int64_t lo = 0, up = 0;
    if (!guardValue(g.lowerGuard, substitution, lo))
        return false;
    L = g.lowerInclusive ? lo : lo + 1;
    if (!g.upperWritten) {
        U = INT64_MAX;
        return true;
    }
    if (!guardValue(g.upperGuard, substitution, up))
        return false;
    U = g.upperInclusive ? up : up - 1;
    return true;
}

// True when the aggregate literal certainly fails under the substitution.
bool GROUNDING::EvaluateAggregateGuards(Clause& clause, const Literal& l)
{
    Aggregate& g = clause.aggregates[l.aggregate];
    AGGREGATEFUNCTION& f = *g.function;
    if (aggregateUndefinedOnEmptySet(f))
        return true;
    if (g.assignment) {
        if (!allTrue[g.innerPredicate]) {
            std::cerr << "Aggregate function cannot be applied on disjunctive or unstratified predicates, if "
                         "it is used in "
                         "an assignment with an unbounded variable."
                      << std::endl;
            status = GroundingStatus::AggregateError;
            return false;
        }
        // A value beyond the 32-bit integers cannot be bound: no instance.
        int64_t value = aggregateLower(f);
        if (value < INT32_MIN || value > INT32_MAX)
            return true;
        bind(g.lowerVariable, integerTerm(int(value)));
        return false;
    }
    int64_t L = 0, U = 0;
    if (!guardRange(g, substitution, L, U))
        return true;
    const int64_t lower = aggregateLower(f), upper = aggregateUpper(f);
    if (L > U || L > upper || lower > U)
        return !l.negated;
    if (L <= lower && upper <= U)
        return l.negated;
    return false;
}

// The certainty test of the ground body: true when the aggregate literal is
// decided and is left out; otherwise its ground atom is added.
bool GROUNDING::aggregateLeftOut(Clause& clause, const Literal& l)
{
    Aggregate& g = clause.aggregates[l.aggregate];
    AGGREGATEFUNCTION& f = *g.function;
    if (allTrue[g.innerPredicate] || g.assignment)
        return true;
    // A #min or #max whose set may still turn out empty stays in the body,
    // even when its guards hold (or, negated, fail) for every value it can
    // take: over an empty set the instance must not fire at all, which the
    // search decides.
    if (f.mayBecomeEmpty())
        return false;
    int64_t L = 0, U = 0;
    if (!guardRange(g, substitution, L, U))
        return false;
    const int64_t lower = aggregateLower(f), upper = aggregateUpper(f);
    if (L <= lower && upper <= U)
        return true;
    // (negated: certainly false, its negation holds)
    return l.negated && (L > U || L > upper || lower > U);
}
