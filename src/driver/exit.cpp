// The exit routine.
#include "driver/exit.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "driver/answer_output.h"

void finish_and_exit(int status, bool waitForReturn, const AnswerOutput* answers)
{
    if (status == 0 && answers != nullptr)
        answers->printPendingVerdict(std::cout);
    if (waitForReturn) {
        std::cout << '\n';
        std::cout.flush();
        char line[1024];
        if (std::fgets(line, sizeof line, stdin) == nullptr)
            line[0] = '\0';
    }
    std::cout.flush();
    std::exit(status);
}
