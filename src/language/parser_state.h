// The state of the rule-language reader.
//
// The scanner and the parser are generated code that keep their state in
// globals and are not re-entrant; what the parser's actions read and write
// besides is gathered here.  `startReading` names the program that every
// parse fills until the next call, and the settings the error lines read.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

#include "representation/program.h"
#include "representation/term.h"

// What the reader takes from the command line.
struct ReaderSettings {
    const char* programPath = nullptr; // argv[0], printed in error lines under "-v"
    int verbose = 0;                   // "-v"
};

// The program being read: every statement the parser accepts goes into it.
extern Program* readTarget;
extern ReaderSettings readerSettings;

// Sets the program the parser fills and the settings it reads, clears the
// counts of an earlier reading, and gives the program its default object.
void startReading(Program& program, const ReaderSettings& settings);
// The program is complete: the parser no longer refers to it.
void stopReading();

extern const char* inputFileName;     // input being read; "" for standard input
extern unsigned inputLineNumber;      // line being read; 0 while opening a file
extern int parseErrors;               // parse errors counted so far
extern bool internalParserInvocation; // parse errors come from generated text

// The bookkeeping of the statement being read.
extern unsigned ruleVariableCount; // variables of the statement being read
extern std::unordered_map<std::string, unsigned> variableIndexByName;
extern std::unordered_map<std::string, TERM> namedConstants;
extern unsigned currentObject; // object whose statements are being read
extern int maxIntInInput;      // largest integer of the input, -1 none
