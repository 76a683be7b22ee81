// Process-ending error paths; see errors.h.
#include "representation/errors.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>

void exitImmediately(int status)
{
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    std::exit(status);
}

void internal_error(const char* tag)
{
    std::cout.flush();
    std::cerr << "\nAn internal error occurred (" << tag << ").\n"
              << "Please report this problem to the Ostrel developers.\n";
    exitImmediately(99);
}
