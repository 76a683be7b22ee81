#include "rewriting/magic_sets.h"

#include "program_text.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

using program_text::rules;
using program_text::toText;
using program_text::toTexts;
using Texts = std::vector<std::string>;
using RULE_T = MagicSets::RULE_T;

// Predicates the tests declare as EDB (facts only) or IDB (heads of rules
// elsewhere), with their arities.
void declare(PREDICATE_NAMES::TYPE type, std::initializer_list<std::pair<char const*, uint32_t>> predicates)
{
    for (auto const& [name, arity] : predicates)
        predicateNames.add(name, arity, type);
}

std::string text(MagicSets::ADORNED_RULE const& rule)
{
    std::ostringstream out;
    for (std::size_t i = 0; i < rule.head.size(); ++i)
        out << (i ? " v " : "") << rule.head[i];
    if (rule.hasBody) {
        out << " :- ";
        for (std::size_t i = 0; i < rule.body.size(); ++i)
            out << (i ? ", " : "") << (rule.body[i].isNegative() ? "not " : "") << rule.body[i].getAtom();
    }
    return out.str() + ".";
}

std::vector<std::string> workListNames(MagicSets const& magicSets)
{
    std::vector<std::string> names;
    for (auto const& [name, target] : magicSets.workList)
        names.push_back(name);
    return names;
}

TEST(MagicSetsAdornment, BodyOrderAndLetters)
{
    declare(PREDICATE_NAMES::EDB, {{"aq", 1}, {"ar", 2}, {"ar2", 1}, {"ae", 2}, {"ad", 1}});
    declare(PREDICATE_NAMES::IDB, {{"as", 1}, {"at", 2}, {"av", 3}, {"au", 0}});
    struct Case {
        char const* rule;
        char const* head; // the adorned head name
        char const* adorned;
    };
    Case const cases[] = {
        // A bound argument first; the EDB literal binds Y for the IDB one.
        {"ap(X) :- aq(X), ar(X,Y), as(Y).", "ap#b", "ap#b(_0) :- aq(_0), ar(_0,_1), as#b(_1)."},
        // r(Y) has no bound argument and binds nothing: s stays free.
        {"ap(X) :- ar2(Y), as(Y), aq(X).", "ap#b", "ap#b(_0) :- aq(_0), ar2(_1), as#f(_1)."},
        // A comparison waits for its variables; with nothing bound it ends last.
        {"ap(X) :- <(X,Y), ae(X,Y).", "ap#f", "ap#f(_0) :- ae(_0,_1), <(_0,_1)."},
        {"ap(X) :- ae(X,Y), <(X,Y), as(Y).", "ap#b", "ap#b(_0) :- ae(_0,_1), <(_0,_1), as#b(_1)."},
        // Arithmetic never takes a place in the loop: it comes after, in order.
        {"ap(X) :- #succ(X,Y), ad(X), as(Y).", "ap#b", "ap#b(_0) :- ad(_0), as#f(_1), #succ(_0,_1)."},
        // A negative literal waits until its variables are bound ...
        {"ap(X) :- not as(Y), ae(X,Y).", "ap#b", "ap#b(_0) :- ae(_0,_1), not as#b(_1)."},
        // ... and is adorned with what is bound by then when they never are.
        {"ap(X) :- not as(X), ae(X,Y).", "ap#f", "ap#f(_0) :- ae(_0,_1), not as#f(_0)."},
        // A non-ground function term is free even when its variables are bound.
        {"ap(X) :- ad(X), as(f(X)), as(f(a)).", "ap#b", "ap#b(_0) :- ad(_0), as#f(f(_0)), as#b(f(a))."},
        // Among IDB literals with a bound argument, more bound arguments win.
        {"ap(X) :- av(X,Y,Z), av(X,X,Z).", "ap#b", "ap#b(_0) :- av#bbf(_0,_0,_2), av#bfb(_0,_1,_2)."},
        // One without unbound variables first.
        {"ap(X) :- at(X,Y), at(X,X).", "ap#b", "ap#b(_0) :- at#bb(_0,_0), at#bf(_0,_1)."},
        // A propositional IDB literal keeps its name.
        {"ap(X) :- ad(X), au.", "ap#b", "ap#b(_0) :- ad(_0), au."},
    };
    for (Case const& c : cases) {
        auto program = rules(c.rule);
        MagicSets magicSets(program, nullptr, true, {});
        auto const adorned = magicSets.adornRule(program[0], c.head, MagicSets::AG_TYPE::SINGLE_HEAD, {0});
        EXPECT_EQ(text(adorned), c.adorned) << c.rule;
    }
}

