// The inputs of the diagnosis front-end and the reader of hypothesis (".hyp")
// and observation (".obs") files.
//
// A hypothesis file lists ground atoms that a diagnosis may assume, each
// optionally followed by a weight for minimum-cost diagnosis:
//     broken(pump).  leaks(valve, 2). [5]
// An observation file lists ground literals that were observed:
//     wet(floor).  not running(pump).
// Arguments are symbolic constants or integers; there are no variables.
//
// Every predicate met in these files becomes an IDB predicate at once, so
// that the encodings may put it in rule heads; its facts already in the EDB
// move into the rule vector as bodiless rules.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string_view>
#include <vector>

#include "language/reading_context.h"
#include "representation/atom.h"
#include "representation/atomset.h"
#include "representation/rule.h"

// One hypothesis: its atom and its weight (0 when written without one).
struct WEIGHTEDATOM {
    ATOM atom;
    int32_t weight = 0;
};

// The hypotheses and observations of all diagnosis files of a run, in
// reading order, duplicates included.
struct DiagnosisInput {
    std::vector<WEIGHTEDATOM> hypotheses;
    std::vector<LITERAL> observations;
};

// What the reader of one file fills and reads besides the two lists.
struct DiagnosisReadTarget {
    std::vector<WEIGHTEDATOM>& hypotheses;
    std::vector<LITERAL>& observations;
    RULES& rules;  // receives the facts of predicates that become IDB
    VATOMSET& edb; // loses those facts
};

// How the reader of one file is to read it.
struct DiagnosisReadSettings {
    bool readingObservations = false; // ".obs" file
    int diagnosisKind = 0;            // 3: hypotheses must carry weights
};

// How the reading of one file ended.  `result` is the parser's: 0 end of the
// file, 1 syntax error (the rest of the file is not read), 2 parser stack
// exhausted.  A fatal outcome (a weight where none is allowed, a missing
// weight, a predicate used with two arities) has been reported already and
// ends the run with `exitStatus`.
struct DiagnosisReadOutcome {
    int result = 0;
    bool fatal = false;
    int exitStatus = 0;
};

// Reads one hypothesis or observation file as an input of the reading.
// Errors are reported through parse_error with the reading's file name and
// line; the lines are counted in the reading.  Lexical and syntax errors
// count as parse errors and raise its parseErrors; larger integer arguments
// raise its maxIntInInput.  Never ends the process (except when memory runs
// out, and for the scanner's own failures to read, which end it with status
// 2).
DiagnosisReadOutcome parseDiagnosisFile(ReadingContext& reading, FILE* file,
                                        const DiagnosisReadSettings& settings,
                                        const DiagnosisReadTarget& target);

// The same over a text in memory.
DiagnosisReadOutcome parseDiagnosisText(ReadingContext& reading, std::string_view text,
                                        const DiagnosisReadSettings& settings,
                                        const DiagnosisReadTarget& target);

// Makes the atom's predicate IDB.  A predicate that was neither unknown nor
// IDB before gives up its facts: each fact in `edb`, in the set's order,
// becomes a bodiless rule appended to `rules`, and its set is emptied.
void makePredicateIDB(const ATOM& atom, RULES& rules, VATOMSET& edb);
