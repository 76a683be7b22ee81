// Printing answer sets: the text of one answer set, the cost line, and the
// answers of plain, brave and cautious reasoning for every answer set the
// model generator accepts.
#pragma once

#include <iosfwd>
#include <vector>

#include "driver/options.h"
#include "driver/front_end.h"
#include "representation/output_settings.h"
#include "representation/program.h"

// "<[2:1],[1.050:2]>" for the sums 2000 and 1050 at levels 1 and 2; "<0>"
// without levels.
void printCost(std::ostream& out, const COST& cost);

// The answers of a run as they are found, and the verdict of a brave or
// cautious query that the end of the run still owes.
class AnswerOutput {
public:
    AnswerOutput(const Options& options, const Program& program, const OutputSettings& output)
        : options(options), program(program), output(output)
    {}

    // The true atoms of the grounder's interpretation, once grounding ran:
    // the answers of a non-ground query among them are printed at the end.
    void setGroundFacts(const AtomsByPredicate* facts) { groundFacts = facts; }

    // "{", the atoms fit for output joined by ", ", "}": the EDB facts
    // (unless "-nofacts"), the given facts, then the true atoms of the
    // search interpretation.  The first answer set printed also runs the
    // ODBC export step.
    void printModel(std::ostream& out, const AtomsByPredicate* facts, const GINTERPRET* search) const;

    // One answer set under plain, brave and cautious reasoning.  The search
    // is null when the driver reports the grounder's interpretation itself
    // (brave and cautious only).
    AnswerSetReply plain(const SearchView& generator, const AtomsByPredicate* facts, GINTERPRET* search);
    AnswerSetReply brave(const SearchView* generator, const AtomsByPredicate* facts, GINTERPRET* search);
    AnswerSetReply cautious(const SearchView* generator, const AtomsByPredicate* facts, GINTERPRET* search);

    // Brave and cautious reasoning owe a verdict when the search found no
    // answer set that decided it: a ground query is then bravely false or
    // cautiously true; a non-ground query has the answers collected so far.
    void printPendingVerdict(std::ostream& out) const;

private:
    AnswerSetReply groundVerdict(const AtomsByPredicate* facts, GINTERPRET* search, const char* verdict,
                                 bool emptyLineAfter);

    const Options& options;
    const Program& program;
    const OutputSettings& output;
    const AtomsByPredicate* groundFacts = nullptr;
    bool answerPrinted = false; // a brave or cautious verdict has been printed
    // The answers of a non-ground query: one mark per ground atom (1
    // marked), created by the callback that receives the first answer set.
    std::vector<unsigned char> queryTupleStore;
    bool queryTuplesCollected = false;
};

// The answers of a non-ground query, one line each (the arguments of a
// "#query" atom joined by ", "): first those among the facts, then the
// ground "#query" atoms marked in the store.
void print_query_answers(std::ostream& out, const AtomsByPredicate& facts,
                         const std::vector<unsigned char>& store);
