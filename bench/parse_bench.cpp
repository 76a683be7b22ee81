// Parsing speed of the rule language: a generated program of N facts over
// a few predicates, numbers and symbolic constants, followed by N/10 rules
// with bodies, read as one input.  Parsing must stay linear in the input.
#include <cstdio>
#include <string>

#include <benchmark/benchmark.h>

#include "language/parser.h"
#include "language/reading_context.h"

namespace {

std::string generated_program(long facts)
{
    std::string text;
    text.reserve(size_t(facts) * 24);
    for (long i = 0; i < facts; ++i) {
        text += "edge(" + std::to_string(i % 100000) + ",n" + std::to_string((i * 7919) % 100003) + ").\n";
    }
    for (long i = 0; i < facts / 10; ++i) {
        text += "path" + std::to_string(i % 100) + "(X, Y) :- edge(X, Z), path" + std::to_string(i % 100) +
                "(Z, Y), not blocked(Z), Y != n" + std::to_string(i) + ".\n";
    }
    return text;
}

// The parse errors of one reading of the text into a fresh program.
int parse_once(const std::string& text)
{
    Program program;
    ReadingContext reading(program);
    FILE* input = fmemopen(const_cast<char*>(text.data()), text.size(), "r");
    reading.internalParserInvocation = false;
    reading.inputFileName = "bench.lp";
    reading.inputLineNumber = 1;
    parse_rule_input(reading, input);
    std::fclose(input);
    return reading.parseErrors;
}

void BM_ParseProgram(benchmark::State& state)
{
    const std::string text = generated_program(state.range(0));
    int errors = 0;
    for (auto _ : state)
        errors += parse_once(text);
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetBytesProcessed(state.iterations() * int64_t(text.size()));
    if (errors != 0)
        state.SkipWithError("parse errors");
}

} // namespace

BENCHMARK(BM_ParseProgram)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(2);

BENCHMARK_MAIN();
