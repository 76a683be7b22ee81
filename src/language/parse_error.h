// The error line shared by every scanner and parser of the system, the way
// messages quote a character they cannot read or text from the command
// line, and the weight-format check of weak constraints.
#pragma once

#include <string>
#include <string_view>

class ReadingContext;

// Writes one error line on standard error, from where the reading stands:
//   "FILE: line N: MESSAGE."        while user input is read
//   "line N: MESSAGE."              on standard input (empty file name)
//   "PROGRAM (FILE: line N): MESSAGE."  with -v
//   "Internal parser invocation: MESSAGE."  while generated text is parsed
// FILE and PROGRAM are quoted readably (readable_text).  It does not count
// the error: callers raise the reading's parseErrors themselves
// (ReadingContext::error does both).
void parse_error(const ReadingContext& reading, const std::string& message);

// Where the reading stands, as the error lines of user input show it:
// "FILE: line N", or "line N" on standard input.
std::string reading_position(const ReadingContext& reading);

// Text from outside the system as a message quotes it: a character of the
// input that no reader can read (one byte, or the bytes of one UTF-8
// character), or a file name, an option value or the program's path from
// the command line.  Printable ASCII (space to "~") stays as it is; every
// other byte is written "\x" and two lower-case hex digits, so that a
// control byte cannot act on the terminal (a lone carriage return would move
// the cursor back over the message), a NUL cannot end the message, and the
// UTF-8 letter e-acute reads "\xc3\xa9".  Every message quotes such text
// through this one writer.
std::string readable_text(std::string_view text);

// True when the format agrees with the reading's (its first weak constraint
// fixes it); otherwise reports "Weak constraint has different weight-format
// than others", counts it and returns false.
bool check_weight_format(ReadingContext& reading, int format);
