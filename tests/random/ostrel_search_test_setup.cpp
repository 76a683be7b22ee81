// `ostrel-search-test`: `ostrel` with the search's test switches, for
// test_backjumping.py: OSTREL_CHRONOLOGICAL_SEARCH (set: go back one level at
// a time) and OSTREL_VERIFY_BACKJUMPS (set: check every jump).
#include <cstdlib>

#include "driver/executable.h"

ExecutableSetup executableSetup()
{
    ExecutableSetup setup{ostrel::Dialect::Current};
    setup.chronologicalSearch = std::getenv("OSTREL_CHRONOLOGICAL_SEARCH") != nullptr;
    setup.verifyBackjumps = std::getenv("OSTREL_VERIFY_BACKJUMPS") != nullptr;
    return setup;
}
