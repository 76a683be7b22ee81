// How a reasoning mode or front-end plugs into the phases of a run.
//
// Every run has one front-end: plain, brave or cautious reasoning, or the
// diagnosis, SQL or planning front-end.  `main` picks it from the options and
// then calls its hooks in the order of the phases, without knowing which one
// it is:
//
//   reading           readInputFile      (every input file, by its name)
//   before grounding  beforeGrounding    (rewrites or translates the program)
//   after grounding   afterGrounding     (may find that no answer set exists)
//   search            checkCandidate     (may reject a candidate)
//                     answer             (every answer set the search reports)
//   no search         answerWithoutSearch (the grounder's interpretation)
//   statistics        printStatistics    (lines of its own in "-stats++")
//
// The hooks of the search see it through a SearchView, which shows only what
// a front-end reads of the generator; `searchCallbacks` turns the hooks into
// the generator's callbacks.
#pragma once

#include <cstdio>
#include <iosfwd>

#include "driver/options.h"
#include "generator/model_generator.h"
#include "language/reading_context.h"
#include "representation/program.h"

// What a front-end may read of the search that reports an answer set or a
// candidate.
class SearchView {
public:
    explicit SearchView(const MODEL_GENERATOR& generator) : generator(generator) {}

    // The answer sets printed so far (they count towards "-n=").
    unsigned answerSetsPrinted() const { return generator.statistics().answerSetsPrinted; }
    // The ground program or the input has weak constraints.
    bool weakConstraints() const
    {
        return generator.hasWeakConstraints() || generator.inputHasWeakConstraints();
    }
    // The optimal cost is known: the answer sets reported from now on are
    // optimal.
    bool optimumKnown() const { return generator.optimumKnown(); }
    bool traceCosts() const { return generator.traceCosts(); }         // "-wctrace"
    bool costBoundGiven() const { return generator.costBoundGiven(); } // "-costbound="
    // The options the search runs with: a nested search of a front-end takes
    // its heuristic and model checker from them.
    const GeneratorOptions& options() const { return generator.options(); }
    // The ground program the search runs over, as it keeps it: a nested
    // search of a front-end makes its program from these clauses instead of
    // a copy of its own.
    const ostrel::generator::SearchProgram& program() const { return generator.program(); }

private:
    const MODEL_GENERATOR& generator;
};

class FrontEnd {
public:
    explicit FrontEnd(const Options& options) : options(options) {}
    virtual ~FrontEnd() = default;
    FrontEnd(const FrontEnd&) = delete;
    FrontEnd& operator=(const FrontEnd&) = delete;

    // Reads one input file (`name` is open as `file`) with the reader its
    // name asks for: the front-end's own files by its reader, hypothesis and
    // observation files whatever the front-end, the files of a front-end not
    // selected not at all (the run ends), every other file as rules.
    void readInputFile(const char* name, std::FILE* file, ReadingContext& reading);

    // Once all input is read, with the reading: its program, and its parser
    // for rule text the front-end generates.  A refusal ends the run.
    virtual void beforeGrounding(ReadingContext&) {}
    // With the ground program before the search; false when it shows that
    // there is no answer set.
    virtual bool afterGrounding(GroundProgram&) { return true; }

    // Whether the search asks checkCandidate about every candidate.
    virtual bool checksCandidates() const { return false; }
    // A candidate before the search accepts it; false rejects it.
    virtual bool checkCandidate(const SearchView&, const AtomsByPredicate*, GINTERPRET*) { return true; }
    // Whether the search reports its answer sets to `answer`; without, it
    // searches on its own and prints nothing.
    virtual bool answersDuringSearch() const { return true; }
    // One answer set: the atoms grounding made true and the search
    // interpretation.  `search` and `interpretation` are null when no search
    // ran (answerWithoutSearch).
    virtual AnswerSetReply answer(const SearchView* search, const AtomsByPredicate* facts,
                                  GINTERPRET* interpretation) = 0;
    // With no ground rule left, the grounder's interpretation is the answer
    // set; the cost is that of the weak constraints the facts violate.  By
    // default `answer` reports it, and standard output is looked at.
    virtual void answerWithoutSearch(const GroundProgram& ground, const COST& initialCost);

    // Lines of the front-end's own in the detailed statistics report.
    virtual void printStatistics(std::ostream&) const {}

protected:
    // Reads the file when it is one of the front-end's own; false when not.
    virtual bool readOwnInput(const char*, std::FILE*, ReadingContext&) { return false; }

    const Options& options;
};

// The generator's callbacks from the front-end's hooks (which must outlive
// them); a callback the front-end does not want stays empty.  After every
// answer set standard output is looked at: when it could not be written the
// run ends there (status 2) rather than searching on into a lost stream.
struct SearchCallbacks {
    AnswerSetCallback answerSetCallback;
    CheckCallback checkCallback;
};
SearchCallbacks searchCallbacks(FrontEnd& frontEnd);

// Whether `name` ends with `suffix`; false for a missing name.
bool endsWith(const char* name, const char* suffix);
