// Query preparation.
//
// Under plain and brave reasoning the ground query p(a), not q(b)? keeps the
// answer sets in which it holds, through :- not p(a). and :- q(b).; under
// cautious reasoning :- p(a), not q(b). keeps those in which it fails.  A
// query with variables, p(X, Y)?, becomes #query(X0, X1) :- p(X0, X1). and
// the callbacks collect the true instances of #query.
#include "language/query.h"

#include <cstdio>
#include <vector>

#include "language/parser_types.h"
#include "language/term_helpers.h"

namespace {

bool literal_is_ground(const LITERAL& literal)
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
        if (literal_is_ground(literal))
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
            if (!literal_is_ground(literal))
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
    program.inputRules.push_back(make_rule(std::vector<ATOM>{head}, query));
    return true;
}
