// After grounding: the links between the rules of a plan step and the
// mux-stratification test, the check program of a plan, and the plan cache.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "../support/ground_objects.h"
#include "frontends/planning/ground_split.h"
#include "frontends/planning/plan_reader.h"
#include "frontends/planning/secure_check.h"
#include "language/reading_context.h"
#include "representation/gatom.h"
#include "representation/text.h"

using namespace ostrel::planning;

namespace {

GATOM atom(const char* name, int time)
{
    return GATOM(ATOM(name, {TERM::integer(time)}, PREDICATE_NAMES::IDB));
}

GATOM atom(const char* name)
{
    return GATOM(ATOM(name, nullptr, PREDICATE_NAMES::IDB));
}

GLITERAL positive(GATOM a)
{
    return GLITERAL(a, false);
}

GLITERAL negative(GATOM a)
{
    return GLITERAL(a, true);
}

GRULE rule(GATOM head, std::initializer_list<GLITERAL> body)
{
    GDISJUNCTION h{head};
    GCONJUNCTION b;
    for (const GLITERAL& l : body)
        b.add(l);
    return GRULE(&h, &b);
}

// The rules one to a line, as the ground program's printer writes them.
std::string ruleText(const GroundRuleList& rules)
{
    std::ostringstream out;
    for (const GRULE& r : ruleObjects(rules))
        out << r << '\n';
    return out.str();
}

GCONSTRAINT constraint(std::initializer_list<GLITERAL> body)
{
    GCONSTRAINT c;
    for (const GLITERAL& l : body)
        c.add(l);
    return c;
}

// The special atoms exist before the hook runs, as after the translation.
void internSpecialAtoms()
{
    atom("$abs");
    atom("$goal");
}

void declareFluents(PlanningProblem& problem, const char* names)
{
    PlanningSettings settings;
    Program program;
    ReadingContext reading(program);
    reading.internalParserInvocation = false;
    readPlanText(std::string("fluents: ") + names, {problem, settings, reading});
}

TEST(GroundSplit, StepRulesAreLinkedWhereTheirBodiesClash)
{
    PlanningProblem problem;
    declareFluents(problem, "f. p. q.");
    // Inertia of both signs of f: a cycle through negation, but the rules
    // need f(0) and -f(0).  Two default-negated literals never clash.
    GRULES rules{rule(atom("f", 1), {positive(atom("f", 0)), negative(atom("-f", 1))}),
                 rule(atom("-f", 1), {positive(atom("-f", 0)), negative(atom("f", 1))}),
                 rule(atom("p", 1), {negative(atom("f", 0))}), rule(atom("q", 1), {negative(atom("-f", 0))}),
                 // time 0: in no step
                 rule(atom("p", 0), {negative(atom("q", 0))})};
    internSpecialAtoms();
    PlanningSettings settings;
    settings.planLength = 1;
    settings.planMode = PLAN_SECURE;
    GroundClauseList constraints;
    ::testing::internal::CaptureStderr();
    GroundPlanning ground =
        planPostGroundingHook(problem, settings, groundAtomTable.size(), flatRules(rules), constraints);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");

    EXPECT_TRUE(ground.fluentAtoms[atom("-f", 0).getIndex()]);
    ASSERT_EQ(ground.secureRulesByStep.size(), 1u);
    EXPECT_EQ(ground.secureRulesByStep[0].size(), 4u);
    using Links = std::vector<std::vector<uint64_t>>;
    EXPECT_EQ(ground.secureLinksByStep[0], (Links{{1, 2}, {3}, {}, {}}));
    ASSERT_EQ(constraints.size(), 1u);
    EXPECT_EQ(std::vector<uint32_t>(constraints.positive(0).begin(), constraints.positive(0).end()),
              std::vector<uint32_t>{atom("$abs").getIndex()});
    EXPECT_TRUE(constraints.negative(0).empty());
    // The step keeps the grounder's rules in their order.
    EXPECT_EQ(ruleText(ground.secureRulesByStep[0]),
              ruleText(flatRules(GRULES(rules.begin(), rules.begin() + 4))));

    // Without the links both inertia rules are taken together.
    EXPECT_FALSE(muxStratificationSearch(ground.secureRulesByStep[0], Links(4)));
    EXPECT_TRUE(muxStratificationSearch(ground.secureRulesByStep[0], ground.secureLinksByStep[0]));
}

TEST(GroundSplit, ACycleThroughNegationAmongCompatibleRulesIsWarnedAbout)
{
    PlanningProblem problem;
    declareFluents(problem, "p. q.");
    const GroundRuleList rules = flatRules(
        GRULES{rule(atom("p", 1), {negative(atom("q", 1))}), rule(atom("q", 1), {negative(atom("p", 1))})});
    internSpecialAtoms();
    PlanningSettings settings;
    settings.planLength = 1;
    GroundClauseList constraints;
    for (int mode : {int(PLAN_SECURE), int(PLAN_INTERACTIVE), 0, int(PLAN_OPTIMISTIC)}) {
        settings.planMode = mode;
        ::testing::internal::CaptureStderr();
        GroundPlanning ground =
            planPostGroundingHook(problem, settings, groundAtomTable.size(), rules, constraints);
        const bool tested = mode == PLAN_SECURE || mode == PLAN_INTERACTIVE;
        EXPECT_EQ(::testing::internal::GetCapturedStderr(),
                  tested ? "Warning: The domain is probably not mux-stratified, secure check might not work "
                           "correctly.\n"
                         : "")
            << mode;
        // Optimistic plans keep the steps empty.
        EXPECT_EQ(ground.secureRulesByStep.size(), 1u);
        EXPECT_EQ(ground.secureRulesByStep[0].size(), mode == PLAN_OPTIMISTIC ? 0u : 2u);
    }
}

TEST(GroundSplit, AStratifiedProgramHasNoStepLists)
{
    PlanningProblem problem;
    declareFluents(problem, "p. q.");
    const GroundRuleList rules = flatRules(GRULES{rule(atom("p", 1), {negative(atom("q", 1))})});
    internSpecialAtoms();
    PlanningSettings settings;
    settings.planLength = 1;
    settings.planMode = PLAN_SECURE;
    GroundClauseList constraints;
    EXPECT_TRUE(planPostGroundingHook(problem, settings, groundAtomTable.size(), rules, constraints)
                    .secureRulesByStep.empty());
}

// The mux-stratification test by its definition, independent of the code
// under test: rules clash where a literal on a fluent of time 0 in one body
// meets the opposite literal, or the strongly negated twin, in the other;
// a set of rules is stratified when no rule has a "not" literal whose atom
// and a head atom of the rule reach each other (body atoms of either sign
// lead to the head atoms, head atoms of one rule to each other); and the
// step passes when every set of pairwise non-clashing rules is stratified.
struct BruteForceMux {
    struct Literal {
        int atom;
        bool negative;
    };
    struct Rule {
        std::vector<int> head;
        std::vector<Literal> body;
    };
    // Atoms 0 .. 2 * objects - 1 are the fluents of time 0, f(o, 0) and
    // -f(o, 0) at 2o and 2o + 1; the others are fluents of time 1.
    int objects = 0, atoms = 0;
    std::vector<Rule> rules;

