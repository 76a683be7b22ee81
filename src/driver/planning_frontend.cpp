// The driver's side of the planning front-end.  The session's settings
// come from the options; the hooks hand the session what the phases of the
// run make, and a failed translation ends the run here.
#include "driver/planning_frontend.h"

#include <iostream>

#include "driver/exit.h"
#include "frontends/planning/planning.h"

using ostrel::planning::PlanningSession;
using ostrel::planning::PlanningSettings;

namespace {

// Both planning modes pass through here, and the frontend number shrinks to one flag:
// FRONTEND_PLANNING_C gives true, FRONTEND_PLANNING_K gives false. The -1 values of planLength,
// FPsoundcheck and FPcompletecheck go on unchanged, so the session must itself read them as "not
// given" or "none".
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

// The settings are built once, here; a later change to the options does not reach the session.
PlanningFrontEnd::PlanningFrontEnd(const Options& options)
    : FrontEnd(options),
      session(std::make_unique<PlanningSession>(planningSettings(options), stdin, std::cout))
{}

// Defined here, where planning.h is included: the header merely declares PlanningSession, and
// unique_ptr needs the complete type to delete it.
PlanningFrontEnd::~PlanningFrontEnd() = default;

bool PlanningFrontEnd::readOwnInput(const char* name, std::FILE* file, ReadingContext& reading)
{
    // False tells the caller that the file is not a planning file and has not been touched.
    if (!endsWith(name, ".plan"))
        return false;
    session->readPlanFile(file, reading);
    return true;
}

void PlanningFrontEnd::beforeGrounding(ReadingContext& reading)
{
    const ostrel::planning::PlanningOutcome outcome = session->translate(reading);
    // The message is printed first, because finish_and_exit ends the run with the status of the
    // outcome.
    if (!outcome.ok()) {
        std::cerr << outcome.message << std::endl;
        finish_and_exit(outcome.status, options.waitForReturn);
    }
}

bool PlanningFrontEnd::afterGrounding(GroundProgram& ground)
{
    return session->prepareGroundProgram(ground);
}

bool PlanningFrontEnd::checkCandidate(const SearchView& search, const AtomsByPredicate*,
                                      GINTERPRET* interpretation)
{
    return session->checkCandidate({search.options(), search.program()}, interpretation);
}

AnswerSetReply PlanningFrontEnd::answer(const SearchView* search, const AtomsByPredicate* facts,
                                        GINTERPRET* interpretation)
{
    // Without a search there are no search options or program to wrap and no printed answer sets,
    // hence null and 0. This test must stay ahead of the dereferences below.
    if (search == nullptr)
        return session->reportAnswerSet(nullptr, 0, facts, interpretation);
    // `plans` lives on the stack, so its address is good for the duration of this call.
    const ostrel::planning::PlanSearch plans{search->options(), search->program()};
    return session->reportAnswerSet(&plans, search->answerSetsPrinted(), facts, interpretation);
}

void PlanningFrontEnd::printStatistics(std::ostream& out) const
{
    if (options.frontend == FRONTEND_PLANNING_K && session->settings.secure())
        out << "Plan sec.checks/cache hits: " << session->planSecureCheckCount() << '/'
            << session->planCacheHitCount() << '\n';
}
