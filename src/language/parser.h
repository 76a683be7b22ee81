// Entry points of the rule-language parser.
//
// The driver names the program to fill with `startReading`
// (language/parser_state.h), sets `yyin` to each input in turn (a file, or
// standard input for "--") and calls `yyparse`; the front-ends hand generated
// text to `parse_text`.  Errors are reported through `parse_error`
// (language/parse_error.h) and counted in `parseErrors`.
#pragma once

#include <cstdio>
#include <sstream>

#include "representation/program.h"

// Input stream of the main scanner; standard input when still unset at the
// first call.
extern FILE* yyin;

// Parses one input until its end: 0 accepted (also after errors from which
// parsing resumed), 1 abandoned during error recovery, 2 parser stack
// exhausted.
int yyparse();

// Parses the whole text of the stream into `program` as one more input, then
// empties the stream.  True when no new parse error was counted.
bool parse_text(Program& program, std::stringstream& stream);

// End-of-input hook of the main scanner: no input follows the current one.
int scanner_end_of_input();

// Drops what the scanner has buffered of the current input.
void scannerDiscardInput();
