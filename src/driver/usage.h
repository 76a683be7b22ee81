// The texts the program prints about itself: the start-up banner, the usage
// in its short and long form, and the licence.
#pragma once

#include <iosfwd>

#include "representation/dialect.h"

// The licence printed by "-license"; its first three paragraphs follow the
// banner under "-v".
extern const char* const LICENSE_TEXT;

// The banner on standard output: `prefix`, then name, build tag, build date
// and compiler on one line, then an empty line; under "-v" the first three
// paragraphs of the licence follow.
void print_banner(const char* prefix, bool verbose);

// The usage on `out`, for the program as it was called (argv[0], quoted
// readably as every message quotes command-line text).  The short form ends
// with a hint that goes to standard output whatever `out` is; the long form
// lists every option of the dialect.
void print_usage(std::ostream& out, bool longForm, const char* programPath, ostrel::Dialect dialect);
