// The end of a run.
#pragma once

class AnswerOutput;

// Ends the process with `status`.  For status 0 it first prints the verdict
// the answers still owe (brave and cautious reasoning; `answers` may be null
// before they exist); with "-wait" it waits for one line on standard input.
// Standard output is flushed; when it could not be written, the run says so
// on standard error and a status 0 becomes 2 (exitImmediately).
[[noreturn]] void finish_and_exit(int status, bool waitForReturn, const AnswerOutput* answers = nullptr);
