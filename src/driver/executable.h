// What tells the executables apart.  They share every library and the
// phases of src/driver/main.cpp; each defines `executableSetup` in a file of
// its own:
//   ostrel              the current dialect          (ostrel_setup.cpp)
//   ostrel-static       the earlier dialect          (ostrel_static_setup.cpp)
//   ostrel-search-test  the current dialect, with the search's test switches
//                       read from the environment    (tests/random/)
// The shipped programs read no environment variable: only the test
// executable, built with the tests, turns the switches on.
#pragma once

#include "representation/dialect.h"

struct ExecutableSetup {
    ostrel::Dialect dialect = ostrel::Dialect::Current;
    // Going back one level at a time after a conflict instead of jumping,
    // and checking every jump by exploring the levels it skips: the tests
    // compare the search with and without its jumps.
    bool chronologicalSearch = false;
    bool verifyBackjumps = false;
};

ExecutableSetup executableSetup();
