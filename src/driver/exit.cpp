// The exit routine.
#include "driver/exit.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "driver/options.h"
#include "driver/state.h"

void finish_and_exit(int status)
{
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
