// The rule-language scanner as the parser and the reading context use it
// (generated from scanner.l; reentrant, one per reading context).
#pragma once

#include <cstdio>
#include <string>

#include "language/reading_context.h"

union YYSTYPE;

// A scanner whose actions report to and count in `reading`; never null.
void* newRuleScanner(ReadingContext& reading);
void deleteRuleScanner(void* scanner);

// Points the reading's scanner at the stream: the input that follows the
// current one (see scanRuleInput).
void setRuleInput(ReadingContext& reading, std::FILE* input);

// The scanner function itself: the next token of the scanner's current
// input, its value in `value`; 0 at its end.
int ruleScannerLex(YYSTYPE* value, void* scanner);

// The same for the reading's scanner.
inline int nextRuleToken(YYSTYPE* value, ReadingContext& reading)
{
    return ruleScannerLex(value, reading.scanner());
}

// Parses `input` until its end, from where the scanner stands (see
// parser.h, parse_rule_input).
int scanRuleInput(ReadingContext& reading, std::FILE* input);

// Parses a text with the reading's scanner (see parser.h, parse_text).
int scanRuleText(ReadingContext& reading, const std::string& text);

// Drops what the scanner has buffered of the current input.
void discardRuleInput(ReadingContext& reading);
