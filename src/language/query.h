// Query preparation, run once after parsing.
#pragma once

#include "representation/program.h"

// The reasoning mode, as far as queries are concerned.
enum class QueryMode { Plain, Brave, Cautious };

// Turns the query into what the reasoning mode needs: a ground query into
// integrity constraints (flagged as query constraints; their number is added
// to *addedConstraints), a non-ground brave or cautious query into a rule for
// the internal predicate "#query".  False, after a message on standard
// error, when the run cannot go on.
bool prepare_query(Program& program, QueryMode mode, int* addedConstraints);
