// The -stats report of the search and its timings.  The counters are kept
// by the search over the generator's whole life (a second run adds to
// them); the model generator's own time leaves out the model checks and the
// front-end callbacks, which get lines of their own.
#include <iomanip>
#include <iostream>
#include <ostream>

#include "checker/model_checker.h"
#include "generator/model_generator.h"

// The report takes one of three forms for the recursion level. The inconsistency flag is tested
// before the level, so when both conditions hold the well-founded message wins. Choice points are
// printed only when a level was reached.
void MODEL_GENERATOR::PrintStatistics(std::ostream& out) const
{
    const bool detailed = opts.statsLevel > 1;
    out << "Maximum recursion level   : ";
    if (initiallyInconsistent) {
        out << "n/a (inconsistency in well-founded computation)\n";
    } else if (stats.maxRecursionLevel == 0) {
        out << "n/a (initial partial model check failed)\n";
    } else {
        // The stored level is one higher than the printed one, and zero was handled above, so the
        // subtraction cannot wrap. A stored 3 prints 2, and the loop below lists levels 1 and 2; a
        // stored 1 prints 0 and lists none.
        out << stats.maxRecursionLevel - 1 << '\n';
        if (detailed) {
            unsigned consistent = 0;
            for (unsigned i = 1; i < stats.maxRecursionLevel; ++i) {
                // The visit table may be shorter than the deepest level; a level past its end
                // counts as 0 visits instead of being read out of bounds.
                const unsigned visits = i < stats.levelVisits.size() ? stats.levelVisits[i] : 0;
                out << "         Reached level " << std::setw(3) << i << ": " << visits << " times\n";
                consistent += visits;
            }
            // The sum of the visits listed above: levels visited 2 and 5 times give 7.
            out << "=> Consistent choices     : " << consistent << '\n'
                << "Inconsistent choices      : " << stats.inconsistentChoices << '\n';
        }
        out << "Choice Points             : " << stats.choicePoints << '\n';
    }
    // Outside the branches above, so these counters appear even when the level is n/a.
    if (detailed) {
        out << "Lookaheads performed      : " << stats.lookaheads << '\n'
            << " Inconsistent lookaheads  : " << stats.inconsistentLookaheads << '\n'
            << " Pruning lookaheads       : " << stats.pruningLookaheads << '\n'
            << "Choice Points (internal)  : " << stats.internalChoicePoints << '\n'
            << "Partial checks forwards   : " << stats.forwardChecks << '\n'
            << "         forwards (failed): " << stats.forwardChecksFailed << '\n'
            << "Partial checks backtracking: " << stats.backtrackingChecks << '\n'
            << "      backtracking (quick): " << stats.quickChecks << '\n'
            << "Answer set candidates     : " << stats.candidates << '\n'
            << "Total model checks        : " << stats.modelChecks << '\n'
            << "Answer sets computed      : " << stats.answerSetsComputed << '\n'
            << '\n';
    }
    out << "Answer sets printed       : " << stats.answerSetsPrinted << '\n';
}

void MODEL_GENERATOR::PrintTimings(std::ostream& out) const
{
    const bool detailed = opts.statsLevel > 1;
    // The subtraction needs the three subtracted timers to run within Total and not overlap each
    // other: with Total 10, checks 2 and 1 and callbacks 3, it prints 4. The detailed lines below
    // are not subtracted.
    out << "Model Generator time      : "
        << timers_[GeneratorTimer::Total] - timers_[GeneratorTimer::ModelCheck] -
               timers_[GeneratorTimer::PartialCheck] - timers_[GeneratorTimer::Callbacks]
        << '\n';
    // Without braces, the condition covers just this one chained statement.
    if (detailed)
        out << " DS Initialisation        : " << timers_[GeneratorTimer::Initialisation] << '\n'
            << " Depgraph                 : " << timers_[GeneratorTimer::Depgraph] << '\n'
            << " Well-founded computation : " << timers_[GeneratorTimer::WellFounded] << '\n'
            << " PT computation           : " << timers_[GeneratorTimer::Lookahead] << '\n'
            << " Frontend callbacks       : " << timers_[GeneratorTimer::Callbacks] << '\n';
    out << "Model Checker time        : "
        << timers_[GeneratorTimer::ModelCheck] + timers_[GeneratorTimer::PartialCheck] << '\n';
    if (opts.checks.modelCheck) {
        out << " Total Model Check time   : " << timers_[GeneratorTimer::ModelCheck] << '\n'
            << " Partial Model Check time : " << timers_[GeneratorTimer::PartialCheck] << '\n';
        if (detailed) {
            out << "  Quick Partial Check time: " << timers_[GeneratorTimer::QuickCheck] << '\n';
            // The checker's statistics go to std::cerr whatever stream was passed in; flushing
            // first keeps the buffered lines ahead of them when both reach the same terminal.
            out.flush();
            printModelCheckStatistics(std::cerr, opts.modelChecker.modelCheck.checker);
        }
    }
}
