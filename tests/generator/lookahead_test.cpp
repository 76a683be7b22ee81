// The candidate cache of one search level: its order (best first, a new
// entry in front of older equal ones, bounded), and how building it treats
// a failed lookahead and the other head atom of a candidate's only rule.
#include <gtest/gtest.h>

#include <vector>

#include "generator/model_generator.h"

using FlatProgram = ostrel::generator::SearchProgram;

namespace {

FlatProgram program(std::uint32_t atoms)
{
    FlatProgram p;
    p.atomCount = atoms;
    return p;
}

} // namespace

// The generator's lookahead part and the interpretation at the first search
// level, brought there the way a run gets there: structures built,
// deterministic consequences drawn, the lookahead's orders set up, trail
// logging on.
struct GeneratorTestAccess {
    MODEL_GENERATOR g;
    GINTERPRET I;
    bool consistent;
    GeneratorTestAccess(const FlatProgram& p, const GeneratorOptions& o)
        : g(p, o), I(p.atomCount, TV_UNDEFINED, o.costLevels)
    {
        g.core.InitDataStructures(I);
        consistent = g.InitialPropagation(I);
        g.lookahead.startSearch(I);
        g.level = 1;
        I.logging = true;
    }
    ostrel::generator::LookaheadHeuristic& lookahead() { return g.lookahead; }
    ostrel::generator::HeuristicPT cache() { return ostrel::generator::HeuristicPT(g.lookahead, I, 1); }
};

namespace {

using FirstLevel = GeneratorTestAccess;

HeuristicCounters mbtMadeTrue(int count)
{
    HeuristicCounters r;
    r.mustBeTrueMadeTrue = count;
    return r;
}

std::vector<std::uint32_t> atomsOf(const ostrel::generator::HeuristicPT& pt)
{
    std::vector<std::uint32_t> atoms;
    for (const HeuristicItem& x : pt.cache)
        atoms.push_back(x.atom);
    return atoms;
}

} // namespace

TEST(CandidateCache, BestFirstNewerBeforeEqualAndBounded)
{
    // Each candidate: the must-be-true atoms its literal and its complement
    // made true.  With both sides looked ahead the sides are added up;
    // without, the literal's own record alone orders the cache.
    const std::vector<std::pair<int, int>> records{{1, 0}, {2, 0}, {0, 1}, {0, 0}, {3, 2}};
    struct Case {
        bool complPT;
        std::vector<std::vector<std::uint32_t>> after; // the cache after each insertion
    };
    const Case cases[] = {
        // sums 1, 2, 1, 0, 5: atom 2 equals atom 0 and goes in front of it;
        // atom 3 is worse than the last of a full cache and is dropped;
        // atom 4 pushes the last entry out.
        {true, {{0}, {1, 0}, {1, 2, 0}, {1, 2, 0}, {4, 1, 2}}},
        // own records 1, 2, 0, 0, 3: atom 3 equals the last entry, goes in
        // front of it and pushes it out of the full cache.
        {false, {{0}, {1, 0}, {1, 0, 2}, {1, 0, 3}, {4, 1, 0}}},
    };
    for (const Case& c : cases) {
        GeneratorOptions o;
        o.ptCache = 3;
        o.complPT = c.complPT;
        FirstLevel level(program(5), o);
        ostrel::generator::HeuristicPT pt = level.cache();
        for (std::uint32_t a = 0; a < records.size(); ++a) {
            HeuristicCounters literal = mbtMadeTrue(records[a].first);
            HeuristicCounters complement = mbtMadeTrue(records[a].second);
            pt.insertIntoCache(a, false, &literal, c.complPT ? &complement : nullptr);
            EXPECT_EQ(atomsOf(pt), c.after[a]) << "complPT " << c.complPT << ", after atom " << a;
        }
        EXPECT_EQ(pt.size, 3);
    }
}

TEST(CandidateCache, FailedLookaheadIsForcedAndTheOtherHeadAtomJoins)
{
    // a v b.  c v d.  e v f :- d.  :- a, c.  :- a, d.
    // Assuming a true falsifies c and d, which violates c v d: a is false at
    // this level, so b is true.  c is looked ahead on both sides; d, the
    // other open head atom of c's only rule, joins the cache with c's two
    // lookaheads swapped (c false makes d true) and is not looked ahead
    // itself.  Both sum to the same, so d, the newer, comes first.
    enum : std::uint32_t { A, B, C, D, E, F };
    FlatProgram p = program(6);
    p.addRule({A, B}, {}, {});
    p.addRule({C, D}, {}, {});
    p.addRule({E, F}, {D}, {});
    p.addConstraint({A, C}, {});
    p.addConstraint({A, D}, {});
    FirstLevel level(p, GeneratorOptions{});
    ASSERT_TRUE(level.consistent);
    ostrel::generator::HeuristicPT pt = level.cache();
    level.lookahead().ClearCandidateArrays();
    ASSERT_TRUE(pt.createPTs());

    EXPECT_EQ(level.I.truth[A], TV_FALSE);
    EXPECT_EQ(level.I.truth[B], TV_TRUE);
    const SearchStatistics& stats = level.g.statistics();
    EXPECT_EQ(stats.lookaheads, 3u); // a true (failed), c true, c false
    EXPECT_EQ(stats.inconsistentLookaheads, 1u);
    EXPECT_EQ(stats.choicePoints, 1u);
    ASSERT_EQ(atomsOf(pt), (std::vector<std::uint32_t>{D, C}));
    // Atoms decided: c true falsifies d, e and f (4); c false makes d true (2).
    for (const HeuristicItem& x : pt.cache) {
        EXPECT_FALSE(x.complementFlag);
        ASSERT_TRUE(x.complement);
        EXPECT_EQ(x.counters.atomsDecided, x.atom == C ? 4 : 2) << x.atom;
        EXPECT_EQ(x.complement->atomsDecided, x.atom == C ? 2 : 4) << x.atom;
    }
}
