#include "language/aggregate_atoms.h"

#include <string>

#include "driver/state.h"
#include "language/parse_error.h"
#include "language/term_helpers.h"

namespace {

const char* const aggregateKeywords[] = {"#any", "#avg", "#count", "#max", "#min", "#sum", "#times"};

AGGREGATEFUNCTION* new_function(const AGGREGATEPRED& pred)
{
    switch (pred.kind) {
    case 2: return new COUNTFUNCTION(pred);
    case 3: return new MAXFUNCTION(pred);
    case 4: return new MINFUNCTION(pred);
    case 5: return new SUMFUNCTION(pred);
    case 6: return new TIMESFUNCTION(pred);
    }
    return nullptr;
}

}  // namespace

ATOM* make_aggregate_atom(const AGGREGATE_GUARD& lower, const AGGREGATE_GUARD& upper,
                          AGGREGATEPRED* pred)
{
    const char* keyword = aggregateKeywords[pred->kind <= 6 ? pred->kind : 0];
    if (pred->kind == 0 || pred->kind == 1) {
        parse_error(std::string("Unsupported aggregate predicate ") + keyword);
        ++parseErrors;
        delete pred;
        return new ATOM(keyword, nullptr, PREDICATE_NAMES::TYPE(0));
    }
    AGGREGATEATOM aggregate;
    aggregate.function = new_function(*pred);
    aggregate.functionIndex = 0;
    aggregate.lowerGuard = lower.term;
    aggregate.lowerInclusive = lower.inclusive;
    aggregate.upperGuard = upper.term;
    aggregate.upperInclusive = upper.inclusive;
    aggregate.assignment = lower.term.isVariable() && upper.term.isVariable()
                           && lower.term.getVariable() == upper.term.getVariable()
                           && lower.inclusive == upper.inclusive;
    delete pred;
    return new_aggregate_atom(keyword, std::move(aggregate));
}

TERM make_list_term(const std::vector<TERM>& elements, bool ground, bool bar)
{
    if (ground && bar && elements.size() == 2 && elements[1].isComplex()) {
        std::vector<TERM> flat{elements[0]};
        for (const TERM& element : elements[1].getComplex().arguments)
            flat.push_back(element);
        return internList(std::move(flat), false, true);
    }
    return internList(std::vector<TERM>(elements), bar, ground);
}
