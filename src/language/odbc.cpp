#include "language/odbc.h"

#include <cstdio>
#include <cstring>

std::vector<ODBC_EXPORT> odbcExports;
std::vector<ODBC_IMPORT> odbcImports;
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

void addODBCImport(const char* source, const char* user, const char* password, const char* select,
                   const char* predicate, const char* types)
{
    auto position = odbcImports.begin();
    while (position != odbcImports.end() && std::strcmp(position->texts[0].c_str(), source) != 0)
        ++position;
    ODBC_IMPORT record{{source, user, password, select, predicate, types}};
    odbcImports.insert(position, std::move(record));
}

void processODBCExports()
{
    odbcExportPending = false;
}

void printOdbcNotices(bool silent)
{
    if (odbcImports.empty() && odbcExports.empty())
        return;
    std::fputs("This build of Ostrel does not support ODBC.\n", stderr);
    if (!odbcImports.empty())
        std::fputs("Ignoring #import statements.\n", stderr);
    if (!odbcExports.empty())
        std::fputs("Ignoring #export statements.\n", stderr);
    if (!silent)
        std::fputs("\n", stderr);
}
