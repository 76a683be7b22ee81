// The listings over small hand-built programs: the exact text, including
// the line ends that empty lists still print.
#include <gtest/gtest.h>

#include <sstream>

#include "driver/answer_output.h"
#include "driver/dumps.h"
#include "driver/options.h"
#include "representation/text.h"

#include "../support/ground_objects.h"

namespace {

// The list is taken by value because ATOM wants a pointer to it; the default gives an atom without
// arguments.
ATOM atom(const char* name, std::vector<TERM> arguments = {})
{
    return ATOM(name, &arguments, PREDICATE_NAMES::UNKNOWN);
}

GATOM ground(const char* name, std::vector<TERM> arguments = {})
{
    return GATOM(atom(name, arguments));
}

// The flat clause lists hold atom numbers instead of atoms; the order given here is the order in
// which the literals print.
std::vector<uint32_t> indices(std::initializer_list<GATOM> atoms)
{
    std::vector<uint32_t> out;
    for (GATOM a : atoms)
        out.push_back(a.getIndex());
    return out;
}

TEST(Dumps, EmptyProgramKeepsTheShapeOfEveryListing)
{
    const Program program;
    const GroundProgram ground;
    std::ostringstream out;
    const OutputSettings settings;
    printProgramDumps(out, program, DUMP_EDB | DUMP_IDB | DUMP_CONSTRAINTS | DUMP_WEAK_CONSTRAINTS, settings);
    printGroundDumps(out, ground,
                     DUMP_GROUND_IDB | DUMP_GROUND_CONSTRAINTS | DUMP_GROUND_WEAK_CONSTRAINTS |
                         DUMP_INTERPRETATION,
                     settings);
    // The first line end closes the empty EDB set. The other six before the interpretation belong
    // to the three program lists and the three ground lists, one for each.
    EXPECT_EQ(out.str(), "{}\n\n\n\n\n\n\n< {} , {} >\n");

    std::ostringstream instantiation;
    printInstantiation(instantiation, program, ground, true, settings);
    // The EDB heading prints even without facts, but the headings for derived facts and for the
    // residual program do not.
    EXPECT_EQ(instantiation.str(), "% EDB facts:\n\n\n\n");
}

TEST(Dumps, FactsRulesAndGroundProgram)
{
    Program program;
    GroundProgram groundProgram;
    program.EDB.add(atom("a"));
    program.EDB.add(atom("b", {TERM::integer(1)}));
    groundProgram.interpretation.trueAtoms.add(atom("c"));

    // p v q :- not r.   :- p, not q.
    GATOM p = ground("p"), q = ground("q"), r = ground("r");
    // The arguments are head, positive body, negative body and a flag for printing the body sign;
    // a constraint has only the two bodies, positive first.
    groundProgram.groundRules.add(indices({p, q}), {}, indices({r}), true);
    groundProgram.groundConstraints.add(indices({p}), indices({q}));
    // Taken after the last ground atom is made, so that the count covers p, q and r.
    groundProgram.groundAtomCount = groundAtomTable.size();

    OutputSettings settings;
    std::ostringstream edb;
    printProgramDumps(edb, program, DUMP_EDB, settings);
    EXPECT_EQ(edb.str(), "{a b(1) }\n");

    std::ostringstream listing;
    printInstantiation(listing, program, groundProgram, true, settings);
    EXPECT_EQ(listing.str(), "% EDB facts:\na.\nb(1).\n"
                             "% Facts derived to be true in every answer set:\nc.\n"
                             "% Residual ground instantiation of the program:\n"
                             "p v q :- not r.\n:- p, not q.\n\n");

    settings.satlike = true;
    std::ostringstream numbered;
    printInstantiation(numbered, program, groundProgram, false, settings);
    // The numbers 0, 1 and 2 rest on p, q and r being the first atoms entered in the ground atom
    // table, in that order. The false argument leaves out the EDB part, and -satlike adds the
    // table that maps numbers back to names.
    EXPECT_EQ(numbered.str(), "% Facts derived to be true in every answer set:\nc.\n"
                              "% Residual ground instantiation of the program:\n"
                              "0 v 1 :- not 2.\n:- 0, not 1.\n\n"
                              "0\tp\n1\tq\n2\tr\n");
}

// The flat ground clauses print as the rule, constraint and weak-constraint
// objects made from them: facts, a body left empty by grounding, repeated
// and negative literals, weights and levels.
TEST(Dumps, FlatClausesPrintAsTheirObjects)
{
    GATOM a = ground("fa"), b = ground("fb", {TERM::integer(2)}), c = ground("fc");
    GroundRuleList rules;
    rules.add(indices({a}), {}, {}, false);   // fa.
    // The bodies are as empty as in the fact above; only the flag differs, and it alone makes the
    // " :- " appear.
    rules.add(indices({a, b}), {}, {}, true); // fa v fb(2) :- .
    rules.add(indices({c}), indices({a, a}), indices({b}), true);
    GroundClauseList constraints;
    constraints.add({}, indices({a}));
    constraints.add(indices({b, c}), {});
    GroundWeakConstraintList weak;
    // The weight is in thousandths and prints as a whole number, so 2500 gives 2, while the level
    // 3 is stored and printed as it is.
    weak.add(indices({a}), indices({c}), TERM::integer(2500), TERM::integer(3));
    weak.add({}, {}, TERM::integer(1000), TERM::integer(1));

    OutputSettings settings;
    auto text = [&](const auto& list) {
        std::ostringstream out;
        print_list(out, list, "\n", settings);
        return out.str();
    };
    // Uses the print_list form without settings, which prints the objects; the flat form above
    // needs the settings to choose between names and numbers.
    auto objectText = [](const auto& list) {
        std::ostringstream out;
        print_list(out, list, "\n");
        return out.str();
    };
    EXPECT_EQ(text(rules), "fa.\nfa v fb(2) :- .\nfc :- fa, fa, not fb(2).");
    EXPECT_EQ(text(rules), objectText(ruleObjects(rules)));
    EXPECT_EQ(text(constraints), objectText(constraintObjects(constraints)));
    EXPECT_EQ(text(weak), ":~ fa, not fc. [2:3]\n:~ . [1:1]");
    EXPECT_EQ(text(weak), objectText(weakConstraintObjects(weak)));

    // Under -satlike the atoms print as their numbers.
    settings.satlike = true;
    // The numbers are asked for and not written out, because they depend on how many ground atoms
    // earlier tests have entered.
    const std::string na = std::to_string(a.getIndex()), nb = std::to_string(b.getIndex()),
                      nc = std::to_string(c.getIndex());
    EXPECT_EQ(text(rules),
              na + ".\n" + na + " v " + nb + " :- .\n" + nc + " :- " + na + ", " + na + ", not " + nb + ".");
    EXPECT_EQ(text(constraints), ":- not " + na + ".\n:- " + nb + ", " + nc + ".");
    EXPECT_EQ(text(weak), ":~ " + na + ", not " + nc + ". [2:3]\n:~ . [1:1]");
}

TEST(Dumps, MagicListingPrintsVariablesWithX)
{
    // p(X) :- q(X).   with one constraint and no weak constraint
    DISJUNCTION head{atom("p", {TERM::variable(0)})};
    CONJUNCTION body;
    body.add(LITERAL(atom("q", {TERM::variable(0)}), false));
    Program program;
    program.inputRules.emplace_back(&head, &body);
    CONSTRAINT constraint;
    constraint.add(LITERAL(atom("q", {TERM::variable(1)}), true));
    program.inputConstraints.push_back(constraint);

    std::ostringstream out;
    printMagicProgram(out, program);
    // The empty weak-constraint list adds no line end here, unlike in the program dumps.
    EXPECT_EQ(out.str(), "p(X0) :- q(X0).\n:- not q(X1).\n");
    // The plain form keeps its prefix.
    std::ostringstream plain;
    plain << program.inputRules[0];
    EXPECT_EQ(plain.str(), "p(_0) :- q(_0).");
}

TEST(QueryAnswers, FactsFirstThenMarkedGroundAtoms)
{
    // This answer is known as a fact and never gets a ground atom number, so it reaches the
    // printer through the fact list and not through the store.
    ATOM fact("#query", {TERM::constant("a"), TERM::integer(1)}, PREDICATE_NAMES::QUERY);
    AtomsByPredicate facts;
    facts.add(fact);
    GATOM other = ground("r", {TERM::constant("z")});
    GATOM answer(ATOM("#query", {TERM::constant("b"), TERM::integer(2)}, PREDICATE_NAMES::QUERY));
    // The store is indexed by atom number, so it is sized only after both ground atoms exist; made
    // earlier, it could be too short for the index of the answer.
    std::vector<unsigned char> store(groundAtomTable.size(), 0);
    store[other.getIndex()] = 1; // marked, but not an answer
    store[answer.getIndex()] = 1;

    std::ostringstream out;
    print_query_answers(out, facts, store);
    // Only the arguments print, without the predicate name. The marked r(z) is skipped because its
    // predicate is not the query's.
    EXPECT_EQ(out.str(), "a, 1\nb, 2\n");
}

} // namespace
