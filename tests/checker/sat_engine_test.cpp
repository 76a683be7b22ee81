// Tests of the satisfiability engine: fixed clause sets with known answers,
// pigeonhole formulas, random clause sets checked against brute force, and a
// clause set larger than the engine's initial tables.

#include "checker/sat_engine.h"

#include "representation/rule.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

// A literal is +k for atom k - 1 and -k for its negation.
using Clause = std::vector<int>;
using Clauses = std::vector<Clause>;

struct Answer {
    bool satisfiable;
    std::vector<unsigned char> output; // filled with 7 before the call
};

Answer solve(SatEngine& engine, uint32_t atoms, const Clauses& clauses,
             const std::vector<unsigned char>& checkSet)
{
    engine.beginClauses(checkSet.data(), atoms);
    for (const Clause& clause : clauses) {
        for (int literal : clause)
            engine.addLiteral(static_cast<uint32_t>(std::abs(literal) - 1), literal > 0);
        engine.endClause();
    }
    Answer answer{false, std::vector<unsigned char>(atoms, 7)};
    answer.satisfiable = engine.solve(answer.output.data());
    return answer;
}

// One engine for the checks of every test, as the checks of a run share
// one: each check must start clean, whatever the checks before it left.
SatEngine& sharedEngine()
{
    static SatEngine engine;
    return engine;
}

Answer solve(uint32_t atoms, const Clauses& clauses, const std::vector<unsigned char>& checkSet)
{
    return solve(sharedEngine(), atoms, clauses, checkSet);
}

// Every atom a member of the check set.
Answer solve(uint32_t atoms, const Clauses& clauses)
{
    return solve(atoms, clauses, std::vector<unsigned char>(atoms, 1));
}

// The clause that `model` (one byte per atom) violates, or -1.
int violatedClause(const Clauses& clauses, const std::vector<unsigned char>& model)
{
    for (size_t index = 0; index < clauses.size(); ++index) {
        bool holds = false;
        for (int literal : clauses[index]) {
            unsigned char byte = model[std::abs(literal) - 1];
            if (byte > 1)
                return static_cast<int>(index); // not written
            if ((byte == 1) == (literal > 0))
                holds = true;
        }
        if (!holds)
            return static_cast<int>(index);
    }
    return -1;
}

// Satisfiability by enumerating all assignments of up to ~24 atoms.
bool bruteForceSatisfiable(uint32_t atoms, const Clauses& clauses)
{
    std::vector<std::pair<uint32_t, uint32_t>> masks; // positive, negative
    for (const Clause& clause : clauses) {
        uint32_t positive = 0, negative = 0;
        for (int literal : clause)
            (literal > 0 ? positive : negative) |= 1u << (std::abs(literal) - 1);
        masks.emplace_back(positive, negative);
    }
    for (uint32_t assignment = 0; assignment < (1u << atoms); ++assignment) {
        bool all = true;
        for (const auto& [positive, negative] : masks) {
            if (!(assignment & positive) && !(~assignment & negative)) {
                all = false;
                break;
            }
        }
        if (all)
            return true;
    }
    return false;
}

// A plain reference search for sets too large to enumerate: unit
// propagation by rescanning every clause, then both values of the first
// unassigned atom of the first open clause.
bool referenceSatisfiable(const Clauses& clauses, std::vector<int8_t>& assignment)
{
    for (bool changed = true; changed;) {
        changed = false;
        for (const Clause& clause : clauses) {
            int open = 0, unassigned = 0;
            bool holds = false;
            for (int literal : clause) {
                int8_t current = assignment[std::abs(literal) - 1];
                if (current < 0) {
                    ++open;
                    unassigned = literal;
                } else if ((current == 1) == (literal > 0)) {
                    holds = true;
                    break;
                }
            }
            if (holds)
                continue;
            if (open == 0)
                return false;
            if (open == 1) {
                assignment[std::abs(unassigned) - 1] = unassigned > 0;
                changed = true;
            }
        }
    }
    for (const Clause& clause : clauses) {
        for (int literal : clause) {
            if (assignment[std::abs(literal) - 1] >= 0)
                continue;
            for (int8_t tried : {1, 0}) {
                std::vector<int8_t> copy = assignment;
                copy[std::abs(literal) - 1] = tried;
                if (referenceSatisfiable(clauses, copy))
                    return true;
            }
            return false;
        }
    }
    return true;
}

bool referenceSatisfiable(uint32_t atoms, const Clauses& clauses)
{
    std::vector<int8_t> assignment(atoms, -1);
    return referenceSatisfiable(clauses, assignment);
}

