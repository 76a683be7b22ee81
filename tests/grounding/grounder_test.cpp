// The component grounder on hand-built programs: semi-naive recursion,
// derived facts and residual rules, negation, backjumping, constraints and
// weak constraints.
#include "program_fixture.h"

using namespace grounding_test;

TEST_F(GroundingTest, RecursiveClosureIsDecidedByGrounding)
{
    for (int k = 0; k < 4; ++k)
        fact(edb("edge", {i(k), i(k + 1)}));
    rule({idb("reach", {v(0), v(1)})}, {pos(edb("edge", {v(0), v(1)}))});
    rule({idb("reach", {v(0), v(2)})}, {pos(idb("reach", {v(0), v(1)})), pos(edb("edge", {v(1), v(2)}))});
    ASSERT_TRUE(ground());
    EXPECT_EQ(
        trueAtoms(),
        "reach(0,1) reach(0,2) reach(0,3) reach(0,4) reach(1,2) reach(1,3) reach(1,4) reach(2,3) reach(2,4) "
        "reach(3,4)");
    EXPECT_TRUE(result.groundRules.empty());
    EXPECT_EQ(undefinedAtoms(), "");
}

TEST_F(GroundingTest, NonLinearRecursionMeetsEveryPairOnce)
{
    for (int k = 0; k < 5; ++k)
        fact(edb("e", {i(k), i(k + 1)}));
    rule({idb("t", {v(0), v(1)})}, {pos(edb("e", {v(0), v(1)}))});
    rule({idb("t", {v(0), v(2)})}, {pos(idb("t", {v(0), v(1)})), pos(idb("t", {v(1), v(2)}))});
    ASSERT_TRUE(ground());
    EXPECT_EQ(result.interpretation.trueAtoms.atomCount(), 15u);
}

// Recursion through a disjunctive guess: every ground rule appears once.
TEST_F(GroundingTest, RecursionThroughDisjunctionHasNoDuplicateRules)
{
    for (int k = 0; k < 3; ++k)
        fact(edb("e", {i(k), i(k + 1)}));
    rule({idb("a", {v(0)}), idb("b", {v(0)})}, {pos(idb("d", {v(0)}))});
    rule({idb("d", {v(1)})}, {pos(idb("a", {v(0)})), pos(edb("e", {v(0), v(1)}))});
    factRule({idb("d", {i(0)})});
    ASSERT_TRUE(ground());
    std::vector<std::string> rules = rulesText();
    std::multiset<std::string> expected = {
        "a(0) v b(0).",         "d(1) :- a(0).", "a(1) v b(1) :- d(1).", "d(2) :- a(1).",
        "a(2) v b(2) :- d(2).", "d(3) :- a(2).", "a(3) v b(3) :- d(3)."};
    EXPECT_EQ(rulesSet(), expected);
    EXPECT_EQ(trueAtoms(), "d(0)");
}

TEST_F(GroundingTest, StratifiedNegationLeavesNoRules)
{
    facts("d", {{i(1)}, {i(2)}, {i(3)}});
    rule({idb("q", {v(0)})}, {pos(edb("d", {v(0)})), pos(edb("odd", {v(0)}))});
    facts("odd", {{i(1)}, {i(3)}});
    rule({idb("p", {v(0)})}, {pos(edb("d", {v(0)})), neg(idb("q", {v(0)}))});
    ASSERT_TRUE(ground());
    EXPECT_EQ(trueAtoms(), "q(1) q(3) p(2)");
    EXPECT_TRUE(result.groundRules.empty());
}

TEST_F(GroundingTest, UnstratifiedNegationKeepsItsRules)
{
    rule({idb("p", {})}, {neg(idb("q", {}))});
    rule({idb("q", {})}, {neg(idb("p", {}))});
    ASSERT_TRUE(ground());
    EXPECT_EQ(rulesSet(), (std::multiset<std::string>{"p :- not q.", "q :- not p."}));
    std::string u = undefinedAtoms();
    EXPECT_TRUE(u == "p q" || u == "q p") << u;
}

// p(X) :- s(X), r(Y), not u(X): Y does not distinguish instances, so each X
// gives one instance, not one per pair.
TEST_F(GroundingTest, IrrelevantVariablesAreNotEnumerated)
{
    facts("s", {{i(1)}, {i(2)}});
    facts("r", {{i(1)}, {i(2)}, {i(3)}});
    rule({idb("u", {v(0)}), idb("w", {v(0)})}, {pos(edb("s", {v(0)}))});
    rule({idb("p", {v(0)})}, {pos(edb("s", {v(0)})), pos(edb("r", {v(1)})), neg(idb("u", {v(0)}))});
    ASSERT_TRUE(ground());
    EXPECT_EQ(rulesSet(), (std::multiset<std::string>{"u(1) v w(1).", "u(2) v w(2).", "p(1) :- not u(1).",
                                                      "p(2) :- not u(2)."}));
}

