// The tables are rebuilt in place rather than cleared through members of
// their own: a run never empties them, so only the tests need this.
#include "fresh_tables.h"

#include <memory>

#include "representation/aggregate.h"
#include "representation/atom.h"
#include "representation/builtin.h"
#include "representation/gatom.h"
#include "representation/term.h"

namespace {

template <class Table>
void renew(Table& table)
{
    std::destroy_at(&table);
    std::construct_at(&table);
}

} // namespace

void resetProgramWideTables()
{
    deleteBuiltins();
    // The functions and sets are owned by the tables' keys; the vectors only
    // point to them.
    aggregateFunctionByIndex.clear();
    aggregateFunctionTable.clear();
    aggregateSetByIndex.clear();
    aggregateSetTable.clear();
    groundAggregateCount = 0;
    renew(groundAtomTable);
    groundAtomsFrozen = false;
    renew(predicateNames);
    renew(complexTermTable);
    renew(functionNames);
    renew(integerTable);
    renew(constantNames);
}
