// Allocations from the C allocator that fail the way `new` does.
//
// Memory that is handed over as C memory (the scanners' token texts, which
// the parsers take over and release with `free`, and the scanners' own
// buffers) comes from malloc and its relatives, which answer a failure with
// a null pointer instead of calling the out-of-memory handler of `new`.
// These wrappers call `outOfMemory` on that null pointer, so that a token or
// buffer too large for the machine ends the run with the same message and
// status as any other allocation, instead of a null pointer being used.
// Their blocks are released with `free`.
#ifndef OSTREL_REPRESENTATION_C_ALLOCATION_H
#define OSTREL_REPRESENTATION_C_ALLOCATION_H

#include <cstddef>

void* checkedMalloc(std::size_t bytes);
void* checkedRealloc(void* block, std::size_t bytes);

// A copy of the text, or of its first `length` characters, ended by a null
// character.
char* checkedStrdup(const char* text);
char* checkedStrndup(const char* text, std::size_t length);

#endif
