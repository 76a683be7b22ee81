// The earlier language: no list terms, no list built-ins and no "#rand"
// (the scanner and the grammar refuse them with a syntax error), and limits on
// a statement, tested by the parser's actions as they store a rule, a
// constraint, a weak constraint or a query.
//
// The earlier form allows at most 60 variables in a statement and refuses a
// statement that holds both an aggregate atom and a function term:
//     p(f(X)) :- q(X), #count{Y : r(Y)} > 1.
// is reported with "Aggregates are not allowed in rules with functional
// terms" once the whole statement has been read.  The current form has
// neither limit: there the functions below do nothing and compile away.
#pragma once

#if OSTREL_EARLIER_VARIANT

constexpr bool LANGUAGE_HAS_LISTS = false;

// The largest number of distinct variables of a stored statement.
constexpr unsigned MAX_STATEMENT_VARIABLES = 60;

// True when a statement with `count` variables is refused.
inline bool exceedsVariableLimit(unsigned count)
{
    return count > MAX_STATEMENT_VARIABLES;
}

// What the statement being read holds so far; set by the grammar actions that
// build an aggregate atom and a function term.
extern bool statementHasAggregate;
extern bool statementHasFunctionTerm;

inline void noteAggregateAtom()
{
    statementHasAggregate = true;
}

inline void noteFunctionTerm()
{
    statementHasFunctionTerm = true;
}

// Reports the statement when it holds an aggregate atom and a function term.
void checkAggregatesWithFunctionTerms();

// Called when a rule, constraint, weak constraint or query statement has been
// reduced and stored: the check above, then both flags cleared for the next
// statement.
void endStatementChecks();

#else

constexpr bool LANGUAGE_HAS_LISTS = true;

inline bool exceedsVariableLimit(unsigned)
{
    return false;
}
inline void noteAggregateAtom() {}
inline void noteFunctionTerm() {}
inline void endStatementChecks() {}

#endif
