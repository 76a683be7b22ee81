// Answer sets of hand-built ground programs, and of random tiny programs
// compared with a brute-force oracle (minimal models of the reduct).
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <tuple>

#include "generator/model_generator.h"

using FlatProgram = ostrel::generator::SearchProgram;
using Model = std::set<std::uint32_t>;

namespace {

struct Collected {
    std::vector<Model> models;
    std::vector<COST> costs;
    const FlatProgram* program = nullptr;
    SearchStatistics stats;
};
Collected* current = nullptr;

AnswerSetReply collect(MODEL_GENERATOR* g, const AtomsByPredicate*, GINTERPRET* I)
{
    Model m;
    for (std::uint32_t a = 0; a < I->truth.size(); ++a)
        if (I->truth[a] > 3 && !current->program->isAggregate(a))
            m.insert(a);
    current->models.push_back(m);
    current->costs.push_back(I->currentCost);
    // As the driver's output: models on the way to the optimum do not count.
    return g->optimumKnown() ? AnswerSetReply::Printed : AnswerSetReply::Continue;
}

unsigned maxLevelOf(const FlatProgram& p)
{
    unsigned m = 0;
    for (auto l : p.weakLevel)
        m = std::max(m, l);
    return m;
}

// Runs the generator the way the driver does, including the second run that
// enumerates the optimal models.
using Tweak = std::function<void(GeneratorOptions&)>;

Collected solve(const FlatProgram& p, int limit = 0, std::vector<unsigned> bound = {},
                const Tweak& tweak = {})
{
    Collected c;
    c.program = &p;
    current = &c;
    GeneratorOptions o;
    o.modelLimit = limit;
    o.answerSetCallback = collect;
    o.costLevels = maxLevelOf(p);
    o.hasWeakConstraints = p.weakConstraints.size() != 0;
    o.inputHasWeakConstraints = o.hasWeakConstraints;
    o.costBound = COST(o.costLevels, COST_NO_BOUND);
    o.costBoundGiven = !bound.empty();
    for (std::size_t i = 0; i < bound.size() && i < o.costLevels; ++i)
        o.costBound[i] = bound[i];
    o.initialCost = COST(o.costLevels);
    o.aggregatesPresent = !p.aggregateAtoms.empty();
    if (tweak)
        tweak(o);
    MODEL_GENERATOR g(p, o);
    g.Run();
    g.FinishOptimisation();
    current = nullptr;
    c.stats = g.statistics();
    return c;
}

std::set<Model> asSet(const std::vector<Model>& v)
{
    return {v.begin(), v.end()};
}

FlatProgram program(std::uint32_t atoms)
{
    FlatProgram p;
    p.atomCount = atoms;
    return p;
}

// --- the oracle ---------------------------------------------------------

bool aggregateHolds(const FlatProgram& p, std::uint32_t atom, const std::vector<char>& in)
{
    const auto& A = p.aggregateAtoms[static_cast<std::uint32_t>(p.aggregateOf[atom])];
    const auto& F = p.functions[A.function];
    std::int64_t value = 0;
    bool any = false;
    std::int64_t mn = INT_MAX, mx = INT_MIN, prod = 1;
    for (std::uint32_t e = F.firstElement; e < F.endElement; ++e) {
        if (!in[p.elementAtom[e]])
            continue;
        std::int64_t v = p.elementValue[e];
        any = true;
        value += (F.kind == ostrel::generator::AGG_COUNT) ? 1 : v;
        mn = std::min(mn, v);
        mx = std::max(mx, v);
        prod *= v;
    }
    if (F.kind == ostrel::generator::AGG_MIN)
        value = mn;
    else if (F.kind == ostrel::generator::AGG_MAX)
        value = any ? mx : INT_MIN;
    else if (F.kind == ostrel::generator::AGG_TIMES)
        value = prod;
    return A.lowerGuard <= value && value <= A.upperGuard;
}

bool holds(const FlatProgram& p, std::uint32_t a, const std::vector<char>& in)
{
    return p.isAggregate(a) ? aggregateHolds(p, a, in) : in[a] != 0;
}

// Whether `in` satisfies every rule (of the reduct by `reductBy`, when given)
// and, unless reductBy is given, every constraint.
bool isModel(const FlatProgram& p, const std::vector<char>& in, const std::vector<char>* reductBy)
{
    const auto& R = p.rules;
    for (std::uint32_t r = 0; r < R.size(); ++r) {
        const std::vector<char>& bodyIn = reductBy ? *reductBy : in;
        bool body = true;
        for (std::uint32_t i = R.pos[r]; i < R.neg[r] && body; ++i)
            body = holds(p, R.lits[i], bodyIn) && holds(p, R.lits[i], in);
        for (std::uint32_t i = R.neg[r]; i < R.start[r + 1] && body; ++i)
            body = !holds(p, R.lits[i], bodyIn);
        if (!body)
            continue;
        bool head = false;
        for (std::uint32_t i = R.start[r]; i < R.pos[r]; ++i)
            head = head || in[R.lits[i]];
        if (!head)
            return false;
    }
    if (reductBy)
        return true;
    const auto& K = p.constraints;
    for (std::uint32_t c = 0; c < K.size(); ++c) {
        bool body = true;
        for (std::uint32_t i = K.start[c]; i < K.neg[c] && body; ++i)
            body = holds(p, K.lits[i], in);
        for (std::uint32_t i = K.neg[c]; i < K.start[c + 1] && body; ++i)
            body = !holds(p, K.lits[i], in);
        if (body)
            return false;
    }
    return true;
}

COST costOf(const FlatProgram& p, const std::vector<char>& in)
{
    COST c(maxLevelOf(p));
    const auto& K = p.weakConstraints;
    for (std::uint32_t w = 0; w < K.size(); ++w) {
        bool body = true;
        for (std::uint32_t i = K.start[w]; i < K.neg[w] && body; ++i)
            body = holds(p, K.lits[i], in);
        for (std::uint32_t i = K.neg[w]; i < K.start[w + 1] && body; ++i)
            body = !holds(p, K.lits[i], in);
        if (body)
            c[p.weakLevel[w] - 1] += p.weakWeight[w];
    }
    return c;
}

// Answer sets by enumeration: models M (over the ordinary atoms) such that
// no proper subset of M is a model of the reduct by M.  Aggregates are
// evaluated in the interpretation at hand.  With weak constraints, only the
// answer sets of least cost.
std::set<Model> bruteForce(const FlatProgram& p)
{
    std::vector<std::uint32_t> ordinary;
    for (std::uint32_t a = 0; a < p.atomCount; ++a)
        if (!p.isAggregate(a))
            ordinary.push_back(a);
    const std::uint32_t n = static_cast<std::uint32_t>(ordinary.size());
    std::vector<std::pair<Model, COST>> found;
    std::vector<char> in(p.atomCount), sub(p.atomCount);
    for (std::uint32_t mask = 0; mask < (1u << n); ++mask) {
        for (std::uint32_t i = 0; i < n; ++i)
            in[ordinary[i]] = (mask >> i) & 1;
        if (!isModel(p, in, nullptr))
            continue;
        bool minimal = true;
        for (std::uint32_t smaller = (mask - 1) & mask; minimal && smaller != mask;
             smaller = (smaller - 1) & mask) {
            for (std::uint32_t i = 0; i < n; ++i)
                sub[ordinary[i]] = (smaller >> i) & 1;
            if (isModel(p, sub, &in))
                minimal = false;
            if (smaller == 0)
                break;
        }
        if (!minimal)
            continue;
        Model m;
        for (std::uint32_t i = 0; i < n; ++i)
            if (in[ordinary[i]])
                m.insert(ordinary[i]);
        found.emplace_back(m, costOf(p, in));
    }
    std::set<Model> result;
    if (p.weakConstraints.size() == 0) {
        for (auto& f : found)
            result.insert(f.first);
        return result;
    }
    for (auto& f : found) {
        bool best = std::all_of(found.begin(), found.end(),
                                [&](auto& o) { return compareCost(f.second, o.second) <= 0; });
        if (best)
            result.insert(f.first);
    }
    return result;
}

std::string show(const std::set<Model>& s)
{
    std::string out;
    for (auto& m : s) {
        out += "{";
        for (auto a : m)
            out += std::to_string(a) + " ";
        out += "} ";
    }
    return out;
}

std::string show(const FlatProgram& p)
{
    std::string out;
    const auto& R = p.rules;
    for (std::uint32_t r = 0; r < R.size(); ++r) {
        for (std::uint32_t i = R.start[r]; i < R.pos[r]; ++i)
            out += (i > R.start[r] ? " v " : "") + std::to_string(R.lits[i]);
        out += " :- ";
        for (std::uint32_t i = R.pos[r]; i < R.neg[r]; ++i)
            out += std::to_string(R.lits[i]) + ",";
        for (std::uint32_t i = R.neg[r]; i < R.start[r + 1]; ++i)
            out += "not " + std::to_string(R.lits[i]) + ",";
        out += ".\n";
    }
    const auto& K = p.constraints;
    for (std::uint32_t c = 0; c < K.size(); ++c) {
        out += ":- ";
        for (std::uint32_t i = K.start[c]; i < K.neg[c]; ++i)
            out += std::to_string(K.lits[i]) + ",";
        for (std::uint32_t i = K.neg[c]; i < K.start[c + 1]; ++i)
            out += "not " + std::to_string(K.lits[i]) + ",";
        out += ".\n";
    }
    const auto& W = p.weakConstraints;
    for (std::uint32_t w = 0; w < W.size(); ++w) {
        out += ":~ ";
        for (std::uint32_t i = W.start[w]; i < W.neg[w]; ++i)
            out += std::to_string(W.lits[i]) + ",";
        for (std::uint32_t i = W.neg[w]; i < W.start[w + 1]; ++i)
            out += "not " + std::to_string(W.lits[i]) + ",";
        out += ". [" + std::to_string(p.weakWeight[w]) + ":" + std::to_string(p.weakLevel[w]) + "]\n";
    }
    for (std::uint32_t a = 0; a < p.atomCount; ++a)
        if (p.isAggregate(a)) {
            const auto& A = p.aggregateAtoms[static_cast<std::uint32_t>(p.aggregateOf[a])];
            const auto& F = p.functions[A.function];
            out += std::to_string(a) + " = " + std::to_string(A.lowerGuard) + " <= kind" +
                   std::to_string(F.kind) + "{";
            for (std::uint32_t e = F.firstElement; e < F.endElement; ++e)
                out += std::to_string(p.elementValue[e]) + ":" + std::to_string(p.elementAtom[e]) + " ";
            out += "} <= " + std::to_string(A.upperGuard) + "\n";
        }
    return out;
}

// Positive dependencies between heads of one rule inside a cycle make a
// program not head-cycle-free; the random generator rejects those.
bool headCycleFree(const FlatProgram& p)
{
    const std::uint32_t n = p.atomCount;
    std::vector<std::vector<char>> reach(n, std::vector<char>(n, 0));
    const auto& R = p.rules;
    for (std::uint32_t r = 0; r < R.size(); ++r)
        for (std::uint32_t i = R.pos[r]; i < R.neg[r]; ++i)
            for (std::uint32_t h = R.start[r]; h < R.pos[r]; ++h)
                reach[R.lits[i]][R.lits[h]] = 1;
    for (std::uint32_t k = 0; k < n; ++k)
        for (std::uint32_t i = 0; i < n; ++i)
            if (reach[i][k])
                for (std::uint32_t j = 0; j < n; ++j)
                    if (reach[k][j])
                        reach[i][j] = 1;
    for (std::uint32_t r = 0; r < R.size(); ++r)
        for (std::uint32_t h1 = R.start[r]; h1 < R.pos[r]; ++h1)
            for (std::uint32_t h2 = R.start[r]; h2 < R.pos[r]; ++h2)
                if (h1 != h2 && reach[R.lits[h1]][R.lits[h2]] && reach[R.lits[h2]][R.lits[h1]])
                    return false;
    return true;
}

struct RandomShape {
    std::uint32_t atoms, rules, constraints, weak, aggregates;
    unsigned maxHead;
};

// Aggregate atoms are the last `aggregates` atoms; their elements lie among
// the first half of the ordinary atoms, whose rules never mention an
// aggregate, so no recursion runs through an aggregate.
FlatProgram randomProgram(std::mt19937& rng, const RandomShape& shape)
{
    FlatProgram p = program(shape.atoms + shape.aggregates);
    const std::uint32_t ordinary = shape.atoms, lowerHalf = (shape.atoms + 1) / 2;
    auto pick = [&](std::uint32_t from, std::uint32_t to) {
        return std::uniform_int_distribution<std::uint32_t>(from, to - 1)(rng);
    };
    auto chance = [&](unsigned percent) { return pick(0, 100) < percent; };
    for (std::uint32_t k = 0; k < shape.aggregates; ++k) {
        static const std::uint8_t kinds[] = {ostrel::generator::AGG_COUNT, ostrel::generator::AGG_SUM,
                                             ostrel::generator::AGG_MIN, ostrel::generator::AGG_MAX,
                                             ostrel::generator::AGG_TIMES};
        std::uint8_t kind = kinds[pick(0, 5)];
        // The grounder leaves out aggregate literals whose truth the facts
        // already decide, so draw until the atom is open.
        std::vector<std::pair<std::int32_t, std::uint32_t>> elements;
        std::int32_t lo = 0, hi = 0;
        for (;;) {
            elements.clear();
            std::uint32_t count = 1 + pick(0, 4);
            for (std::uint32_t e = 0; e < count; ++e)
                elements.emplace_back(static_cast<std::int32_t>(pick(0, 4)), pick(0, lowerHalf));
            std::sort(elements.begin(), elements.end());
            elements.erase(std::unique(elements.begin(), elements.end()), elements.end());
            lo = static_cast<std::int32_t>(pick(0, 5));
            hi = lo + static_cast<std::int32_t>(pick(0, 6));
            FlatProgram probe;
            std::uint32_t pf = probe.addFunction(kind, elements);
            const auto& F = probe.functions[pf];
            bool surelyFalse = lo > F.upper || hi < F.lower;
            bool surelyTrue = lo <= F.lower && F.upper <= hi;
            if (!surelyFalse && !surelyTrue)
                break;
        }
        std::uint32_t f = p.addFunction(kind, elements);
        p.addAggregateAtom(ordinary + k, f, lo, hi);
    }
    // Rules of the lower half (the element atoms) only use lower atoms, so
    // no atom an aggregate counts depends on an aggregate.
    auto bodyAtom = [&](bool upperRule) {
        if (upperRule && shape.aggregates && chance(30))
            return ordinary + pick(0, shape.aggregates);
        return (upperRule || !shape.aggregates) ? pick(0, ordinary) : pick(0, lowerHalf);
    };
    for (std::uint32_t r = 0; r < shape.rules; ++r) {
        std::vector<std::uint32_t> head, pos, neg;
        std::uint32_t h = 1 + pick(0, shape.maxHead);
        std::uint32_t first = pick(0, ordinary);
        bool upper = first >= lowerHalf;
        for (std::uint32_t i = 0; i < h; ++i)
            head.push_back(i == 0 ? first : (upper ? pick(lowerHalf, ordinary) : pick(0, lowerHalf)));
        std::uint32_t b = pick(0, 4);
        for (std::uint32_t i = 0; i < b; ++i)
            (chance(50) ? pos : neg).push_back(bodyAtom(upper));
        p.addRule(head, pos, neg);
    }
    for (std::uint32_t c = 0; c < shape.constraints; ++c) {
        std::vector<std::uint32_t> pos, neg;
        std::uint32_t b = 1 + pick(0, 3);
        for (std::uint32_t i = 0; i < b; ++i)
            (chance(50) ? pos : neg).push_back(bodyAtom(true));
        p.addConstraint(pos, neg);
    }
    for (std::uint32_t w = 0; w < shape.weak; ++w) {
        std::vector<std::uint32_t> pos, neg;
        std::uint32_t b = 1 + pick(0, 2);
        for (std::uint32_t i = 0; i < b; ++i)
            (chance(50) ? pos : neg).push_back(bodyAtom(true));
        p.addWeakConstraint(pos, neg, 1000 * (1 + pick(0, 3)) + (chance(20) ? 500 : 0), 1 + pick(0, 2));
    }
    return p;
}

void compareWithOracle(const RandomShape& shape, unsigned seeds, bool requireHCF, const Tweak& tweak = {},
                       const char* variant = "default")
{
    std::mt19937 rng(12345);
    unsigned checked = 0;
    for (unsigned seed = 0; checked < seeds; ++seed) {
        rng.seed(seed);
        FlatProgram p = randomProgram(rng, shape);
        if (requireHCF && !headCycleFree(p))
            continue;
        ++checked;
        std::set<Model> expected = bruteForce(p);
        Collected got = solve(p, 0, {}, tweak);
        std::set<Model> gotSet = asSet(got.models);
        ASSERT_EQ(got.models.size(), gotSet.size())
            << variant << ": an answer set was reported twice, seed " << seed << "\n"
            << show(p);
        ASSERT_EQ(gotSet, expected) << variant << ": seed " << seed << "\n"
                                    << show(p) << "got " << show(gotSet) << "\nexpected " << show(expected);
    }
}

} // namespace

