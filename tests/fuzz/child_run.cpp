// One child process per fuzz input; see child_run.h.
#include "child_run.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

// The inline 8-bit coverage counters of every instrumented file, placed by
// the compiler in one section whose bounds the linker provides.
extern "C" {
extern uint8_t __start___sancov_cntrs[] __attribute__((weak));
extern uint8_t __stop___sancov_cntrs[] __attribute__((weak));
void __sanitizer_set_death_callback(void (*callback)());
void __real_exit(int status) __attribute__((noreturn));
}

namespace {

// What the child leaves for the parent, in memory shared across the fork.
struct SharedRecord {
    int sanitizerReport; // a sanitizer ended the child
    std::size_t counterCount;
    uint8_t counters[1]; // counterCount entries
};

SharedRecord* shared = nullptr;
bool inChild = false;
int errorFile = -1; // the child's standard error, read back by the parent

std::size_t counterCount()
{
    if (__start___sancov_cntrs == nullptr)
        return 0;
    return std::size_t(__stop___sancov_cntrs - __start___sancov_cntrs);
}

void setUpSharedRecord()
{
    if (shared != nullptr)
        return;
    const std::size_t size = sizeof(SharedRecord) + counterCount();
    void* page = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (page == MAP_FAILED) {
        std::perror("mmap");
        std::abort();
    }
    shared = static_cast<SharedRecord*>(page);
    shared->counterCount = counterCount();
    errorFile = memfd_create("child-stderr", 0);
    if (errorFile < 0) {
        std::perror("memfd_create");
        std::abort();
    }
}

// Child side: hands the coverage of this run to the parent and ends without
// running the exit handlers (libFuzzer's own would report the exit).
[[noreturn]] void endChild(int status)
{
    std::fflush(nullptr);
    if (shared->counterCount != 0)
        std::memcpy(shared->counters, __start___sancov_cntrs, shared->counterCount);
    _exit(status & 0xff);
}

void noteSanitizerReport()
{
    if (inChild) {
        shared->sanitizerReport = 1;
        if (shared->counterCount != 0)
            std::memcpy(shared->counters, __start___sancov_cntrs, shared->counterCount);
    }
}

// Limits the memory the child can still map to `megabytes` beyond what it
// holds at the fork (the sanitizers reserve their shadow memory up front).
void limitMemory(unsigned long megabytes)
{
    unsigned long long dataKilobytes = 0;
    if (FILE* status = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, status) != nullptr)
            if (std::sscanf(line, "VmData: %llu kB", &dataKilobytes) == 1)
                break;
        std::fclose(status);
    }
    struct rlimit limit;
    limit.rlim_cur = limit.rlim_max = rlim_t(dataKilobytes * 1024 + ((unsigned long long)megabytes << 20));
    setrlimit(RLIMIT_DATA, &limit);
}

std::string childErrorText()
{
    std::string text;
    char buffer[4096];
    lseek(errorFile, 0, SEEK_SET);
    ssize_t n;
    while ((n = read(errorFile, buffer, sizeof buffer)) > 0)
        text.append(buffer, std::size_t(n));
    return text;
}

[[noreturn]] void fail(const char* what, const std::string& errorText)
{
    std::fprintf(stderr, "\n== fuzz input failed: %s\n== its standard error:\n%s\n", what, errorText.c_str());
    std::abort();
}

bool runsOutOfMemory(const std::string& errorText)
{
    return errorText.find("Out of memory: the input asks for more than this machine can hold.") !=
               std::string::npos ||
           errorText.find("allocator is out of memory") != std::string::npos ||
           errorText.find("out of memory: allocator") != std::string::npos;
}

} // namespace

// Every exit of the code under test comes here (the fuzz targets are linked
// with --wrap=exit): in a child it ends the child with that status.
extern "C" void __wrap_exit(int status)
{
    if (inChild)
        endChild(status);
    __real_exit(status);
}

void runInChild(const std::function<int()>& body, std::initializer_list<int> allowedStatuses,
                const ChildLimits& limits)
{
    setUpSharedRecord();
    shared->sanitizerReport = 0;
    std::memset(shared->counters, 0, shared->counterCount);
    if (ftruncate(errorFile, 0) != 0)
        std::abort();
    std::fflush(nullptr);

    const pid_t child = fork();
    if (child < 0) {
        std::perror("fork");
        std::abort();
    }
    if (child == 0) {
        inChild = true;
        __sanitizer_set_death_callback(noteSanitizerReport);
        const int nullFile = open("/dev/null", O_RDWR);
        dup2(nullFile, 0);
        dup2(nullFile, 1);
        lseek(errorFile, 0, SEEK_SET);
        dup2(errorFile, 2);
        signal(SIGALRM, SIG_DFL);
        alarm(limits.seconds);
        limitMemory(limits.megabytes);
        endChild(body());
    }

    int status = 0;
    while (waitpid(child, &status, 0) < 0)
        if (errno != EINTR) {
            std::perror("waitpid");
            std::abort();
        }
    // The child's coverage joins the parent's, as if the parent had run it.
    for (std::size_t i = 0; i < shared->counterCount; ++i)
        __start___sancov_cntrs[i] = std::max(__start___sancov_cntrs[i], shared->counters[i]);

    const std::string errorText = childErrorText();
    if (shared->sanitizerReport) {
        if (runsOutOfMemory(errorText))
            return;
        fail("a sanitizer report", errorText);
    }
    if (WIFSIGNALED(status)) {
        if (WTERMSIG(status) == SIGALRM) {
            if (limits.timeoutIsFailure)
                fail("the time cap was reached", errorText);
            return;
        }
        fail(strsignal(WTERMSIG(status)), errorText);
    }
    const int code = WEXITSTATUS(status);
    if (code == 99) {
        if (runsOutOfMemory(errorText))
            return;
        fail("an internal error", errorText);
    }
    if (std::find(allowedStatuses.begin(), allowedStatuses.end(), code) == allowedStatuses.end())
        fail(("exit status " + std::to_string(code)).c_str(), errorText);
}
