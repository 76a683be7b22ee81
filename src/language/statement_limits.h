// The earlier dialect's limits on a statement, tested by the parser's actions
// as they store a rule, a constraint, a weak constraint or a query.
//
// The earlier dialect allows at most 60 variables in a statement and refuses
// a statement that holds both an aggregate atom and a function term:
//     p(f(X)) :- q(X), #count{Y : r(Y)} > 1.
// is reported with "Aggregates are not allowed in rules with functional
// terms" once the whole statement has been read.  The current dialect has
// neither limit.  (Its other differences, no list terms, list built-ins or
// "#rand", are syntax errors of the scanner and the grammar.)
#pragma once

#include "language/reading_context.h"

// The largest number of distinct variables of a stored statement in the
// earlier dialect.
constexpr unsigned EARLIER_MAX_STATEMENT_VARIABLES = 60;

// True when a statement with `count` variables is refused.
inline bool exceedsVariableLimit(const ReadingContext& reading, unsigned count)
{
    return reading.earlierDialect() && count > EARLIER_MAX_STATEMENT_VARIABLES;
}

// What the statement being read holds so far; noted by the grammar actions
// that build an aggregate atom and a function term.
inline void noteAggregateAtom(ReadingContext& reading)
{
    reading.statementHasAggregate = true;
}

inline void noteFunctionTerm(ReadingContext& reading)
{
    reading.statementHasFunctionTerm = true;
}

// Reports the statement when it holds an aggregate atom and a function term.
void checkAggregatesWithFunctionTerms(ReadingContext& reading);

// Called when a rule, constraint, weak constraint or query statement has been
// reduced and stored: the check above in the earlier dialect, then both notes
// cleared for the next statement.
inline void endStatementChecks(ReadingContext& reading)
{
    if (reading.earlierDialect())
        checkAggregatesWithFunctionTerms(reading);
    reading.statementHasAggregate = false;
    reading.statementHasFunctionTerm = false;
}