std::string show(const Clauses& clauses)
{
    std::string text;
    for (const Clause& clause : clauses) {
        text += "(";
        for (size_t i = 0; i < clause.size(); ++i)
            text += (i ? " " : "") + std::to_string(clause[i]);
        text += ")";
    }
    return text;
}

Clauses randomClauses(std::mt19937& random, uint32_t atoms, size_t count, int minLength, int maxLength)
{
    std::uniform_int_distribution<int> atom(1, static_cast<int>(atoms));
    std::uniform_int_distribution<int> length(minLength, maxLength);
    std::uniform_int_distribution<int> sign(0, 1);
    Clauses clauses(count);
    for (Clause& clause : clauses) {
        int size = length(random);
        for (int i = 0; i < size; ++i)
            clause.push_back(sign(random) ? atom(random) : -atom(random));
    }
    return clauses;
}

// Random k-SAT with distinct atoms in each clause.
Clauses randomKSat(std::mt19937& random, uint32_t atoms, size_t count, int k)
{
    std::uniform_int_distribution<int> atom(1, static_cast<int>(atoms));
    std::uniform_int_distribution<int> sign(0, 1);
    Clauses clauses(count);
    for (Clause& clause : clauses) {
        while (static_cast<int>(clause.size()) < k) {
            int a = atom(random);
            bool repeated = false;
            for (int literal : clause)
                repeated |= std::abs(literal) == a;
            if (!repeated)
                clause.push_back(sign(random) ? a : -a);
        }
    }
    return clauses;
}

// p pigeons into h holes, atom p * h + i ... as "pigeon i sits in hole j".
Clauses pigeonhole(int pigeons, int holes, int firstAtom = 1)
{
    auto sits = [&](int pigeon, int hole) { return firstAtom + pigeon * holes + hole; };
    Clauses clauses;
    for (int pigeon = 0; pigeon < pigeons; ++pigeon) {
        Clause somewhere;
        for (int hole = 0; hole < holes; ++hole)
            somewhere.push_back(sits(pigeon, hole));
        clauses.push_back(somewhere);
    }
    for (int hole = 0; hole < holes; ++hole)
        for (int first = 0; first < pigeons; ++first)
            for (int second = first + 1; second < pigeons; ++second)
                clauses.push_back({-sits(first, hole), -sits(second, hole)});
    return clauses;
}

struct FixedCase {
    const char* name;
    uint32_t atoms;
    Clauses clauses;
    bool satisfiable;
};

TEST(SatEngine, FixedClauseSets)
{
    const FixedCase cases[] = {
        {"no clauses", 3, {}, true},
        {"no atoms and no clauses", 0, {}, true},
        {"one unit", 1, {{1}}, true},
        {"a unit and its opposite", 2, {{1}, {2, 1}, {-1}}, false},
        {"a clause without literals", 2, {{1, 2}, {}}, false},
        // Satisfied by literals of one sign only: no propagation, no branching.
        {"pure literals", 2, {{1, 2}}, true},
        {"pure literals in longer clauses", 4, {{1, 2, 3}, {1, -4}, {2, -3, -4}}, true},
        {"all four pairs of two atoms", 2, {{1, 2}, {-1, 2}, {1, -2}, {-1, -2}}, false},
        {"three of four pairs", 2, {{1, 2}, {-1, 2}, {1, -2}}, true},
        {"a tautology alone", 1, {{1, -1}}, true},
        {"a tautology beside a contradiction", 2, {{2, -2}, {1}, {-1, 2}, {-2}}, false},
        {"repeated literals", 2, {{1, 1, 2, 2}, {-1, -1}, {-2, -2, -2}}, false},
        {"implication chain closed to a contradiction",
         5,
         {{1}, {-1, 2}, {-2, 3}, {-3, 4}, {-4, 5}, {-5, -1}},
         false},
        {"exactly one of three", 3, {{1, 2, 3}, {-1, -2}, {-1, -3}, {-2, -3}}, true},
        {"all eight triples of three atoms",
         3,
         {{1, 2, 3}, {1, 2, -3}, {1, -2, 3}, {1, -2, -3}, {-1, 2, 3}, {-1, 2, -3}, {-1, -2, 3}, {-1, -2, -3}},
         false},
        {"seven of eight triples",
         3,
         {{1, 2, 3}, {1, 2, -3}, {1, -2, 3}, {1, -2, -3}, {-1, 2, 3}, {-1, 2, -3}, {-1, -2, 3}},
         true},
    };
    for (const FixedCase& test : cases) {
        SCOPED_TRACE(test.name);
        Answer answer = solve(test.atoms, test.clauses);
        EXPECT_EQ(answer.satisfiable, test.satisfiable);
        if (answer.satisfiable)
            EXPECT_EQ(violatedClause(test.clauses, answer.output), -1);
        else
            EXPECT_EQ(answer.output, std::vector<unsigned char>(test.atoms, 7))
                << "written although unsatisfiable";
    }
}

