/*
 * Stores the texts of ODBC directives in records and reports them on standard error, without
 * contacting a database. Texts are copied into strings, so the caller's buffers may go away
 * afterwards, but none may be null: an absent one is passed as "".
 */
#include "language/odbc.h"

#include <cstdio>
#include <cstring>

bool odbcExportPending = true;

void ODBC_EXPORT::setVariables(const char* source, const char* user, const char* password, const char* fourth,
                               const char* fifth, const char* condition)
{
    texts[0] = source;
    texts[1] = user;
    texts[2] = password;
    texts[3] = fourth;
    texts[4] = fifth;
    texts[5] = condition;
}

void addODBCImport(std::vector<ODBC_IMPORT>& imports, const char* source, const char* user,
                   const char* password, const char* select, const char* predicate, const char* types)
{
    // Stops at the first record over this source, or at the end. Reading sources A, B, A thus
    // gives A (second), A (first), B: within one source the newest comes first.
    auto position = imports.begin();
    while (position != imports.end() && std::strcmp(position->texts[0].c_str(), source) != 0)
        ++position;
    ODBC_IMPORT record{{source, user, password, select, predicate, types}};
    imports.insert(position, std::move(record));
}

void processODBCExports()
{
    odbcExportPending = false;
}

void printOdbcNotices(const std::vector<ODBC_IMPORT>& imports, const std::vector<ODBC_EXPORT>& exports,
                      bool silent)
{
    if (imports.empty() && exports.empty())
        return;
    std::fputs("This build of Ostrel does not support ODBC.\n", stderr);
    if (!imports.empty())
        std::fputs("Ignoring #import statements.\n", stderr);
    if (!exports.empty())
        std::fputs("Ignoring #export statements.\n", stderr);
    if (!silent)
        std::fputs("\n", stderr);
}
