// Interning of ground atoms at the scale of large instances: ten million
// distinct atoms p(i,j) of arity 2, interned once and then looked up again.
//
// Run as  /usr/bin/time -v build-bench/bench/bench_ground_atoms
// to see the peak memory beside the time per atom.  The two benchmarks share
// the program-wide table and run once each, in this order.
#include <benchmark/benchmark.h>

#include <vector>

#include "representation/gatom.h"

namespace {

constexpr int rows = 10000;
constexpr int columns = 1000;
constexpr int64_t atomCount = int64_t(rows) * columns;

std::vector<TERM>& integers()
{
    static std::vector<TERM> terms = [] {
        std::vector<TERM> t;
        for (int k = 0; k < rows; ++k)
            t.push_back(TERM::integer(k));
        return t;
    }();
    return terms;
}

uint32_t predicate()
{
    static uint32_t index =
        ATOM("p", {TERM::integer(0), TERM::integer(0)}, PREDICATE_NAMES::IDB).getPredicate();
    return index;
}

void reportPerAtom(benchmark::State& state)
{
    state.counters["atoms"] = double(atomCount);
    state.counters["per_atom"] = benchmark::Counter(
        double(atomCount), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["table_MB"] = double(groundAtomTable.memoryUsage()) / (1024.0 * 1024.0);
}

void InternDistinctAtoms(benchmark::State& state)
{
    const std::vector<TERM>& terms = integers();
    const uint32_t p = predicate();
    for (auto _ : state) {
        for (int i = 0; i < rows; ++i)
            for (int j = 0; j < columns; ++j) {
                TERM arguments[2] = {terms[i], terms[j]};
                GATOM atom(ATOM::ofPredicate(p, arguments));
                benchmark::DoNotOptimize(atom);
            }
    }
    if (groundAtomTable.size() < atomCount)
        state.SkipWithError("atoms missing");
    reportPerAtom(state);
}

void LookUpInternedAtoms(benchmark::State& state)
{
    const std::vector<TERM>& terms = integers();
    const uint32_t p = predicate();
    uint64_t sum = 0;
    for (auto _ : state) {
        for (int i = 0; i < rows; ++i)
            for (int j = 0; j < columns; ++j) {
                TERM arguments[2] = {terms[i], terms[j]};
                sum += GATOM(ATOM::ofPredicate(p, arguments)).getIndex();
            }
    }
    benchmark::DoNotOptimize(sum);
    if (sum != uint64_t(atomCount) * (atomCount - 1) / 2)
        state.SkipWithError("lookups gave other indices");
    reportPerAtom(state);
}

} // namespace

BENCHMARK(InternDistinctAtoms)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(LookUpInternedAtoms)->Iterations(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
