// Process-ending error paths; see errors.h.
#include "representation/errors.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <new>

namespace {

char* outOfMemoryReserve = nullptr;

void failedNew()
{
    delete[] outOfMemoryReserve;
    outOfMemoryReserve = nullptr;
    outOfMemory();
}

} // namespace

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

void outOfMemory()
{
    std::cout.flush();
    std::cerr << "\nOut of memory: the input asks for more than this machine can hold.\n";
    exitImmediately(99);
}

void installOutOfMemoryHandler()
{
    if (outOfMemoryReserve == nullptr)
        outOfMemoryReserve = new char[64 * 1024];
    std::set_new_handler(failedNew);
}
