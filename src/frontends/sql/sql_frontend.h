// The SQL front-end as the driver sees it.
//
// A ".sql" file holds schema declarations and queries.  Reading it appends
// one rule per select to the program (language/rule_storage.h), so the
// queries are evaluated by the grounder like any other rules; the result of
// the first query is then printed as a table from the grounder's true atoms.
//
//   DATALOG SCHEMA emp(name, dept);
//   SELECT name FROM emp WHERE dept = 5;
//
// becomes  sql2dl__intern0(V0) :- emp(V0, 5).  and the table lists the names.
//
// Nothing here ends the process: a refusal comes back as an outcome with the
// lines to print on standard error and the exit status, for the driver to act
// on.  Syntax and lexical errors are reported on the spot and counted in the
// reading's `parseErrors`, like those of the rule language.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <iosfwd>
#include <map>
#include <string>

#include "language/reading_context.h"
#include "representation/atomset.h"
#include "representation/rule.h"

// What reading SQL input ended with: status 0 when the input was read (also
// after counted parse errors), otherwise the status the run must end with
// and the complete text to print on standard error first.
struct SqlOutcome {
    int status = 0;
    std::string message;

    bool failed() const { return status != 0; }
};

// What the SQL input of a run leaves beyond its rules, from the files to the
// end of the run: the name of the printed result (that of the first query of
// every file, empty before any SQL input), the number of the next result
// name for a later query of a file (numbered on across the files, so that
// the later queries of two files never share a result), and the number of
// rules given to each view's predicate (checked after all input).
struct SqlProgramRecord {
    std::string resultPredicate;
    std::uint32_t nextResultNumber = 1;
    std::map<std::string, std::size_t> viewRules;
};

// Reads one ".sql" file from its start to its end (or its first error), as
// an input of the reading: its rules go into the reading's program.
SqlOutcome readSqlFile(ReadingContext& reading, FILE* file, SqlProgramRecord& record);

// The same over a text in memory, which need not end in a line end or a
// zero byte (for tests and fuzzing).
SqlOutcome readSqlText(ReadingContext& reading, const char* text, std::size_t size, SqlProgramRecord& record);

// After all input is read: refuses a view whose predicate got rules or facts
// from the program as well (from a program file read after the SQL file),
// since the view would then mix its rows with the program's.
SqlOutcome checkSqlViews(const SqlProgramRecord& record, const RULES& rules);

// Prints the rows of the first query's result found among the true atoms,
// one line per row, each value followed by two tabs (integers, and constants
// of at most 7 characters) or one tab (anything longer).  Prints nothing when
// no SQL input was read.
void printSqlResult(const SqlProgramRecord& record, const AtomsByPredicate& trueAtoms, std::ostream& out);
