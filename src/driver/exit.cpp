// The exit routine.
#include "driver/exit.h"

#include <cstdio>
#include <iostream>

#include "driver/answer_output.h"
#include "representation/errors.h"

void finish_and_exit(int status, bool waitForReturn, const AnswerOutput* answers)
{
    if (status == 0 && answers != nullptr)
        answers->printPendingVerdict(std::cout);
    if (waitForReturn) {
        std::cout << '\n';
        std::cout.flush();
        // Nobody waits for a run whose output is lost.
        char line[1024];
        if (std::cout && std::fgets(line, sizeof line, stdin) == nullptr)
            line[0] = '\0';
    }
    // Flushes standard output and ends with status 2 when it could not be
    // written.
    exitImmediately(status);
}
