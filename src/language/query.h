// Query preparation, run once after parsing.
#pragma once

// Turns the query into what the reasoning mode needs: a ground query into
// integrity constraints (flagged as query constraints; their number is added
// to *addedConstraints), a non-ground brave or cautious query into a rule for
// the internal predicate "#query"; under weak constraints also a ground
// brave or cautious query becomes the rule #query :- query.  False, after a message on standard
// error, when the run cannot go on.
bool prepare_query(int* addedConstraints);
