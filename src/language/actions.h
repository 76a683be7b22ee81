// Semantic actions of the grammar: what each statement and term production
// does.  Pointers passed in are owned by the parser's stack unless a comment
// says the action takes them over.
#pragma once

#include <cstdint>
#include <vector>

#include "language/aggregate_checks.h"
#include "language/parser_types.h"
#include "language/rule_storage.h"
#include "language/term_actions.h"

// ---------------------------------------------------------------- statements
// A list of one rule with copies of the head and the body (either may be
// null); takes over and frees both.
std::vector<RULE>* make_rule_list(std::vector<ATOM>* head, CONJUNCTION* body);

// Stores each rule of the list through add_rule (a strict statement into the
// default object) and frees the list.
void store_rules(std::vector<RULE>* rules, bool strict);

// Takes over and frees the body (and the weight record).
void store_constraint(CONJUNCTION* body);
void store_weak_constraint(CONJUNCTION* body, WEIGHT_LEVEL* weightAndLevel);
void store_query(CONJUNCTION* body);

// The weight-format check of a weak constraint, then the record (null after a
// mismatch).  Missing parts are the weight 1000 and the level 1.  Takes over
// the terms.
WEIGHT_LEVEL* make_weight_level(int format, TERM* weight, TERM* level);
void free_weight_level(WEIGHT_LEVEL* weightAndLevel);

// The integer term of a weight scaled by 1000; the null term when the value
// does not fit 32 bits.
TERM* weight_term(std::int64_t scaledWeight);

// The integer value of a numeric level; a number too large for an integer
// becomes the largest integer, which the level check then refuses.
int level_value(std::int64_t number);

// The decimals of a weight as thousandths: "5" is 500, "05" is 50; more than
// three digits are truncated with a notice.
std::int64_t weight_fraction(const char* digits);

void maxint_statement(const TERM* value);
void define_numeric_constant(const char* name, int value);
void define_symbolic_constant(const char* name, const char* value);

// Opens an object declaration: interns its name, appends its record (which
// takes over the parent list) and makes it the current object.
void open_object(const char* name, std::vector<unsigned>* parents);

// --------------------------------------------------------------------- terms
TERM named_or_identifier_term(const char* text);
TERM anonymous_variable();
TERM number_term(int value);
TERM integer_term(int value);
TERM maxint_term();
void report_negated_term();
TERM function_term(const char* name, const std::vector<TERM>& arguments);
TERM list_of_elements(const std::vector<TERM>& elements);
TERM list_with_tail(const TERM& head, const TERM& tail);
TERM list_with_variable_tail(const TERM& head, const char* tailName);

// -------------------------------------------------------- atoms and literals
LITERAL* make_literal(ATOM* atom, bool negated);
void add_literal_once(CONJUNCTION& body, const LITERAL& literal);

// Built-in atoms from infix forms: op(a, b) and op(a, b, c).
ATOM* make_builtin_atom(BUILTIN_TYPE* builtin, const TERM& first, const TERM& second);
ATOM* make_builtin_atom(BUILTIN_TYPE* builtin, const TERM& first, const TERM& second, const TERM& third);
ATOM* make_int_atom(const std::vector<TERM>* argument);
ATOM* make_rand_atom(const std::vector<TERM>* argument);
ATOM* make_maxint_arithmetic_atom(BUILTIN_TYPE* builtin, const TERM& first, const TERM& second);

// The record of an aggregate expression keyword{terms : body}.
AGGREGATEPRED* make_aggregate_pred(unsigned kind, const std::vector<TERM>* terms, const CONJUNCTION* body);

// An aggregate literal from its written guards (null: not written); checks
// the upper guard, then the lower one.  Takes over and frees the guard terms
// and the record.
ATOM* make_aggregate_literal(TERM* lower, bool lowerInclusive, TERM* upper, bool upperInclusive,
                             AGGREGATEPRED* pred);

// ---------------------------------------------------------------- ODBC
// The text without its double quotes; reports the message when it is not a
// quoted string and keeps it unchanged.  Takes over the text.
char* unquote_odbc_text(char* text, const char* message);
void check_odbc_type_keyword(const char* word);
char* join_type_names(char* list, char* name);
void store_odbc_import(char* source, char* user, char* password, char* select, char* predicate, char* types);
void store_odbc_export(char* source, char* user, char* password, char* fourth, char* fifth, char* condition);