// Every variable of a weak constraint distinguishes its instances.
TEST_F(GroundingTest, EveryVariableOfAWeakConstraintIsEnumerated)
{
    facts("s", {{i(1)}, {i(2)}});
    facts("r", {{i(1)}, {i(2)}, {i(3)}});
    weak({pos(edb("s", {v(0)})), pos(edb("r", {v(1)}))}, i(1000), i(2));
    ASSERT_TRUE(ground());
    EXPECT_EQ(result.violatedWeakConstraints.size(), 6u);
    EXPECT_TRUE(result.groundWeakConstraints.empty());
    EXPECT_EQ(result.maxLevel, 2u);
}

TEST_F(GroundingTest, WeightZeroInstancesAreDroppedButRaiseTheLevel)
{
    facts("s", {{i(1)}});
    facts("w", {{i(0), i(5)}});
    rule({idb("a", {v(0)}), idb("b", {v(0)})}, {pos(edb("s", {v(0)}))});
    weak({pos(idb("a", {v(0)}))}, i(0), i(3));
    weak({pos(idb("b", {v(0)})), pos(edb("w", {v(1), v(2)}))}, v(1), i(2));
    ASSERT_TRUE(ground());
    EXPECT_TRUE(result.violatedWeakConstraints.empty());
    EXPECT_TRUE(result.groundWeakConstraints.empty());
    EXPECT_EQ(result.maxLevel, 3u);
}

TEST_F(GroundingTest, WeightVariablesAreScaled)
{
    facts("w", {{i(2), i(1)}, {i(5), i(4)}});
    rule({idb("a", {v(0)}), idb("b", {v(0)})}, {pos(edb("w", {v(0), v(1)}))});
    weak({pos(edb("w", {v(0), v(1)})), pos(idb("a", {v(0)}))}, v(0), v(1));
    ASSERT_TRUE(ground());
    ASSERT_EQ(result.groundWeakConstraints.size(), 2u);
    std::set<int> weights;
    for (TERM w : result.groundWeakConstraints.weight)
        weights.insert(w.getInteger());
    EXPECT_EQ(weights, (std::set<int>{2000, 5000}));
    EXPECT_EQ(result.maxLevel, 4u);
}

// An invalid weight or level stops grounding with the message; the run then
// ends at once with status 1.
TEST_F(GroundingTest, InvalidWeightsAndLevelsAbortGrounding)
{
    const struct {
        const char* name;
        TERM weight, level; // of the fact w(weight, level)
        bool levelVariable;
        bool generated; // written by a front-end for a statement of its own input
        const char* message;
    } cases[] = {
        // A negative integer cannot be written in a program, but a fact can hold one.
        {"wn", i(-1), i(0), false, false, "Weight must be a non-negative integer in :~ wn(_0,_1). [_0:1]\n"},
        {"wl", i(3000000), i(1), true, false,
         "Weight is too large (at most 2147483.647) in :~ wl(_0,_1). [_0:_1]\n"},
        {"wp", i(1), i(0), true, false, "Level must be a positive integer in :~ wp(_0,_1). [_0:_1]\n"},
        {"wh", i(1), i(100001), true, false,
         "Level must be a positive integer not greater than 100000 in :~ wh(_0,_1). [_0:_1]\n"},
        // A front-end's weak constraint is reported on the statement it stands for.
        {"gn", i(-1), i(0), false, true, "s.plan: line 2: Weight must be a non-negative integer in the statement\n"},
        {"gl", i(3000000), i(1), true, true,
         "s.plan: line 2: Weight is too large (at most 2147483.647) in the statement\n"},
        {"gp", i(1), i(0), true, true, "s.plan: line 2: Level must be a positive integer in the statement\n"},
        {"gh", i(1), i(100001), true, true,
         "s.plan: line 2: Level must be a positive integer not greater than 100000 in the statement\n"},
    };
    for (const auto& c : cases) {
        SetUp();
        facts(c.name, {{c.weight, c.level}});
        weak({pos(edb(c.name, {v(0), v(1)}))}, v(0), c.levelVariable ? v(1) : i(1));
        if (c.generated)
            program.inputWeakConstraints.back().origin = {"s.plan: line 2", "the statement"};
        ::testing::internal::CaptureStderr();
        EXPECT_FALSE(ground()) << c.name;
        EXPECT_EQ(text(::testing::internal::GetCapturedStderr()), c.message);
        EXPECT_EQ(outcome, GroundingOutcome::Abort) << c.name;
    }
}

