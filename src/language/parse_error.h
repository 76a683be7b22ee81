// The error line shared by every scanner and parser of the system, and the
// weight-format check of weak constraints.
#pragma once

#include <string>

// Writes one error line on standard error:
//   "FILE: line N: MESSAGE."        while user input is read
//   "line N: MESSAGE."              on standard input (empty file name)
//   "PROGRAM (FILE: line N): MESSAGE."  with -v
//   "Internal parser invocation: MESSAGE."  while generated text is parsed
// It does not count the error: callers raise parseErrors themselves.
void parse_error(const std::string& message);

// A character of the input as an error message quotes it: the character
// itself, but a NUL byte, which would end the message, as "\x00".
std::string readable_character(char c);

// The weight format of weak constraints is program-wide: 0 until the first
// weak constraint, then 1 (no brackets), 2 ([:level]), 3 ([weight:]) or
// 4 ([weight:level]).
extern int weightFormat;

// True when the format agrees with the program's (the first weak constraint
// fixes it); otherwise reports "Weak constraint has different weight-format
// than others", counts it and returns false.
bool check_weight_format(int format);
