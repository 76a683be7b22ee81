/*
 * Finds how many variables a program uses by running one scan over its rules, constraints, weak
 * constraints and query. The scan descends from conjunctions to atoms to terms, and an aggregate
 * leads back to its inner conjunction; the largest number and the found flag accumulate across the
 * whole program.
 */
#include "language/variable_count.h"

#include "language/parser_types.h"
#include "language/term_helpers.h"

namespace {

// `found` is kept apart from `largest` because a program whose sole variable is number 0 leaves
// `largest` at 0, just as one without variables does.
struct VARIABLE_SCAN {
    unsigned largest = 0;
    bool found = false;

    void term(const TERM& t)
    {
        if (t.isVariable()) {
            if (t.getVariable() > largest)
                largest = t.getVariable();
            found = true;
        } else if (t.isComplex()) {
            for (const TERM& variable : variablesOf(t))
                term(variable);
        }
    }

    void atom(const ATOM& a)
    {
        if (!a.isAggregate()) {
            for (const TERM& argument : a.getArguments())
                term(argument);
            return;
        }
        const AGGREGATEATOM& aggregate = *a.getAggregate();
        term(aggregate.lowerGuard);
        term(aggregate.upperGuard);
        if (!aggregate.getFunction())
            return;
        const AGGREGATEFUNCTION& function = *aggregate.getFunction();
        for (const TERM& variable : function.variables)
            term(variable);
        conjunction(function.conjunction);
    }

    void conjunction(const CONJUNCTION& c)
    {
        for (const LITERAL& literal : c)
            atom(literal.getAtom());
    }
};

} // namespace

bool max_variable_index(const Program& program, unsigned& largest)
{
    VARIABLE_SCAN scan;
    for (const RULE& rule : program.inputRules) {
        for (const ATOM& atom : rule.getHead())
            scan.atom(atom);
        if (rule.body)
            scan.conjunction(*rule.body);
    }
    for (const CONSTRAINT& constraint : program.inputConstraints)
        scan.conjunction(constraint);
    for (const WEAKCONSTRAINT& weak : program.inputWeakConstraints) {
        scan.conjunction(weak);
        scan.term(weak.weight);
        scan.term(weak.level);
    }
    if (program.query)
        scan.conjunction(*program.query);
    if (scan.found && scan.largest > largest)
        largest = scan.largest;
    return scan.found;
}

unsigned countVariables(const Program& program)
{
    unsigned largest = 0;
    // Numbers start at 0, so a largest number of 4 means 5 slots, even when some numbers in
    // between are unused.
    return max_variable_index(program, largest) ? largest + 1 : 0;
}
