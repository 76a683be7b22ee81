// Construction of the model generator: the flat ground program, its
// occurrence lists and components, and the parts of the search state built
// over them, in the order each needs the ones before it.
#include <algorithm>

#include "generator/model_generator.h"

using ostrel::generator::GroundComponents;
using FlatProgram = ostrel::generator::SearchProgram;

namespace {

// Repetitions dropped, and every atom gets an entry in the aggregate table
// once there is one.
FlatProgram normalized(FlatProgram program)
{
    program.dropRepetitions();
    if (!program.aggregateOf.empty() && program.aggregateOf.size() < program.atomCount)
        program.aggregateOf.resize(program.atomCount, -1);
    return program;
}

// The dependency graph over the ground atoms of the rules, when the program
// came from the grounder: built over the rules as the grounder wrote them,
// before their repetitions go (a head atom written twice counts as a pair of
// head atoms there, as it always did).
std::unique_ptr<GroundGraph> groundGraph(const ::GroundProgram* ground, const GroundRuleList& rules,
                                         GeneratorTimers& timers)
{
    if (!ground)
        return nullptr;
    timers[GeneratorTimer::Depgraph].start();
    auto graph = std::make_unique<GroundGraph>(rules);
    timers[GeneratorTimer::Depgraph].stop();
    return graph;
}

// The components read from the ground graph.  A program built without the
// grounder's rules (tests, the empty program of the statistics) gets a graph
// over its own rules, with the elements of its aggregates as listed in it.
GroundComponents componentsOf(const FlatProgram& program, const ostrel::generator::OccurrenceLists& lists,
                              GroundGraph* graph, GeneratorTimers& timers)
{
    GroundComponents components;
    if (graph) {
        components.readFromGraph(*graph, program, lists);
        return components;
    }
    timers[GeneratorTimer::Depgraph].start();
    AggregateElementLists aggregates;
    if (!program.aggregateOf.empty()) {
        aggregates.listOf.assign(program.aggregateOf.begin(), program.aggregateOf.end());
        std::vector<std::uint32_t> items, offsets{0};
        for (const auto& aggregate : program.aggregateAtoms) {
            const auto& function = program.functions[aggregate.function];
            for (std::uint32_t e = function.firstElement; e < function.endElement; ++e)
                items.push_back(program.elementAtom[e]);
            offsets.push_back(static_cast<std::uint32_t>(items.size()));
        }
        aggregates.elements = FLAT_LISTS(std::move(items), std::move(offsets));
    }
    components.readFromGraph(GroundGraph(program.rules, aggregates), program, lists);
    timers[GeneratorTimer::Depgraph].stop();
    return components;
}

} // namespace

MODEL_GENERATOR::MODEL_GENERATOR(FlatProgram program, GeneratorOptions options)
    : MODEL_GENERATOR(std::move(program), std::move(options), nullptr, nullptr, nullptr)
{}

MODEL_GENERATOR::MODEL_GENERATOR(const ::GroundProgram& ground, FlatProgram flat, const CONJUNCTION* query,
                                 const VATOMSET* edbFacts, GeneratorOptions options)
    : MODEL_GENERATOR(std::move(flat), std::move(options), &ground, query, edbFacts)
{}

MODEL_GENERATOR::MODEL_GENERATOR(FlatProgram program, GeneratorOptions options, const ::GroundProgram* ground,
                                 const CONJUNCTION* query, const VATOMSET* edbFacts)
    : opts(std::move(options)), depgraph_(groundGraph(ground, program.rules, timers_)),
      prog(normalized(std::move(program))), lists(prog), components_(componentsOf(prog, lists, depgraph_.get(), timers_)),
      core(prog, lists, components_, opts.zeroCost()), aggregates(prog, lists, core),
      weak(prog, core, opts.zeroCost(), opts.costBound, opts.initialCost, opts.costBoundGiven),
      support(prog, lists, components_, core, opts.checks.supportCheck),
      lookahead(prog, lists, components_, core, support, aggregates, opts, stats), query(query), edbFacts(edbFacts)
{
    core.connect(aggregates, weak, support);
    if (ground) {
        rules = &prog.rules;
        groundInterpretation = &ground->interpretation;
        groundInterpretationTrue = &ground->interpretation.trueAtoms;
    }
    unfoundedSet.assign(prog.atomCount, 0);
}

MODEL_GENERATOR::~MODEL_GENERATOR() = default;
