// Runs without a front-end: plain reasoning prints every answer set, brave
// and cautious reasoning ("-brave", "-cautious") answer the query.
#pragma once

#include "driver/answer_output.h"
#include "driver/front_end.h"

class ReasoningFrontEnd : public FrontEnd {
public:
    // `answers` and `program` must outlive the front-end.
    ReasoningFrontEnd(const Options& options, const Program& program, AnswerOutput& answers)
        : FrontEnd(options), program(program), answers(answers)
    {}

    AnswerSetReply answer(const SearchView* search, const AtomsByPredicate* facts,
                          GINTERPRET* interpretation) override;
    // Plain reasoning prints the grounder's interpretation as the one answer
    // set; when the input has weak constraints, with the cost of the facts,
    // and as the best model unless "-costbound=" was given.
    void answerWithoutSearch(const GroundProgram& ground, const COST& initialCost) override;

private:
    const Program& program;
    AnswerOutput& answers;
};