TEST(Search, SmallProgramsHaveTheirAnswerSets)
{
    struct Case {
        const char* name;
        FlatProgram program;
        std::set<Model> expected;
    };
    std::vector<Case> cases;
    { // a :- not b. b :- not a.
        FlatProgram p = program(2);
        p.addRule({0}, {}, {1});
        p.addRule({1}, {}, {0});
        cases.push_back({"even loop", p, {{0}, {1}}});
    }
    { // a :- not a.
        FlatProgram p = program(1);
        p.addRule({0}, {}, {0});
        cases.push_back({"odd loop", p, {}});
    }
    { // a :- not b. b :- not a. c :- a. :- not c.
        FlatProgram p = program(3);
        p.addRule({0}, {}, {1});
        p.addRule({1}, {}, {0});
        p.addRule({2}, {0}, {});
        p.addConstraint({}, {2});
        cases.push_back({"constraint selects", p, {{0, 2}}});
    }
    { // a v b. a :- b. b :- a.  (head cycle; the one answer set is {a, b})
        FlatProgram p = program(2);
        p.addRule({0, 1}, {}, {});
        p.addRule({0}, {1}, {});
        p.addRule({1}, {0}, {});
        cases.push_back({"head cycle", p, {{0, 1}}});
    }
    { // a v b v c. :- a.
        FlatProgram p = program(3);
        p.addRule({0, 1, 2}, {}, {});
        p.addConstraint({0}, {});
        cases.push_back({"disjunction", p, {{1}, {2}}});
    }
    { // a :- b. b :- a. c :- not a.  (the loop is unfounded)
        FlatProgram p = program(3);
        p.addRule({0}, {1}, {});
        p.addRule({1}, {0}, {});
        p.addRule({2}, {}, {0});
        cases.push_back({"positive loop", p, {{2}}});
    }
    { // c :- a. c :- b. a :- not b. b :- not a. :- not c.  (c's one
      // remaining rule is c :- b on one branch, c :- a on the other)
        FlatProgram p = program(3);
        p.addRule({2}, {0}, {});
        p.addRule({2}, {1}, {});
        p.addRule({0}, {}, {1});
        p.addRule({1}, {}, {0});
        p.addConstraint({}, {2});
        cases.push_back({"one supporting rule per branch", p, {{0, 2}, {1, 2}}});
    }
    { // a v a :- not b. b :- not a.  (repeated head atom)
        FlatProgram p = program(2);
        p.addRule({0, 0}, {}, {1});
        p.addRule({1}, {}, {0});
        cases.push_back({"repeated head atom", p, {{0}, {1}}});
    }
    for (auto& c : cases) {
        Collected got = solve(c.program);
        EXPECT_EQ(asSet(got.models), c.expected) << c.name;
        EXPECT_EQ(got.models.size(), c.expected.size()) << c.name;
    }
}

