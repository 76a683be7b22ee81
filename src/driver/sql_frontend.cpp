// The driver's side of the SQL front-end.  A refusal of the front-end ends
// the run at once with its own status and message.
#include "driver/sql_frontend.h"

#include <iostream>

#include "driver/exit.h"

namespace {

void endOnSqlRefusal(const SqlOutcome& outcome)
{
    if (!outcome.failed())
        return;
    std::cerr << outcome.message;
    exitImmediately(outcome.status);
}

} // namespace

bool SqlFrontEnd::readOwnInput(const char* name, std::FILE* file, ReadingContext& reading)
{
    if (!endsWith(name, ".sql"))
        return false;
    endOnSqlRefusal(readSqlFile(reading, file, sql));
    return true;
}

void SqlFrontEnd::beforeGrounding(ReadingContext& reading)
{
    endOnSqlRefusal(checkSqlViews(sql, reading.program.inputRules));
}

void SqlFrontEnd::answerWithoutSearch(const GroundProgram& ground, const COST&)
{
    printSqlResult(sql, ground.interpretation.trueAtoms, std::cout);
}