TEST(SatEngine, OutputCoversOnlyCheckSetMembers)
{
    // Atoms 1 and 3 (0-based) are not members; the clauses only use members.
    // Atom 4 occurs only positively and atom 2 in no clause: both come out
    // true; non-members come out 0.
    std::vector<unsigned char> checkSet = {1, 0, 1, 0, 1};
    Answer answer = solve(5, {{1, 5}, {-1, 5}}, checkSet);
    ASSERT_TRUE(answer.satisfiable);
    EXPECT_EQ(answer.output[1], 0);
    EXPECT_EQ(answer.output[3], 0);
    EXPECT_EQ(answer.output[4], 1);
    EXPECT_EQ(answer.output[2], 1);

    // A satisfiable answer without an output address writes nothing.
    SatEngine& engine = sharedEngine();
    engine.beginClauses(checkSet.data(), 5);
    engine.addLiteral(0, true);
    engine.endClause();
    EXPECT_TRUE(engine.solve(nullptr));
}

TEST(SatEngine, AtomsOutsideTheCheckSetStillConstrain)
{
    // Atom 1 (0-based) is no member but occurs in the clauses: it is decided
    // like a variable and never reported.
    std::vector<unsigned char> checkSet = {1, 0, 1};
    EXPECT_FALSE(solve(3, {{2}, {-2, 1}, {-1}}, checkSet).satisfiable);
    Answer answer = solve(3, {{2}, {-2, 1}, {-1, 3}}, checkSet);
    ASSERT_TRUE(answer.satisfiable);
    EXPECT_EQ(answer.output, (std::vector<unsigned char>{1, 0, 1}));
}

// The check program as the checker passes it: a rule is its head atoms
// positive and its body atoms negative, a constraint its body atoms negative.
TEST(SatEngine, CheckProgramOfRulesAndConstraints)
{
    // Atoms 1 and 2 are the members; atom 3 is outside the check set.
    std::vector<unsigned char> checkSet = {0, 1, 1, 0};
    GroundRuleList rules;
    rules.add(std::vector<uint32_t>{1, 2}, {}, {}, false);                   // 1 v 2.
    rules.add(std::vector<uint32_t>{1}, std::vector<uint32_t>{2}, {}, true); // 1 :- 2.
    rules.add(std::vector<uint32_t>{2}, std::vector<uint32_t>{1}, {}, true); // 2 :- 1.
    std::vector<unsigned char> output(4, 7);
    EXPECT_TRUE(sharedEngine().check(rules, {}, checkSet.data(), 4, output.data()));
    EXPECT_EQ(output, (std::vector<unsigned char>{0, 1, 1, 0}));

    GroundClauseList constraints;
    constraints.add(std::vector<uint32_t>{1, 2}, {}); // :- 1, 2.
    output.assign(4, 7);
    EXPECT_FALSE(sharedEngine().check(rules, constraints, checkSet.data(), 4, output.data()));
    EXPECT_EQ(output, std::vector<unsigned char>(4, 7));

    // A rule with an empty head and no body is a clause without literals.
    GroundRuleList empty;
    empty.add({}, {}, {}, false);
    EXPECT_FALSE(sharedEngine().check(empty, {}, checkSet.data(), 4, nullptr));
}

TEST(SatEngine, Pigeonhole)
{
    struct {
        int pigeons, holes;
        bool satisfiable;
    } cases[] = {{2, 1, false}, {3, 2, false}, {4, 3, false}, {5, 4, false}, {3, 3, true}, {4, 5, true}};
    for (const auto& test : cases) {
        SCOPED_TRACE(std::to_string(test.pigeons) + " into " + std::to_string(test.holes));
        Clauses clauses = pigeonhole(test.pigeons, test.holes);
        Answer answer = solve(static_cast<uint32_t>(test.pigeons * test.holes), clauses);
        EXPECT_EQ(answer.satisfiable, test.satisfiable);
        if (answer.satisfiable) {
            EXPECT_EQ(violatedClause(clauses, answer.output), -1);
        }
    }
}

// Random 3-SAT near the threshold (85 clauses over 20 atoms), where about
// half of the sets are satisfiable, against brute force.
TEST(SatEngine, Random3SatNearThresholdAgreesWithBruteForce)
{
    int satisfiableCount = 0;
    for (unsigned seed = 1; seed <= 24; ++seed) {
        std::mt19937 random(seed);
        Clauses clauses = randomKSat(random, 20, 85, 3);
        bool expected = bruteForceSatisfiable(20, clauses);
        Answer answer = solve(20, clauses);
        ASSERT_EQ(answer.satisfiable, expected) << "seed " << seed << ": " << show(clauses);
        if (expected) {
            ++satisfiableCount;
            ASSERT_EQ(violatedClause(clauses, answer.output), -1) << "seed " << seed;
        }
    }
    EXPECT_GT(satisfiableCount, 3);
    EXPECT_LT(satisfiableCount, 21);
}

