// The model generator with the minimality check on the ground instances of
// the strategic-companies family (disjunctive heads inside positive cycles,
// so every candidate needs the check), built directly as ground rules (no
// parser, no grounder), so that the search and the checks can be timed and
// profiled on their own.
//
//   model_check_bench SIZE [SEED] [METHOD] [check]
// For SIZE companies and products and SIZE / 2 control facts, as the
// benchmark generator draws them:
//   strat(Y) v strat(Z).                          for each product
//   strat(W) :- strat(X), strat(Y), strat(Z).     for each control fact
// Prints the time to the first answer set and the search and check counters;
// with "check", times single checks of the candidate that makes every atom
// true instead (not minimal whenever the instance has a smaller model).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <random>

#include "checker/model_checker.h"
#include "generator/model_generator.h"

namespace {

// Python's random.sample is not reproduced; the instances only need the
// same shape: distinct companies per statement.
std::vector<std::uint32_t> sample(std::uint32_t n, std::uint32_t k, std::mt19937& r)
{
    std::vector<std::uint32_t> out;
    while (out.size() < k) {
        std::uint32_t c = r() % n;
        bool seen = false;
        for (std::uint32_t o : out)
            seen |= o == c;
        if (!seen)
            out.push_back(c);
    }
    return out;
}

AnswerSetReply firstModel(MODEL_GENERATOR*, const AtomsByPredicate*, GINTERPRET*)
{
    return AnswerSetReply::PrintedAndStop;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s SIZE [SEED] [METHOD]\n", argv[0]);
        return 2;
    }
    const std::uint32_t n = static_cast<std::uint32_t>(std::atoi(argv[1]));
    std::mt19937 r(argc > 2 ? std::atoi(argv[2]) : 1);
    const int method = argc > 3 ? std::atoi(argv[3]) : 0;

    std::vector<GATOM> strat;
    for (std::uint32_t i = 0; i < n; ++i)
        strat.push_back(GATOM(ATOM("strat", {TERM::integer(static_cast<int>(i))}, PREDICATE_NAMES::IDB)));
    GroundProgram ground;
    GroundRuleList& rules = ground.groundRules;
    for (std::uint32_t i = 0; i < n; ++i) {
        auto p = sample(n, 2, r);
        const std::uint32_t head[] = {strat[p[0]].getIndex(), strat[p[1]].getIndex()};
        rules.add(head, {}, {}, false);
    }
    for (std::uint32_t i = 0; i < n / 2; ++i) {
        std::uint32_t w = r() % n;
        auto owners = sample(n, 3, r);
        const std::uint32_t head[] = {strat[w].getIndex()};
        std::vector<std::uint32_t> body;
        for (std::uint32_t o : owners)
            body.push_back(strat[o].getIndex());
        rules.add(head, body, {}, true);
    }
    const uint32_t groundAtomCount = ground.groundAtomCount = freezeGroundAtoms();
    ModelChecker checker;
    if (argc > 4) {
        GINTERPRET I(groundAtomCount, TV_TRUE);
        std::vector<unsigned char> chosen(groundAtomCount, 1), unfounded(groundAtomCount, 0);
        GroundGraph graph(rules);
        for (int round = 0; round < (argc > 5 ? std::atoi(argv[5]) : 3); ++round) {
            bool valid = false;
            auto t0 = std::chrono::steady_clock::now();
            bool minimal = ModelCheck(checker, I, &rules, false, &graph, chosen.data(), method,
                                      unfounded.data(), &valid);
            auto t1 = std::chrono::steady_clock::now();
            unsigned size = 0;
            for (unsigned char u : unfounded)
                size += u;
            std::printf("check %u: %s, unfounded set %s of %u atoms, %.4f s\n", n,
                        minimal ? "minimal" : "not minimal", valid ? "found" : "not reported", size,
                        std::chrono::duration<double>(t1 - t0).count());
        }
        printModelCheckStatistics(std::cout, &checker);
        return 0;
    }
    GeneratorOptions o;
    o.modelLimit = 1;
    o.checks = GeneratorChecks{false, true, true};
    o.answerSetCallback = firstModel;
    o.modelCheckMethod = method;
    o.modelChecker = {{&checker, ModelCheck}, checkUnfoundedSet, recheckUnfoundedSet, unfoundedSetBlockers};
    VATOMSET noFacts;
    auto t0 = std::chrono::steady_clock::now();
    ostrel::generator::SearchProgram flat;
    convertGroundProgram(ground, flat);
    MODEL_GENERATOR g(ground, std::move(flat), nullptr, &noFacts, std::move(o));
    auto t1 = std::chrono::steady_clock::now();
    g.Run();
    auto t2 = std::chrono::steady_clock::now();
    std::printf("strat %u: %zu rules; build %.3f s, search %.3f s (checks %.3f s); models %u, candidates %u, "
                "model checks %u, forward %u (failed %u), backtracking %u (quick %u), choice points %u, "
                "inconsistent %u\n",
                n, std::size_t(g.program().rules.size()), std::chrono::duration<double>(t1 - t0).count(),
                std::chrono::duration<double>(t2 - t1).count(),
                g.timers()[GeneratorTimer::ModelCheck].seconds +
                    g.timers()[GeneratorTimer::ModelCheck].microseconds / 1e6 +
                    g.timers()[GeneratorTimer::PartialCheck].seconds +
                    g.timers()[GeneratorTimer::PartialCheck].microseconds / 1e6,
                g.statistics().answerSetsPrinted, g.statistics().candidates, g.statistics().modelChecks,
                g.statistics().forwardChecks, g.statistics().forwardChecksFailed,
                g.statistics().backtrackingChecks, g.statistics().quickChecks, g.statistics().choicePoints,
                g.statistics().inconsistentChoices);
    std::fflush(stdout);
    printModelCheckStatistics(std::cout, &checker);
    return 0;
}