TEST(Search, ModelLimitStopsTheSearch)
{
    // Three independent even loops: eight answer sets.
    FlatProgram p = program(6);
    for (std::uint32_t i = 0; i < 3; ++i) {
        p.addRule({2 * i}, {}, {2 * i + 1});
        p.addRule({2 * i + 1}, {}, {2 * i});
    }
    EXPECT_EQ(solve(p).models.size(), 8u);
    EXPECT_EQ(solve(p, 3).models.size(), 3u);
}

TEST(Search, WeakConstraintsGiveTheOptimalModels)
{
    // a :- not b. b :- not a. c :- not d. d :- not c.
    // :~ a. [1:2]   :~ c. [2:1]   :~ d. [1.5:1]
    FlatProgram p = program(4);
    p.addRule({0}, {}, {1});
    p.addRule({1}, {}, {0});
    p.addRule({2}, {}, {3});
    p.addRule({3}, {}, {2});
    p.addWeakConstraint({0}, {}, 1000, 2);
    p.addWeakConstraint({2}, {}, 2000, 1);
    p.addWeakConstraint({3}, {}, 1500, 1);
    Collected all = solve(p);
    ASSERT_EQ(asSet(all.models), (std::set<Model>{{1, 3}}));
    EXPECT_EQ(all.costs.back().weights, (std::vector<uint64_t>{1500, 0}));

    // Two optimal models when c and d cost the same.
    FlatProgram q = program(4);
    q.addRule({0}, {}, {1});
    q.addRule({1}, {}, {0});
    q.addRule({2}, {}, {3});
    q.addRule({3}, {}, {2});
    q.addWeakConstraint({0}, {}, 1000, 1);
    EXPECT_EQ(asSet(solve(q).models), (std::set<Model>{{1, 2}, {1, 3}}));
    EXPECT_EQ(solve(q, 1).models.size(), 1u);
    EXPECT_EQ(solve(q, 2).models.size(), 2u);

    // With a cost bound every model within it is reported in one run;
    // a bound below the optimum leaves none.
    EXPECT_EQ(solve(q, 0, {1000}).models.size(), 4u);
    EXPECT_EQ(solve(q, 0, {0}).models.size(), 2u);
}

TEST(Search, AggregatesDecideTheirAtoms)
{
    // p0..p3 choices; a = 2 <= #count{p0..p3} <= 3; :- not a.
    FlatProgram p = program(9);
    for (std::uint32_t i = 0; i < 4; ++i) {
        p.addRule({i}, {}, {4 + i});
        p.addRule({4 + i}, {}, {i});
    }
    std::uint32_t f = p.addFunction(ostrel::generator::AGG_COUNT, {{0, 0}, {0, 1}, {0, 2}, {0, 3}});
    p.addAggregateAtom(8, f, 2, 3);
    p.addConstraint({}, {8});
    Collected got = solve(p);
    EXPECT_EQ(got.models.size(), 10u); // C(4,2) + C(4,3)
    for (auto& m : got.models) {
        std::size_t chosen = std::count_if(m.begin(), m.end(), [](std::uint32_t a) { return a < 4; });
        EXPECT_TRUE(chosen == 2 || chosen == 3);
    }
}

TEST(Search, NormalProgramsAgreeWithBruteForce)
{
    compareWithOracle({6, 8, 2, 0, 0, 1}, 1500, false);
}

TEST(Search, HeadCycleFreeProgramsAgreeWithBruteForce)
{
    compareWithOracle({6, 8, 2, 0, 0, 3}, 1500, true);
}

// Larger programs, where positive loops over several atoms are common.
TEST(Search, LargerHeadCycleFreeProgramsAgreeWithBruteForce)
{
    compareWithOracle({10, 16, 1, 0, 0, 2}, 300, true);
}

// Many constraints of one to three literals: most are pairs over two atoms,
// of every mix of signs, which a lookahead walks through the other
// literal's value (a pair whose other literal is open, false, or true and
// not yet walked), with disjunctive heads to make literals must-be-true.
TEST(Search, ProgramsWithManyPairsAgreeWithBruteForce)
{
    compareWithOracle({7, 8, 7, 0, 0, 2}, 800, true);
}

// Six queens: each cell's atom meets up to 15 pairs, most of them satisfied
// by an earlier search level once a queen stands, so a literal made false
// there takes its list's few open constraints.  The answer sets are the
// placements of one queen per row that no two attack each other.
TEST(Search, QueensPairsGiveTheNonAttackingPlacements)
{
    constexpr std::uint32_t n = 6;
    auto queen = [](std::uint32_t r, std::uint32_t c) { return r * n + c; };
    FlatProgram p = program(2 * n * n + n);
    for (std::uint32_t r = 0; r < n; ++r) {
        for (std::uint32_t c = 0; c < n; ++c) {
            p.addRule({queen(r, c), n * n + queen(r, c)}, {}, {}); // q v nq.
            p.addRule({2 * n * n + r}, {queen(r, c)}, {});          // row r has a queen
        }
        p.addConstraint({}, {2 * n * n + r});
    }
    auto attack = [](std::uint32_t a, std::uint32_t b) {
        const int r1 = a / n, c1 = a % n, r2 = b / n, c2 = b % n;
        return r1 == r2 || c1 == c2 || r1 - c1 == r2 - c2 || r1 + c1 == r2 + c2;
    };
    for (std::uint32_t a = 0; a < n * n; ++a)
        for (std::uint32_t b = a + 1; b < n * n; ++b)
            if (attack(a, b))
                p.addConstraint({a, b}, {});
    std::set<Model> expected;
    std::vector<std::uint32_t> column(n);
    for (std::uint32_t c = 0; c < n; ++c)
        column[c] = c;
    do {
        Model m;
        for (std::uint32_t r = 0; r < n; ++r)
            m.insert(queen(r, column[r]));
        bool free = true;
        for (std::uint32_t a : m)
            for (std::uint32_t b : m)
                free = free && (a >= b || !attack(a, b));
        if (free)
            expected.insert(m);
    } while (std::next_permutation(column.begin(), column.end()));
    ASSERT_EQ(expected.size(), 4u);
    Collected got = solve(p);
    std::set<Model> placements;
    for (const Model& m : got.models)
        placements.insert(Model(m.begin(), m.lower_bound(n * n)));
    EXPECT_EQ(got.models.size(), 4u);
    EXPECT_EQ(placements, expected);
}

TEST(Search, WeakConstraintsAgreeWithBruteForce)
{
    compareWithOracle({6, 7, 1, 4, 0, 2}, 1000, true);
}

TEST(Search, AggregatesAgreeWithBruteForce)
{
    compareWithOracle({6, 8, 2, 1, 2, 2}, 1500, true);
}

// Every choice of heuristic and candidate options gives the same answer sets.
TEST(Search, HeuristicOptionsKeepTheAnswerSets)
{
    const std::vector<std::pair<const char*, Tweak>> variants = {
        {"plain scan", [](GeneratorOptions& o) { o.OH = false; }},
        {"positive candidates only", [](GeneratorOptions& o) { o.negPTs = false; }},
        {"literal side only", [](GeneratorOptions& o) { o.complPT = false; }},
        {"complement never first", [](GeneratorOptions& o) { o.canChooseComplPT = false; }},
        {"cache of one", [](GeneratorOptions& o) { o.ptCache = 1; }},
        {"cache of none", [](GeneratorOptions& o) { o.ptCache = 0; }},
        {"positive candidates, plain scan",
         [](GeneratorOptions& o) {
             o.OH = false;
             o.negPTs = false;
         }},
        {"reversed criterion",
         [](GeneratorOptions& o) {
             o.criteria = {1000};
             o.combinations = {0};
         }},
        {"combinations",
         [](GeneratorOptions& o) {
             o.criteria = {12, 1014, 37, 6};
             o.combinations = {5, 7, 2, 8};
         }},
    };
    for (const auto& [name, tweak] : variants) {
        compareWithOracle({6, 8, 2, 0, 0, 3}, 300, true, tweak, name);
        compareWithOracle({6, 7, 1, 3, 2, 2}, 300, true, tweak, name);
    }
}