    bool clash(const Rule& a, const Rule& b) const
    {
        for (const Literal& l : a.body)
            for (const Literal& m : b.body) {
                if (l.atom >= 2 * objects || m.atom >= 2 * objects)
                    continue;
                if (l.atom == m.atom && l.negative != m.negative)
                    return true;
                if (!l.negative && !m.negative && l.atom / 2 == m.atom / 2 && l.atom != m.atom)
                    return true;
            }
        return false;
    }

    bool stratified(const std::vector<int>& chosen) const
    {
        std::vector<std::vector<char>> reach(atoms, std::vector<char>(atoms, 0));
        for (int r : chosen) {
            for (int h : rules[r].head) {
                for (const Literal& l : rules[r].body)
                    reach[l.atom][h] = 1;
                for (int g : rules[r].head)
                    if (g != h)
                        reach[g][h] = 1;
            }
        }
        for (int k = 0; k < atoms; ++k)
            for (int i = 0; i < atoms; ++i)
                for (int j = 0; j < atoms; ++j)
                    if (reach[i][k] && reach[k][j])
                        reach[i][j] = 1;
        for (int r : chosen)
            for (const Literal& l : rules[r].body)
                for (int h : rules[r].head)
                    if (l.negative && (l.atom == h || (reach[l.atom][h] && reach[h][l.atom])))
                        return false;
        return true;
    }

