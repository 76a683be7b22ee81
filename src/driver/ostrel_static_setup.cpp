// `ostrel-static`: the earlier dialect.
#include "driver/executable.h"

ExecutableSetup executableSetup()
{
    return ExecutableSetup{ostrel::Dialect::Earlier};
}
