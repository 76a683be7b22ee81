// The search around a minimality check: rejected candidates, the checks on
// the way back and the quick re-checks, with a stand-in checker that calls
// an interpretation minimal unless a given atom is true or must-be-true.
#include <gtest/gtest.h>

#include <set>

#include "checker/model_checker.h"
#include "generator/model_generator.h"

using FlatProgram = ostrel::generator::SearchProgram;

namespace {

std::uint32_t rejectedAtom = 0;
bool reportUnfoundedSet = false;
unsigned fullChecks = 0;
std::vector<std::set<std::uint32_t>> models;

bool fakeModelCheck(ModelChecker&, const GINTERPRET& I, const GroundRuleList*, bool, GroundGraph*,
                    const unsigned char*, int, unsigned char* unfoundedSet, bool* valid)
{
    ++fullChecks;
    if (!I.isTrueOrMBT(rejectedAtom))
        return true;
    if (reportUnfoundedSet && unfoundedSet && valid) {
        std::fill(unfoundedSet, unfoundedSet + I.truth.size(), 0);
        unfoundedSet[rejectedAtom] = 1;
        *valid = true;
    }
    return false;
}

bool fakeCheckUnfounded(const unsigned char* U, const GINTERPRET& I, const GroundRuleList*,
                        std::vector<std::uint32_t>* out)
{
    if (out)
        out->push_back(0); // something to re-check against next time
    for (std::uint32_t a = 0; a < I.truth.size(); ++a)
        if (U[a] && I.isTrueOrMBT(a))
            return true;
    return false;
}

bool fakeRecheckUnfounded(const unsigned char* U, const GINTERPRET& I, const GroundRuleList*,
                          const std::vector<std::uint32_t>&)
{
    return fakeCheckUnfounded(U, I, nullptr, nullptr);
}

AnswerSetReply collect(MODEL_GENERATOR*, const AtomsByPredicate*, GINTERPRET* I)
{
    std::set<std::uint32_t> m;
    for (std::uint32_t a = 0; a < I->truth.size(); ++a)
        if (I->truth[a] > 3)
            m.insert(a);
    models.push_back(m);
    return AnswerSetReply::Continue;
}

// The head cycle h1 v h2. h1 :- h2. h2 :- h1. (atoms 6, 7), which puts both
// h atoms into every answer set and, chosen first, keeps the chosen-atom list
// non-empty below; then three even loops over atoms 0..5.
FlatProgram program()
{
    FlatProgram p;
    p.atomCount = 8;
    p.addRule({6, 7}, {}, {});
    p.addRule({6}, {7}, {});
    p.addRule({7}, {6}, {});
    for (std::uint32_t i = 0; i < 3; ++i) {
        p.addRule({2 * i}, {}, {2 * i + 1});
        p.addRule({2 * i + 1}, {}, {2 * i});
    }
    return p;
}

} // namespace

TEST(ModelCheck, RejectedCandidatesAreLeftOutAndTheSearchGoesOn)
{
    for (bool withSet : {false, true}) {
        rejectedAtom = 0;
        reportUnfoundedSet = withSet;
        fullChecks = 0;
        models.clear();
        GeneratorOptions o;
        o.answerSetCallback = collect;
        ModelChecker unused;
        o.modelChecker = {{&unused, fakeModelCheck}, fakeCheckUnfounded, fakeRecheckUnfounded};
        // The plain scan chooses atom 0 before the loops below it, so the
        // levels on the way back still see it true (the quick re-check).
        o.OH = false;
        MODEL_GENERATOR g(program(), o);
        g.Run();
        std::set<std::set<std::uint32_t>> got(models.begin(), models.end());
        EXPECT_EQ(models.size(), 4u) << withSet;
        for (auto& m : got) {
            EXPECT_FALSE(m.count(0)) << withSet;
            EXPECT_TRUE(m.count(6) && m.count(7)) << withSet;
        }
        EXPECT_EQ(got.size(), 4u) << withSet;
        EXPECT_GT(g.statistics().backtrackingChecks, 0u) << withSet;
        if (withSet) {
            EXPECT_GT(g.statistics().quickChecks, 0u);
        }
    }
}
