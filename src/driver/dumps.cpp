// Program listings.  Every list of rules or constraints puts "\n" between
// its items and one line end after the last, so an empty list prints an
// empty line: the listings keep their shape whatever the program holds.
#include "driver/dumps.h"

#include <ostream>

#include "driver/options.h"
#include "representation/text.h"

namespace {

// Writes the rules, constraints and atoms of a program, before and after grounding, as text on the
// caller's stream. Clauses go through one list helper; atoms go through one of two nested loops,
// either blank-separated inside braces or as one fact per line. The public functions only choose
// the sections and their order, and they leave the program unchanged.
template <class Clauses>
void printClauseList(std::ostream& out, const Clauses& clauses, const OutputSettings& settings)
{
    print_list(out, clauses, "\n", settings);
    out << '\n';
}

// The atoms of a set of facts (VATOMSET or AtomsByPredicate), each followed
// by one blank.
template <class PerPredicate>
void printAtomsBlankSeparated(std::ostream& out, const PerPredicate& atoms)
{
    // The outer loop runs over predicates and the inner one over their atoms, so atoms come out
    // grouped by predicate.
    for (const auto& set : atoms)
        for (const ATOM& atom : set)
            out << atom << ' ';
}

template <class PerPredicate>
void printAtomsAsFacts(std::ostream& out, const PerPredicate& atoms)
{
    for (const auto& set : atoms)
        for (const ATOM& atom : set)
            out << atom << ".\n";
}

} // namespace

void printProgramDumps(std::ostream& out, const Program& program, unsigned dumpOptions,
                       const OutputSettings& settings)
{
    // Each bit is tested on its own, so dumps combine, and their order is fixed here: "--print-idb
    // --print-edb" still lists the EDB first. Facts a and b print as "{a b }", no facts as "{}".
    if (dumpOptions & DUMP_EDB) {
        out << '{';
        printAtomsBlankSeparated(out, program.EDB);
        out << "}\n";
    }
    if (dumpOptions & DUMP_IDB)
        printClauseList(out, program.inputRules, settings);
    if (dumpOptions & DUMP_CONSTRAINTS)
        printClauseList(out, program.inputConstraints, settings);
    if (dumpOptions & DUMP_WEAK_CONSTRAINTS)
        printClauseList(out, program.inputWeakConstraints, settings);
}

void printGroundDumps(std::ostream& out, const GroundProgram& ground, unsigned dumpOptions,
                      const OutputSettings& settings)
{
    if (dumpOptions & DUMP_GROUND_IDB)
        printClauseList(out, ground.groundRules, settings);
    if (dumpOptions & DUMP_GROUND_CONSTRAINTS)
        printClauseList(out, ground.groundConstraints, settings);
    if (dumpOptions & DUMP_GROUND_WEAK_CONSTRAINTS)
        printClauseList(out, ground.groundWeakConstraints, settings);
    if (dumpOptions & DUMP_INTERPRETATION) {
        // With a true and b undefined the line reads "< {a } , {b } >".
        out << "< {";
        printAtomsBlankSeparated(out, ground.interpretation.trueAtoms);
        out << "} , {";
        printAtomsBlankSeparated(out, ground.interpretation.undefinedAtoms);
        out << "} >\n";
    }
}

void printMagicProgram(std::ostream& out, const Program& program)
{
    // The settings are made here and not passed in, so the caller's output settings do not affect
    // this listing.
    OutputSettings settings;
    settings.variablePrefix = 'X';
    printClauseList(out, program.inputRules, settings);
    // Unlike the rules, an empty constraint list is skipped and leaves no empty line.
    if (!program.inputConstraints.empty())
        printClauseList(out, program.inputConstraints, settings);
    if (!program.inputWeakConstraints.empty())
        printClauseList(out, program.inputWeakConstraints, settings);
}

void printInstantiation(std::ostream& out, const Program& program, const GroundProgram& ground,
                        bool printFacts, const OutputSettings& settings)
{
    if (printFacts) {
        // This heading depends on the flag alone and appears even when the EDB is empty; the next
        // one needs at least one true atom.
        out << "% EDB facts:\n";
        printAtomsAsFacts(out, program.EDB);
    }
    if (!ground.interpretation.trueAtoms.empty()) {
        out << "% Facts derived to be true in every answer set:\n";
        printAtomsAsFacts(out, ground.interpretation.trueAtoms);
    }
    // One non-empty list is enough for the heading. The three lists are printed either way, so a
    // program with nothing residual ends in three empty lines without a heading.
    if (!ground.groundRules.empty() || !ground.groundConstraints.empty() ||
        !ground.groundWeakConstraints.empty())
        out << "% Residual ground instantiation of the program:\n";
    printClauseList(out, ground.groundRules, settings);
    printClauseList(out, ground.groundConstraints, settings);
    printClauseList(out, ground.groundWeakConstraints, settings);
    // The table pairs each number from 0 to groundAtomCount - 1 with its atom, separated by a tab.
    // The atoms come from groundAtomByIndex, outside `ground`, so both must stem from the same
    // grounding.
    if (settings.satlike)
        for (uint32_t i = 0; i < ground.groundAtomCount; ++i)
            out << i << '\t' << groundAtomByIndex[i] << '\n';
}