TEST_F(GroundingTest, AnAlwaysViolatedConstraintStopsGrounding)
{
    facts("s", {{i(1)}});
    rule({idb("a", {v(0)}), idb("b", {v(0)})}, {pos(edb("s", {v(0)}))});
    constraint({pos(idb("a", {v(0)}))});
    constraint({pos(edb("s", {v(0)}))});
    constraint({pos(idb("b", {v(0)}))});
    weak({pos(edb("s", {v(0)}))}, i(1000), i(1));
    testing::internal::CaptureStdout();
    EXPECT_FALSE(ground(true));
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(error);
    EXPECT_EQ(text(out), "% The following constraint will always be violated\n"
                         "% :- s(_0).\n"
                         "% so this program does not have any answer set.\n"
                         ":- not a_Constant_Never_Occurring_In_Regular_Programs.\n");
    EXPECT_TRUE(result.groundRules.empty());
    EXPECT_TRUE(result.groundConstraints.empty());
    EXPECT_TRUE(result.violatedWeakConstraints.empty());
}

TEST_F(GroundingTest, WithoutTheListingAViolatedConstraintPrintsNothing)
{
    facts("s", {{i(1)}});
    rule({idb("a", {v(0)}), idb("b", {v(0)})}, {pos(edb("s", {v(0)}))});
    constraint({pos(edb("s", {v(0)}))});
    testing::internal::CaptureStdout();
    EXPECT_FALSE(ground(false));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(result.groundRules.size(), 1u);
}

// A constraint over atoms that only one rule defines, with the same
// arguments, is not grounded; changing the arguments makes it count.
TEST_F(GroundingTest, RedundantConstraintsAreSkipped)
{
    facts("c", {{i(1)}, {i(2)}});
    rule({idb("a", {v(0)}), idb("b", {v(0)})}, {pos(edb("c", {v(0)}))});
    constraint({pos(idb("a", {v(0)})), pos(idb("b", {v(0)}))});
    constraint({pos(idb("a", {v(0)})), pos(idb("b", {v(1)}))});
    ASSERT_TRUE(ground());
    EXPECT_EQ(constraintsText().size(), 4u); // only the second constraint: 2 x 2 instances
}

// The stage of a constraint (the time step of a planning law) is recorded
// for every instance, also where grounding has dropped every literal that
// named it: ":- t(T), g(T), h." with g(1) and g(2) facts leaves ":- h." twice,
// and ":- t(T), n." once per value of T, where without a stage one instance
// stands for all.
TEST_F(GroundingTest, ConstraintInstancesRecordTheirStage)
{
    facts("t", {{i(0)}, {i(1)}, {i(2)}});
    facts("g", {{i(1)}, {i(2)}});
    factRule({idb("h", {}), idb("n", {})});
    const ClauseStage ofT{ClauseStage::Kind::OfVariable, 0}, later{ClauseStage::Kind::Later, 0};
    constraint({pos(edb("t", {v(0)})), pos(edb("g", {v(0)})), pos(idb("h", {}))});
    program.inputConstraints.back().stage = ofT;
    constraint({pos(edb("t", {v(0)})), pos(idb("n", {}))});
    program.inputConstraints.back().stage = ofT;
    constraint({pos(edb("t", {v(0)})), pos(idb("h", {}))});
    constraint({pos(edb("g", {v(0)})), neg(idb("h", {}))});
    program.inputConstraints.back().stage = later;
    // A stage variable the body lacks (the rewritings moved it out) names
    // no stage.
    constraint({pos(idb("n", {}))});
    program.inputConstraints.back().stage = {ClauseStage::Kind::OfVariable, 1};
    ASSERT_TRUE(ground());
    using S = GroundStage;
    EXPECT_EQ(constraintsText(),
              (std::vector<std::string>{":- h.", ":- h.", ":- n.", ":- n.", ":- n.", ":- h.", ":- not h.", ":- n."}));
    EXPECT_EQ(result.constraintStages,
              (std::vector<S>{S::Later, S::Later, S::First, S::Later, S::Later, S::Unknown, S::Later, S::Unknown}));

    // Without a stage nothing is recorded.
    for (CONSTRAINT& c : program.inputConstraints)
        c.stage = ClauseStage();
    ASSERT_TRUE(ground());
    EXPECT_EQ(constraintsText(), (std::vector<std::string>{":- h.", ":- n.", ":- h.", ":- not h.", ":- n."}));
    EXPECT_TRUE(result.constraintStages.empty());
}