// Every option gives every answer set on the programs where a cache of
// capacity 0 found no candidate at all, and where positive candidates alone
// let a must-be-true body atom (from a failed lookahead or a constraint)
// keep its rule from offering its head atoms.
TEST(Search, CandidateOptionsLoseNoAnswerSet)
{
    struct Case {
        const char* name;
        FlatProgram program;
        std::set<Model> expected;
    };
    std::vector<Case> cases;
    { // a v b. c v d :- a. c :- d. d :- c.
        FlatProgram p = program(4);
        p.addRule({0, 1}, {}, {});
        p.addRule({2, 3}, {0}, {});
        p.addRule({2}, {3}, {});
        p.addRule({3}, {2}, {});
        cases.push_back({"head cycle under a choice", p, {{1}, {0, 2, 3}}});
    }
    { // t :- not u. u v q :- t. t :- not q.  (t, u, q = 0, 1, 2)
        FlatProgram p = program(3);
        p.addRule({0}, {}, {1});
        p.addRule({1, 2}, {0}, {});
        p.addRule({0}, {}, {2});
        cases.push_back({"failed lookahead makes t must-be-true", p, {{0, 1}, {0, 2}}});
        p.addConstraint({}, {0}); // :- not t.
        cases.push_back({"constraint makes t must-be-true", p, {{0, 1}, {0, 2}}});
    }
    { // p :- not u. u v p :- p. s v t :- p.  (p, u, s, t = 0, 1, 2, 3)
        FlatProgram p = program(4);
        p.addRule({0}, {}, {1});
        p.addRule({1, 0}, {0}, {});
        p.addRule({2, 3}, {0}, {});
        cases.push_back({"rule supporting its own body atom", p, {{0, 2}, {0, 3}}});
    }
    const std::vector<std::pair<const char*, Tweak>> variants = {
        {"default", {}},
        {"cache of none", [](GeneratorOptions& o) { o.ptCache = 0; }},
        {"negative cache size", [](GeneratorOptions& o) { o.ptCache = -5; }},
        {"positive candidates only", [](GeneratorOptions& o) { o.negPTs = false; }},
        {"positive candidates, literal side only",
         [](GeneratorOptions& o) {
             o.negPTs = false;
             o.complPT = false;
         }},
        {"positive candidates, plain scan",
         [](GeneratorOptions& o) {
             o.negPTs = false;
             o.OH = false;
         }},
    };
    for (const auto& c : cases)
        for (const auto& [name, tweak] : variants) {
            Collected got = solve(c.program, 0, {}, tweak);
            EXPECT_EQ(asSet(got.models), c.expected) << c.name << ", " << name;
            EXPECT_EQ(got.models.size(), c.expected.size()) << c.name << ", " << name;
        }
}

// The search keeps its levels on a stack of its own: 40,000 independent
// choices (a level each, with the plain scan) do not exhaust the machine
// stack.  Checked builds recount every counter after each propagation, which
// makes a long descent quadratic: there a shorter one checks the loop.
TEST(Search, DeepSearchRunsInALoop)
{
#ifdef OSTREL_CHECKED
    const std::uint32_t n = 2000;
#else
    const std::uint32_t n = 40000;
#endif
    FlatProgram p = program(2 * n);
    for (std::uint32_t i = 0; i < n; ++i)
        p.addRule({2 * i, 2 * i + 1}, {}, {});
    Collected got = solve(p, 1, {}, [](GeneratorOptions& o) { o.OH = false; });
    ASSERT_EQ(got.models.size(), 1u);
    EXPECT_EQ(got.models[0].size(), n);
    for (std::uint32_t i = 0; i < n; ++i)
        EXPECT_EQ(got.models[0].count(2 * i) + got.models[0].count(2 * i + 1), 1u) << i;
}

// Lookahead records reused from earlier levels make the search choose
// exactly as fresh lookaheads would: the same answer sets in the same order,
// through descents, backtracking and enumeration.  Programs with head cycles
// and constraints, and the layered disjunctions of a long descent.
TEST(Search, ReusedLookaheadsChooseAsFreshOnes)
{
    // With a cache of one entry every level looks ahead again after each
    // branch, right after the branch was undone.
    auto sameOrder = [&](const FlatProgram& p, const std::string& what) {
        for (int cache : {5, 1}) {
            Collected reused = solve(p, 0, {}, [&](GeneratorOptions& o) { o.ptCache = cache; });
            Collected again = solve(p, 0, {}, [&](GeneratorOptions& o) {
                o.ptCache = cache;
                o.reuseLookaheads = false;
            });
            ASSERT_EQ(reused.models, again.models) << what << ", cache " << cache << "\n" << show(p);
        }
    };
    std::mt19937 rng(7);
    for (unsigned seed = 0; seed < 400; ++seed) {
        rng.seed(seed);
        const RandomShape shape =
            seed % 2 ? RandomShape{14, 24, 3, 0, 0, 3} : RandomShape{20, 30, 4, 0, 0, 2};
        sameOrder(randomProgram(rng, shape), "seed " + std::to_string(seed));
    }
    // Sparse programs, where propagation runs along chains far from the
    // atom a level assigns.
    for (unsigned seed = 0; seed < 300; ++seed) {
        rng.seed(seed);
        auto pick = [&](std::uint32_t n) { return static_cast<std::uint32_t>(rng() % n); };
        const std::uint32_t n = 30;
        FlatProgram p = program(n);
        for (std::uint32_t a = 0; a < n; ++a) {
            std::vector<std::uint32_t> head{a}, pos, neg;
            if (a + 1 < n && pick(3) == 0)
                head.push_back(a + 1);
            for (std::uint32_t k = 0; k < 2 && a > 0; ++k)
                if (pick(2) == 0)
                    (pick(3) == 0 ? neg : pos).push_back(a - 1 - pick(std::min<std::uint32_t>(a, 3)));
            if (pick(6) == 0 && a + 2 < n)
                pos.push_back(a + 2);
            std::sort(pos.begin(), pos.end());
            pos.erase(std::unique(pos.begin(), pos.end()), pos.end());
            std::sort(neg.begin(), neg.end());
            neg.erase(std::unique(neg.begin(), neg.end()), neg.end());
            p.addRule(head, pos, neg);
        }
        for (std::uint32_t c = 0; c < 3; ++c)
            p.addConstraint({pick(n)}, {pick(n)});
        sameOrder(p, "sparse seed " + std::to_string(seed));
    }
    // x_i v y_i.  x_i :- y_{i+1}.  y_i :- x_{i+1}, x_{i+2}.
    const std::uint32_t n = 12;
    FlatProgram layered = program(2 * n);
    for (std::uint32_t i = 0; i < n; ++i) {
        layered.addRule({2 * i, 2 * i + 1}, {}, {});
        if (i + 1 < n)
            layered.addRule({2 * i}, {2 * (i + 1) + 1}, {});
        if (i + 2 < n)
            layered.addRule({2 * i + 1}, {2 * (i + 1), 2 * (i + 2)}, {});
    }
    sameOrder(layered, "layered disjunctions");

    // Three-colourings of random graphs (the first 30): lookaheads whose
    // records change between levels while others stay, so that the cache
    // orders candidates whose values were kept beside their records with
    // candidates just looked ahead again.
    for (unsigned seed = 0; seed < 6; ++seed) {
        rng.seed(seed);
        const std::uint32_t nodes = 60;
        FlatProgram colouring = program(3 * nodes);
        for (std::uint32_t v = 0; v < nodes; ++v)
            colouring.addRule({3 * v, 3 * v + 1, 3 * v + 2}, {}, {});
        std::set<std::pair<std::uint32_t, std::uint32_t>> edges;
        while (edges.size() < 130) {
            const std::uint32_t a = static_cast<std::uint32_t>(rng() % nodes),
                                b = static_cast<std::uint32_t>(rng() % nodes);
            if (a != b)
                edges.emplace(std::min(a, b), std::max(a, b));
        }
        for (const auto& [a, b] : edges)
            for (std::uint32_t c = 0; c < 3; ++c)
                colouring.addConstraint({3 * a + c, 3 * b + c}, {});
        // (the kept order asks the memo for fewer lookaheads: off in both)
        const Collected reused = solve(colouring, 30, {}, [](GeneratorOptions& o) { o.keepOrder = false; }),
                        again = solve(colouring, 30, {}, [](GeneratorOptions& o) {
                            o.reuseLookaheads = false;
                            o.keepOrder = false;
                        });
        ASSERT_EQ(reused.models, again.models) << "colouring seed " << seed;
        EXPECT_EQ(reused.stats.lookaheads, again.stats.lookaheads) << "colouring seed " << seed;
    }
}

