// The planning front-end as the driver sees it: one session per run, which
// reads the ".plan" files, translates the problem before grounding, looks at
// the ground program after grounding, checks candidates for security and
// prints the plans.
//
//   reading        readPlanFile           (every ".plan" file, in order)
//   pre-grounding  translate              (the problem becomes rules)
//   post-grounding prepareGroundProgram   (atom maps, ":- $abs.", steps)
//   search         checkCandidate         (secure mode: secure plans only)
//                  reportAnswerSet        (prints the plan; interactive
//                                          questions)
//
// The search is seen only through its options and its ground program
// (PlanSearch): a nested search for the security of a plan takes its
// heuristic and model checker from the one and its clauses from the other.
#pragma once

#include <cstdio>
#include <iosfwd>
#include <memory>
#include <set>

#include "frontends/planning/ground_split.h"
#include "frontends/planning/plan_reader.h"
#include "frontends/planning/plan_types.h"
#include "frontends/planning/secure_check.h"
#include "frontends/planning/translation.h"
#include "generator/generator_options.h"

namespace ostrel::planning {

class PlanningSession {
public:
    // `answers` holds the replies of the interactive questions, which go
    // with the plans to `out`.
    PlanningSession(PlanningSettings settings, std::FILE* answers, std::ostream& out);
    ~PlanningSession();

    // Reads one ".plan" input as an input of the reading.
    void readPlanFile(std::FILE* input, ReadingContext& reading);
    void readPlanText(std::string_view text, ReadingContext& reading);

    // Translates the problem into rules of the reading's program.
    PlanningOutcome translate(ReadingContext& reading);

    // After grounding, with the ground-atom table frozen.  Appends the
    // constraint ":- $abs." to the ground constraints.  False when grounding
    // has already derived "$abs": then no plan exists.
    bool prepareGroundProgram(GroundProgram& groundProgram);

    // The check of a candidate of `search`: in secure mode only candidates
    // whose plan is secure are accepted.
    bool checkCandidate(const PlanSearch& search, GINTERPRET* interpretation);
    // One answer set of `search`, of which `plansPrinted` plans have been
    // printed: prints the plan and asks the interactive questions.  Without
    // a search (null), the plan comes from the facts alone.
    AnswerSetReply reportAnswerSet(const PlanSearch* search, unsigned plansPrinted,
                                   const AtomsByPredicate* facts, GINTERPRET* interpretation);

    // Prints one plan; false when it was printed before (secure mode).  The
    // labels of the check methods need the search that found the plan.
    bool printPlan(const AtomsByPredicate* facts, const GINTERPRET* interpretation, const PlanSearch* search,
                   bool printedBefore, bool withCost);

    PlanningProblem problem;
    PlanningSettings settings;

    unsigned planSecureCheckCount() const { return secure ? secure->planSecureCheckCount : 0; }
    unsigned planCacheHitCount() const { return secure ? secure->planCacheHitCount : 0; }

private:
    bool isPlanSecure(const GINTERPRET& interpretation, int method, const PlanSearch& search);
    // Reads one reply; true for a reply that begins with "y".  The end of
    // the input counts as "no".
    bool askYesNo(const char* question);

    std::FILE* answers;
    std::ostream& out;
    GroundPlanning ground;
    std::unique_ptr<SecureCheck> secure;
    std::set<PlanKey> printedSecurePlans;
};

} // namespace ostrel::planning
