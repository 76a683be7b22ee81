// Process-ending error paths; see errors.h.
#include "representation/errors.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <new>

#include "representation/standard_output.h"

namespace {

// Null until installOutOfMemoryHandler fills it, and null again once failedNew has released it.
char* outOfMemoryReserve = nullptr;

// A new-handler that returns makes `new` try again; this one never returns, because outOfMemory
// ends the process.
void failedNew()
{
    delete[] outOfMemoryReserve;
    outOfMemoryReserve = nullptr;
    outOfMemory();
}

} // namespace

void exitImmediately(int status)
{
    // The flush comes before the test because a failed write may show in the stream's state only
    // once the buffered text is written out.
    flushUnfinishedLine(std::cout);
    if (!std::cout) {
        // The failed write is the last call that set errno, unless the
        // failure happened earlier and something else failed since.
        const int reason = errno;
        std::cerr << "Error: could not write to standard output";
        if (reason != 0)
            std::cerr << " (" << std::strerror(reason) << ")";
        std::cerr << ".\n";
        if (status == 0)
            status = OUTPUT_FAILURE_STATUS;
    }
    std::cerr.flush();
    std::fflush(nullptr);
    std::exit(status);
}

void endIfOutputLost()
{
    if (!std::cout)
        exitImmediately(OUTPUT_FAILURE_STATUS);
}

void internal_error(const char* tag)
{
    // This must come before exitImmediately, which would otherwise write the unfinished line out.
    dropUnfinishedLine();
    std::cerr << "\nAn internal error occurred (" << tag << ").\n"
              << "Please report this problem to the Ostrel developers.\n";
    exitImmediately(99);
}

void outOfMemory()
{
    dropUnfinishedLine();
    std::cerr << "\nOut of memory: the input asks for more than this machine can hold.\n";
    exitImmediately(99);
}

void installOutOfMemoryHandler()
{
    std::set_new_handler(failedNew);
    // The null test keeps a repeated call from leaking the first block.
    if (outOfMemoryReserve == nullptr)
        outOfMemoryReserve = new char[64 * 1024];
}