// The earlier dialect places "==", "+" and "*" as soon as what the grounder
// reads of them is bound, and the variables they compute then count as bound;
// the current one places them last.  A built-in whose operand is unbound
// binds nothing in either: the grounder computes only the last argument.
TEST(MagicSetsAdornment, BuiltinsPassBindingsInTheEarlierDialect)
{
    declare(PREDICATE_NAMES::EDB, {{"ce", 1}, {"cf", 2}});
    declare(PREDICATE_NAMES::IDB, {{"cs", 1}});
    struct Case {
        char const* rule;
        char const* current;
        char const* earlier;
    };
    Case const cases[] = {
        {"cp(X) :- ce(X), +(X,1,Y), cs(Y).", "cp#b(_0) :- ce(_0), cs#f(_1), +(_0,1,_1).",
         "cp#b(_0) :- ce(_0), +(_0,1,_1), cs#b(_1)."},
        {"cp(X) :- ce(X), *(X,X,Y), cs(Y).", "cp#b(_0) :- ce(_0), cs#f(_1), *(_0,_0,_1).",
         "cp#b(_0) :- ce(_0), *(_0,_0,_1), cs#b(_1)."},
        // Both operands are needed: Z is bound only after cf(X,Z).
        {"cp(X) :- ce(X), +(X,Z,Y), cs(Y), cf(X,Z).", "cp#b(_0) :- ce(_0), cf(_0,_1), cs#f(_2), +(_0,_1,_2).",
         "cp#b(_0) :- ce(_0), cf(_0,_1), +(_0,_1,_2), cs#b(_2)."},
        // An unbound operand with a bound result is not solved for.
        {"cp(X) :- ce(X), +(Y,1,X), cs(Y).", "cp#b(_0) :- ce(_0), cs#f(_1), +(_1,1,_0).",
         "cp#b(_0) :- ce(_0), cs#f(_1), +(_1,1,_0)."},
        {"cp(X) :- ce(X), *(Y,2,X), cs(Y).", "cp#b(_0) :- ce(_0), cs#f(_1), *(_1,2,_0).",
         "cp#b(_0) :- ce(_0), cs#f(_1), *(_1,2,_0)."},
        // An equality is a test: it waits for both sides.
        {"cp(X) :- ce(X), ==(X,Y), cs(Y).", "cp#b(_0) :- ce(_0), cs#f(_1), ==(_0,_1).",
         "cp#b(_0) :- ce(_0), cs#f(_1), ==(_0,_1)."},
        {"cp(X) :- cf(X,Y), ==(X,Y), cs(Y).", "cp#b(_0) :- cf(_0,_1), cs#b(_1), ==(_0,_1).",
         "cp#b(_0) :- cf(_0,_1), ==(_0,_1), cs#b(_1)."},
        // A negative built-in binds nothing.
        {"cp(X) :- ce(X), not +(X,1,Y), cs(Y).", "cp#b(_0) :- ce(_0), cs#f(_1), not +(_0,1,_1).",
         "cp#b(_0) :- ce(_0), cs#f(_1), not +(_0,1,_1)."},
    };
    for (Case const& c : cases)
        for (ostrel::Dialect dialect : {ostrel::Dialect::Current, ostrel::Dialect::Earlier}) {
            auto program = rules(c.rule);
            MagicSetsSettings settings;
            settings.dialect = dialect;
            MagicSets magicSets(program, nullptr, true, settings);
            auto const adorned = magicSets.adornRule(program[0], "cp#b", MagicSets::AG_TYPE::SINGLE_HEAD, {0});
            EXPECT_EQ(text(adorned), dialect == ostrel::Dialect::Current ? c.current : c.earlier) << c.rule;
        }
}

TEST(MagicSetsAdornment, FactsFirstAndDefiningRules)
{
    auto program = rules("bp(X) :- bq(X).  bq(a).  bp(X) v bp(b) :- bq(X).  bq(b).");
    MagicSets magicSets(program, nullptr, true, {});
    EXPECT_EQ(magicSets.factCount, 2u);
    EXPECT_EQ(toTexts(program),
              (Texts{"bq(b).", "bq(a).", "bp(_0) v bp(b) :- bq(_0).", "bp(_0) :- bq(_0)."}));
    // A rule with the predicate twice in its head is listed twice.
    EXPECT_EQ(magicSets.definingRules.at("bp"), (std::vector<std::size_t>{2, 2, 3}));
    EXPECT_EQ(magicSets.definingRules.count("bq"), 0u);
}

