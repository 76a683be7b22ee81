// Times the satisfiability engine on random 3-SAT near the satisfiability
// threshold (4.26 clauses per atom) and on pigeonhole formulas.
//
//   bench_sat_engine [atoms...]     default: 100 150 200, five seeds each

#include "checker/sat_engine.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

namespace {

using Clauses = std::vector<std::vector<int>>;

// Literals are signed atom numbers from 1, since 0 has no sign. The three atoms of a clause are
// distinct, so `atoms` must be at least 3 or the inner loop never ends.
Clauses random3Sat(unsigned seed, int atoms, int count)
{
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> atom(1, atoms);
    Clauses clauses(count);
    for (auto& clause : clauses) {
        while (clause.size() < 3) {
            int a = atom(random);
            bool repeated = false;
            for (int literal : clause)
                repeated |= std::abs(literal) == a;
            if (!repeated)
                clause.push_back(random() % 2 ? a : -a);
        }
    }
    return clauses;
}

// Atom 1 + p * holes + h says that pigeon p sits in hole h; with 5 holes, pigeon 1 in hole 2 is
// atom 8. With more pigeons than holes the clauses are unsatisfiable.
Clauses pigeonhole(int pigeons, int holes)
{
    Clauses clauses;
    for (int p = 0; p < pigeons; ++p) {
        clauses.emplace_back();
        for (int h = 0; h < holes; ++h)
            clauses.back().push_back(1 + p * holes + h);
    }
    // No two pigeons share a hole: one clause for each hole and each pair p < q.
    for (int h = 0; h < holes; ++h)
        for (int p = 0; p < pigeons; ++p)
            for (int q = p + 1; q < pigeons; ++q)
                clauses.push_back({-(1 + p * holes + h), -(1 + q * holes + h)});
    return clauses;
}

// Solves and returns the seconds taken.
double timeSolve(int atoms, const Clauses& clauses, bool& satisfiable)
{
    std::vector<unsigned char> checkSet(atoms, 1), output(atoms);
    // The clock starts before the clauses are passed on, so loading counts as well as solving; the
    // first call also pays for constructing the engine.
    auto start = std::chrono::steady_clock::now();
    static SatEngine engine; // one for every check, as in a run
    engine.beginClauses(checkSet.data(), atoms);
    for (const auto& clause : clauses) {
        // The engine numbers atoms from 0 and takes the sign separately: -3 becomes atom 2, false.
        for (int literal : clause)
            engine.addLiteral(std::abs(literal) - 1, literal > 0);
        engine.endClause();
    }
    satisfiable = engine.solve(output.data());
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.push_back(std::atoi(argv[i]));
    if (sizes.empty())
        sizes = {100, 150, 200};
    for (int atoms : sizes) {
        for (unsigned seed = 1; seed <= 5; ++seed) {
            // Multiplying before dividing keeps the ratio in integers: 150 atoms give 639 clauses.
            Clauses clauses = random3Sat(seed, atoms, atoms * 426 / 100);
            bool satisfiable;
            double seconds = timeSolve(atoms, clauses, satisfiable);
            std::printf("3-SAT %3d atoms %4zu clauses seed %u: %-5s %8.3f s\n", atoms, clauses.size(), seed,
                        satisfiable ? "sat" : "unsat", seconds);
        }
    }
    // One pigeon too many, so every answer should be unsat; 5 holes give 30 atoms and 6 + 5 * 15 =
    // 81 clauses.
    for (int holes = 5; holes <= 8; ++holes) {
        Clauses clauses = pigeonhole(holes + 1, holes);
        bool satisfiable;
        double seconds = timeSolve((holes + 1) * holes, clauses, satisfiable);
        std::printf("pigeonhole %d into %d: %-5s %8.3f s\n", holes + 1, holes, satisfiable ? "sat" : "unsat",
                    seconds);
    }
    return 0;
}