// Larger 3-SAT sets near the threshold, where the search has to backtrack
// over several levels, against the reference search.
TEST(SatEngine, Larger3SatAgreesWithReferenceSearch)
{
    for (unsigned seed = 1; seed <= 60; ++seed) {
        std::mt19937 random(seed);
        uint32_t atoms = 30 + seed % 21;
        Clauses clauses = randomKSat(random, atoms, atoms * 426 / 100, 3);
        bool expected = referenceSatisfiable(atoms, clauses);
        Answer answer = solve(atoms, clauses);
        ASSERT_EQ(answer.satisfiable, expected) << "seed " << seed << ": " << show(clauses);
        if (expected) {
            ASSERT_EQ(violatedClause(clauses, answer.output), -1) << "seed " << seed;
        }
    }
}

// Small mixed sets (units, repeated atoms, tautologies, long clauses) and
// random check sets, many seeds: reaches the corners of propagation,
// look-ahead and backtracking, and reuses the tables across calls of
// different sizes.
TEST(SatEngine, RandomMixedSetsAgreeWithBruteForce)
{
    for (unsigned seed = 1; seed <= 1500; ++seed) {
        std::mt19937 random(seed);
        uint32_t atoms = 1 + random() % 12;
        size_t count = random() % (5 * atoms + 4);
        Clauses clauses = randomClauses(random, atoms, count, seed % 7 == 0 ? 0 : 1, 1 + seed % 5);
        bool expected = bruteForceSatisfiable(atoms, clauses);
        Answer answer = solve(atoms, clauses);
        ASSERT_EQ(answer.satisfiable, expected) << "seed " << seed << ": " << show(clauses);
        if (expected) {
            ASSERT_EQ(violatedClause(clauses, answer.output), -1) << "seed " << seed;
        }

        // The same clauses over the atoms of a random check set: the answer must
        // not change, and non-members must come out 0.
        std::vector<unsigned char> checkSet(atoms + 3);
        for (unsigned char& byte : checkSet)
            byte = random() % 2;
        Answer subset = solve(atoms + 3, clauses, checkSet);
        ASSERT_EQ(subset.satisfiable, expected) << "seed " << seed << " with a check set";
        if (expected) {
            for (uint32_t atom = 0; atom < atoms + 3; ++atom) {
                if (!checkSet[atom]) {
                    ASSERT_EQ(subset.output[atom], 0) << "seed " << seed;
                }
            }
        }
    }
}

// More than 100,000 variables and 400,000 clauses: a long implication chain with extra three-literal clauses, which
// propagation settles, and a small core placed at the highest atom and
// clause numbers that needs the search.
TEST(SatEngine, LargeClauseSet)
{
    const int chainAtoms = 150000;
    const int extraClauses = 380000;
    std::mt19937 random(7);
    std::uniform_int_distribution<int> atom(1, chainAtoms);
    Clauses clauses;
    clauses.push_back({1});
    for (int a = 1; a < chainAtoms; ++a)
        clauses.push_back({-a, a + 1});
    for (int i = 0; i < extraClauses; ++i)
        clauses.push_back({-atom(random), -atom(random), atom(random)});

    for (bool core : {false, true}) {
        SCOPED_TRACE(core ? "pigeonhole core" : "satisfiable core");
        Clauses all = clauses;
        uint32_t atoms = chainAtoms + 12;
        Clauses extra = core ? pigeonhole(4, 3, chainAtoms + 1) : pigeonhole(3, 4, chainAtoms + 1);
        for (Clause& clause : extra)
            clause.push_back(-chainAtoms); // active once the chain is true
        all.insert(all.end(), extra.begin(), extra.end());
        ASSERT_GT(all.size(), 400000u);
        Answer answer = solve(atoms, all);
        EXPECT_EQ(answer.satisfiable, !core);
        if (answer.satisfiable) {
            EXPECT_EQ(violatedClause(all, answer.output), -1);
        }
    }

    // The chain ends in a contradiction: settled at the root.
    clauses.push_back({-chainAtoms});
    EXPECT_FALSE(solve(chainAtoms, clauses).satisfiable);

    // A small check afterwards runs in the grown tables.
    EXPECT_FALSE(solve(12, pigeonhole(4, 3)).satisfiable);
}

} // namespace
