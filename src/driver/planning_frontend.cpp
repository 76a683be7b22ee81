// The driver's side of the planning front-end.  One planning session lives
// for the run; its settings come from the options, and what the statistics
// report reads of it (the planning mode, which "securePlan" may change, and
// the secure-check counters) is copied back into the driver's variables.
#include "driver/planning_frontend.h"

#include <iostream>
#include <memory>

#include "driver/exit.h"
#include "driver/options.h"
#include "driver/state.h"
#include "driver/statistics_report.h"
#include "frontends/planning/planning.h"

namespace {

using ostrel::planning::PlanningSession;
using ostrel::planning::PlanningSettings;

std::unique_ptr<PlanningSession> session;

PlanningSession& planning_session()
{
    if (!session) {
        PlanningSettings settings;
        settings.languageC = frontend == FRONTEND_PLANNING_C;
        settings.planMode = planMode;
        settings.planLength = planLength;
        settings.planMinActions = planMinActions;
        settings.planMaxActions = planMaxActions;
        settings.planCacheSize = planCacheSize;
        settings.FPcheck = FPcheck;
        settings.FPsoundcheck = FPsoundcheck;
        settings.FPcompletecheck = FPcompletecheck;
        settings.silent = silent;
        settings.heuristicList = &heuristicList;
        settings.combineHeuristicList = &combineHeuristicList;
        session = std::make_unique<PlanningSession>(settings, stdin, std::cout);
    }
    return *session;
}

void copy_counters()
{
    planSecureCheckCount = session->planSecureCheckCount();
    planCacheHitCount = session->planCacheHitCount();
}

void translate_planning_problem()
{
    PlanningSession& s = planning_session();
    auto outcome =
        s.translate({inputRules, inputConstraints, inputWeakConstraints, EDB, maxInt, maxIntInInput});
    if (!outcome.ok()) {
        std::cerr << outcome.message << std::endl;
        finish_and_exit(outcome.status);
    }
}

// A plan that grounding already shows to fail ends the run like a grounding
// without answer set.
void prepare_ground_planning_program()
{
    if (!planning_session().prepareGroundProgram(groundRules, groundConstraints, interpretation.trueAtoms)) {
        phaseTimers[TIMER_BEFORE_GENERATION].stop();
        if (statsLevel != 0)
            print_statistics(nullptr);
        finish_and_exit(0);
    }
}

bool plan_model_callback(MODEL_GENERATOR* generator, VATOMSET* facts, GINTERPRET* search)
{
    const bool goOn = session->reportAnswerSet(generator, facts, search);
    copy_counters();
    return goOn;
}

bool plan_check_callback(MODEL_GENERATOR* generator, VATOMSET* facts, GINTERPRET* search)
{
    const bool accepted = session->checkCandidate(generator, facts, search);
    copy_counters();
    return accepted;
}

} // namespace

void read_plan_file(std::FILE* file)
{
    PlanningSession& s = planning_session();
    s.readPlanFile(file, maxInt, maxIntInInput);
    planMode = s.settings.planMode;
}

void hook_up_planning(AnswerSetCallback& answerSetCallback, CheckCallback& checkCallback)
{
    planning_session();
    answerSetCallback = plan_model_callback;
    checkCallback = plan_check_callback;
    preGroundingHook = translate_planning_problem;
    postGroundingHook = prepare_ground_planning_program;
}
