// The driver's side of the planning front-end ("-FP...", "-FPc"): reading
// ".plan" files, the translation of the problem before grounding, the look
// at the ground program after it, the secure check of candidates, the plans
// and the counts of the secure checks.
#pragma once

#include <cstdio>
#include <memory>

#include "driver/front_end.h"

namespace ostrel::planning {
class PlanningSession;
}

// The planning problem of one run, from the ".plan" files to the plans.
class PlanningFrontEnd : public FrontEnd {
public:
    explicit PlanningFrontEnd(const Options& options);
    ~PlanningFrontEnd() override;

    // The translation of the problem into rules; a failure ends the run.
    void beforeGrounding(ReadingContext& reading) override;
    // False when grounding has already shown that no plan exists.
    bool afterGrounding(GroundProgram& ground) override;
    bool checksCandidates() const override { return true; }
    bool checkCandidate(const SearchView& search, const AtomsByPredicate* facts,
                        GINTERPRET* interpretation) override;
    AnswerSetReply answer(const SearchView* search, const AtomsByPredicate* facts,
                          GINTERPRET* interpretation) override;
    // Under language K with secure plans, the checks made and the verdicts
    // the plan cache gave.
    void printStatistics(std::ostream& out) const override;

protected:
    // A ".plan" file, read under the integer limit of the program read so
    // far.
    bool readOwnInput(const char* name, std::FILE* file, ReadingContext& reading) override;

private:
    std::unique_ptr<ostrel::planning::PlanningSession> session;
};
