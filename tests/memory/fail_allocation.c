// Makes one allocation of a process fail, for the tests of what a run does
// when memory runs out at any point of it.  Preloaded into the run
// (LD_PRELOAD), it stands in for malloc, calloc and realloc: the calls are
// counted from the start of the process, and the one numbered
// FAIL_ALLOCATION (1 for the first) answers a null pointer with ENOMEM, as
// the C allocator does when memory runs out; every other call is passed on
// to the C library's allocator.  `new` allocates through malloc, so it fails
// there too.  With FAIL_ALLOCATION_REPORT naming a file, the number of calls
// the process made is written to that file as it ends, which tells how far
// a sweep over the calls has to go.
#include <errno.h>
#include <fcntl.h>
#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

// The C library's own allocator, under the names it exports beside the
// public ones (no lookup through dlsym, which allocates itself).
extern void* __libc_malloc(size_t bytes);
extern void* __libc_calloc(size_t count, size_t bytes);
extern void* __libc_realloc(void* block, size_t bytes);

static unsigned long callCount;
static unsigned long failingCall;
static int settingsRead;

// True for the call that has to fail.  getenv does not allocate.
static int failThisCall(void)
{
    if (!settingsRead) {
        settingsRead = 1;
        const char* number = getenv("FAIL_ALLOCATION");
        failingCall = number != NULL ? strtoul(number, NULL, 10) : 0;
    }
    ++callCount;
    if (callCount != failingCall)
        return 0;
    errno = ENOMEM;
    return 1;
}

void* malloc(size_t bytes)
{
    return failThisCall() ? NULL : __libc_malloc(bytes);
}

void* calloc(size_t count, size_t bytes)
{
    return failThisCall() ? NULL : __libc_calloc(count, bytes);
}

void* realloc(void* block, size_t bytes)
{
    return failThisCall() ? NULL : __libc_realloc(block, bytes);
}

// Runs after the program's own destructors, as the library was loaded
// before the program's.
__attribute__((destructor)) static void reportCallCount(void)
{
    const char* path = getenv("FAIL_ALLOCATION_REPORT");
    if (path == NULL)
        return;
    char text[32];
    const int length = snprintf(text, sizeof text, "%lu\n", callCount);
    const int file = open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (file < 0)
        return;
    const ssize_t written = write(file, text, (size_t)length);
    (void)written;
    close(file);
}
