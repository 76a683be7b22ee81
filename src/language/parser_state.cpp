/*
 * Keeps the reader's state in globals, so only one reading can be under way at a time.
 * startReading points readTarget at the caller's program and resets the bookkeeping; stopReading
 * drops the pointer. The program is not owned and must stay alive between the two calls.
 */
#include "language/parser_state.h"

#include "language/odbc.h"
#include "language/parse_error.h"

Program* readTarget = nullptr;
ReaderSettings readerSettings;

const char* inputFileName = nullptr;
unsigned inputLineNumber = 0;
int parseErrors = 0;
bool internalParserInvocation = true;

unsigned ruleVariableCount = 0;
std::unordered_map<std::string, unsigned> variableIndexByName;
std::unordered_map<std::string, TERM> namedConstants;
unsigned currentObject = 0;
int maxIntInInput = -1;

void startReading(Program& program, const ReaderSettings& settings)
{
    readTarget = &program;
    readerSettings = settings;
    parseErrors = 0;
    ruleVariableCount = 0;
    variableIndexByName.clear();
    namedConstants.clear();
    currentObject = 0;
    maxIntInInput = -1;
    weightFormat = 0;
    odbcImports.clear();
    odbcExports.clear();
    // Object 0 holds everything outside object declarations.
    if (program.objects.empty()) {
        // A program that already has objects keeps them, so reading into it again adds no second
        // default.
        OID object;
        object.identifier = TERM::constant("#defaultobject");
        program.objects.push_back(object);
    }
}

void stopReading()
{
    readTarget = nullptr;
}
