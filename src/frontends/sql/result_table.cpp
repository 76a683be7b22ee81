// The result table: the rows of the first query's result predicate, one line
// per row in the atom order of the grounder's true atoms.  A value is followed
// by two tabs when it is an integer or a constant of at most 7 characters and
// by one tab otherwise, so short values line up in columns of 8:
//
//   alice\t\tsales\t\t
//   engineering\t5\t\t
#include <cstring>
#include <ostream>

#include "frontends/sql/sql_frontend.h"
#include "frontends/sql/translation.h"
#include "representation/atom.h"
#include "representation/term.h"

void printSqlResult(const SqlProgramRecord& record, const AtomsByPredicate& trueAtoms, std::ostream& out)
{
    const std::string& name = record.resultPredicate;
    if (name.empty())
        return;
    const auto [predicate, known] = predicateNames.find(name);
    if (!known)
        return;
    for (const ATOM& atom : trueAtoms[predicate]) {
        for (const TERM& value : atom.getArguments()) {
            value.printTo(out);
            const bool narrow =
                value.isInteger() || (value.isConstant() && std::strlen(value.getConstantName()) <= 7);
            out << (narrow ? "\t\t" : "\t");
        }
        out << '\n';
    }
}