// How the random programs below use aggregate atom `atom` over choices
// p_i v q_i (p_i = 2i, q_i = 2i + 1, i < n): in a constraint, negated or
// not, or in a rule deriving `derived`, which a constraint requires or
// which derives a p_i (with `eitherSide`, a p_i or a q_i).
template <class Pick>
void useAggregateAtom(FlatProgram& p, std::uint32_t atom, std::uint32_t derived, std::uint32_t n,
                      bool eitherSide, Pick& pick)
{
    switch (pick(4)) {
    case 0:
        p.addConstraint({atom}, {});
        break;
    case 1:
        p.addConstraint({}, {atom});
        break;
    default:
        p.addRule({derived}, {atom}, {});
        if (pick(2))
            p.addConstraint({}, {derived});
        else if (eitherSide)
            p.addRule({2 * pick(n) + pick(2)}, {derived}, {});
        else
            p.addRule({2 * pick(n)}, {derived}, {});
    }
}

// A record whose lookahead read the state of aggregates stays valid while
// the search keeps the state inside the record's box: for #count and #sum
// the range of bounds where each of its comparisons comes out the same, for
// the others the state it started from.  Choices x_i v y_i under aggregates
// over them with guards near either end, the aggregate atoms in
// constraints, negated or not, and in rules: the records reused must choose
// as fresh lookaheads, through descents, backtracking and enumeration
// (checked builds also look ahead again on every record reused and compare
// the counts).
TEST(Search, ReusedLookaheadsOverAggregatesChooseAsFreshOnes)
{
    auto sameOrder = [&](const FlatProgram& p, const std::string& what) {
        for (int cache : {5, 1}) {
            const Collected reused = solve(p, 0, {}, [&](GeneratorOptions& o) { o.ptCache = cache; }),
                            again = solve(p, 0, {}, [&](GeneratorOptions& o) {
                                o.ptCache = cache;
                                o.reuseLookaheads = false;
                            });
            ASSERT_EQ(reused.models, again.models) << what << ", cache " << cache << "\n" << show(p);
        }
    };
    // Records kept on a deeper level, whose boxes the bounds that the undo
    // of that level brings back leave out (x_i = 2i):
    //   a :- 3 <= #count{x0, x2, x4} <= 5.  x0 :- a.
    //   :- 3 <= #count{x0, ..., x4} <= 5.   :- not 2 <= #count{x0, x1, x3, x4} <= 3.
    {
        FlatProgram p = program(14);
        for (std::uint32_t i = 0; i < 5; ++i)
            p.addRule({2 * i, 2 * i + 1}, {}, {});
        using AGG = std::vector<std::pair<std::int32_t, std::uint32_t>>;
        p.addAggregateAtom(10, p.addFunction(ostrel::generator::AGG_COUNT, AGG{{0, 0}, {1, 2}, {4, 8}}), 3, 5);
        p.addAggregateAtom(
            11, p.addFunction(ostrel::generator::AGG_COUNT, AGG{{0, 0}, {1, 2}, {2, 4}, {3, 6}, {4, 8}}), 3, 5);
        p.addAggregateAtom(12, p.addFunction(ostrel::generator::AGG_COUNT, AGG{{0, 0}, {1, 2}, {3, 6}, {4, 8}}),
                           2, 3);
        p.addRule({13}, {10}, {});
        p.addRule({0}, {13}, {});
        p.addConstraint({11}, {});
        p.addConstraint({}, {12});
        sameOrder(p, "bounds restored by an undo");
    }
    std::mt19937 rng(11);
    auto pick = [&](std::uint32_t n) { return static_cast<std::uint32_t>(rng() % n); };
    static const std::uint8_t kinds[] = {ostrel::generator::AGG_COUNT, ostrel::generator::AGG_SUM,
                                         ostrel::generator::AGG_MIN, ostrel::generator::AGG_MAX,
                                         ostrel::generator::AGG_TIMES};
    // (checked builds, which look ahead again on every record reused, run
    // fewer of the mixed programs)
#ifdef OSTREL_CHECKED
    const unsigned seeds = 600;
#else
    const unsigned seeds = 1300;
#endif
    for (unsigned seed = 0; seed < seeds; ++seed) {
        rng.seed(seed);
        // The first 300 programs count; the others mix every function.
        const bool countsOnly = seed < 300;
        const std::uint32_t n = 5 + pick(6), counts = 1 + pick(3);
        // x_i = 2i, y_i = 2i + 1, the aggregate atoms, then one atom per
        // aggregate that a rule derives from it.
        const std::uint32_t aggregateBase = 2 * n, derivedBase = aggregateBase + counts;
        FlatProgram p = program(derivedBase + counts);
        for (std::uint32_t i = 0; i < n; ++i)
            p.addRule({2 * i, 2 * i + 1}, {}, {});
        for (std::uint32_t k = 0; k < counts; ++k) {
            const std::uint8_t kind = countsOnly ? std::uint8_t{ostrel::generator::AGG_COUNT} : kinds[pick(5)];
            std::vector<std::pair<std::int32_t, std::uint32_t>> elements;
            const std::uint32_t side = pick(2);
            for (std::uint32_t i = 0; i < n; ++i)
                if (pick(4) != 0) {
                    // (values 1 to 3 for #times, 0 to 4 for the others; the
                    // set ascends by value, then by atom)
                    const auto value = static_cast<std::int32_t>(
                        kind == ostrel::generator::AGG_COUNT ? i
                        : kind == ostrel::generator::AGG_TIMES ? 1 + pick(3)
                                                               : pick(5));
                    elements.emplace_back(value, 2 * i + side);
                }
            std::sort(elements.begin(), elements.end());
            const std::uint32_t f = p.addFunction(kind, elements);
            // A guard near the start or near the end of the range.
            const std::int32_t near = static_cast<std::int32_t>(pick(3));
            const auto least = static_cast<std::int32_t>(std::max<std::int64_t>(0, p.functions[f].lower)),
                       most = static_cast<std::int32_t>(std::min<std::int64_t>(1000, p.functions[f].upper));
            std::int32_t lo = pick(2) ? std::max(0, most - near) : least + near,
                         hi = lo + static_cast<std::int32_t>(pick(3));
            if (pick(3) == 0)
                lo = 0;
            const std::uint32_t atom = aggregateBase + k, derived = derivedBase + k;
            p.addAggregateAtom(atom, f, lo, hi);
            useAggregateAtom(p, atom, derived, n, false, pick);
        }
        sameOrder(p, "seed " + std::to_string(seed));
    }
}

// A choice p_i v q_i for i = 1..n under aggregates over the p or the q
// whose guards lie near an end of the values, mostly #min and #max, with
// #times, #sum and #count beside them: the records reused (boxes of #min
// and #max bounds, elements read, #times products kept from the trail) must
// choose as fresh lookaheads, through descents, backtracking and
// enumeration, and some must be reused (checked builds also look ahead
// again on every record reused and compare the counts).  For instance
//   p_i v q_i.  :- #max{i : p_i} < 3.  r :- #min{i : q_i} > n - 2.
TEST(Search, ReusedLookaheadsOverExtremesChooseAsFreshOnes)
{
    std::mt19937 rng(52);
    auto pick = [&](std::uint32_t n) { return static_cast<std::uint32_t>(rng() % n); };
    static const std::uint8_t kinds[] = {ostrel::generator::AGG_MIN, ostrel::generator::AGG_MAX,
                                         ostrel::generator::AGG_MIN, ostrel::generator::AGG_MAX,
                                         ostrel::generator::AGG_TIMES, ostrel::generator::AGG_SUM,
                                         ostrel::generator::AGG_COUNT};
#ifdef OSTREL_CHECKED
    const unsigned seeds = 150;
#else
    const unsigned seeds = 600;
#endif
    unsigned reusing = 0;
    for (unsigned seed = 0; seed < seeds; ++seed) {
        rng.seed(seed);
        const std::uint32_t n = 8 + pick(17), count = 1 + pick(3);
        // p_i = 2i, q_i = 2i + 1, the aggregate atoms, then one atom per
        // aggregate that a rule derives from it.
        const std::uint32_t aggregateBase = 2 * n, derivedBase = aggregateBase + count;
        FlatProgram p = program(derivedBase + count);
        for (std::uint32_t i = 0; i < n; ++i)
            p.addRule({2 * i, 2 * i + 1}, {}, {});
        for (std::uint32_t k = 0; k < count; ++k) {
            const std::uint8_t kind = kinds[pick(7)];
            const std::uint32_t side = pick(2);
            const bool ties = pick(3) == 0;
            std::vector<std::pair<std::int32_t, std::uint32_t>> elements;
            for (std::uint32_t i = 0; i < n; ++i)
                if (pick(6) != 0) {
                    // (values 1..n, with ties now and then; #times: 1..n
                    // saturates the product, or 1 to 3)
                    const auto value = static_cast<std::int32_t>(
                        kind == ostrel::generator::AGG_COUNT ? i
                        : ties                               ? 1 + pick(1 + n / 3)
                                                             : 1 + i);
                    elements.emplace_back(value, 2 * i + side);
                }
            std::sort(elements.begin(), elements.end());
            const std::uint32_t f = p.addFunction(kind, elements);
            // A guard a few values from either end of the range; one side
            // unwritten now and then.
            const std::int64_t top = kind == ostrel::generator::AGG_TIMES ? 4000000
                                     : kind == ostrel::generator::AGG_SUM ? std::int64_t{n} * (n + 1) / 2
                                                                          : std::int64_t{n};
            const std::int32_t near = static_cast<std::int32_t>(pick(4));
            std::int32_t lo = pick(2) ? static_cast<std::int32_t>(top) - near : 1 + near,
                         hi = lo + static_cast<std::int32_t>(pick(3));
            switch (pick(4)) {
            case 0:
                lo = INT_MIN;
                break;
            case 1:
                hi = INT_MAX;
                break;
            default:
                break;
            }
            const std::uint32_t atom = aggregateBase + k, derived = derivedBase + k;
            p.addAggregateAtom(atom, f, lo, hi);
            useAggregateAtom(p, atom, derived, n, true, pick);
        }
        for (int cache : {5, 1}) {
            // (the first answer sets of a long enumeration are enough)
            const int limit = 40;
            const Collected reused = solve(p, limit, {}, [&](GeneratorOptions& o) { o.ptCache = cache; }),
                            again = solve(p, limit, {}, [&](GeneratorOptions& o) {
                                o.ptCache = cache;
                                o.reuseLookaheads = false;
                            });
            ASSERT_EQ(reused.models, again.models)
                << "seed " << seed << ", cache " << cache << "\n"
                << show(p);
            ASSERT_EQ(reused.stats.choicePoints, again.stats.choicePoints) << "seed " << seed;
            reusing += reused.stats.lookaheads < again.stats.lookaheads;
        }
    }
    // (records of these programs are reused)
    EXPECT_GT(reusing, seeds / 4);
}