TEST(MagicSetsAdornment, Names)
{
    EXPECT_TRUE(MagicSets::carriesAdornment("p#bf"));
    EXPECT_FALSE(MagicSets::carriesAdornment("p"));
    EXPECT_FALSE(MagicSets::carriesAdornment("#query"));
    EXPECT_TRUE(MagicSets::carriesAdornment("#query#ff"));
    EXPECT_FALSE(MagicSets::carriesAdornment("#succ"));
    EXPECT_EQ(MagicSets::getUnadornedName("aux#3#bf"), "aux#3");
    EXPECT_EQ(MagicSets::getUnadornedName("#query#f"), "#query");
    EXPECT_EQ(MagicSets::getUnadornedName("#query"), "#query");
    EXPECT_EQ(MagicSets::getAdornment("p#bf"), "bf");
}

// With the optimised variant an adorned predicate first met in a disjunctive
// rule skips that occurrence, until it is met anywhere else.
TEST(MagicSetsAdornment, Registration)
{
    declare(PREDICATE_NAMES::EDB, {{"cr", 1}});
    auto program = rules("cp(X) v cq(X) :- cr(X).  cs(X) :- cq(X).");
    MagicSetsSettings optimised;
    optimised.optimised = true;
    MagicSets magicSets(program, nullptr, true, optimised);
    using T = MagicSets::TARGET;
    auto const shifted = MagicSets::shiftHead((*program[0].head)[0], program[0]);
    EXPECT_EQ(toText(shifted), "cp(_0) :- cr(_0), not cq(_0).");
    magicSets.adornRule(shifted, "cp#b", MagicSets::AG_TYPE::DISJUNCTIVE, {0});
    ASSERT_EQ(workListNames(magicSets), (Texts{"cq#b"}));
    EXPECT_EQ(magicSets.workList[0].second, T::ALL_BUT_SOURCE);
    // The same occurrence again changes nothing.
    magicSets.adornRule(shifted, "cp#b", MagicSets::AG_TYPE::DISJUNCTIVE, {0});
    EXPECT_EQ(magicSets.workList[0].second, T::ALL_BUT_SOURCE);
    // Met in another rule while still waiting: every occurrence.
    magicSets.adornRule(program[1], "cs#b", MagicSets::AG_TYPE::SINGLE_HEAD, {1});
    EXPECT_EQ(magicSets.workList[0].second, T::ALL);

    // Taken from the list first, then met elsewhere: the source alone follows.
    MagicSets later(program, nullptr, true, optimised);
    later.adornRule(shifted, "cp#b", MagicSets::AG_TYPE::DISJUNCTIVE, {0});
    later.workList.clear();
    later.adornRule(program[1], "cs#b", MagicSets::AG_TYPE::SINGLE_HEAD, {1});
    ASSERT_EQ(workListNames(later), (Texts{"cq#b"}));
    EXPECT_EQ(later.workList[0].second, T::SOURCE_ONLY);
}

TEST(MagicSetsRules, MagicAndModifiedRules)
{
    declare(PREDICATE_NAMES::EDB, {{"de", 2}});
    declare(PREDICATE_NAMES::IDB, {{"dq", 2}, {"dr", 2}});
    auto program = rules("dp(X,Y) :- de(X,Z), dq(Z,W), dr(W,Y).  dp(X,Y) :- dp(X,Z), de(Z,Y).");
    MagicSets magicSets(program, nullptr, true, {});
    auto adorned = magicSets.adornRule(program[0], "dp#bf", MagicSets::AG_TYPE::SINGLE_HEAD, {0});
    EXPECT_EQ(toTexts(magicSets.generate(adorned)),
              (Texts{"magic#dq#bf(_2) :- magic#dp#bf(_0), de(_0,_2).",
                     "magic#dr#bf(_3) :- magic#dp#bf(_0), dq#bf(_2,_3), de(_0,_2)."}));
    EXPECT_EQ(toText(magicSets.modify(adorned, *program[0].head, (*program[0].head)[0])),
              "dp#bf(_0,_1) :- magic#dp#bf(_0), de(_0,_2), dq#bf(_2,_3), dr#bf(_3,_1).");
    // A recursive literal asking what the head is asked gives no magic rule.
    auto recursive = magicSets.adornRule(program[1], "dp#bf", MagicSets::AG_TYPE::SINGLE_HEAD, {1});
    EXPECT_TRUE(magicSets.generate(recursive).empty());
}

