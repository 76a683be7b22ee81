// The driver's side of the diagnosis front-ends ("-FD...", "-FR..."): the
// hypothesis (".hyp") and observation (".obs") files, the encoding of the
// problem before grounding, and one printed diagnosis per answer set.
#pragma once

#include <cstdio>

#include "driver/front_end.h"
#include "frontends/diagnosis/diagnosis_input.h"

class DiagnosisFrontEnd : public FrontEnd {
public:
    explicit DiagnosisFrontEnd(const Options& options) : FrontEnd(options) {}

    // The diagnosis problem becomes part of the program; a problem the
    // encodings do not support ends the run.
    void beforeGrounding(ReadingContext& reading) override;
    AnswerSetReply answer(const SearchView* search, const AtomsByPredicate* facts,
                          GINTERPRET* interpretation) override;

protected:
    bool readOwnInput(const char* name, std::FILE* file, ReadingContext& reading) override;

private:
    DiagnosisInput diagnosis;
};

// Whether the file is a hypothesis or an observation file.
bool isDiagnosisFile(const char* name);

// Reads one hypothesis or observation file into `diagnosis`; a fatal error
// (reported already) ends the run.
void readDiagnosisFile(const Options& options, const char* name, std::FILE* file, ReadingContext& reading,
                       DiagnosisInput& diagnosis);