// Aggregates in rule bodies: several atoms over one function (at times more
// than the sixteen whose codes a function's watch entry holds), each in the
// body of a rule, negated or not, whose head a constraint, another rule, a
// weak constraint or a disjunction reads.  As the search goes the atoms
// change codes (must-be-true or undefined to true, undefined to false) and
// their rules' heads follow: a record stays valid across the changes that
// leave its steps the same, and the records reused must choose as fresh
// lookaheads, through descents, backtracking, enumeration and optimisation
// (checked builds also look ahead again on every record reused and compare
// the counts).  For instance
//   p_i v q_i.  h :- #count{i : p_i} >= 2.  :- not h.
//   g :- not #max{i : q_i} < n - 1.  :~ not g. [1:1]
TEST(Search, ReusedLookaheadsOverRuleBodyAggregatesChooseAsFreshOnes)
{
    // (without the kept candidate order every record reused is asked for
    // one by one, and checked builds look ahead again on each)
    auto sameOrder = [&](const FlatProgram& p, const std::string& what) {
        for (const bool keepOrder : {true, false}) {
            const Collected reused = solve(p, 0, {}, [&](GeneratorOptions& o) { o.keepOrder = keepOrder; }),
                            again = solve(p, 0, {}, [&](GeneratorOptions& o) { o.reuseLookaheads = false; });
            ASSERT_EQ(reused.models, again.models) << what << (keepOrder ? "" : ", no kept order");
            ASSERT_EQ(reused.costs, again.costs) << what;
        }
    };
    // Over p_i = 2i, q_i = 2i + 1 for i = 1..n (atoms 0 and 1 unused), the
    // aggregate atom 2n + 2 and the head h = 2n + 3, through every answer
    // set: h :- #max{i : q_i} >= n - 2.  :- not h.  (the must-be-true step
    // rests on two of q_{n-2}, q_{n-1}, q_n staying not false);
    // h :- #min{i : p_i} <= 3.  :- not h.  (true once some p_i, i <= 3, is);
    // h :- not #max{i : q_i} < n - 2.  :- not h.
    {
        const std::uint32_t n = 9, atom = 2 * n + 2, head = atom + 1;
        auto choices = [&] {
            FlatProgram p = program(head + 1);
            for (std::uint32_t i = 1; i <= n; ++i)
                p.addRule({2 * i, 2 * i + 1}, {}, {});
            return p;
        };
        auto over = [&](std::uint32_t side) {
            std::vector<std::pair<std::int32_t, std::uint32_t>> elements;
            for (std::uint32_t i = 1; i <= n; ++i)
                elements.emplace_back(static_cast<std::int32_t>(i), 2 * i + side);
            return elements;
        };
        FlatProgram topMax = choices();
        topMax.addAggregateAtom(atom, topMax.addFunction(ostrel::generator::AGG_MAX, over(1)), n - 2, INT_MAX);
        topMax.addRule({head}, {atom}, {});
        topMax.addConstraint({}, {head});
        sameOrder(topMax, "#max near the top");
        FlatProgram lowMin = choices();
        lowMin.addAggregateAtom(atom, lowMin.addFunction(ostrel::generator::AGG_MIN, over(0)), INT_MIN, 3);
        lowMin.addRule({head}, {atom}, {});
        lowMin.addConstraint({}, {head});
        sameOrder(lowMin, "#min near the bottom");
        FlatProgram negatedMax = choices();
        negatedMax.addAggregateAtom(atom, negatedMax.addFunction(ostrel::generator::AGG_MAX, over(1)), INT_MIN,
                                    n - 3);
        negatedMax.aggregateAtoms.back().holdsWhenEmpty = true;
        negatedMax.addRule({head}, {}, {atom});
        negatedMax.addConstraint({}, {head});
        sameOrder(negatedMax, "negated #max");
    }
    std::mt19937 rng(56);
    auto pick = [&](std::uint32_t n) { return static_cast<std::uint32_t>(rng() % n); };
    static const std::uint8_t kinds[] = {ostrel::generator::AGG_COUNT, ostrel::generator::AGG_SUM,
                                         ostrel::generator::AGG_MIN, ostrel::generator::AGG_MAX,
                                         ostrel::generator::AGG_TIMES};
#ifdef OSTREL_CHECKED
    const unsigned seeds = 60;
#else
    const unsigned seeds = 400;
#endif
    unsigned reusing = 0;
    for (unsigned seed = 0; seed < seeds; ++seed) {
        rng.seed(seed);
        const std::uint32_t n = 8 + pick(13), functions = 1 + pick(2);
        std::vector<std::uint32_t> atomsOf(functions);
        std::uint32_t total = 0;
        for (std::uint32_t& k : atomsOf)
            total += k = pick(4) == 0 ? 17 + pick(4) : 1 + pick(4);
        // p_i = 2i, q_i = 2i + 1, then per aggregate atom the atom and two
        // atoms its rules derive.
        FlatProgram p = program(2 * n + 3 * total);
        for (std::uint32_t i = 0; i < n; ++i)
            p.addRule({2 * i, 2 * i + 1}, {}, {});
        std::uint32_t next = 2 * n;
        for (std::uint32_t k = 0; k < functions; ++k) {
            const std::uint8_t kind = kinds[pick(5)];
            const std::uint32_t side = pick(2);
            std::vector<std::pair<std::int32_t, std::uint32_t>> elements;
            std::int64_t sum = 0, product = 1;
            for (std::uint32_t i = 0; i < n; ++i)
                if (pick(6) != 0) {
                    const auto value = static_cast<std::int32_t>(
                        kind == ostrel::generator::AGG_TIMES ? 1 + pick(3) : pick(5) == 0 ? 1 + pick(n) : 1 + i);
                    elements.emplace_back(value, 2 * i + side);
                    sum += value;
                    product = std::min<std::int64_t>(product * value, 1000);
                }
            std::sort(elements.begin(), elements.end());
            const std::uint32_t f = p.addFunction(kind, elements);
            const std::int64_t top = kind == ostrel::generator::AGG_COUNT ? std::int64_t(elements.size())
                                     : kind == ostrel::generator::AGG_SUM ? sum
                                     : kind == ostrel::generator::AGG_TIMES ? product
                                                                            : n;
            for (std::uint32_t j = 0; j < atomsOf[k]; ++j) {
                // A guard near either end of the range, one side unwritten
                // now and then.
                const auto near = static_cast<std::int32_t>(pick(4));
                std::int32_t lo = pick(2) ? static_cast<std::int32_t>(top) - near : 1 + near,
                             hi = lo + static_cast<std::int32_t>(pick(3));
                if (pick(4) == 0)
                    lo = INT_MIN;
                else if (pick(3) == 0)
                    hi = INT_MAX;
                const std::uint32_t atom = next, head = next + 1, other = next + 2;
                next += 3;
                p.addAggregateAtom(atom, f, lo, hi);
                const bool negated = pick(3) == 0;
                // (an atom of #min or #max that occurs only negated is true
                // over an empty set)
                if (negated && (kind == ostrel::generator::AGG_MIN || kind == ostrel::generator::AGG_MAX))
                    p.aggregateAtoms.back().holdsWhenEmpty = true;
                const std::vector<std::uint32_t> positive = negated ? std::vector<std::uint32_t>{}
                                                                    : std::vector<std::uint32_t>{atom},
                                                 negative = negated ? std::vector<std::uint32_t>{atom}
                                                                    : std::vector<std::uint32_t>{};
                switch (pick(6)) {
                case 0:
                    p.addRule({head}, positive, negative);
                    p.addConstraint({}, {head});
                    break;
                case 1:
                    p.addRule({head}, positive, negative);
                    p.addRule({other}, {head}, {});
                    p.addConstraint({}, {other});
                    break;
                case 2:
                    p.addRule({head}, positive, negative);
                    p.addWeakConstraint({}, {head}, 1000 * (1 + pick(3)), 1 + pick(2));
                    break;
                case 3:
                    p.addRule({head, other}, positive, negative);
                    p.addConstraint({}, {head, other});
                    break;
                case 4:
                    // (a rule reads the head beside a choice atom)
                    p.addRule({head}, positive, negative);
                    p.addRule({other}, {head, 2 * pick(n) + 1 - side}, {});
                    p.addWeakConstraint({other}, {}, 1000, 1);
                    break;
                default:
                    p.addRule({head}, positive, negative);
                }
            }
        }
        for (int cache : {5, 1}) {
            const int limit = 30;
            const Collected reused = solve(p, limit, {},
                                           [&](GeneratorOptions& o) {
                                               o.ptCache = cache;
                                               o.keepOrder = cache == 5;
                                           }),
                            again = solve(p, limit, {}, [&](GeneratorOptions& o) {
                                o.ptCache = cache;
                                o.reuseLookaheads = false;
                            });
            ASSERT_EQ(reused.models, again.models) << "seed " << seed << ", cache " << cache << "\n" << show(p);
            ASSERT_EQ(reused.costs, again.costs) << "seed " << seed << ", cache " << cache;
            ASSERT_EQ(reused.stats.choicePoints, again.stats.choicePoints) << "seed " << seed;
            reusing += reused.stats.lookaheads < again.stats.lookaheads;
        }
    }
    // (records of these programs are reused)
    EXPECT_GT(reusing, seeds / 4);
}

