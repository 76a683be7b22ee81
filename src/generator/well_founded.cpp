// -wf and -det: only the initial propagation runs, on a fresh
// interpretation.  Under -wf it draws the inferences of the well-founded
// semantics alone (no inference from constraints, from a rule whose head is
// false back to its body, or from aggregates); under -det every
// deterministic inference.
//
// For  a :- not b. b :- not a. c.  -wf prints "True: {c}" and
// "Undefined: {a, b}"; -det prints "{c}".
#include <iostream>

#include "generator/model_generator.h"
#include "representation/text.h"

namespace {
bool passesFilter(std::uint32_t a, const OutputSettings& output)
{
    const ATOM& atom = groundAtomByIndex[a];
    if (atom.isInternal())
        return false;
    if (output.filterPredicates.empty() && output.pfilterPredicates.empty())
        return true;
    std::string_view name = atom.getPredicateName();
    bool negated = !name.empty() && name[0] == '-';
    std::string_view positive = negated ? name.substr(1) : name;
    return output.filterPredicates.count(positive) != 0 ||
           (!negated && output.pfilterPredicates.count(name) != 0);
}
} // namespace

void MODEL_GENERATOR::PrintWellFounded(bool wf, const OutputSettings& output)
{
    timers_[GeneratorTimer::Total].start();
    timers_[GeneratorTimer::FirstAnswerSet].start();
    GINTERPRET I;
    bool consistent = ComputeWellFounded(wf, I);
    if (consistent) {
        std::ostream& out = std::cout;
        out << (wf ? "True: {" : "{");
        bool printed = false;
        if (opts.printFacts && edbFacts)
            printed = edbFacts->printCensored(out, printed, output);
        if (groundInterpretation)
            printed = groundInterpretation->trueAtoms.printCensored(out, printed, output);
        for (std::uint32_t a = 0; a < prog.atomCount; ++a) {
            if (I.truth[a] <= 3 || !passesFilter(a, output))
                continue;
            if (printed)
                out << ", ";
            printGroundAtom(out, GATOM(a), output);
            printed = true;
        }
        out << "}\n";
        if (wf) {
            out << "Undefined: {";
            printed = false;
            for (std::uint32_t a = 0; a < prog.atomCount; ++a) {
                if (I.truth[a] != TV_UNDEFINED || lists.headOccurrences.empty(a) || !passesFilter(a, output))
                    continue;
                if (printed)
                    out << ", ";
                printGroundAtom(out, GATOM(a), output);
                printed = true;
            }
            out << "}\n";
        }
    }
    timers_[GeneratorTimer::FirstAnswerSet].stop();
    timers_[GeneratorTimer::Total].stop();
}
