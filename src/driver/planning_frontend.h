// The driver's side of the planning front-end ("-FP...", "-FPc"): reading
// ".plan" files, and the hooks and callbacks of a planning run.
#pragma once

#include <cstdio>
#include <memory>

#include "driver/options.h"
#include "driver/state.h"
#include "language/reading_context.h"
#include "representation/program.h"

namespace ostrel::planning {
class PlanningSession;
}

// The planning problem of one run, from the ".plan" files to the plans.
class PlanningFrontEnd {
public:
    explicit PlanningFrontEnd(const Options& options);
    ~PlanningFrontEnd();
    PlanningFrontEnd(const PlanningFrontEnd&) = delete;
    PlanningFrontEnd& operator=(const PlanningFrontEnd&) = delete;

    // Reads one ".plan" file into the problem as an input of the reading,
    // under the integer limit of the program read so far.
    void readPlanFile(std::FILE* file, ReadingContext& reading);

    // Installs the callbacks and the hooks: the translation of the problem
    // before grounding (a failure ends the run), the look at the ground
    // program after it, and the counts of the secure checks.
    void hookUp(FrontEnd& frontEnd);

private:
    const Options& options;
    std::unique_ptr<ostrel::planning::PlanningSession> session;
};
