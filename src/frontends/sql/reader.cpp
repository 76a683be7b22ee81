// Reading SQL input: one parse per file, with a translation state of its own,
// and the check of the views once all input is read.
#include <climits>
#include <map>

#include "frontends/sql/parser_interface.h"
#include "frontends/sql/sql_frontend.h"
#include "frontends/sql/translation.h"
#include "representation/atom.h"

namespace {

// Every file starts with empty schemas, and the first query of every file
// adds its rows to the same printed result; the later queries' results are
// numbered on over the files of the run (in the record).
SqlOutcome parseInput(ReadingContext& reading, SqlProgramRecord& record, FILE* file, const char* text, int size)
{
    SqlTranslation translation(record, reading);
    SqlParse parse{translation};
    parseSqlInput(parse, file, text, size);
    return translation.failure();
}

} // namespace

SqlOutcome readSqlFile(ReadingContext& reading, FILE* file, SqlProgramRecord& record)
{
    return parseInput(reading, record, file, nullptr, 0);
}

SqlOutcome readSqlText(ReadingContext& reading, const char* text, std::size_t size, SqlProgramRecord& record)
{
    if (size > static_cast<std::size_t>(INT_MAX) - 2)
        return {2, "SQL input too large\n"};
    return parseInput(reading, record, nullptr, text, static_cast<int>(size));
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
