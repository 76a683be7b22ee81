// Process-ending error paths shared by every subsystem.
//
// `internal_error` is for inconsistencies inside Ostrel itself (a state that
// correct code never reaches, or a misuse such as interning a new ground atom
// after the freeze): it prints the tag and a support line on standard error
// and ends the process with status 99.  Like running out of memory, it cuts
// the run short: a line of standard output left unfinished is dropped, the
// lines before it are written (standard_output.h).
//
// `exitImmediately` ends the process at once with a user-error status after
// the caller has printed its message; it flushes the standard streams first so
// that output written before the error is not lost, an unfinished last line
// of standard output too.  It does not print a
// pending verdict and does not wait for input: those belong to the driver's
// own exit routine.
//
// Output that could not be written (a full device, a closed standard output,
// a pipe whose reader is gone while SIGPIPE is ignored) is a failure of the
// run's resources, like the scanners' failures: every end of the process
// looks at standard output once it is flushed, says so on standard error and
// turns a status 0 into 2 (a run that fails already keeps its status).
#ifndef OSTREL_REPRESENTATION_ERRORS_H
#define OSTREL_REPRESENTATION_ERRORS_H

[[noreturn]] void internal_error(const char* tag);

// Running out of memory is no fault of the program but the size of what the
// input asks for (a program, a grounding, a plan length): it ends the run
// with status 99 and says so, without the internal error's request to
// report a problem.
[[noreturn]] void outOfMemory();

// Makes every failed allocation through `new` end the run through
// `outOfMemory` instead of an uncaught exception and an abort; the
// C-allocator paths call it themselves.  A small reserve, freed when memory
// runs out, leaves room to write the message.
void installOutOfMemoryHandler();

[[noreturn]] void exitImmediately(int status);

// The status of a run whose standard output could not be written.
constexpr int OUTPUT_FAILURE_STATUS = 2;

// Ends the process (status 2, with the message above) when a write to
// standard output has failed; otherwise returns.  It only looks at the
// stream's state, so it is cheap enough to follow every answer set: a search
// then stops within one buffer of output after its output is lost.
void endIfOutputLost();

#endif
