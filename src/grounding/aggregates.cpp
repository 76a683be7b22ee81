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
    int64_t lo = 0, up = 0;
    if (!guardValue(g.lowerGuard, substitution, lo) || !guardValue(g.upperGuard, substitution, up))
        return true;
    int64_t lo2 = g.lowerInclusive ? lo : lo + 1;
    int64_t up2 = g.upperInclusive ? up : up - 1;
    const int64_t lower = aggregateLower(f), upper = aggregateUpper(f);
    if (lo2 > up2 || lo2 > upper || lower > up2)
        return !l.negated;
    bool lowerHolds = lo < lower || (lo == lower && g.lowerInclusive);
    bool upperHolds = upper < up || (upper == up && g.upperInclusive);
    if (lowerHolds && upperHolds)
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
    int64_t lo = 0, up = 0;
    guardValue(g.lowerGuard, substitution, lo);
    guardValue(g.upperGuard, substitution, up);
    const int64_t lower = aggregateLower(f), upper = aggregateUpper(f);
    const int64_t Lo = lo, Up = up;
    bool lowerHolds = Lo < lower || (Lo == lower && g.lowerInclusive);
    bool upperHolds = upper < Up || (upper == Up && g.upperInclusive);
    if (lowerHolds && upperHolds)
        return true;
    if (l.negated) {
        int64_t lo2 = g.lowerInclusive ? Lo : Lo + 1;
        int64_t up2 = g.upperInclusive ? Up : Up - 1;
        if (!(lo2 <= up2 && lo2 <= upper && lower <= up2))
            return true;
    }
    return false;
}
