// The -stats report of the search and its timings.  The counters are kept
// by the search over the generator's whole life (a second run adds to
// them); the model generator's own time leaves out the model checks and the
// front-end callbacks, which get lines of their own.
#include <iomanip>
#include <ostream>

#include "checker/model_checker.h"
#include "generator/model_generator.h"

void MODEL_GENERATOR::PrintStatistics(std::ostream& out) const
{
    const bool detailed = opts.statsLevel > 1;
    out << "Maximum recursion level   : ";
    if (initiallyInconsistent) {
        out << "n/a (inconsistency in well-founded computation)\n";
    } else if (maxRecursionLevel == 0) {
        out << "n/a (initial partial model check failed)\n";
    } else {
        out << maxRecursionLevel - 1 << '\n';
        if (detailed) {
            unsigned consistent = 0;
            for (unsigned i = 1; i < maxRecursionLevel; ++i) {
                const unsigned visits = i < levelVisits.size() ? levelVisits[i] : 0;
                out << "         Reached level " << std::setw(3) << i << ": " << visits << " times\n";
                consistent += visits;
            }
            out << "=> Consistent choices     : " << consistent << '\n'
                << "Inconsistent choices      : " << inconsistentChoices << '\n';
        }
        out << "Choice Points             : " << choicePoints << '\n';
    }
    if (detailed) {
        out << "Lookaheads performed      : " << lookaheads << '\n'
            << " Inconsistent lookaheads  : " << inconsistentLookaheads << '\n'
            << " Pruning lookaheads       : " << pruningLookaheads << '\n'
            << "Choice Points (internal)  : " << internalChoicePoints << '\n'
            << "Partial checks forwards   : " << forwardChecks << '\n'
            << "         forwards (failed): " << forwardChecksFailed << '\n'
            << "Partial checks backtracking: " << backtrackingChecks << '\n'
            << "      backtracking (quick): " << quickChecks << '\n'
            << "Answer set candidates     : " << candidates << '\n'
            << "Total model checks        : " << modelChecks << '\n'
            << "Answer sets computed      : " << answerSetsComputed << '\n'
            << '\n';
    }
    out << "Answer sets printed       : " << answerSetsPrinted << '\n';
}

void MODEL_GENERATOR::PrintTimings(std::ostream& out) const
{
    const bool detailed = opts.statsLevel > 1;
    out << "Model Generator time      : "
        << timers[GeneratorTimer::Total] - timers[GeneratorTimer::ModelCheck] -
               timers[GeneratorTimer::PartialCheck] - timers[GeneratorTimer::Callbacks]
        << '\n';
    if (detailed)
        out << " DS Initialisation        : " << timers[GeneratorTimer::Initialisation] << '\n'
            << " Depgraph                 : " << timers[GeneratorTimer::Depgraph] << '\n'
            << " Well-founded computation : " << timers[GeneratorTimer::WellFounded] << '\n'
            << " PT computation           : " << timers[GeneratorTimer::Lookahead] << '\n'
            << " Frontend callbacks       : " << timers[GeneratorTimer::Callbacks] << '\n';
    out << "Model Checker time        : "
        << timers[GeneratorTimer::ModelCheck] + timers[GeneratorTimer::PartialCheck] << '\n';
    if (checks.modelCheck) {
        out << " Total Model Check time   : " << timers[GeneratorTimer::ModelCheck] << '\n'
            << " Partial Model Check time : " << timers[GeneratorTimer::PartialCheck] << '\n';
        if (detailed) {
            out << "  Quick Partial Check time: " << timers[GeneratorTimer::QuickCheck] << '\n';
            out.flush();
            printModelCheckStats();
        }
    }
}
