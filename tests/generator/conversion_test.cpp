// The generator over ground rules in the representation's form: repeated
// head atoms, weak-constraint weights and levels, and the -wf and -det
// output.
#include <gtest/gtest.h>

#include <iostream>
#include <set>
#include <sstream>

#include "generator/model_generator.h"

namespace {

GATOM atom(const char* name)
{
    return GATOM(ATOM(name, nullptr, PREDICATE_NAMES::IDB));
}

// Appends "head :- positive, not negative." (a fact when the body is empty).
void addRule(GroundRuleList& rules, std::vector<GATOM> head, std::vector<GATOM> positive,
             std::vector<GATOM> negative)
{
    auto indices = [](const std::vector<GATOM>& atoms) {
        std::vector<std::uint32_t> out;
        for (GATOM a : atoms)
            out.push_back(a.getIndex());
        return out;
    };
    rules.add(indices(head), indices(positive), indices(negative), !positive.empty() || !negative.empty());
}

// A generator over the ground program the way the driver makes one.
std::unique_ptr<MODEL_GENERATOR> generatorOver(const GroundProgram& ground, const VATOMSET& edb,
                                               GeneratorOptions options = {})
{
    GroundProgram clauses = ground; // the conversion takes the clauses over
    ostrel::generator::SearchProgram flat;
    EXPECT_TRUE(convertGroundProgram(clauses, flat));
    return std::make_unique<MODEL_GENERATOR>(ground, std::move(flat), nullptr, &edb, std::move(options));
}

std::string capture(MODEL_GENERATOR& g, bool wf)
{
    std::ostringstream out;
    std::streambuf* old = std::cout.rdbuf(out.rdbuf());
    g.PrintWellFounded(wf, OutputSettings());
    std::cout.rdbuf(old);
    return out.str();
}

} // namespace

TEST(Conversion, RulesAndWeakConstraintsReachTheFlatForm)
{
    GATOM a = atom("cv_a"), b = atom("cv_b");
    GroundProgram ground;
    addRule(ground.groundRules, {a, a}, {}, {b}); // cv_a v cv_a :- not cv_b.
    addRule(ground.groundRules, {b}, {}, {a});
    const std::uint32_t positive[] = {a.getIndex()};
    ground.groundWeakConstraints.add(positive, {}, TERM::integer(1500), TERM::integer(2));
    ground.groundAtomCount = groundAtomTable.size();

    VATOMSET edb;
    auto g = generatorOver(ground, edb);
    const ostrel::generator::SearchProgram& p = g->program();
    ASSERT_EQ(p.rules.size(), 2u);
    EXPECT_EQ(p.rules.pos[0] - p.rules.start[0], 1u) << "the repeated head atom counts once";
    ASSERT_EQ(p.weakConstraints.size(), 1u);
    EXPECT_EQ(p.weakWeight[0], 1500u);
    EXPECT_EQ(p.weakLevel[0], 2u);

    // The conversion moves the clauses, in the grounder's order and with
    // their repetitions, and leaves none behind.
    ostrel::generator::SearchProgram moved;
    ASSERT_TRUE(convertGroundProgram(ground, moved));
    EXPECT_TRUE(ground.groundRules.empty() && ground.groundWeakConstraints.empty());
    EXPECT_EQ(moved.rules.pos[0] - moved.rules.start[0], 2u);
}

TEST(Conversion, WellFoundedAndDeterministicOutput)
{
    // wf_a :- not wf_b. wf_b :- not wf_a. wf_c :- not wf_d. wf_e :- wf_f.
    // (wf_d and wf_f have no rule; wf_f only occurs in a body)
    GATOM a = atom("wf_a"), b = atom("wf_b"), c = atom("wf_c"), d = atom("wf_d"), e = atom("wf_e"),
          f = atom("wf_f");
    (void)e;
    GroundProgram ground;
    addRule(ground.groundRules, {a}, {}, {b});
    addRule(ground.groundRules, {b}, {}, {a});
    addRule(ground.groundRules, {c}, {}, {d});
    addRule(ground.groundRules, {e}, {f}, {});
    VATOMSET edb;
    INTERPRET& grounder = ground.interpretation;
    ground.groundAtomCount = groundAtomTable.size();
    bool printFacts = true;
    auto build = [&] {
        GeneratorOptions o;
        o.printFacts = printFacts;
        return generatorOver(ground, edb, o);
    };
    auto g = build();
    EXPECT_EQ(capture(*g, true), "True: {wf_c}\nUndefined: {wf_a, wf_b}\n");
    g = build();
    EXPECT_EQ(capture(*g, false), "{wf_c}\n");

    // The input facts come first, unless -nofacts; the atoms that grounding
    // derived are printed either way.
    edb.add(ATOM("wf_fact", nullptr, PREDICATE_NAMES::EDB));
    grounder.trueAtoms.add(ATOM("wf_derived", nullptr, PREDICATE_NAMES::IDB));
    g = build();
    EXPECT_EQ(capture(*g, false), "{wf_fact, wf_derived, wf_c}\n");
    printFacts = false;
    g = build();
    EXPECT_EQ(capture(*g, true), "True: {wf_derived, wf_c}\nUndefined: {wf_a, wf_b}\n");
}

