// Reading SQL input: one parse per file, with a translation state of its own,
// and the check of the views once all input is read.
#include <climits>
#include <map>

#include "frontends/sql/parser_interface.h"
#include "frontends/sql/sql_frontend.h"
#include "frontends/sql/translation.h"
#include "representation/atom.h"

namespace {

// Every file starts with empty schemas and the result name counter at 0, so
// the first query of every file adds its rows to the same printed result.
SqlOutcome parseCurrentInput(SqlProgramRecord& record)
{
    SqlTranslation translation(record);
    sqlTranslation = &translation;
    sqlLexicalErrorSeen = false;
    sqlyyparse();
    sqlTranslation = nullptr;
    sqlyylex_destroy();
    return translation.failure();
}

} // namespace

SqlOutcome readSqlFile(FILE* file, SqlProgramRecord& record)
{
    sqlyyrestart(file);
    return parseCurrentInput(record);
}

SqlOutcome readSqlText(const char* text, std::size_t size, SqlProgramRecord& record)
{
    if (size > static_cast<std::size_t>(INT_MAX) - 2)
        return {2, "SQL input too large\n"};
    sqlyy_scan_bytes(text, static_cast<int>(size));
    return parseCurrentInput(record);
}

SqlOutcome checkSqlViews(const SqlProgramRecord& record, const RULES& rules)
{
    std::map<uint32_t, const std::string*> viewOf;
    for (const auto& [name, emitted] : record.viewRules) {
        const auto [predicate, known] = predicateNames.find(name);
        if (known)
            viewOf.emplace(predicate, &name);
    }
    if (viewOf.empty())
        return {};
    std::map<uint32_t, std::size_t> rulesOf;
    for (const RULE& rule : rules)
        for (const ATOM& atom : rule.getHead())
            if (viewOf.count(atom.getPredicate()) != 0)
                ++rulesOf[atom.getPredicate()];
    for (const auto& [predicate, name] : viewOf)
        if (rulesOf[predicate] > record.viewRules.at(*name))
            return {1, "Error: The view name '" + *name + "' is also defined by the program.\n"};
    return {};
}