// With weak constraints a record also rests on its lookahead's tests of
// costs against the best cost: it stays valid while the greatest cost found
// acceptable stays so and the least found unacceptable stays not so, as the
// search level's cost grows and shrinks and every model found lowers the
// best cost.  The records reused must choose as fresh lookaheads through
// the models of decreasing cost (all reported here), the enumeration of the
// optimal ones, a cost bound, several levels and aggregates (checked builds
// also look ahead again on every record reused and compare its counts and
// costs; the kept candidate order, which runs only with records reused,
// compares the candidates' costs by values kept from level to level).
// Each program is also solved with criterion 7 reversed: the costlier side
// first, so that the search meets the bound early, backs out of costly
// branches and asks the records kept there again at a lower cost; under
// combination 0 (the kept values are taken relative to the search level's
// cost) or, every other program, 1 (they are made again at every change of
// it).
TEST(Search, ReusedLookaheadsUnderWeakConstraintsChooseAsFreshOnes)
{
    const std::vector<std::uint64_t> costlierFirst{0, 2, 4, 15, 37, 1007, 8, 9, 10, 11};
    unsigned programs = 0;
    auto sameOrder = [&](const FlatProgram& p, const std::vector<unsigned>& bound, const std::string& what) {
        ++programs;
        for (int cache : {5, 1})
            for (const bool costlier : {false, true}) {
                auto tweak = [&](bool reuse) {
                    return [&, reuse](GeneratorOptions& o) {
                        o.ptCache = cache;
                        o.traceCosts = true;
                        o.reuseLookaheads = reuse;
                        if (costlier) {
                            o.criteria = costlierFirst;
                            o.combinations[5] = programs % 2;
                        }
                    };
                };
                const Collected reused = solve(p, 0, bound, tweak(true)),
                                again = solve(p, 0, bound, tweak(false));
                const std::string where = what + ", cache " + std::to_string(cache) +
                                          (costlier ? ", costlier first\n" : "\n") + show(p);
                ASSERT_EQ(reused.models, again.models) << where;
                ASSERT_EQ(reused.costs, again.costs) << where;
            }
    };
    // x_i v y_i, each x_i weighing 1 at level 1, and y_i, y_{i+1} together
    // 2 at level 2: a descent that takes y's raises the cost on the level
    // that decides, and the optimum x_0 .. x_{n-1} comes after models of
    // decreasing cost.  Without a bound, and with bounds the search meets on
    // the way.
    {
        const std::uint32_t n = 10;
        FlatProgram p = program(2 * n);
        for (std::uint32_t i = 0; i < n; ++i) {
            p.addRule({2 * i, 2 * i + 1}, {}, {});
            p.addWeakConstraint({2 * i}, {}, 1000, 1);
            if (i + 1 < n)
                p.addWeakConstraint({2 * i + 1, 2 * i + 3}, {}, 2000, 2);
        }
        for (const std::vector<unsigned>& bound :
             std::vector<std::vector<unsigned>>{{}, {6000, 4000}, {10000, 0}})
            sameOrder(p, bound, "chain of pairs, bound " + std::to_string(bound.size()));
    }
    std::mt19937 rng(13);
    auto pick = [&](std::uint32_t n) { return static_cast<std::uint32_t>(rng() % n); };
#ifdef OSTREL_CHECKED
    const unsigned seeds = 80;
#else
    const unsigned seeds = 500;
#endif
    for (unsigned seed = 0; seed < seeds; ++seed) {
        rng.seed(seed);
        // Half the programs are pairs x_i v y_i with weak constraints over
        // one or two of their atoms and constraints over three, where most
        // records outlive the choices of other pairs; the others are of the
        // random shape, every third with aggregates, half of them under a
        // bound (the pairs without one meet the tests that come out
        // unacceptable against the models they find, and back out of them).
        FlatProgram p;
        if (seed % 2 == 0) {
            const std::uint32_t n = 12 + pick(6);
            p = program(2 * n);
            for (std::uint32_t i = 0; i < n; ++i)
                p.addRule({2 * i, 2 * i + 1}, {}, {});
            for (std::uint32_t w = 0, m = n / 2 + pick(n); w < m; ++w) {
                std::vector<std::uint32_t> pos, neg;
                for (std::uint32_t k = 0, length = 1 + pick(2); k < length; ++k)
                    (pick(4) == 0 ? neg : pos).push_back(pick(2 * n));
                p.addWeakConstraint(pos, neg, 1000 * (1 + pick(5)), 1 + pick(2));
            }
            for (std::uint32_t c = 0, m = 2 + pick(5); c < m; ++c)
                p.addConstraint({pick(2 * n), pick(2 * n), pick(2 * n)}, {});
        } else {
            const RandomShape shape =
                seed % 3 == 0 ? RandomShape{14, 20, 2, 6, 2, 2} : RandomShape{16, 24, 2, 8, 0, 3};
            p = randomProgram(rng, shape);
        }
        std::vector<unsigned> bound;
        if (seed % 4 == 1)
            bound = {4000 + 1000 * pick(8), 3000 + 1000 * pick(4), 2000};
        sameOrder(p, bound, "seed " + std::to_string(seed));
    }
}

// Lookaheads that run along long chains assign most atoms: the records kept
// would need far more watch entries than the lists' budget, so records are
// turned away and the lists are compacted while the search goes on.
// Reusing records must still choose exactly as looking ahead again (checked
// builds also count the entries the lists hold against a walk over them).
// The answer sets are {b_j : j < k} with {a_j, c_j : j >= k}, for every k.
//   a_i v b_i.  a_{i+1} :- a_i.  b_i :- b_{i+1}.  c_i :- a_i, not b_{i+1}.
TEST(Search, RecordsPastTheWatchBudgetChooseAsLookingAheadAgain)
{
    for (const std::uint32_t n : {40u, 120u}) {
        FlatProgram p = program(3 * n);
        for (std::uint32_t i = 0; i < n; ++i) {
            p.addRule({3 * i, 3 * i + 1}, {}, {});
            if (i + 1 < n) {
                p.addRule({3 * (i + 1)}, {3 * i}, {});
                p.addRule({3 * i + 1}, {3 * (i + 1) + 1}, {});
                p.addRule({3 * i + 2}, {3 * i}, {3 * (i + 1) + 1});
            }
        }
        const Collected reused = solve(p, 0, {}, [](GeneratorOptions& o) { o.keepOrder = false; }),
                        again = solve(p, 0, {}, [](GeneratorOptions& o) {
                            o.reuseLookaheads = false;
                            o.keepOrder = false;
                        });
        ASSERT_EQ(reused.models.size(), n + 1) << n;
        ASSERT_EQ(reused.models, again.models) << n;
        EXPECT_EQ(reused.stats.lookaheads, again.stats.lookaheads) << n;
        EXPECT_EQ(reused.stats.choicePoints, again.stats.choicePoints) << n;
    }
}

TEST(WellFounded, UndefinedLoopsStayUndefined)
{
    // a :- not b. b :- not a. c :- d. d.  e :- not c.  :- a.
    FlatProgram p = program(5);
    p.addRule({0}, {}, {1});
    p.addRule({1}, {}, {0});
    p.addRule({2}, {3}, {});
    p.addRule({3}, {}, {});
    p.addRule({4}, {}, {2});
    p.addConstraint({0}, {});
    GeneratorOptions o;
    {
        MODEL_GENERATOR g(p, o);
        GINTERPRET wf;
        ASSERT_TRUE(g.ComputeWellFounded(true, wf));
        EXPECT_EQ(wf.truth, (std::vector<int>{TV_UNDEFINED, TV_UNDEFINED, TV_TRUE, TV_TRUE, TV_FALSE}));
    }
    {
        // Deterministic consequences also use the constraint: a false, so b.
        MODEL_GENERATOR g(p, o);
        GINTERPRET det;
        ASSERT_TRUE(g.ComputeWellFounded(false, det));
        EXPECT_EQ(det.truth[0], TV_FALSE);
        EXPECT_GT(det.truth[1], 3);
    }
}

