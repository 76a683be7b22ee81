// The text form of atoms, aggregates, rules, constraints, weak constraints and censored sets.
#include <gtest/gtest.h>

#include <sstream>

#include "representation/text.h"

#include "../support/ground_objects.h"

namespace {

TERM c(const char* name)
{
    return TERM::constant(name);
}
TERM i(int value)
{
    return TERM::integer(value);
}
TERM var(uint32_t n)
{
    return TERM::variable(n);
}
// A null argument list makes a propositional atom, which prints as its bare name without
// parentheses.
ATOM prop(const char* name)
{
    return ATOM(name, nullptr, PREDICATE_NAMES::IDB);
}

// Streams the value through its own operator<<, so the expected strings below are the plain
// printed forms, without any OutputSettings passed.
template <class T>
std::string text(const T& value)
{
    std::ostringstream out;
    out << value;
    return out.str();
}

TEST(Text, OrdinaryAtomsAndLiterals)
{
    EXPECT_EQ(text(ATOM("tx_p", {c("a"), TERM::function("f", {var(1)}), TERM::list({i(1), i(2)})},
                        PREDICATE_NAMES::IDB)),
              "tx_p(a,f(_1),[1,2])");
    EXPECT_EQ(text(prop("tx_prop")), "tx_prop");
    // The leading minus is part of the predicate name and prints as it stands; the "not " of the
    // next check comes instead from the literal's second argument, true.
    EXPECT_EQ(text(ATOM("-tx_p", {c("a"), c("b"), c("c")}, PREDICATE_NAMES::IDB)), "-tx_p(a,b,c)");
    EXPECT_EQ(text(LITERAL(prop("tx_prop"), true)), "not tx_prop");
    EXPECT_EQ(text(ATOM("<", {var(0), i(3)}, PREDICATE_NAMES::BUILTIN)), "<(_0,3)");
}

TEST(Text, AggregateAtoms)
{
    AGGREGATEPRED record;
    // The conjunction gets a positive tx_agg and a negated tx_other, but the expected text shows
    // just tx_agg(_0) after the colon.
    record.kind = AGGREGATE_COUNT;
    record.variables = {var(0)};
    record.conjunction.add(LITERAL(ATOM("tx_agg", {var(0)}, PREDICATE_NAMES::IDB), false));
    record.conjunction.add(LITERAL(ATOM("tx_other", {var(0)}, PREDICATE_NAMES::IDB), true));
    AGGREGATEATOM aggregate;
    aggregate.function.reset(newAggregateFunction(record));
    aggregate.lowerGuard = i(0);
    aggregate.upperGuard = i(2);
    ATOM atom("#count", nullptr, PREDICATE_NAMES::AGGREGATE);
    atom.setAggregate(&aggregate);
    EXPECT_EQ(text(atom), "0 <= #count{_0 : tx_agg(_0)} <= 2");

    // Elements print in set order: by value (constants by table index), then atom.
    TERM first = c("tx_first"), second = c("tx_second");
    // From here on the aggregate is changed through the atom, not through the local variable,
    // because the atom is what gets printed.
    AGGREGATEATOM& stored = *atom.getAggregate();
    // The elements go in as second, then first, while the text shows tx_first in front: that
    // constant was created earlier and so has the lower table index.
    stored.function->groundSet->insert({second, GATOM(ATOM("tx_agg", {second}, PREDICATE_NAMES::IDB))});
    stored.function->groundSet->insert({first, GATOM(ATOM("tx_agg", {first}, PREDICATE_NAMES::IDB))});
    EXPECT_EQ(text(atom), "0 <= #count{<tx_first:tx_agg(tx_first)>,<tx_second:tx_agg(tx_second)>} <= 2");

    // Strict guards, a variable guard, and a guard of another kind (not printed).
    stored.lowerGuard = var(3);
    // Clearing an inclusive flag turns <= into <. The constant "nope" is neither number nor
    // variable, so nothing follows the upper operator and the expected text ends in "< ".
    stored.lowerInclusive = false;
    stored.upperGuard = c("nope");
    stored.upperInclusive = false;
    stored.function->kind = AGGREGATE_TIMES;
    // With no ground elements left, printing falls back to the form with the variables and the
    // conjunction.
    stored.function->groundSet->clear();
    EXPECT_EQ(text(atom), "_3 < #times{_0 : tx_agg(_0)} < ");

    // A function found through the interning tables.
    AGGREGATESET set{{i(1), GATOM(ATOM("tx_agg", {i(1)}, PREDICATE_NAMES::IDB))}};
    // The order matters: the set is interned first so that setIndex can name it, then the function
    // is interned while stored.function still points to it, and only then is that pointer dropped.
    // Printing must now reach both through functionIndex and setIndex.
    stored.function->groundSet.reset();
    stored.function->setIndex = internAggregateSet(set).first;
    stored.function->kind = AGGREGATE_SUM;
    stored.functionIndex = internAggregateFunction(*stored.function).first;
    stored.function.reset();
    EXPECT_EQ(text(atom), "_3 < #sum{<1:tx_agg(1)>} < ");
}

TEST(Text, RulesConstraintsAndWeakConstraints)
{
    DISJUNCTION head{prop("tr_a"), prop("tr_b")};
    // The negative literal is added first, yet tr_c prints before it: positive literals come first
    // in the text, whatever the order of insertion.
    CONJUNCTION body;
    body.add(LITERAL(prop("tr_d"), true));
    body.add(LITERAL(prop("tr_c"), false));
    RULE rule(&head, &body);
    EXPECT_EQ(text(rule), "tr_a v tr_b :- tr_c, not tr_d.");

    CONSTRAINT constraint(body);
    EXPECT_EQ(text(constraint), ":- tr_c, not tr_d.");
    RULES rules{rule, rule};
    std::ostringstream list;
    // The separator stands between items only, so two rules give one newline and none at the end.
    print_list(list, rules, "\n");
    EXPECT_EQ(list.str(), "tr_a v tr_b :- tr_c, not tr_d.\ntr_a v tr_b :- tr_c, not tr_d.");

    CONJUNCTION weakBody;
    weakBody.add(LITERAL(prop("tr_b"), false));
    // Integer weights are divided by 1000 for printing and lose their fraction: 1500 and 1000 both
    // print as 1. Levels print unchanged, and so do variables, as in [_4:_5].
    WEAKCONSTRAINTS weak{WEAKCONSTRAINT(weakBody, i(1500), i(2)), WEAKCONSTRAINT(weakBody, var(4), var(5)),
                         WEAKCONSTRAINT(weakBody, i(1000), i(1))};
    std::ostringstream weakText;
    print_list(weakText, weak, "\n");
    EXPECT_EQ(weakText.str(), ":~ tr_b. [1:2]\n:~ tr_b. [_4:_5]\n:~ tr_b. [1:1]");
}

TEST(Text, GroundClausesAndSatlike)
{
    GATOM a(prop("tg_a")), b(prop("tg_b")), d(prop("tg_d"));
    GDISJUNCTION head{a};
    GCONJUNCTION body;
    body.add(GLITERAL(d, true));
    body.add(GLITERAL(b, false));
    GRULE rule(&head, &body);
    EXPECT_EQ(text(rule), "tg_a :- tg_b, not tg_d.");
    // The ground form scales the weight in the same way, 2000 to 2, and leaves level 3 alone.
    GWEAKCONSTRAINTS weak{GWEAKCONSTRAINT(body, TERM::integer(2000), TERM::integer(3))};
    std::ostringstream weakText;
    print_list(weakText, weak, "\n");
    EXPECT_EQ(weakText.str(), ":~ tg_b, not tg_d. [2:3]");

    // Under -satlike the atoms of the flat ground clauses print as their
    // numbers; the objects print their atoms whatever the settings.
    OutputSettings numbered;
    numbered.satlike = true;
    std::ostringstream flat;
    print_list(flat, flatRules(GRULES{rule}), "\n", numbered);
    // The expected text is built from getIndex(), since the numbers depend on which atoms the
    // process has created before this test.
    EXPECT_EQ(flat.str(), std::to_string(a.getIndex()) + " :- " + std::to_string(b.getIndex()) + ", not " +
                              std::to_string(d.getIndex()) + ".");
    std::ostringstream atomText;
    printGroundAtom(atomText, b, numbered);
    printGroundAtom(atomText << ' ', b, OutputSettings());
    EXPECT_EQ(atomText.str(), std::to_string(b.getIndex()) + " tg_b");
}

TEST(Text, CensoredSetsHideInternalsAndApplyFilters)
{
    ATOM pa("cs_p", {c("a")}, PREDICATE_NAMES::IDB);
    ATOM npa("-cs_p", {c("a")}, PREDICATE_NAMES::IDB);
    ATOM qa("cs_q", {c("a")}, PREDICATE_NAMES::IDB);
    ATOM aux("aux#cs1", {c("a")}, PREDICATE_NAMES::IDB);
    VATOMSET set;
    for (const ATOM& atom : {pa, npa, qa, aux})
        set.add(atom);

    OutputSettings settings;
    // The flag before says that something was already printed, so the first atom needs a leading
    // ", ". The result tells whether anything has been printed by then, earlier output included.
    // The settings are captured by reference, so the filter changes below reach later calls.
    auto censored = [&](bool before) {
        std::ostringstream out;
        bool result = set.printCensored(out, before, settings);
        return out.str() + (result ? "|true" : "|false");
    };
    EXPECT_EQ(censored(false), "cs_p(a), -cs_p(a), cs_q(a)|true");
    EXPECT_EQ(censored(true), ", cs_p(a), -cs_p(a), cs_q(a)|true");

    // A filter name without a minus lets through cs_p and -cs_p alike. Naming aux#cs1 does not
    // bring the internal atom back.
    settings.filterPredicates = {"cs_p", "aux#cs1"};
    EXPECT_EQ(censored(false), "cs_p(a), -cs_p(a)|true");
    settings.filterPredicates.clear();
    // Unlike the filter above, this one matches the positive atom alone, so -cs_p(a) goes too. The
    // other filter is cleared first so that only this one acts.
    settings.pfilterPredicates = {"cs_p"};
    EXPECT_EQ(censored(false), "cs_p(a)|true");
    settings.pfilterPredicates = {"cs_none"};
    // Nothing passes the filter, so no separator is written and the result is just the incoming
    // flag.
    EXPECT_EQ(censored(true), "|true");
    EXPECT_EQ(censored(false), "|false");

    VATOMSET empty;
    std::ostringstream out;
    EXPECT_TRUE(empty.printCensored(out, true, OutputSettings()));
    EXPECT_EQ(out.str(), "");
}

TEST(Text, ObjectIdentifiersAreLeftOutWhenTheComplementExists)
{
    ATOM p("ob_p", {c("o1"), c("a")}, PREDICATE_NAMES::IDB);
    ATOM p1("ob_p1", {c("o1")}, PREDICATE_NAMES::IDB);
    ATOM q("ob_q", {c("o1"), c("a")}, PREDICATE_NAMES::IDB);
    // Both atoms are dropped at once; they are built to make the complements of ob_p and ob_p1
    // known. ob_q gets no complement and therefore keeps its first argument.
    ATOM("-ob_p", {c("o1"), c("b")}, PREDICATE_NAMES::IDB);
    ATOM("-ob_p1", {c("o1")}, PREDICATE_NAMES::IDB);
    auto without = [](const ATOM& atom) {
        std::ostringstream out;
        atom.printWithoutObjectID(out);
        return out.str();
    };
    EXPECT_EQ(without(p), "ob_p(a)");
    // When the identifier was the sole argument, the parentheses disappear with it.
    EXPECT_EQ(without(p1), "ob_p1");
    EXPECT_EQ(without(q), "ob_q(o1,a)");

    VATOMSET set;
    set.add(p);
    set.add(q);
    OutputSettings withObjects;
    // With objectsUsed set, printCensored gives the same shortened form, decided atom by atom:
    // ob_p loses o1 and ob_q keeps it.
    withObjects.objectsUsed = true;
    std::ostringstream out;
    set.printCensored(out, false, withObjects);
    EXPECT_EQ(out.str(), "ob_p(a), ob_q(o1,a)");
}

} // namespace
