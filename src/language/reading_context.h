// The reading context: everything one reading of the input keeps besides the
// program it fills.
//
// The driver makes one context for a run's program and hands it to every
// reader in turn (rule-language files and standard input, ".hyp", ".obs",
// ".plan" and ".sql" files), then to the front-ends that translate their
// problem into rule text afterwards (language/parser.h, parse_text).  The
// rule-language scanner and parser are reentrant and keep all their state
// here and in the program: two contexts over two programs can be read at
// the same time, and a reading leaves nothing behind but its program and the
// program-wide interning tables of names, terms and ground atoms.
//
// Which fields a statement may see from earlier ones: the named constants,
// the weight format of weak constraints, the largest integer and the current
// object carry over from statement to statement and from input to input; the
// variable numbering is cleared at the end of every statement.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "language/odbc.h"
#include "representation/dialect.h"
#include "representation/program.h"
#include "representation/term.h"

// What the reader takes from the command line.
struct ReaderSettings {
    const char* programPath = nullptr; // argv[0], printed in error lines under "-v"
    int verbose = 0;                   // "-v"
    // The earlier dialect knows no list terms, list built-ins or "#rand",
    // allows at most 60 variables in a statement and refuses a statement with
    // both an aggregate atom and a function term.
    ostrel::Dialect dialect = ostrel::Dialect::Current;
};

class ReadingContext {
public:
    // A reading that fills `program`; gives the program its default object
    // (record 0) when it has none.
    explicit ReadingContext(Program& program, const ReaderSettings& settings = {});
    ~ReadingContext();
    ReadingContext(const ReadingContext&) = delete;
    ReadingContext& operator=(const ReadingContext&) = delete;

    // Every statement the parser accepts goes into this program.
    Program& program;
    const ReaderSettings settings;

    // Where the error lines point.  The driver names each input and its
    // line; the scanners count the lines.  While `internalParserInvocation`
    // is set, the text being read is generated (see parse_error).
    const char* inputFileName = nullptr; // input being read; "" for standard input
    unsigned inputLineNumber = 0;        // line being read; 0 while opening a file
    bool internalParserInvocation = true;
    int parseErrors = 0; // parse errors counted so far

    // What carries over between statements.
    std::unordered_map<std::string, TERM> namedConstants; // "#const"
    int maxIntInInput = -1;                               // largest integer of the input, -1 none
    // The weight format of weak constraints: 0 until the first weak
    // constraint, then 1 (no brackets), 2 ([:level]), 3 ([weight:]) or
    // 4 ([weight:level]).
    int weightFormat = 0;
    unsigned currentObject = 0; // object whose statements are being read
    std::vector<ODBC_IMPORT> odbcImports;
    std::vector<ODBC_EXPORT> odbcExports;

    // The bookkeeping of the statement being read.
    unsigned ruleVariableCount = 0; // variables of the statement
    std::unordered_map<std::string, unsigned> variableIndexByName;
    bool statementHasAggregate = false;    // for the earlier dialect's check
    bool statementHasFunctionTerm = false; // likewise
    // An emptied rule list of an earlier statement, kept for the next one so
    // that a statement of one rule (a fact above all) allocates no list.
    std::unique_ptr<std::vector<RULE>> spareRuleList;

    bool earlierDialect() const { return settings.dialect == ostrel::Dialect::Earlier; }

    // Reports an error through parse_error (language/parse_error.h) and
    // counts it.
    void error(const std::string& message);

    // The rule-language scanner of this reading (an opaque handle of the
    // generated scanner), made at the first parse.  Its start condition and
    // buffer carry over from one input to the next.
    void* scanner() { return scannerState ? scannerState : makeScanner(); }

    // Set while a parse of this context runs (a second one would be nested).
    bool parseRunning = false;

private:
    void* makeScanner();

    void* scannerState = nullptr;
};
