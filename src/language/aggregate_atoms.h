// Aggregate atoms and list terms as the parser builds them.
#pragma once

#include <vector>

#include "language/parser_types.h"
#include "language/reading_context.h"
#include "language/term_actions.h"

// The atom of an aggregate literal: the keyword's aggregate predicate with an
// AGGREGATEATOM holding the guards and a new function of the kind's class.
// "#any" and "#avg" are refused with "Unsupported aggregate predicate ..."
// and give a plain atom of the keyword.  Frees the record.
ATOM* make_aggregate_atom(ReadingContext& reading, const AGGREGATE_GUARD& lower, const AGGREGATE_GUARD& upper,
                          AGGREGATEPRED* pred);

// The interned list of the elements; with BAR the elements are head and
// tail.  A ground list with a list tail is flattened: [a|[b,c]] is [a,b,c].
TERM make_list_term(const std::vector<TERM>& elements, bool ground, bool bar);
