// One planning run: the phases of the front-end in the order the driver
// calls them, the two callbacks of the search and the interactive
// questions.
#include <cstdio>
#include <ostream>

#include "frontends/planning/planning.h"
#include "representation/gatom.h"
#include "representation/ground_clauses.h"
#include "representation/standard_output.h"

namespace ostrel::planning {

PlanningSession::PlanningSession(PlanningSettings settings, std::FILE* answers, std::ostream& out)
    : settings(std::move(settings)), answers(answers), out(out)
{}

PlanningSession::~PlanningSession() = default;

void PlanningSession::readPlanFile(std::FILE* input, ReadingContext& reading)
{
    ostrel::planning::readPlanFile(input, {problem, settings, reading});
}

void PlanningSession::readPlanText(std::string_view text, ReadingContext& reading)
{
    ostrel::planning::readPlanText(text, {problem, settings, reading});
}

PlanningOutcome PlanningSession::translate(ReadingContext& reading)
{
    return translatePlanningProblem(problem, settings, reading);
}

bool PlanningSession::prepareGroundProgram(GroundProgram& groundProgram)
{
    ground = planPostGroundingHook(problem, settings, groundProgram.groundAtomCount,
                                   groundProgram.groundRules, groundProgram.groundConstraints);
    ground.constraintStages = std::move(groundProgram.constraintStages);
    secure = std::make_unique<SecureCheck>(ground, settings);
    const AtomsByPredicate& groundTrueAtoms = groundProgram.interpretation.trueAtoms;
    // A plan that fails in every course of events is no plan, whatever the
    // mode: as under optimistic planning, where the same statements are
    // constraints that grounding finds violated.
    return !groundTrueAtoms.contains(groundAtomByIndex[ground.absAtom]);
}

bool PlanningSession::isPlanSecure(const GINTERPRET& interpretation, int method, const PlanSearch& search)
{
    return secure->isPlanSecure(interpretation, search.program.rules, search.program.constraints, method,
                                search.options);
}

bool PlanningSession::checkCandidate(const PlanSearch& search, GINTERPRET* interpretation)
{
    if (!settings.secure() || !interpretation)
        return true;
    if (settings.FPsoundcheck >= 0 && isPlanSecure(*interpretation, settings.FPsoundcheck, search))
        return true;
    if (settings.FPcompletecheck >= 0 && isPlanSecure(*interpretation, settings.FPcompletecheck, search))
        return true;
    return isPlanSecure(*interpretation, settings.FPcheck, search);
}

bool PlanningSession::askYesNo(const char* question)
{
    out << '\n' << question;
    // The question waits for its answer on the same line.
    flushUnfinishedLine(out);
    // One line of at most 99 characters; a longer line leaves its rest for
    // the next question.
    char reply[100];
    if (std::fgets(reply, sizeof reply, answers) == nullptr)
        return false;
    return reply[0] == 'y';
}

AnswerSetReply PlanningSession::reportAnswerSet(const PlanSearch* search, unsigned plansPrinted,
                                                const AtomsByPredicate* facts, GINTERPRET* interpretation)
{
    if (!search || !interpretation) {
        printPlan(facts, nullptr, nullptr, false, false);
        return AnswerSetReply::Stop;
    }
    // A printed plan counts towards the model limit, which the search keeps.
    const bool printed = printPlan(facts, interpretation, search, plansPrinted != 0, problem.costsUsed);
    bool goOn = true;
    if (settings.interactive()) {
        if (!settings.secure() && askYesNo("Check whether that plan is secure (y/n)? "))
            out << (isPlanSecure(*interpretation, settings.FPcheck, *search) ? "The plan is secure."
                                                                             : "The plan is NOT secure.")
                << '\n';
        goOn = askYesNo("Search for other plans (y/n)? ");
    }
    if (printed)
        return goOn ? AnswerSetReply::Printed : AnswerSetReply::PrintedAndStop;
    return goOn ? AnswerSetReply::Continue : AnswerSetReply::Stop;
}

} // namespace ostrel::planning
