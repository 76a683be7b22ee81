// Program entry.  For now it only prints the start-up banner; the phases of a
// run are added here in their order as the subsystems behind them land.
#include <cstdio>

int main()
{
    std::printf("Ostrel [build QOR/%s   gcc %s]\n\n", __DATE__, __VERSION__);
    return 0;
}
