// Query preparation.
//
// Under plain and brave reasoning the ground query p(a), not q(b)? keeps the
// answer sets in which it holds, through :- not p(a). and :- q(b).; under
// cautious reasoning :- p(a), not q(b). keeps those in which it fails.  A
// query with variables, p(X, Y)?, becomes #query(X0, X1) :- p(X0, X1). and
// the callbacks collect the true instances of #query.
//
// Under weak constraints only the optimal answer sets count, and constraints
// would instead keep the answer sets that are optimal among those in which
// the query holds (for a v b. :~ a. [1:1] the brave query a? would be true).
// There a ground brave or cautious query becomes #query :- a. and the
// callbacks look at #query in each optimal answer set, as for a query with
// variables.
#include "language/query.h"

#include <cstdio>
#include <vector>

#include "language/parser_types.h"
#include "language/term_helpers.h"

namespace {

bool literalIsGround(const LITERAL& literal)
{
    const ATOM& atom = literal.getAtom();
    if (atom.isAggregate())
        return true;
    for (const TERM& argument : atom.getArguments())
        if (!argument.isGround())
            return false;
    return true;
}

} // namespace

bool prepare_query(Program& program, QueryMode mode, int* addedConstraints)
{
    const bool brave = mode == QueryMode::Brave;
    const bool cautious = mode == QueryMode::Cautious;
    const CONJUNCTION* query = program.query.get();
    if (!query) {
        if (brave || cautious) {
            std::fputs("No query supplied. Cannot continue.\n", stderr);
            return false;
        }
        return true;
    }

    unsigned maxVariable = 0;
    bool ground = true;
    for (const LITERAL& literal : (*query)) {
        if (literalIsGround(literal))
            continue;
        ground = false;
        program.queryGround = false;
        for (const TERM& argument : literal.getAtom().getArguments()) {
            if (argument.isVariable()) {
                if (argument.getVariable() > maxVariable)
                    maxVariable = argument.getVariable();
            } else if (argument.isComplex()) {
                for (const TERM& variable : variablesOf(argument))
                    if (variable.getVariable() > maxVariable)
                        maxVariable = variable.getVariable();
            }
        }
    }

    if ((brave || cautious) && ground && !program.inputWeakConstraints.empty()) {
        program.inputRules.push_back(
            makeRule(std::vector<ATOM>{ATOM("#query", nullptr, PREDICATE_NAMES::QUERY)}, query));
        return true;
    }
    if (cautious) {
        if (ground) {
            CONSTRAINT constraint(*query);
            constraint.setQueryConstraint(true);
            program.inputConstraints.push_back(std::move(constraint));
            ++*addedConstraints;
            return true;
        }
    } else {
        if (!brave && !ground) {
            std::fputs("Non-ground queries are only supported with brave and cautious reasoning.\n", stderr);
            return false;
        }
        for (const LITERAL& literal : (*query)) {
            if (!literalIsGround(literal))
                continue;
            CONJUNCTION body;
            body.add(LITERAL(literal.getAtom(), !literal.isNegative()));
            CONSTRAINT constraint(std::move(body));
            constraint.setQueryConstraint(true);
            program.inputConstraints.push_back(std::move(constraint));
            ++*addedConstraints;
        }
        if (ground)
            return true;
    }

    std::vector<TERM> arguments;
    for (unsigned number = 0; number <= maxVariable; ++number)
        arguments.push_back(TERM::variable(number));
    ATOM head("#query", &arguments, PREDICATE_NAMES::QUERY);
    program.inputRules.push_back(makeRule(std::vector<ATOM>{head}, query));
    return true;
}
