// The support check of cyclic head-cycle-free components, seen through the
// deterministic consequences (propagation without any choice) and through
// the search on programs full of positive loops.
#include <gtest/gtest.h>

#include <set>

#include "generator/model_generator.h"

using FlatProgram = ostrel::generator::SearchProgram;

namespace {

FlatProgram program(std::uint32_t atoms)
{
    FlatProgram p;
    p.atomCount = atoms;
    return p;
}

// Truth codes after the deterministic consequences; empty when they are
// inconsistent.
std::vector<int> consequences(const FlatProgram& p, GeneratorChecks checks = {})
{
    GeneratorOptions o;
    o.checks = checks;
    MODEL_GENERATOR g(p, o);
    GINTERPRET I;
    if (!g.ComputeWellFounded(false, I))
        return {};
    return I.truth;
}

constexpr int U = TV_UNDEFINED, F = TV_FALSE;

} // namespace

TEST(SupportCheck, UnfoundedLoopsAreFalse)
{
    struct Case {
        const char* name;
        FlatProgram program;
        std::vector<int> expected; // empty: inconsistent
    };
    std::vector<Case> cases;
    { // a :- b. b :- a.
        FlatProgram p = program(2);
        p.addRule({0}, {1}, {});
        p.addRule({1}, {0}, {});
        cases.push_back({"loop alone", p, {F, F}});
    }
    { // a :- b. b :- a. a :- c. c :- not d. d :- not c.
        FlatProgram p = program(4);
        p.addRule({0}, {1}, {});
        p.addRule({1}, {0}, {});
        p.addRule({0}, {2}, {});
        p.addRule({2}, {}, {3});
        p.addRule({3}, {}, {2});
        cases.push_back({"founded from outside", p, {U, U, U, U}});
    }
    { // a :- b. b :- a. :- not a.
        FlatProgram p = program(2);
        p.addRule({0}, {1}, {});
        p.addRule({1}, {0}, {});
        p.addConstraint({}, {0});
        cases.push_back({"must-be-true in an unfounded loop", p, {}});
    }
    { // a v x. a :- b. b :- a. x.   (the disjunction is used by x)
        FlatProgram p = program(3);
        p.addRule({0, 2}, {}, {});
        p.addRule({0}, {1}, {});
        p.addRule({1}, {0}, {});
        p.addRule({2}, {}, {});
        cases.push_back({"other head atom true", p, {F, F, TV_TRUE}});
    }
    { // a v x. a :- b. b :- a.
        FlatProgram p = program(3);
        p.addRule({0, 2}, {}, {});
        p.addRule({0}, {1}, {});
        p.addRule({1}, {0}, {});
        cases.push_back({"other head atom open", p, {U, U, U}});
    }
    { // a :- b, c. b :- a. c :- b. a :- not d. d :- not a.   (a chain through two loops)
        FlatProgram p = program(4);
        p.addRule({0}, {1, 2}, {});
        p.addRule({1}, {0}, {});
        p.addRule({2}, {1}, {});
        p.addRule({0}, {}, {3});
        p.addRule({3}, {}, {0});
        p.addConstraint({3}, {});
        cases.push_back({"founded through a chain", p, {TV_TRUE, TV_TRUE, TV_TRUE, F}});
    }
    { // x v a :- b. b :- a. y :- x. x :- y.   (the rule's loop through b is a's, not x's)
        FlatProgram p = program(4);
        p.addRule({2, 0}, {1}, {});
        p.addRule({1}, {0}, {});
        p.addRule({3}, {2}, {});
        p.addRule({2}, {3}, {});
        cases.push_back({"head atoms in two loops, both unfounded", p, {F, F, F, F}});
        // b :- not d. d :- not b.   b founds a through the rule's second
        // head atom, and x through the same rule from outside x's loop.
        p.atomCount = 5;
        p.addRule({1}, {}, {4});
        p.addRule({4}, {}, {1});
        cases.push_back({"head atoms in two loops, founded", p, {U, U, U, U, U}});
    }
    { // a v x :- b, c. b :- a. c :- a. b :- d. c :- d. d :- not e. e :- not d.
        FlatProgram p = program(8);
        p.addRule({0, 3}, {1, 2}, {});
        p.addRule({1}, {0}, {});
        p.addRule({2}, {0}, {});
        p.addRule({1}, {4}, {});
        p.addRule({2}, {4}, {});
        p.addRule({4}, {}, {5});
        p.addRule({5}, {}, {4});
        // :- not x. x :- f. f :- not g. g :- not f.
        p.addConstraint({}, {3});
        p.addRule({3}, {6}, {});
        p.addRule({6}, {}, {7});
        p.addRule({7}, {}, {6});
        // b and c can be founded from d, but the one rule of a, whose body
        // needs both, is used by the must-be-true x: a is unfounded.
        cases.push_back(
            {"two body atoms, other head atom must-be-true", p, {F, U, U, TV_MUST_BE_TRUE, U, U, U, U}});
    }
    for (const Case& c : cases)
        EXPECT_EQ(consequences(c.program), c.expected) << c.name;
    // Without the check the loop alone stays open.
    EXPECT_EQ(consequences(cases[0].program, GeneratorChecks{false, true, false}), (std::vector<int>{U, U}));
}

TEST(SupportCheck, LoopsLoseTheirSupportDuringTheSearch)
{
    // A ring of eight atoms, each derived from its predecessor; atom i also
    // from the choice c_i (ci :- not ni. ni :- not ci.).  In every answer set
    // either no c is chosen and the ring is empty, or the whole ring is
    // true.  :- r0, not c3. forbids rings that c3 does not found.
    const std::uint32_t n = 8;
    FlatProgram p = program(3 * n);
    auto r = [](std::uint32_t i) { return i; };
    auto c = [&](std::uint32_t i) { return n + i; };
    auto nc = [&](std::uint32_t i) { return 2 * n + i; };
    for (std::uint32_t i = 0; i < n; ++i) {
        p.addRule({r((i + 1) % n)}, {r(i)}, {});
        p.addRule({r(i)}, {c(i)}, {});
        p.addRule({c(i)}, {}, {nc(i)});
        p.addRule({nc(i)}, {}, {c(i)});
    }
    p.addConstraint({r(0)}, {c(3)});
    std::set<std::set<std::uint32_t>> models;
    static std::set<std::set<std::uint32_t>>* sink;
    sink = &models;
    GeneratorOptions o;
    o.answerSetCallback = [](MODEL_GENERATOR*, const AtomsByPredicate*, GINTERPRET* I) {
        std::set<std::uint32_t> m;
        for (std::uint32_t a = 0; a < I->truth.size(); ++a)
            if (I->truth[a] > 3)
                m.insert(a);
        sink->insert(m);
        return AnswerSetReply::Continue;
    };
    MODEL_GENERATOR g(p, o);
    g.Run();
    // c3 true with any choice of the other seven, plus the one model with no c.
    EXPECT_EQ(models.size(), 128u + 1u);
    for (const auto& m : models) {
        const bool ring = m.count(r(0)) != 0;
        for (std::uint32_t i = 0; i < n; ++i)
            EXPECT_EQ(m.count(r(i)) != 0, ring);
        EXPECT_EQ(ring, m.count(c(3)) != 0);
    }
}
