// Runs one fuzz input in a child process.
//
// The readers and the whole run keep their state in process-wide tables
// (names, predicates with their arities, ground atoms that are frozen after
// grounding) and end the process on some user errors, so every input gets a
// fresh copy of the process: the target forks, the child runs the input and
// ends, and the parent judges how it ended.  The child's coverage counters are
// copied into a shared page before it ends and merged into the parent's, so
// that libFuzzer still sees which new paths an input reached.
//
// A child ends well when it returns or exits with one of the statuses the
// caller allows, within its time cap (or, where the caller allows it, by
// being stopped at the cap: a whole run may legitimately take long).  Status
// 99 is allowed only for running out of memory, which the child meets at its
// memory cap.  Anything else (a signal, a sanitizer report, an
// internal error, an unexpected status) prints the child's standard error
// and aborts the parent, so libFuzzer keeps the input as a finding.
#pragma once

#include <functional>
#include <initializer_list>

struct ChildLimits {
    unsigned seconds = 10;          // time cap of one input
    unsigned long megabytes = 1024; // memory the child may allocate
    bool timeoutIsFailure = true;   // false: being stopped at the cap is fine
};

// Runs `body` in a child; its result is the child's exit status.  Aborts the
// process when the child did not end as described above.
void runInChild(const std::function<int()>& body, std::initializer_list<int> allowedStatuses,
                const ChildLimits& limits);
