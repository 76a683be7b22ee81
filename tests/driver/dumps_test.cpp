// The listings over small hand-built programs: the exact text, including
// the line ends that empty lists still print.
#include <gtest/gtest.h>

#include <sstream>

#include "driver/dumps.h"
#include "driver/exit.h"
#include "driver/options.h"
#include "driver/state.h"

namespace {

ATOM atom(const char* name, std::vector<TERM> arguments = {})
{
    return ATOM(name, &arguments, PREDICATE_NAMES::UNKNOWN);
}

GATOM ground(const char* name, std::vector<TERM> arguments = {})
{
    return GATOM(atom(name, arguments));
}

GRULE ground_rule(std::vector<GATOM> head, std::vector<GLITERAL> body, bool hasBody = true)
{
    GDISJUNCTION h(head.begin(), head.end());
    GCONJUNCTION b;
    for (const GLITERAL& literal : body)
        b.add(literal);
    return GRULE(&h, hasBody ? &b : nullptr);
}

TEST(Dumps, EmptyProgramKeepsTheShapeOfEveryListing)
{
    std::ostringstream out;
    print_program_dumps(out, DUMP_EDB | DUMP_IDB | DUMP_CONSTRAINTS | DUMP_WEAK_CONSTRAINTS);
    print_ground_dumps(out, DUMP_GROUND_IDB | DUMP_GROUND_CONSTRAINTS | DUMP_GROUND_WEAK_CONSTRAINTS |
                                DUMP_INTERPRETATION);
    EXPECT_EQ(out.str(), "{}\n\n\n\n\n\n\n< {} , {} >\n");

    std::ostringstream instantiation;
    print_instantiation(instantiation);
    EXPECT_EQ(instantiation.str(), "% EDB facts:\n\n\n\n");
}

TEST(Dumps, FactsRulesAndGroundProgram)
{
    EDB.add(atom("a"));
    EDB.add(atom("b", {TERM::integer(1)}));
    interpretation.trueAtoms.add(atom("c"));

    // p v q :- not r.   :- p, not q.
    GATOM p = ground("p"), q = ground("q"), r = ground("r");
    groundRules.push_back(ground_rule({p, q}, {GLITERAL(r, true)}));
    GCONSTRAINT constraint;
    constraint.add(GLITERAL(q, true));
    constraint.add(GLITERAL(p, false));
    groundConstraints.push_back(constraint);
    groundAtomTotal = groundAtomTable.size();

    std::ostringstream edb;
    print_program_dumps(edb, DUMP_EDB);
    EXPECT_EQ(edb.str(), "{a b(1) }\n");

    std::ostringstream listing;
    print_instantiation(listing);
    EXPECT_EQ(listing.str(), "% EDB facts:\na.\nb(1).\n"
                             "% Facts derived to be true in every answer set:\nc.\n"
                             "% Residual ground instantiation of the program:\n"
                             "p v q :- not r.\n:- p, not q.\n\n");

    printFacts = false;
    satlike = true;
    std::ostringstream numbered;
    print_instantiation(numbered);
    EXPECT_EQ(numbered.str(), "% Facts derived to be true in every answer set:\nc.\n"
                              "% Residual ground instantiation of the program:\n"
                              "0 v 1 :- not 2.\n:- 0, not 1.\n\n"
                              "0\tp\n1\tq\n2\tr\n");
    satlike = false;
    printFacts = true;
}

TEST(Dumps, MagicListingPrintsVariablesWithX)
{
    // p(X) :- q(X).   with one constraint and no weak constraint
    DISJUNCTION head{atom("p", {TERM::variable(0)})};
    CONJUNCTION body;
    body.add(LITERAL(atom("q", {TERM::variable(0)}), false));
    inputRules.emplace_back(&head, &body);
    CONSTRAINT constraint;
    constraint.add(LITERAL(atom("q", {TERM::variable(1)}), true));
    inputConstraints.push_back(constraint);

    std::ostringstream out;
    print_magic_program(out);
    EXPECT_EQ(out.str(), "p(X0) :- q(X0).\n:- not q(X1).\n");
    EXPECT_EQ(variablePrefix, '_');
}

TEST(QueryAnswers, FactsFirstThenMarkedGroundAtoms)
{
    ATOM fact("#query", {TERM::constant("a"), TERM::integer(1)}, PREDICATE_NAMES::QUERY);
    VATOMSET facts;
    facts.add(fact);
    GATOM other = ground("r", {TERM::constant("z")});
    GATOM answer(ATOM("#query", {TERM::constant("b"), TERM::integer(2)}, PREDICATE_NAMES::QUERY));
    std::vector<unsigned char> store(groundAtomTable.size(), 0);
    store[other.getIndex()] = 1; // marked, but not an answer
    store[answer.getIndex()] = 1;

    std::ostringstream out;
    print_query_answers(out, facts, store);
    EXPECT_EQ(out.str(), "a, 1\nb, 2\n");
}

} // namespace
