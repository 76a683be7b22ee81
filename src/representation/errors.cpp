// Process-ending error paths; see errors.h.
#include "representation/errors.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <new>

namespace {

char* outOfMemoryReserve = nullptr;

void out_of_memory()
{
    delete[] outOfMemoryReserve;
    outOfMemoryReserve = nullptr;
    internal_error("out of memory");
}

} // namespace

void exit_immediately(int status)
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
    exit_immediately(99);
}

void install_out_of_memory_handler()
{
    if (outOfMemoryReserve == nullptr)
        outOfMemoryReserve = new char[64 * 1024];
    std::set_new_handler(out_of_memory);
}
