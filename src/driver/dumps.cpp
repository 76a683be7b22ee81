// Program listings.  Every list of rules or constraints puts "\n" between
// its items and one line end after the last, so an empty list prints an
// empty line: the listings keep their shape whatever the program holds.
#include "driver/dumps.h"

#include <ostream>

#include "driver/options.h"
#include "representation/text.h"

namespace {

template <class Clauses>
void print_clause_list(std::ostream& out, const Clauses& clauses)
{
    print_list(out, clauses, "\n");
    out << '\n';
}

// The atoms of a set of facts, each followed by one blank.
void print_atoms_blank_separated(std::ostream& out, const VATOMSET& atoms)
{
    for (const ATOMSET& set : atoms)
        for (const ATOM& atom : set)
            out << atom << ' ';
}

void print_atoms_as_facts(std::ostream& out, const VATOMSET& atoms)
{
    for (const ATOMSET& set : atoms)
        for (const ATOM& atom : set)
            out << atom << ".\n";
}

} // namespace

void print_program_dumps(std::ostream& out, const Program& program, unsigned dumpOptions)
{
    if (dumpOptions & DUMP_EDB) {
        out << '{';
        print_atoms_blank_separated(out, program.EDB);
        out << "}\n";
    }
    if (dumpOptions & DUMP_IDB)
        print_clause_list(out, program.inputRules);
    if (dumpOptions & DUMP_CONSTRAINTS)
        print_clause_list(out, program.inputConstraints);
    if (dumpOptions & DUMP_WEAK_CONSTRAINTS)
        print_clause_list(out, program.inputWeakConstraints);
}

void print_ground_dumps(std::ostream& out, const GroundProgram& ground, unsigned dumpOptions)
{
    if (dumpOptions & DUMP_GROUND_IDB)
        print_clause_list(out, ground.groundRules);
    if (dumpOptions & DUMP_GROUND_CONSTRAINTS)
        print_clause_list(out, ground.groundConstraints);
    if (dumpOptions & DUMP_GROUND_WEAK_CONSTRAINTS)
        print_clause_list(out, ground.groundWeakConstraints);
    if (dumpOptions & DUMP_INTERPRETATION) {
        out << "< {";
        print_atoms_blank_separated(out, ground.interpretation.trueAtoms);
        out << "} , {";
        print_atoms_blank_separated(out, ground.interpretation.undefinedAtoms);
        out << "} >\n";
    }
}

void print_magic_program(std::ostream& out, const Program& program)
{
    const char savedPrefix = variablePrefix;
    variablePrefix = 'X';
    print_clause_list(out, program.inputRules);
    if (!program.inputConstraints.empty())
        print_clause_list(out, program.inputConstraints);
    if (!program.inputWeakConstraints.empty())
        print_clause_list(out, program.inputWeakConstraints);
    variablePrefix = savedPrefix;
}

void print_instantiation(std::ostream& out, const Program& program, const GroundProgram& ground,
                         bool printFacts, unsigned groundAtomTotal)
{
    if (printFacts) {
        out << "% EDB facts:\n";
        print_atoms_as_facts(out, program.EDB);
    }
    if (!ground.interpretation.trueAtoms.empty()) {
        out << "% Facts derived to be true in every answer set:\n";
        print_atoms_as_facts(out, ground.interpretation.trueAtoms);
    }
    if (!ground.groundRules.empty() || !ground.groundConstraints.empty() ||
        !ground.groundWeakConstraints.empty())
        out << "% Residual ground instantiation of the program:\n";
    print_clause_list(out, ground.groundRules);
    print_clause_list(out, ground.groundConstraints);
    print_clause_list(out, ground.groundWeakConstraints);
    if (satlike)
        for (uint32_t i = 0; i < groundAtomTotal; ++i)
            out << i << '\t' << groundAtomByIndex[i] << '\n';
}
