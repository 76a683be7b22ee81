// Entry points of the rule-language parser.
//
// The driver makes one reading context for its program
// (language/reading_context.h), names each input in it and hands the inputs
// to `parse_rule_input` in turn (a file, or standard input for "--"); the
// front-ends hand generated text to `parse_text` with the same context.
// Errors are reported through `parse_error` (language/parse_error.h) and
// counted in the context.
#pragma once

#include <cstdio>
#include <sstream>

#include "language/reading_context.h"

// Parses one input until its end into the reading's program: 0 accepted
// (also after errors from which parsing resumed), 1 abandoned during error
// recovery, 2 parser stack exhausted.  A parse that ends before the end of
// the input drops the rest of what the scanner buffered.
int parse_rule_input(ReadingContext& reading, std::FILE* input);

// Parses the whole text of the stream into the reading's program as one more
// input, then empties the stream.  True when no new parse error was counted.
// Not to be called while a parse of the same context is running: a text
// read in the middle of another reading needs a context of its own.
bool parse_text(ReadingContext& reading, std::stringstream& stream);