namespace {
std::vector<std::set<std::uint32_t>> collected;
AnswerSetReply collectModel(MODEL_GENERATOR*, const AtomsByPredicate*, GINTERPRET* I)
{
    std::set<std::uint32_t> m;
    for (std::uint32_t a = 0; a < I->truth.size(); ++a)
        if (I->truth[a] > 3)
            m.insert(a);
    collected.push_back(m);
    return AnswerSetReply::Continue;
}
} // namespace

TEST(Conversion, PositiveLoopsOverTheGroundGraph)
{
    // lp_p :- lp_q. lp_q :- lp_p. lp_r :- not lp_p. lp_s v lp_t. lp_p :- lp_s, not lp_r.
    GATOM p = atom("lp_p"), q = atom("lp_q"), r = atom("lp_r"), s = atom("lp_s"), t = atom("lp_t");
    GroundProgram ground;
    addRule(ground.groundRules, {p}, {q}, {});
    addRule(ground.groundRules, {q}, {p}, {});
    addRule(ground.groundRules, {r}, {}, {p});
    addRule(ground.groundRules, {s, t}, {}, {});
    addRule(ground.groundRules, {p}, {s}, {r});
    VATOMSET edb;
    ground.groundAtomCount = groundAtomTable.size();
    GeneratorOptions options;
    options.answerSetCallback = collectModel;
    auto generator = generatorOver(ground, edb, options);
    MODEL_GENERATOR& g = *generator;
    ASSERT_TRUE(g.depgraph());
    EXPECT_TRUE(g.components().hasCyclicComponent);
    EXPECT_FALSE(g.components().hasHeadCycle);
    collected.clear();
    g.Run();
    auto id = [](GATOM a) { return a.getIndex(); };
    std::set<std::set<std::uint32_t>> expected{{id(r), id(t)}, {id(r), id(s)}, {id(p), id(q), id(s)}};
    EXPECT_EQ(std::set<std::set<std::uint32_t>>(collected.begin(), collected.end()), expected);
    EXPECT_EQ(collected.size(), 3u);
}

// Repeated atoms go from every part of every clause, the first of each
// kept in place, and the offsets follow.  The parts are independent (an
// atom stays in the head and in both bodies), and so are the clauses: an
// atom dropped as a repeat in one is kept again in the next.
TEST(Conversion, RepetitionsDropInPlace)
{
    using List = std::vector<std::uint32_t>;
    ostrel::generator::SearchProgram p;
    p.atomCount = 6;
    auto rule = [&](List head, List positive, List negative) {
        p.rules.add(head, positive, negative, !positive.empty() || !negative.empty());
    };
    rule({0, 1, 0}, {2, 3, 2, 2}, {4, 5, 4}); // 0 v 1 v 0 :- 2, 3, 2, 2, not 4, not 5, not 4.
    rule({5, 5}, {}, {});                     // 5 v 5.
    rule({2}, {2, 0, 1, 0}, {2, 2});          // 2 :- 2, 0, 1, 0, not 2, not 2.
    rule({}, {}, {});                         // an empty clause stays empty
    rule({1}, {3}, {4});                      // nothing to drop
    p.constraints.add(List{4, 4}, List{});    // :- 4, 4.
    p.constraints.add(List{3, 1, 3}, List{1, 5, 1, 5});
    p.weakConstraints.add(List{0, 0, 5}, List{5, 5});
    p.weakConstraints.add(List{}, List{2});
    p.weakWeight = {1000, 2000};
    p.weakLevel = {1, 2};

    p.dropRepetitions();

    EXPECT_EQ(p.rules.lits, (List{0, 1, 2, 3, 4, 5, /**/ 5, /**/ 2, 2, 0, 1, 2, /**/ /**/ 1, 3, 4}));
    EXPECT_EQ(p.rules.start, (List{0, 6, 7, 12, 12, 15}));
    EXPECT_EQ(p.rules.pos, (List{2, 7, 8, 12, 13}));
    EXPECT_EQ(p.rules.neg, (List{4, 7, 11, 12, 14}));
    EXPECT_EQ(p.rules.withBody, (std::vector<std::uint8_t>{1, 0, 1, 0, 1}));
    EXPECT_EQ(p.constraints.lits, (List{4, /**/ 3, 1, 1, 5}));
    EXPECT_EQ(p.constraints.start, (List{0, 1, 5}));
    EXPECT_EQ(p.constraints.neg, (List{1, 3}));
    EXPECT_EQ(p.weakConstraints.lits, (List{0, 5, 5, /**/ 2}));
    EXPECT_EQ(p.weakConstraints.start, (List{0, 3, 4}));
    EXPECT_EQ(p.weakConstraints.neg, (List{2, 3}));
    EXPECT_EQ(p.weakWeight, (List{1000, 2000}));
    EXPECT_EQ(p.weakLevel, (List{1, 2}));

    // The builders drop the same repetitions as they add.
    ostrel::generator::SearchProgram built;
    built.addRule({0, 1, 0}, {2, 3, 2, 2}, {4, 5, 4});
    built.addConstraint({3, 1, 3}, {1, 5, 1, 5});
    EXPECT_EQ(built.rules.lits, (List{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(built.constraints.lits, (List{3, 1, 1, 5}));
}