    bool passes() const
    {
        const int n = static_cast<int>(rules.size());
        for (uint32_t mask = 0; mask < (1u << n); ++mask) {
            std::vector<int> chosen;
            bool compatible = true;
            for (int i = 0; i < n && compatible; ++i) {
                if (!(mask >> i & 1))
                    continue;
                for (int j : chosen)
                    compatible = compatible && !clash(rules[i], rules[j]);
                chosen.push_back(i);
            }
            if (compatible && !stratified(chosen))
                return false;
        }
        return true;
    }
};

// Random steps of up to nine rules over the fluents on of time 0 and 1 and
// lit of time 1, through the post-grounding hook (links and test) in secure
// mode: the warning is printed exactly when the definition says the step
// fails.  The links alone are also given to the search directly.
TEST(GroundSplit, TheMuxStratificationTestAgreesWithItsDefinition)
{
    PlanningProblem problem;
    declareFluents(problem, "on(X). lit(X).");
    internSpecialAtoms();
    constexpr int objects = 2;
    std::vector<GATOM> atomOf;
    for (int o = 0; o < objects; ++o)
        for (const char* name : {"on", "-on"})
            atomOf.push_back(GATOM(ATOM(name, {TERM::integer(o), TERM::integer(0)}, PREDICATE_NAMES::IDB)));
    for (int o = 0; o < objects; ++o)
        for (const char* name : {"on", "-on", "lit"})
            atomOf.push_back(GATOM(ATOM(name, {TERM::integer(o), TERM::integer(1)}, PREDICATE_NAMES::IDB)));
    const int atomCount = static_cast<int>(atomOf.size());

    std::mt19937 random(2024);
    auto below = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    int passed = 0, failed = 0;
    for (int round = 0; round < 400; ++round) {
        BruteForceMux model;
        model.objects = objects;
        model.atoms = atomCount;
        GRULES rules;
        const int n = 2 + below(8);
        for (int r = 0; r < n; ++r) {
            BruteForceMux::Rule rule;
            rule.head.push_back(2 * objects + below(atomCount - 2 * objects));
            if (below(6) == 0)
                rule.head.push_back(2 * objects + below(atomCount - 2 * objects));
            if (rule.head.size() == 2 && rule.head[0] == rule.head[1])
                rule.head.pop_back();
            const int length = 1 + below(3);
            for (int k = 0; k < length; ++k)
                rule.body.push_back({below(atomCount), below(2) == 0});
            // Positive literals first, as in a ground body; no literal twice.
            std::stable_partition(rule.body.begin(), rule.body.end(),
                                  [](const BruteForceMux::Literal& l) { return !l.negative; });
            std::vector<BruteForceMux::Literal> unique;
            for (const auto& l : rule.body)
                if (std::none_of(unique.begin(), unique.end(), [&](const auto& u) {
                        return u.atom == l.atom && u.negative == l.negative;
                    }))
                    unique.push_back(l);
            rule.body = unique;
            GDISJUNCTION head;
            for (int h : rule.head)
                head.push_back(atomOf[h]);
            GCONJUNCTION body;
            for (const auto& l : rule.body)
                body.add(GLITERAL(atomOf[l.atom], l.negative));
            rules.push_back(GRULE(&head, &body));
            model.rules.push_back(rule);
        }
        const bool expected = model.passes();
        (expected ? passed : failed) += 1;

        PlanningSettings settings;
        settings.planLength = 1;
        settings.planMode = PLAN_SECURE;
        GroundClauseList constraints;
        const GroundRuleList flat = flatRules(rules);
        ::testing::internal::CaptureStderr();
        GroundPlanning ground =
            planPostGroundingHook(problem, settings, groundAtomTable.size(), flat, constraints);
        const std::string warning = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(warning.empty(), expected) << "round " << round;
        if (!ground.secureRulesByStep.empty()) {
            ASSERT_EQ(ground.secureRulesByStep[0].size(), rules.size()) << "round " << round;
            EXPECT_EQ(muxStratificationSearch(flat, ground.secureLinksByStep[0]), expected) << "round " << round;
        }
    }
    // Both verdicts are well represented.
    EXPECT_GT(passed, 50);
    EXPECT_GT(failed, 50);
}

// A small ground program with the planned action a(0), the unplanned b(0),
// the fluent f at times 0 (open) and 1, the background atoms ready and
// late, and moved(0), which only b(0) derives.
struct CheckFixture : ::testing::Test {
    GATOM a = atom("a", 0), notA = atom("-a", 0), b = atom("b", 0), notB = atom("-b", 0);
    GATOM f0 = atom("f", 0), notF0 = atom("-f", 0), f1 = atom("f", 1), p = atom("ready"), late = atom("late"),
          moved = atom("moved", 0);
    GATOM abs = atom("$abs"), goal = atom("$goal");
    GroundPlanning ground;
    GINTERPRET interpretation;

