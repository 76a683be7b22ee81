// Reading ".plan" files: the entry points of the plan scanner and parser.
//
// The driver names each ".plan" file in the reading context (its file name
// and line) and hands the files over in command-line order; declarations,
// statements and the goal accumulate in the problem, and the section state
// carries over from one file to the next.  Errors are printed through
// `parse_error` and counted in the reading's `parseErrors`; after a syntax
// error the rest of that input is skipped.  Nothing here ends the process,
// except the scanner's own resource failures (status 2).
#pragma once

#include <cstdio>
#include <string_view>

#include "frontends/planning/plan_types.h"
#include "language/reading_context.h"

namespace ostrel::planning {

// What the plan reader reads and updates besides the problem.
struct PlanReadContext {
    PlanningProblem& problem;
    PlanningSettings& settings; // "noConcurrency" and "securePlan" update it
    // The reading the files are inputs of: the integer limit of its program
    // (-1 unset), its error lines and counts, its largest number read.
    ReadingContext& reading;
};

// Reads one ".plan" input from an open file.
void readPlanFile(std::FILE* input, PlanReadContext context);
// The same over text in memory (for tests and fuzzing).
void readPlanText(std::string_view text, PlanReadContext context);

} // namespace ostrel::planning
