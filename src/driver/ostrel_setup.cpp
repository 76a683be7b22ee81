// `ostrel`: the current dialect.
#include "driver/executable.h"

ExecutableSetup executableSetup()
{
    return ExecutableSetup{ostrel::Dialect::Current};
}