// The candidate set kept from level to level gives the lookahead the same
// candidates in the same order as a scan over every atom: the same answer
// sets in the same order, with the same costs and the same counts of choice
// points and lookaheads, under the candidate and criteria options, with
// weak constraints and aggregates (checked builds also compare the kept set
// with a full scan after every update).
TEST(Search, KeptCandidatesChooseAsAFullScan)
{
    const std::vector<std::pair<const char*, Tweak>> variants = {
        {"default", {}},
        {"positive candidates only", [](GeneratorOptions& o) { o.negPTs = false; }},
        {"literal side only", [](GeneratorOptions& o) { o.complPT = false; }},
        {"cache of one", [](GeneratorOptions& o) { o.ptCache = 1; }},
        {"combinations",
         [](GeneratorOptions& o) {
             o.criteria = {12, 1014, 37, 6, 2009};
             o.combinations = {5, 7, 2, 8, 3};
         }},
    };
    const RandomShape shapes[] = {
        {14, 24, 3, 0, 0, 3}, {20, 30, 4, 0, 0, 2}, {10, 16, 2, 3, 0, 2}, {10, 14, 1, 0, 2, 2}};
    std::mt19937 rng;
    for (unsigned seed = 0; seed < 160; ++seed) {
        rng.seed(seed);
        const FlatProgram p = randomProgram(rng, shapes[seed % 4]);
        for (const auto& [name, tweak] : variants) {
            // (the kept order asks the memo for fewer lookaheads: off here,
            // so that the counts of lookaheads compare)
            auto run = [&](bool keep) {
                return solve(p, 0, {}, [&](GeneratorOptions& o) {
                    if (tweak)
                        tweak(o);
                    o.keepCandidates = keep;
                    o.keepOrder = false;
                });
            };
            const Collected kept = run(true), scanned = run(false);
            const std::string what = std::string(name) + ", seed " + std::to_string(seed) + "\n" + show(p);
            ASSERT_EQ(kept.models, scanned.models) << what;
            ASSERT_EQ(kept.costs, scanned.costs) << what;
            const SearchStatistics &a = kept.stats, &b = scanned.stats;
            EXPECT_EQ(std::tie(a.choicePoints, a.internalChoicePoints, a.inconsistentChoices, a.lookaheads,
                               a.inconsistentLookaheads, a.pruningLookaheads, a.candidates),
                      std::tie(b.choicePoints, b.internalChoicePoints, b.inconsistentChoices, b.lookaheads,
                               b.inconsistentLookaheads, b.pruningLookaheads, b.candidates))
                << what;
        }
    }
}

// The candidates' entries kept in their order from level to level give the
// same choices as a level that looks ahead on every candidate: the same
// answer sets in the same order and the same counts of choice points.
// Programs where the level's threshold stays or moves, where lookaheads
// fail, and where positive lookaheads bring head atoms along through
// chains of two-atom heads (whether an atom was brought along depends on
// earlier atoms).  Checked builds also compare the kept evaluation with a
// scan after every level.
TEST(Search, KeptOrderChoosesAsAScan)
{
    const std::vector<std::pair<const char*, Tweak>> variants = {
        {"default", {}},
        {"positive candidates only", [](GeneratorOptions& o) { o.negPTs = false; }},
        {"cache of one", [](GeneratorOptions& o) { o.ptCache = 1; }},
    };
    auto compare = [&](const FlatProgram& p, const std::string& what, int limit) {
        for (const auto& [name, tweak] : variants) {
            auto run = [&](bool keep) {
                return solve(p, limit, {}, [&](GeneratorOptions& o) {
                    if (tweak)
                        tweak(o);
                    o.keepOrder = keep;
                });
            };
            const Collected kept = run(true), scanned = run(false);
            ASSERT_EQ(kept.models, scanned.models) << what << ", " << name << "\n" << show(p);
            ASSERT_EQ(kept.costs, scanned.costs) << what << ", " << name << "\n" << show(p);
            const SearchStatistics &a = kept.stats, &b = scanned.stats;
            ASSERT_EQ(std::tie(a.choicePoints, a.internalChoicePoints, a.inconsistentChoices,
                               a.pruningLookaheads, a.candidates),
                      std::tie(b.choicePoints, b.internalChoicePoints, b.inconsistentChoices,
                               b.pruningLookaheads, b.candidates))
                << what << ", " << name << "\n"
                << show(p);
        }
    };
    // (with weak constraints or aggregates no records are kept: only the
    // kept scores serve)
    std::mt19937 rng;
    const RandomShape shapes[] = {{14, 24, 3, 0, 0, 3}, {20, 30, 4, 0, 0, 2}, {24, 30, 0, 0, 0, 2},
                                  {10, 16, 2, 3, 0, 2}, {10, 14, 1, 0, 2, 2}};
    for (unsigned seed = 0; seed < 300; ++seed) {
        rng.seed(seed);
        compare(randomProgram(rng, shapes[seed % 5]), "seed " + std::to_string(seed), 0);
    }
    // Chains and rings of two-atom heads with rules and constraints over
    // them: a(i) v a(j).  b(i) :- a(i), not a(k).  :- a(i), a(j).
    for (unsigned seed = 0; seed < 200; ++seed) {
        rng.seed(seed);
        auto pick = [&](std::uint32_t n) { return static_cast<std::uint32_t>(rng() % n); };
        const std::uint32_t n = 16 + pick(16);
        FlatProgram p = program(2 * n);
        for (std::uint32_t i = 0; i < n; ++i) {
            const std::uint32_t j = pick(4) == 0 ? pick(n) : (i + 1) % n;
            if (j != i)
                p.addRule({i, j}, {}, {});
            if (pick(2) == 0) {
                const std::uint32_t k = pick(n);
                if (k != i)
                    p.addRule({n + i}, {i}, {k});
            }
            if (pick(5) == 0) {
                const std::uint32_t a = pick(n), b = pick(n);
                if (a != b)
                    p.addConstraint({a, b}, {});
            }
        }
        compare(p, "chain seed " + std::to_string(seed), seed % 2 ? 0 : 20);
    }
    // Independent pairs, each with an atom that either side derives: the
    // threshold stays at 1 below the first level.
    const std::uint32_t pairs = 40;
    FlatProgram independent = program(3 * pairs);
    for (std::uint32_t i = 0; i < pairs; ++i) {
        independent.addRule({3 * i, 3 * i + 1}, {}, {});
        independent.addRule({3 * i + 2}, {3 * i}, {});
        independent.addRule({3 * i + 2}, {3 * i + 1}, {});
    }
    compare(independent, "independent pairs", 50);
}

// The memo stops once most lookaheads give records it cannot keep (their
// aggregate steps assign atoms), often while the kept order is evaluating
// a level from the records of the level's earlier atoms: it stops when the
// next level starts, and the search chooses as with fresh lookaheads.
// Pairs and an aggregate over one side whose atom one element decides, as
// in
//   p(i) :- not q(i).  q(i) :- not p(i).  a :- #sum{i : p(i), i > 3} < 5.
// where the lookahead on p(i) makes a false, so that its record cannot be
// kept and every level looks ahead on it again, while the records of the
// other literals stay.  About two thousand lookaheads each without the
// memo (checked builds compare the kept order with a scan after every
// level).
TEST(Search, MemoStoppingWithinALevelChoosesAsFreshLookaheads)
{
    static const std::uint8_t kinds[] = {ostrel::generator::AGG_SUM, ostrel::generator::AGG_MAX,
                                         ostrel::generator::AGG_TIMES};
    std::mt19937 rng;
    auto pick = [&](std::uint32_t n) { return static_cast<std::uint32_t>(rng() % n); };
    for (unsigned seed = 0; seed < 12; ++seed) {
        rng.seed(seed);
        const std::uint8_t kind = kinds[seed % 3];
        const std::uint32_t n = 28 + pick(8);
        // p(i) = 2i, q(i) = 2i + 1, the aggregate atom, the atom it derives.
        const std::uint32_t aggregate = 2 * n, derived = aggregate + 1;
        FlatProgram p = program(2 * n + 2);
        std::vector<std::pair<std::int32_t, std::uint32_t>> elements;
        for (std::uint32_t i = 0; i < n; ++i) {
            p.addRule({2 * i}, {}, {2 * i + 1});
            p.addRule({2 * i + 1}, {}, {2 * i});
            if (i >= 3)
                elements.emplace_back(kind == ostrel::generator::AGG_TIMES ? 2 + pick(2) : i + 1, 2 * i);
        }
        std::sort(elements.begin(), elements.end());
        const std::uint32_t f = p.addFunction(kind, elements);
        p.addAggregateAtom(aggregate, f, 0, static_cast<std::int32_t>(pick(4)));
        p.addRule({derived}, {aggregate}, {});
        const int limit = 1 + static_cast<int>(pick(3));
        const Collected reused = solve(p, limit);
        const Collected again = solve(p, limit, {}, [](GeneratorOptions& o) { o.reuseLookaheads = false; });
        const std::string what = "seed " + std::to_string(seed) + "\n" + show(p);
        ASSERT_EQ(reused.models, again.models) << what;
        const SearchStatistics &a = reused.stats, &b = again.stats;
        ASSERT_EQ(std::tie(a.choicePoints, a.internalChoicePoints, a.inconsistentChoices, a.pruningLookaheads,
                           a.candidates),
                  std::tie(b.choicePoints, b.internalChoicePoints, b.inconsistentChoices, b.pruningLookaheads,
                           b.candidates))
            << what;
    }
}
