// ODBC "#import" and "#export" directives.  This build has no database
// access: the parser collects the directives in the reading context
// (language/reading_context.h), the driver tells the user once that they are
// ignored, and the export step does nothing.
#pragma once

#include <string>
#include <vector>

// One "#import" directive: data source, user, password, query text,
// predicate name, type definition ("" when the directive has none).
struct ODBC_IMPORT {
    std::string texts[6];
};

// One "#export" or "#exportQueryResult" directive: data source, user,
// password, the directive's fifth and fourth arguments ("" as the fifth for
// "#exportQueryResult"), delete condition ("" when absent).
struct ODBC_EXPORT {
    std::string texts[6];

    void setVariables(const char* source, const char* user, const char* password, const char* fourth,
                      const char* fifth, const char* condition);
};

extern bool odbcExportPending; // the export step has not run yet

// Registers an "#import" directive in the list: it goes before the first one
// over the same data source, else at the end.
void addODBCImport(std::vector<ODBC_IMPORT>& imports, const char* source, const char* user,
                   const char* password, const char* select, const char* predicate, const char* types);

// The export step, run once with the first printed answer set: it has
// nothing to do in this build and only marks itself done.
void processODBCExports();

// The notices printed after parsing when directives were read; "-silent"
// leaves out the empty line after them.
void printOdbcNotices(const std::vector<ODBC_IMPORT>& imports, const std::vector<ODBC_EXPORT>& exports,
                      bool silent);
