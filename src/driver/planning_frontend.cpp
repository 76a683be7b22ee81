// The driver's side of the planning front-end.  The session's settings
// come from the options; the callbacks and hooks hand the session what the
// phases of the run make, and a failed translation ends the run here.
#include "driver/planning_frontend.h"

#include <iostream>

#include "driver/exit.h"
#include "frontends/planning/planning.h"

using ostrel::planning::PlanningSession;
using ostrel::planning::PlanningSettings;

namespace {

PlanningSettings planningSettings(const Options& options)
{
    PlanningSettings settings;
    settings.languageC = options.frontend == FRONTEND_PLANNING_C;
    settings.planMode = options.planMode;
    settings.planLength = options.planLength;
    settings.planMinActions = options.planMinActions;
    settings.planMaxActions = options.planMaxActions;
    settings.planCacheSize = options.planCacheSize;
    settings.FPcheck = options.FPcheck;
    settings.FPsoundcheck = options.FPsoundcheck;
    settings.FPcompletecheck = options.FPcompletecheck;
    settings.silent = options.silent;
    return settings;
}

} // namespace

PlanningFrontEnd::PlanningFrontEnd(const Options& options)
    : options(options),
      session(std::make_unique<PlanningSession>(planningSettings(options), stdin, std::cout))
{}

PlanningFrontEnd::~PlanningFrontEnd() = default;

void PlanningFrontEnd::readPlanFile(std::FILE* file, ReadingContext& reading)
{
    session->readPlanFile(file, reading);
}

void PlanningFrontEnd::hookUp(FrontEnd& frontEnd)
{
    PlanningSession& s = *session;
    frontEnd.answerSetCallback = [&s](MODEL_GENERATOR* generator, const AtomsByPredicate* facts,
                                      GINTERPRET* search) {
        return s.reportAnswerSet(generator, facts, search);
    };
    frontEnd.checkCallback = [&s](MODEL_GENERATOR* generator, const AtomsByPredicate* facts,
                                  GINTERPRET* search) { return s.checkCandidate(generator, facts, search); };
    const bool waitForReturn = options.waitForReturn;
    frontEnd.preGroundingHook = [&s, waitForReturn](ReadingContext& reading) {
        const ostrel::planning::PlanningOutcome outcome = s.translate(reading);
        if (!outcome.ok()) {
            std::cerr << outcome.message << std::endl;
            finish_and_exit(outcome.status, waitForReturn);
        }
    };
    frontEnd.postGroundingHook = [&s](GroundProgram& ground) { return s.prepareGroundProgram(ground); };
    frontEnd.planCheckCounts = [&s]() {
        return PlanCheckCounts{s.settings.secure(), s.planSecureCheckCount(), s.planCacheHitCount()};
    };
}
