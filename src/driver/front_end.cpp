// The parts of the front-end interface that all front-ends share: the choice
// of the reader by the input file's name, the trivial answer, and the
// generator's callbacks made from the hooks.
#include "driver/front_end.h"

#include <cstring>
#include <iostream>

#include "driver/diagnosis_frontend.h"
#include "driver/exit.h"
#include "language/parser.h"
#include "representation/errors.h"

// Picks the reader for each input file and ties a front-end's hooks to the search. Answer sets
// reach the `answer` hook either through the generator's callback or, when no search runs, through
// answerWithoutSearch; both paths then check standard output.
bool endsWith(const char* name, const char* suffix)
{
    if (name == nullptr)
        return false;
    std::size_t n = std::strlen(name), s = std::strlen(suffix);
    // The length test comes first because a shorter name would put the pointer before its start.
    // For "a.sql" and ".sql" the comparison starts at offset 1.
    return n >= s && std::strcmp(name + n - s, suffix) == 0;
}

void FrontEnd::readInputFile(const char* name, std::FILE* file, ReadingContext& reading)
{
    // The front-end must claim its files here: a ".sql" or ".plan" file left over ends the run
    // below.
    if (readOwnInput(name, file, reading))
        return;
    if (isDiagnosisFile(name)) {
        // Read whatever the front-end: their predicates still become IDB.
        DiagnosisInput unused;
        // The collected lists are dropped after this branch; only what the parser puts into
        // `reading` remains.
        readDiagnosisFile(options, name, file, reading, unused);
    } else if (endsWith(name, ".sql")) {
        std::cerr << "SQL frontend not selected." << std::endl;
        exitImmediately(1);
    } else if (endsWith(name, ".plan")) {
        std::cerr << "No planning frontend selected." << std::endl;
        exitImmediately(1);
    } else {
        parse_rule_input(reading, file);
    }
}

void FrontEnd::answerWithoutSearch(const GroundProgram& ground, const COST&)
{
    // The cost is ignored here, so a front-end that reports it has to override this method.
    answer(nullptr, &ground.interpretation.trueAtoms, nullptr);
    endIfOutputLost();
}

SearchCallbacks searchCallbacks(FrontEnd& frontEnd)
{
    SearchCallbacks callbacks;
    if (frontEnd.answersDuringSearch())
        callbacks.answerSetCallback = [&frontEnd](MODEL_GENERATOR* generator, const AtomsByPredicate* facts,
                                                  GINTERPRET* interpretation) {
            // The view lives only for this call, so the hook must not keep its address.
            const SearchView search(*generator);
            const AnswerSetReply reply = frontEnd.answer(&search, facts, interpretation);
            endIfOutputLost();
            return reply;
        };
    if (frontEnd.checksCandidates())
        callbacks.checkCallback = [&frontEnd](MODEL_GENERATOR* generator, const AtomsByPredicate* facts,
                                              GINTERPRET* interpretation) {
            return frontEnd.checkCandidate(SearchView(*generator), facts, interpretation);
        };
    return callbacks;
}
