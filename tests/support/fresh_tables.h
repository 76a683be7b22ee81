// For tests only: the program-wide interning tables as a new process has
// them.
#pragma once

// Empties the name, term, predicate, ground-atom and aggregate tables and
// the built-in registry and lifts the freeze of the ground-atom table.
// Everything that refers into the tables (terms, atoms, ground-atom numbers)
// is stale afterwards.
void resetProgramWideTables();
