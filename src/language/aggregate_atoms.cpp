/*
 * Builds aggregate atoms and list terms from parsed pieces; the aggregate record is freed on the
 * refused and the normal path alike, so callers must not touch it afterwards.
 */
#include "language/aggregate_atoms.h"

#include <string>

#include "language/parse_error.h"
#include "language/reading_context.h"
#include "language/term_helpers.h"

namespace {

// Indexed by the record's kind, so the order matters: kind 2 gives #count.
const char* const aggregateKeywords[] = {"#any", "#avg", "#count", "#max", "#min", "#sum", "#times"};

} // namespace

ATOM* make_aggregate_atom(ReadingContext& reading, const AGGREGATE_GUARD& lower, const AGGREGATE_GUARD& upper,
                          AGGREGATEPRED* pred)
{
    const char* keyword = aggregateKeywords[pred->kind <= 6 ? pred->kind : 0];
    if (pred->kind == 0 || pred->kind == 1) {
        reading.error(std::string("Unsupported aggregate predicate ") + keyword);
        delete pred;
        return new ATOM(keyword, nullptr, PREDICATE_NAMES::UNKNOWN);
    }
    AGGREGATEATOM aggregate;
    aggregate.function.reset(newAggregateFunction(*pred));
    aggregate.functionIndex = 0;
    aggregate.lowerGuard = lower.term;
    aggregate.lowerInclusive = lower.inclusive;
    aggregate.upperGuard = upper.term;
    aggregate.upperInclusive = upper.inclusive;
    if (!upper.written)
        aggregate.dropUpperGuard();
    // Guards Z and Z, both inclusive, make an assignment; Z and W, or 3 and 3, do not.
    aggregate.assignment = lower.term.isVariable() && upper.term.isVariable() &&
                           lower.term.getVariable() == upper.term.getVariable() &&
                           lower.inclusive == upper.inclusive;
    delete pred;
    ATOM* atom = new ATOM(keyword, nullptr, PREDICATE_NAMES::AGGREGATE);
    atom->setAggregate(&aggregate);
    return atom;
}

TERM make_list_term(const std::vector<TERM>& elements, bool ground, bool bar)
{
    // One level suffices when the tail was built here: in [a|[b|[c]]] the tail is already [b,c],
    // giving a, b, c.
    if (ground && bar && elements.size() == 2 && elements[1].isComplex()) {
        std::vector<TERM> flat{elements[0]};
        for (const TERM& element : elements[1].getComplex().arguments)
            flat.push_back(element);
        return TERM::complex(COMPLEX_TERM(COMPLEX_TERM::LIST, 0, std::move(flat), true));
    }
    // The 1 or 0 keeps [X|Y] distinct from [X,Y], which holds the same two elements.
    return TERM::complex(COMPLEX_TERM(COMPLEX_TERM::LIST, bar ? 1 : 0, elements, ground));
}
