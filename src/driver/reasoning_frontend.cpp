// Plain, brave and cautious reasoning: the answer output prints the answer
// sets and collects the query's answers; only plain reasoning prints the
// grounder's interpretation itself when no search runs.
#include "driver/reasoning_frontend.h"

#include <iostream>

AnswerSetReply ReasoningFrontEnd::answer(const SearchView* search, const AtomsByPredicate* facts,
                                         GINTERPRET* interpretation)
{
    switch (options.frontend) {
    case FRONTEND_BRAVE:
        return answers.brave(search, facts, interpretation);
    case FRONTEND_CAUTIOUS:
        return answers.cautious(search, facts, interpretation);
    default:
        return answers.plain(*search, facts, interpretation);
    }
}

void ReasoningFrontEnd::answerWithoutSearch(const GroundProgram& ground, const COST& initialCost)
{
    if (options.frontend != FRONTEND_PLAIN) {
        FrontEnd::answerWithoutSearch(ground, initialCost);
        return;
    }
    const bool weak = !program.inputWeakConstraints.empty();
    // As in a search: "-costbound=" prints every answer set within the
    // bound, none of them as the best one.  (Facts beyond the bound ended
    // the run before.)
    if (weak && !options.costboundGiven)
        std::cout << "Best model: ";
    answers.printModel(std::cout, &ground.interpretation.trueAtoms, nullptr);
    std::cout << '\n';
    if (weak) {
        std::cout << "Cost ([Weight:Level]): ";
        if (ground.violatedWeakConstraints.empty())
            std::cout << "<0>";
        else
            printCost(std::cout, initialCost);
        std::cout << '\n';
    }
}
