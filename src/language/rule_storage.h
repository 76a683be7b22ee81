// Storing rules and facts: the built-in preprocessing, the safety check, the
// EDB/IDB bookkeeping of the predicate table, and integer ranges.
#pragma once

#include <vector>

#include "language/parser_types.h"
#include "language/reading_context.h"

// Stores a copy of the rule or fact into the object being read of the
// reading's program (facts of EDB predicates into its EDB, everything else
// into its rule vector) after the built-in preprocessing and the safety check
// ("Rule is not safe", counted in the reading).  The caller keeps the rule;
// its head and body may have been changed in place, and the atom of a fact
// stored into the EDB is moved out of it.  Always ends the statement's
// variable numbering.
void add_rule(ReadingContext& reading, RULE& rule);

// Replaces, in place, every variable that a body equality fixes to a symbolic
// constant or an integer, wherever the replacement reaches every occurrence
// of the variable (direct arguments of the head and of the positive body
// literals, the guards and condition of positive aggregates).  When some
// occurrence lies out of reach (inside a function or list term, in a negative
// literal, in an extra term such as a weight), the equality is left as it is
// and the grounder tests it.
void preprocess_builtins(std::vector<ATOM>* head, CONJUNCTION& body,
                         const std::vector<const TERM*>& extraOccurrences = {});

// Replaces the target by the replacement in the positive literals of the body.
void replace_term_in_conjunction(CONJUNCTION& body, const TERM& replacement, const TERM& target);

// The facts NAME(low) ... NAME(high) (strongly negated when NEGATED); reports
// "integer range boundaries must be numeric constants" when a bound is not
// an integer.  The caller owns the vector.
std::vector<RULE>* make_integer_range(ReadingContext& reading, bool negated, const char* name,
                                      const TERM& low, const TERM& high);

// Frees a rule list of the parser.
void freeRuleList(std::vector<RULE>* rules);
