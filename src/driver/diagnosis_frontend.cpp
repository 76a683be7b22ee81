// The driver's side of the diagnosis front-ends: the reading and the
// encodings come from the front-end's library, the refusals end the run
// here.
#include "driver/diagnosis_frontend.h"

#include <iostream>

#include "driver/exit.h"
#include "frontends/diagnosis/diagnosis_output.h"
#include "frontends/diagnosis/encodings.h"

// Collects hypotheses and observations while the input is read, has them encoded into the program
// before grounding, and prints from the same hypotheses at each answer set. The DiagnosisInput
// member carries them from hook to hook, so every file must be read before beforeGrounding runs.
// The name test and the reader stand outside the class because FrontEnd::readInputFile uses them
// for other front-ends too.
bool isDiagnosisFile(const char* name)
{
    return endsWith(name, ".hyp") || endsWith(name, ".obs");
}

void readDiagnosisFile(const Options& options, const char* name, std::FILE* file, ReadingContext& reading,
                       DiagnosisInput& diagnosis)
{
    Program& program = reading.program;
    // The parser gets the program's rules and EDB along with the two diagnosis lists.
    const DiagnosisReadOutcome outcome =
        parseDiagnosisFile(reading, file, {endsWith(name, ".obs"), options.diagnosisKind},
                           {diagnosis.hypotheses, diagnosis.observations, program.inputRules, program.EDB});
    if (outcome.fatal)
        exitImmediately(outcome.exitStatus);
}

bool DiagnosisFrontEnd::readOwnInput(const char* name, std::FILE* file, ReadingContext& reading)
{
    if (!isDiagnosisFile(name))
        return false;
    // True tells readInputFile that the file is consumed; false lets it go on to the other
    // readers.
    readDiagnosisFile(options, name, file, reading, diagnosis);
    return true;
}

void DiagnosisFrontEnd::beforeGrounding(ReadingContext& reading)
{
    Program& program = reading.program;
    // Every front-end but Reiter's counts as abductive here. The cast needs DiagnosisKind to
    // number its values as the option pass does: "-FRmin" arrives as Reiter with kind 1.
    const DiagnosisSettings settings{options.frontend == FRONTEND_REITER_DIAGNOSIS ? DiagnosisMode::Reiter
                                                                                   : DiagnosisMode::Abductive,
                                     static_cast<DiagnosisKind>(options.diagnosisKind)};
    const DiagnosisOutcome outcome =
        rewriteDiagnosisProblem({program.inputRules, program.inputConstraints, program.inputWeakConstraints,
                                 program.query.get(), program.stronglyNegatedPredicates},
                                diagnosis.hypotheses, diagnosis.observations, settings);
    if (outcome.refused) {
        // Flushed first so that output already written comes before the message when both streams
        // share a terminal.
        std::cout.flush();
        std::cerr << outcome.message << std::endl;
        exitImmediately(outcome.exitStatus);
    }
}

AnswerSetReply DiagnosisFrontEnd::answer(const SearchView*, const AtomsByPredicate* facts,
                                         GINTERPRET* interpretation)
{
    // Every diagnosis printed counts towards the model limit.
    printDiagnosis(std::cout, diagnosis.hypotheses, facts, interpretation, options.silent);
    return AnswerSetReply::Printed;
}
