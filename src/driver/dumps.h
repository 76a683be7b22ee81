// Listings of the program on standard output: the rewritten program of
// "--print-magic", the dumps of the rewritten and the ground program
// ("--print-edb" and relatives) and the ground program of "-instantiate".
#pragma once

#include <iosfwd>

#include "representation/output_settings.h"
#include "representation/program.h"

// The dumps of the rewritten, still non-ground program selected by the
// DumpOption bits: EDB, rules, constraints, weak constraints, in this order.
void printProgramDumps(std::ostream& out, const Program& program, unsigned dumpOptions,
                       const OutputSettings& settings);

// The dumps of the ground program selected by the DumpOption bits: ground
// rules, constraints, weak constraints (ground atoms under the settings'
// satlike), then the grounder's interpretation.
void printGroundDumps(std::ostream& out, const GroundProgram& ground, unsigned dumpOptions,
                      const OutputSettings& settings);

// The rewritten program of "--print-magic", variables printed as X0, X1, ...
void printMagicProgram(std::ostream& out, const Program& program);

// The ground program of "-instantiate": facts (unless "-nofacts"), derived
// facts, the residual ground program and, under "-satlike", the table of
// the ground-atom numbers.
void printInstantiation(std::ostream& out, const Program& program, const GroundProgram& ground,
                        bool printFacts, const OutputSettings& settings);
