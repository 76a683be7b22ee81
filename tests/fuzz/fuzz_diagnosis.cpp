// Fuzz target of the diagnosis reader: the input is read as one hypothesis or
// observation file into a fresh program, and what it stored is encoded as a
// diagnosis problem and printed.  The kind of file and of diagnosis follows
// from the input's length, so that a seed is read as it is and its mutations
// visit every kind: observations, hypotheses, hypotheses of single-error
// diagnosis, and weighted hypotheses of minimum-cost diagnosis.  Statuses:
// 0 (parse errors are counted, not fatal), 1 (a weight where none is allowed
// or a missing one, a predicate with two arities, a refused encoding) and 2
// (the scanner's resource failures).
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string_view>

#include "child_run.h"
#include "frontends/diagnosis/diagnosis_input.h"
#include "frontends/diagnosis/encodings.h"
#include "language/parser_state.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    runInChild(
        [&] {
            const unsigned kind = unsigned(size % 4);
            const bool observations = kind == 0;
            Program program;
            DiagnosisInput diagnosis;
            int maxIntInInput = 0;
            startReading(program, ReaderSettings{"ostrel", 0});
            internalParserInvocation = false;
            inputFileName = observations ? "fuzz.obs" : "fuzz.hyp";
            inputLineNumber = 1;
            const DiagnosisReadOutcome read = parseDiagnosisText(
                std::string_view(reinterpret_cast<const char*>(data), size),
                {observations, observations ? 0 : int(kind)},
                {diagnosis.hypotheses, diagnosis.observations, program.inputRules, program.EDB, maxIntInInput});
            stopReading();
            if (read.fatal)
                return read.exitStatus;
            const DiagnosisSettings settings{size % 8 < 4 ? DiagnosisMode::Abductive : DiagnosisMode::Reiter,
                                             observations ? DiagnosisKind::SubsetMinimal
                                                          : static_cast<DiagnosisKind>(kind)};
            const DiagnosisOutcome encoded =
                rewriteDiagnosisProblem({program.inputRules, program.inputConstraints, program.inputWeakConstraints,
                                         program.query.get(), program.stronglyNegatedPredicates},
                                        diagnosis.hypotheses, diagnosis.observations, settings);
            if (encoded.refused)
                return encoded.exitStatus;
            std::ostringstream out;
            for (const RULE& rule : program.inputRules)
                out << rule << '\n';
            for (const CONSTRAINT& constraint : program.inputConstraints)
                out << constraint << '\n';
            for (const WEAKCONSTRAINT& weak : program.inputWeakConstraints)
                out << weak << '\n';
            return 0;
        },
        {0, 1, 2}, ChildLimits{});
    return 0;
}