    void SetUp() override
    {
        ground.groundAtomCount = groundAtomTable.size();
        ground.fluentAtoms.assign(ground.groundAtomCount, 0);
        ground.actionAtoms.assign(ground.groundAtomCount, 0);
        ground.costAtoms.assign(ground.groundAtomCount, 0);
        ground.fluentAtoms[f0.getIndex()] = ground.fluentAtoms[f1.getIndex()] = 1;
        ground.actionAtoms[a.getIndex()] = ground.actionAtoms[b.getIndex()] = 1;
        ground.absAtom = abs.getIndex();
        ground.goalAtom = goal.getIndex();
        interpretation = GINTERPRET(ground.groundAtomCount, TV_FALSE);
        interpretation.truth[a.getIndex()] = TV_TRUE;
    }

    std::string text(const CheckProgram& check)
    {
        std::ostringstream out;
        for (const GRULE& r : ruleObjects(check.groundRules))
            out << r << '\n';
        for (const GCONSTRAINT& c : constraintObjects(check.groundConstraints))
            out << c << '\n';
        return out.str();
    }
};

TEST_F(CheckFixture, TheCheckProgramFixesThePlanAndLooksForAFailure)
{
    GDISJUNCTION guessA{a, notA}, guessB{b, notB}, guessF0{f0, notF0};
    GCONJUNCTION whenP;
    whenP.add(positive(p));
    const GroundRuleList rules = flatRules(GRULES{
        GRULE(&guessF0, nullptr), GRULE(&guessA, &whenP), GRULE(&guessB, &whenP), rule(f1, {positive(b)}),
        rule(f1, {negative(b)}), rule(f1, {positive(a), positive(p)}), rule(p, {negative(late)}),
        rule(moved, {positive(b)})});
    // Once b(0)'s rules go, nothing derives moved(0): a body that needs it
    // never holds, and its constraint goes whatever its other literals say.
    const GroundClauseList constraints = flatConstraints(GCONSTRAINTS{
        constraint({negative(goal)}), constraint({positive(abs)}), constraint({positive(f0), positive(p)}),
        constraint({positive(b), positive(f1)}), constraint({positive(f1), positive(p)}),
        constraint({positive(p), negative(a)}), constraint({positive(moved), positive(f1)}),
        constraint({positive(f0), negative(moved)})});
    const PlanKey plan = planKey(&interpretation, ground);
    EXPECT_EQ(plan, PlanKey{a.getIndex()});
    EXPECT_EQ(text(buildCheckProgram(interpretation, plan, rules, constraints, 0, ground)),
              "$abs :- not a(0).\n"
              "f(0) v -f(0).\n"
              "a(0) :- ready.\n"
              "f(1) :- not b(0).\n"
              "f(1) :- a(0), ready.\n"
              "ready :- not late.\n"
              "$abs :- f(1), ready.\n"
              ":- f(0), ready.\n"
              ":- f(0), not moved(0).\n"
              ":- $goal, not $abs.\n");
    EXPECT_EQ(text(buildCheckProgram(interpretation, plan, rules, constraints, 1, ground)),
              "$abs :- not a(0).\n"
              "f(0) v -f(0).\n"
              "a(0) :- ready.\n"
              "f(1) :- not b(0).\n"
              "f(1) :- a(0), ready.\n"
              "ready :- not late.\n"
              ":- f(0), ready.\n"
              ":- f(1), ready, not $abs.\n"
              ":- f(0), not moved(0).\n"
              ":- $goal, not $abs.\n");
    // Without the goal constraint any course of events without failure
    // satisfies the goal.
    EXPECT_EQ(text(buildCheckProgram(interpretation, {}, {}, {}, 0, ground)), ":- not $abs.\n");
}

// Two constraints that grounding left alike, ":- f(0), ready.": one of the
// initial state, one of the state after time 0 (from "forbidden g if ready
// after f." with g a fact).  Only the second is the plan's failure (method
// 0) or set aside (method 1); a constraint past the recorded stages keeps
// the verdict of its literals.
TEST_F(CheckFixture, AConstraintOfALaterStateCountsAsOneWhateverItsLiterals)
{
    const GroundClauseList constraints = flatConstraints(GCONSTRAINTS{
        constraint({positive(f0), positive(p)}), constraint({positive(f0), positive(p)}),
        constraint({positive(f0), negative(late)})});
    GDISJUNCTION guessF0{f0, notF0};
    const GroundRuleList rules = flatRules(GRULES{GRULE(&guessF0, nullptr), rule(p, {negative(late)})});
    ground.constraintStages = {GroundStage::First, GroundStage::Later};
    const PlanKey plan = planKey(&interpretation, ground);
    EXPECT_EQ(text(buildCheckProgram(interpretation, plan, rules, constraints, 0, ground)),
              "$abs :- not a(0).\n"
              "f(0) v -f(0).\n"
              "ready :- not late.\n"
              "$abs :- f(0), ready.\n"
              ":- f(0), ready.\n"
              ":- f(0), not late.\n"
              ":- not $abs.\n");
    EXPECT_EQ(text(buildCheckProgram(interpretation, plan, rules, constraints, 1, ground)),
              "$abs :- not a(0).\n"
              "f(0) v -f(0).\n"
              "ready :- not late.\n"
              ":- f(0), ready.\n"
              ":- f(0), ready, not $abs.\n"
              ":- f(0), not late.\n"
              ":- not $abs.\n");
}

TEST_F(CheckFixture, VerdictsAreCachedPerPlanOldestFirstOut)
{
    // Eleven plans over the four actions; with room for ten, the eleventh
    // evicts the two oldest (10 / 10 + 1).
    const GATOM actions[] = {a, b, atom("c", 0), atom("d", 0)};
    SetUp();
    for (GATOM action : actions)
        ground.actionAtoms[action.getIndex()] = 1;
    PlanningSettings settings;
    settings.planCacheSize = 10;
    SecureCheck check(ground, settings);
    const GeneratorOptions search; // the default heuristic, no model checker
    auto planOf = [&](unsigned subset) {
        GINTERPRET I(ground.groundAtomCount, TV_FALSE);
        for (unsigned i = 0; i < 4; ++i)
            if (subset & (1u << i))
                I.truth[actions[i].getIndex()] = TV_TRUE;
        return I;
    };
    const GroundRuleList rules;
    const GroundClauseList constraints;
    // No action, no failure: secure.  A planned action that nothing derives
    // fails.
    EXPECT_TRUE(check.isPlanSecure(planOf(0), rules, constraints, 0, search));
    for (unsigned subset = 1; subset <= 10; ++subset)
        EXPECT_FALSE(check.isPlanSecure(planOf(subset), rules, constraints, 0, search));
    EXPECT_EQ(check.planSecureCheckCount, 11u);
    EXPECT_EQ(check.planCacheHitCount, 0u);
    check.isPlanSecure(planOf(0), rules, constraints, 0, search); // evicted
    check.isPlanSecure(planOf(2), rules, constraints, 0, search); // still there
    EXPECT_EQ(check.planCacheHitCount, 1u);
    // Fluents do not belong to the plan: the same actions are a hit.
    GINTERPRET withFluent = planOf(2);
    withFluent.truth[f1.getIndex()] = TV_TRUE;
    check.isPlanSecure(withFluent, rules, constraints, 0, search);
    EXPECT_EQ(check.planCacheHitCount, 2u);
    // Each method has its own cache.
    check.isPlanSecure(planOf(2), rules, constraints, 1, search);
    EXPECT_EQ(check.planCacheHitCount, 2u);

    // Without room every check is computed.
    settings.planCacheSize = 0;
    SecureCheck uncached(ground, settings);
    uncached.isPlanSecure(planOf(3), rules, constraints, 0, search);
    uncached.isPlanSecure(planOf(3), rules, constraints, 0, search);
    EXPECT_EQ(uncached.planCacheHitCount, 0u);
}

} // namespace