TEST_F(GroundingTest, RulesOverPredicatesWithoutAtomsYieldNothing)
{
    rule({idb("p", {v(0)})}, {pos(ATOM(name("nothing"), {v(0)}, PREDICATE_NAMES::UNKNOWN))});
    facts("s", {{i(1)}});
    rule({idb("q", {v(0)})},
         {pos(edb("s", {v(0)})), neg(ATOM(name("none"), {v(0)}, PREDICATE_NAMES::UNKNOWN))});
    ASSERT_TRUE(ground());
    EXPECT_EQ(trueAtoms(), "q(1)");
    EXPECT_TRUE(result.groundRules.empty());
}

// Rules kept while a body atom was undefined lose it once it is derived true.
TEST_F(GroundingTest, SimplificationDropsTrueLiteralsAndSatisfiedRules)
{
    facts("s", {{i(1)}});
    rule({idb("a", {v(0)}), idb("b", {v(0)})}, {pos(edb("s", {v(0)}))});
    rule({idb("c", {v(0)})}, {pos(idb("a", {v(0)})), pos(idb("t", {v(0)}))});
    rule({idb("t", {v(0)})}, {pos(edb("s", {v(0)}))});
    rule({idb("u", {v(0)})}, {pos(edb("s", {v(0)}))});
    rule({idb("u", {v(0)}), idb("x", {v(0)})}, {pos(idb("a", {v(0)}))});
    ASSERT_TRUE(ground());
    EXPECT_EQ(rulesSet(), (std::multiset<std::string>{"a(1) v b(1).", "c(1) :- a(1)."}));
    EXPECT_EQ(undefinedAtoms(), "a(1) b(1) c(1)");
}

// The same program under every body order and with and without semi-naive
// evaluation gives the same ground program.  Semi-naive evaluation meets each
// instance once; naive evaluation meets the old ones again in every iteration.
TEST_F(GroundingTest, OrderAndSemiNaiveOptionsAgree)
{
    for (int k = 0; k < 6; ++k)
        fact(edb("e", {i(k % 4), i((k * 3 + 1) % 5)}));
    facts("n", {{i(0)}, {i(1)}, {i(2)}, {i(3)}, {i(4)}});
    rule({idb("in", {v(0)}), idb("out", {v(0)})}, {pos(edb("n", {v(0)}))});
    rule({idb("r", {v(0), v(1)})}, {pos(edb("e", {v(0), v(1)})), pos(idb("in", {v(0)}))});
    rule({idb("r", {v(0), v(2)})},
         {pos(idb("r", {v(0), v(1)})), pos(edb("e", {v(1), v(2)})), neg(idb("out", {v(2)}))});
    rule({idb("r", {v(0), v(2)})}, {pos(idb("r", {v(0), v(1)})), pos(idb("r", {v(1), v(2)}))});
    constraint({pos(idb("r", {v(0), v(0)})), neg(idb("in", {v(0)}))});
    std::multiset<std::string> first;
    std::string firstTrue, firstUndefined;
    for (int ogo = 0; ogo <= 2; ++ogo)
        for (bool ogs : {true, false}) {
            SetUp();
            for (int k = 0; k < 6; ++k)
                fact(edb("e", {i(k % 4), i((k * 3 + 1) % 5)}));
            facts("n", {{i(0)}, {i(1)}, {i(2)}, {i(3)}, {i(4)}});
            rule({idb("in", {v(0)}), idb("out", {v(0)})}, {pos(edb("n", {v(0)}))});
            rule({idb("r", {v(0), v(1)})}, {pos(edb("e", {v(0), v(1)})), pos(idb("in", {v(0)}))});
            rule({idb("r", {v(0), v(2)})},
                 {pos(idb("r", {v(0), v(1)})), pos(edb("e", {v(1), v(2)})), neg(idb("out", {v(2)}))});
            rule({idb("r", {v(0), v(2)})}, {pos(idb("r", {v(0), v(1)})), pos(idb("r", {v(1), v(2)}))});
            constraint({pos(idb("r", {v(0), v(0)})), neg(idb("in", {v(0)}))});
            settings.OGo = ogo;
            settings.OGs = ogs;
            ASSERT_TRUE(ground());
            std::multiset<std::string> all = rulesSet();
            for (const std::string& c : constraintsText())
                all.insert(c);
            std::set<std::string> distinct(all.begin(), all.end());
            if (ogs) {
                EXPECT_EQ(distinct.size(), all.size()) << "duplicates with -OGo" << ogo;
            }
            all = std::multiset<std::string>(distinct.begin(), distinct.end());
            if (ogo == 0 && ogs) {
                first = all;
                firstTrue = trueAtoms();
                firstUndefined = undefinedAtoms();
                EXPECT_FALSE(first.empty());
            } else {
                EXPECT_EQ(all, first) << "-OGo" << ogo << (ogs ? "" : " -OGs-");
                EXPECT_EQ(trueAtoms(), firstTrue);
                EXPECT_EQ(undefinedAtoms(), firstUndefined);
            }
        }
}
