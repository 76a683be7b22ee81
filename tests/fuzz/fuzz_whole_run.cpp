// Fuzz target of a whole run: the input is a small program, read from
// standard input ("--") and solved to the end: rewriting, grounding, the
// search and the output of at most a few answer sets.  A run may take long
// on some inputs; it is stopped at its time cap without counting as a
// finding.  It must end with a status the system specifies: 0, 1 (user
// errors) or 2 (scanner failures).
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>

#include "child_run.h"

// The driver's entry point, compiled under this name for the fuzz target.
int ostrelMain(int argc, char** argv);

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    runInChild(
        [&] {
            const int input = memfd_create("program", 0);
            if (input < 0 || write(input, data, size) != ssize_t(size) || lseek(input, 0, SEEK_SET) != 0)
                return 3;
            dup2(input, 0);
            char name[] = "ostrel", silent[] = "-silent", limit[] = "-n=3", fromInput[] = "--";
            char* argv[] = {name, silent, limit, fromInput, nullptr};
            return ostrelMain(4, argv);
        },
        {0, 1, 2}, ChildLimits{5, 512, false});
    return 0;
}
