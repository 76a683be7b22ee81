// The model generator alone on ground instances of the benchmark families,
// built directly in its flat form (no parser, no grounder), so that the
// search and the propagation can be timed and profiled on their own.
//
//   generator_bench FAMILY SIZE [SEED]
// FAMILY: 3col, queens, vcover (optimum under weak constraints), hampath.
// Prints the time to build the generator, the time to the first answer set
// (or to the proven optimum), and the search counters.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <set>
#include <string>

#include "generator/model_generator.h"

using FlatProgram = ostrel::generator::SearchProgram;

namespace {

std::set<std::pair<std::uint32_t, std::uint32_t>> randomGraph(std::uint32_t n, std::uint32_t m,
                                                              std::mt19937& r, bool directed)
{
    std::set<std::pair<std::uint32_t, std::uint32_t>> edges;
    while (edges.size() < m) {
        std::uint32_t a = r() % n, b = r() % n;
        if (a != b)
            edges.insert(directed ? std::make_pair(a, b) : std::make_pair(std::min(a, b), std::max(a, b)));
    }
    return edges;
}

// col(X,c) for c in 0..2; one disjunctive rule per node, one constraint per
// edge and colour.
FlatProgram threeColouring(std::uint32_t n, std::mt19937& r)
{
    FlatProgram p;
    p.atomCount = 3 * n;
    for (std::uint32_t i = 0; i < n; ++i)
        p.addRule({3 * i, 3 * i + 1, 3 * i + 2}, {}, {});
    for (auto [a, b] : randomGraph(n, 2 * n, r, false))
        for (std::uint32_t c = 0; c < 3; ++c)
            p.addConstraint({3 * a + c, 3 * b + c}, {});
    return p;
}

// q(X,Y) v nq(X,Y); hasq(X) :- q(X,Y); :- not hasq(X); no two queens on a
// row, a column or a diagonal.
FlatProgram queens(std::uint32_t n)
{
    FlatProgram p;
    auto q = [&](std::uint32_t x, std::uint32_t y) { return x * n + y; };
    auto nq = [&](std::uint32_t x, std::uint32_t y) { return n * n + x * n + y; };
    auto hasq = [&](std::uint32_t x) { return 2 * n * n + x; };
    p.atomCount = 2 * n * n + n;
    for (std::uint32_t x = 0; x < n; ++x)
        for (std::uint32_t y = 0; y < n; ++y)
            p.addRule({q(x, y), nq(x, y)}, {}, {});
    for (std::uint32_t x = 0; x < n; ++x)
        for (std::uint32_t y = 0; y < n; ++y)
            p.addRule({hasq(x)}, {q(x, y)}, {});
    for (std::uint32_t x = 0; x < n; ++x)
        p.addConstraint({}, {hasq(x)});
    for (std::uint32_t x1 = 0; x1 < n; ++x1)
        for (std::uint32_t y1 = 0; y1 < n; ++y1)
            for (std::uint32_t x2 = 0; x2 < n; ++x2)
                for (std::uint32_t y2 = 0; y2 < n; ++y2) {
                    if (q(x2, y2) <= q(x1, y1))
                        continue;
                    bool attack = x1 == x2 || y1 == y2 ||
                                  (x1 > x2 ? x1 - x2 : x2 - x1) == (y1 > y2 ? y1 - y2 : y2 - y1);
                    if (attack)
                        p.addConstraint({q(x1, y1), q(x2, y2)}, {});
                }
    return p;
}

// in(X) v out(X); :- edge(X,Y), out(X), out(Y); :~ in(X). [1:1]
FlatProgram vertexCover(std::uint32_t n, std::mt19937& r)
{
    FlatProgram p;
    p.atomCount = 2 * n;
    for (std::uint32_t i = 0; i < n; ++i)
        p.addRule({2 * i, 2 * i + 1}, {}, {});
    for (auto [a, b] : randomGraph(n, 2 * n, r, false))
        p.addConstraint({2 * a + 1, 2 * b + 1}, {});
    for (std::uint32_t i = 0; i < n; ++i)
        p.addWeakConstraint({2 * i}, {}, 1000, 1);
    return p;
}

// A Hamiltonian cycle through a random permutation plus noise edges:
// in(X,Y) v out(X,Y); at most one edge in and out of each node; reached
// from the start; every node reached; the start has an incoming edge.
FlatProgram hamiltonianCycle(std::uint32_t n, std::mt19937& r)
{
    std::vector<std::uint32_t> perm(n);
    for (std::uint32_t i = 0; i < n; ++i)
        perm[i] = i;
    std::shuffle(perm.begin(), perm.end(), r);
    auto edges = randomGraph(n, 2 * n, r, true);
    for (std::uint32_t i = 0; i < n; ++i)
        edges.insert({perm[i], perm[(i + 1) % n]});
    std::vector<std::pair<std::uint32_t, std::uint32_t>> E(edges.begin(), edges.end());
    const std::uint32_t m = static_cast<std::uint32_t>(E.size());
    FlatProgram p;
    // in(e) = 2e, out(e) = 2e+1, reached(x) = 2m + x, hasin(x) = 2m + n + x
    auto in = [](std::uint32_t e) { return 2 * e; };
    auto reached = [&](std::uint32_t x) { return 2 * m + x; };
    auto hasin = [&](std::uint32_t x) { return 2 * m + n + x; };
    p.atomCount = 2 * m + 2 * n;
    for (std::uint32_t e = 0; e < m; ++e)
        p.addRule({in(e), in(e) + 1}, {}, {});
    for (std::uint32_t e = 0; e < m; ++e)
        for (std::uint32_t f = e + 1; f < m; ++f)
            if (E[e].first == E[f].first || E[e].second == E[f].second)
                p.addConstraint({in(e), in(f)}, {});
    const std::uint32_t start = perm[0];
    p.addRule({reached(start)}, {}, {});
    for (std::uint32_t e = 0; e < m; ++e)
        p.addRule({reached(E[e].second)}, {reached(E[e].first), in(e)}, {});
    for (std::uint32_t x = 0; x < n; ++x)
        p.addConstraint({}, {reached(x)});
    for (std::uint32_t e = 0; e < m; ++e)
        p.addRule({hasin(E[e].second)}, {in(e)}, {});
    p.addConstraint({}, {hasin(start)});
    return p;
}

unsigned modelsSeen = 0;
AnswerSetReply firstModel(MODEL_GENERATOR* g, const AtomsByPredicate*, GINTERPRET*)
{
    ++modelsSeen;
    return g->optimumKnown() ? AnswerSetReply::Stop : AnswerSetReply::Continue;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s 3col|queens|vcover|hampath SIZE [SEED]\n", argv[0]);
        return 2;
    }
    const std::string family = argv[1];
    const std::uint32_t size = static_cast<std::uint32_t>(std::atoi(argv[2]));
    std::mt19937 rng(argc > 3 ? std::atoi(argv[3]) : 1);
    FlatProgram p;
    GeneratorOptions o;
    o.answerSetCallback = firstModel;
    if (family == "3col")
        p = threeColouring(size, rng);
    else if (family == "queens")
        p = queens(size);
    else if (family == "vcover") {
        p = vertexCover(size, rng);
        o.costLevels = 1;
        o.hasWeakConstraints = o.inputHasWeakConstraints = true;
        o.costBound = COST(1, COST_NO_BOUND);
        o.initialCost = COST(1);
    } else if (family == "hampath")
        p = hamiltonianCycle(size, rng);
    else {
        std::fprintf(stderr, "unknown family %s\n", family.c_str());
        return 2;
    }
    const std::size_t rules = p.rules.size(), constraints = p.constraints.size();
    auto t0 = std::chrono::steady_clock::now();
    MODEL_GENERATOR g(std::move(p), o);
    auto t1 = std::chrono::steady_clock::now();
    g.Run();
    // As the driver does: a best model not yet proven optimal is optimal
    // once the first run is over; the second run finds a model of that cost.
    g.FinishOptimisation();
    auto t2 = std::chrono::steady_clock::now();
    const double search = std::chrono::duration<double>(t2 - t1).count();
    std::printf(
        "%s %u: %zu rules, %zu constraints; build %.3f s, search %.3f s; models %u, choice points %u, "
        "failed branches %u, lookaheads %u (failed %u), %.2f us per lookahead\n",
        family.c_str(), size, rules, constraints, std::chrono::duration<double>(t1 - t0).count(), search,
        modelsSeen, g.statistics().choicePoints, g.statistics().inconsistentChoices,
        g.statistics().lookaheads, g.statistics().inconsistentLookaheads,
        g.statistics().lookaheads ? 1e6 * search / g.statistics().lookaheads : 0.0);
    return 0;
}
