// Process-ending error paths shared by every subsystem.
//
// `internal_error` is for inconsistencies inside Ostrel itself (a state that
// correct code never reaches, or a misuse such as interning a new ground atom
// after the freeze): it prints the tag and a support line on standard error
// and ends the process with status 99.
//
// `exitImmediately` ends the process at once with a user-error status after
// the caller has printed its message; it flushes the standard streams first so
// that output written before the error is not lost.  It does not print a
// pending verdict and does not wait for input: those belong to the driver's
// own exit routine.
#ifndef OSTREL_REPRESENTATION_ERRORS_H
#define OSTREL_REPRESENTATION_ERRORS_H

[[noreturn]] void internal_error(const char* tag);

[[noreturn]] void exitImmediately(int status);

#endif