TEST(MagicSetsRules, DisjunctiveRuleKeepsItsHead)
{
    auto program = rules("ea(X) v eb(X) :- ec(X).");
    MagicSets magicSets(program, nullptr, true, {});
    RULE_T const& rule = program[0];
    auto adorned = magicSets.adornRule(MagicSets::shiftHead((*rule.head)[0], rule), "ea#b",
                                       MagicSets::AG_TYPE::DISJUNCTIVE, {0});
    EXPECT_EQ(toTexts(magicSets.generate(adorned)), (Texts{"magic#eb#b(_0) :- magic#ea#b(_0), ec(_0)."}));
    EXPECT_EQ(toText(magicSets.modify(adorned, *rule.head, (*rule.head)[0])),
              "ea#b(_0) v eb#b(_0) :- magic#eb#b(_0), magic#ea#b(_0), ec(_0).");
    // Shifting a rule with one head atom, or for an atom the head repeats.
    EXPECT_EQ(toText(MagicSets::shiftHead((*rule.head)[0], rules("ep :- eq.")[0])), "ep :- eq.");
    auto twice = rules("ef v ef :- eg.");
    EXPECT_EQ(toText(MagicSets::shiftHead((*twice[0].head)[0], twice[0])), "ef :- eg.");
}

// A negative body literal of the input rule that equals another head atom
// is a condition of the rule: only the shifted copy goes back to the head.
TEST(MagicSetsRules, NegatedHeadAtomStaysInTheBody)
{
    auto program = rules("fa v fb :- fc, not fb.");
    MagicSets magicSets(program, nullptr, true, {});
    RULE_T const& rule = program[0];
    auto adorned = magicSets.adornRule(MagicSets::shiftHead((*rule.head)[0], rule), "fa",
                                       MagicSets::AG_TYPE::DISJUNCTIVE, {0});
    EXPECT_EQ(toText(magicSets.modify(adorned, *rule.head, (*rule.head)[0])),
              "fa v fb :- magic#fb, magic#fa, fc, not fb.");
}

// A negative literal binds nothing: the magic rule keeps the literal that
// binds a variable the negative literal was adorned free for.
TEST(MagicSetsRules, NegativeLiteralDoesNotProduceBindings)
{
    declare(PREDICATE_NAMES::EDB, {{"ge", 2}});
    declare(PREDICATE_NAMES::IDB, {{"gq", 1}, {"gr", 1}, {"gs", 2}});
    auto program = rules("gp(X) :- ge(X,Y), gq(Y), not gr(f(Y)), gs(Y,W).");
    MagicSets magicSets(program, nullptr, true, {});
    auto adorned = magicSets.adornRule(program[0], "gp#b", MagicSets::AG_TYPE::SINGLE_HEAD, {0});
    EXPECT_EQ(text(adorned), "gp#b(_0) :- ge(_0,_1), gq#b(_1), not gr#f(f(_1)), gs#bf(_1,_2).");
    auto const magicRules = toTexts(magicSets.generate(adorned));
    ASSERT_EQ(magicRules.size(), 3u);
    EXPECT_EQ(magicRules[2], "magic#gs#bf(_1) :- magic#gp#b(_0), ge(_0,_1), not gr#f(f(_1)).");
}

TEST(MagicSetsRewriting, PrintableNames)
{
    declare(PREDICATE_NAMES::EDB, {{"he", 2}});
    auto program = rules("hp(X) :- he(X,Y), hp(Y).");
    predicateNames.add("magic_hp_b", 1, PREDICATE_NAMES::IDB);
    predicateNames.add("magic_hp_b_0", 1, PREDICATE_NAMES::IDB);
    auto query = program_text::constraints(":- hp(a).");
    MagicSets magicSets(program, &query[0].getBody(), true, {});
    ASSERT_TRUE(magicSets.rewrite(true));
    renameInternalPredicates(magicSets);
    EXPECT_EQ(toTexts(program),
              (Texts{"hp(_0) :- magic_hp_b_1(_0), he(_0,_1), hp(_1).",
                     "magic_hp_b_1(_1) :- magic_hp_b_1(_0), he(_0,_1).", "magic_hp_b_1(a)."}));
}

} // namespace
