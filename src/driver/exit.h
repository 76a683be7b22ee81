// The end of a run, and the answers of queries that the end still owes.
#pragma once

#include <iosfwd>
#include <vector>

class VATOMSET;

// Ends the process with `status`.  For status 0 under brave or cautious
// reasoning it first prints the verdict still owed (the query is false
// bravely or true cautiously, or the answers of a non-ground query); with
// "-wait" it waits for one line on standard input.  Standard output is
// flushed.
[[noreturn]] void finish_and_exit(int status);

// The answers of a non-ground query, one line each (the arguments of a
// "#query" atom joined by ", "): first those among the facts, then the
// ground "#query" atoms marked in the store.
void print_query_answers(std::ostream& out, const VATOMSET& facts, const std::vector<unsigned char>& store);
