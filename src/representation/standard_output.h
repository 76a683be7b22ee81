// Standard output, written in whole lines.
//
// A run can be cut short in the middle of printing a line: memory runs out
// while "Diagnosis:" waits for its hypotheses, or an internal error is met
// halfway through an answer set.  Had the beginning of that line reached
// standard output, it would read as a result of its own ("Diagnosis:" as the
// empty diagnosis, "{a, b" as an answer set).  So std::cout writes through a
// buffer that hands standard output whole lines only, each in one go, and
// keeps the line being printed until its line end comes.  A run cut short
// drops that unfinished line; a run that ends in any other way writes it as
// it stands, so that a last line without line end is not lost.  A question
// that waits for its answer on the same line is written out at once
// (`flushUnfinishedLine`); should the run be cut short before that line
// ends, its line end is written then, as for "Check whether that plan is
// secure (y/n)? " followed by memory running out.
//
// The buffer holds one line at most beyond a block of text: a line longer
// than a block takes more blocks until its end.
//
// Writes that fail leave std::cout in a failed state, as a file stream's do
// (errors.h: a run whose output is lost ends with status 2).
#ifndef OSTREL_REPRESENTATION_STANDARD_OUTPUT_H
#define OSTREL_REPRESENTATION_STANDARD_OUTPUT_H

#include <ostream>

// Makes std::cout write to standard output through the buffer above.  Called
// once, at the start of `main`, before anything is printed; until then
// std::cout writes through the C library's standard output.
void writeStandardOutputInWholeLines();

// Flushes `out`; when it is std::cout, an unfinished last line is written
// too.
void flushUnfinishedLine(std::ostream& out);

// Writes the whole lines std::cout holds and drops the unfinished one after
// them, for a run that is cut short; a line that standard output already
// holds the beginning of is ended.
void dropUnfinishedLine();

#endif
