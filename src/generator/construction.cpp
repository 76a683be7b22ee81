// Construction of the model generator: the flat ground program, its
// occurrence lists and components, and the parts of the search state built
// over them, in the order each needs the ones before it.
#include <algorithm>

#include "generator/model_generator.h"

using ostrel::generator::GroundComponents;
using FlatProgram = ostrel::generator::GroundProgram;

namespace {

// Every atom gets an entry in the aggregate table once there is one.
FlatProgram normalized(FlatProgram program)
{
    if (!program.aggregateOf.empty() && program.aggregateOf.size() < program.atomCount)
        program.aggregateOf.resize(program.atomCount, -1);
    return program;
}

// The dependency graph over the ground atoms of the rules, when the ground
// program was handed over.
std::unique_ptr<DEPGRAPH<GATOM>> groundGraph(const ::GroundProgram* ground, const GRULES& rules,
                                             GeneratorTimers& timers)
{
    if (!ground)
        return nullptr;
    timers[GeneratorTimer::Depgraph].start();
    auto graph = std::make_unique<DEPGRAPH<GATOM>>(rules, GCONSTRAINTS{}, 0);
    timers[GeneratorTimer::Depgraph].stop();
    return graph;
}

// The components read from the ground graph, or computed over the rules.
GroundComponents componentsOf(const FlatProgram& program, const ostrel::generator::OccurrenceLists& lists,
                              DEPGRAPH<GATOM>* graph, GeneratorTimers& timers)
{
    GroundComponents components;
    if (graph) {
        components.readFromGraph(*graph, program, lists);
    } else {
        timers[GeneratorTimer::Depgraph].start();
        components.compute(program, lists);
        timers[GeneratorTimer::Depgraph].stop();
    }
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
    : opts(std::move(options)), prog(normalized(std::move(program))), lists(prog),
      ruleObjects_(ground ? ruleObjects(ground->groundRules) : GRULES{}),
      depgraph_(groundGraph(ground, ruleObjects_, timers_)),
      components_(componentsOf(prog, lists, depgraph_.get(), timers_)),
      core(prog, lists, components_, opts.costLevels), aggregates(prog, lists, core),
      weak(prog, core, opts.costLevels, opts.costBound, opts.initialCost, opts.costBoundGiven),
      support(prog, lists, components_, core, opts.checks.supportCheck),
      lookahead(prog, lists, components_, core, support, opts, stats), query(query), edbFacts(edbFacts)
{
    core.connect(aggregates, weak, support);
    if (ground) {
        rules = &ruleObjects_;
        groundInterpretation = &ground->interpretation;
        groundInterpretationTrue = &ground->interpretation.trueAtoms;
    }
    unfoundedSet.assign(prog.atomCount, 0);
}

MODEL_GENERATOR::~MODEL_GENERATOR() = default;
