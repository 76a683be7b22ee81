// The end of a run.
#pragma once

// Ends the process with `status`.  For status 0 under brave or cautious
// reasoning it first prints the verdict still owed (the query is false
// bravely or true cautiously, or the answers of a non-ground query); with
// "-wait" it waits for one line on standard input.  Standard output is
// flushed.
[[noreturn]] void finish_and_exit(int status);
