// Listings of the program on standard output: the rewritten program of
// "--print-magic", the dumps of the rewritten and the ground program
// ("--print-edb" and relatives) and the ground program of "-instantiate".
#pragma once

#include <iosfwd>

// The dumps of the rewritten, still non-ground program selected by the
// DumpOption bits: EDB, rules, constraints, weak constraints, in this order.
void print_program_dumps(std::ostream& out, unsigned dumpOptions);

// The dumps of the ground program selected by the DumpOption bits: ground
// rules, constraints, weak constraints, then the grounder's interpretation.
void print_ground_dumps(std::ostream& out, unsigned dumpOptions);

// The rewritten program of "--print-magic", variables printed as X0, X1, ...
void print_magic_program(std::ostream& out);

// The ground program of "-instantiate": facts, derived facts, the residual
// ground program and, under "-satlike", the table of ground-atom numbers.
void print_instantiation(std::ostream& out);
