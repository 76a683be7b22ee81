// The earlier language's statement checks (see language_limits.h).
#include "earlier-variant/language_limits.h"

#include "language/parse_error.h"
#include "language/parser_state.h"

// Two flags collect what the grammar actions meet in a statement, in either order; the
// end-of-statement check counts the pair as one parse error, then clears both flags.
bool statementHasAggregate = false;
bool statementHasFunctionTerm = false;

void checkAggregatesWithFunctionTerms()
{
    if (statementHasAggregate && statementHasFunctionTerm) {
        parse_error("Aggregates are not allowed in rules with functional terms");
        ++parseErrors;
    }
}

void endStatementChecks()
{
    checkAggregatesWithFunctionTerms();
    statementHasAggregate = false;
    statementHasFunctionTerm = false;
}
