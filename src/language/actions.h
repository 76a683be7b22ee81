// Semantic actions of the grammar: what each statement and term production
// does to the reading's program and state (language/reading_context.h).
// Pointers passed in are owned by the parser's stack unless a comment says
// the action takes them over.
#pragma once

#include <cstdint>
#include <vector>

#include "language/aggregate_checks.h"
#include "language/parser_types.h"
#include "language/reading_context.h"
#include "language/rule_storage.h"
#include "language/term_actions.h"

// ---------------------------------------------------------------- statements
// A list of one rule made of the head and the body (null: none); takes over
// both.
std::vector<RULE>* makeRuleList(ReadingContext& reading, DISJUNCTION* head, CONJUNCTION* body);

// Stores each rule of the list through add_rule (a strict statement into the
// default object) and frees the list or keeps it, emptied, for the next
// statement.
void storeRules(ReadingContext& reading, std::vector<RULE>* rules, bool strict);

// Takes over and frees the body (and the weight record).
void storeConstraint(ReadingContext& reading, CONJUNCTION* body);
void storeWeakConstraint(ReadingContext& reading, CONJUNCTION* body, WEIGHT_LEVEL* weightAndLevel);
void storeQuery(ReadingContext& reading, CONJUNCTION* body);

// The weight-format check of a weak constraint, then the record (null after a
// mismatch).  Missing parts (null) are the weight 1000 and the level 1.
WEIGHT_LEVEL* makeWeightLevel(ReadingContext& reading, int format, const TERM* weight, const TERM* level);
void freeWeightLevel(WEIGHT_LEVEL* weightAndLevel);

// The integer term of a weight scaled by 1000; the null term when the value
// does not fit 32 bits.
TERM weightTerm(std::int64_t scaledWeight);

// The integer value of a numeric level; a number too large for an integer
// becomes the largest integer, which the level check then refuses.
int levelValue(std::int64_t number);

// The decimals of a weight as thousandths: "5" is 500, "05" is 50; more than
// three digits are truncated with a notice.
std::int64_t weightFraction(ReadingContext& reading, const char* digits);

void maxintStatement(ReadingContext& reading, const TERM& value);
void defineNumericConstant(ReadingContext& reading, const char* name, int value);
void defineSymbolicConstant(ReadingContext& reading, const char* name, const char* value);

// Opens an object declaration: interns its name, appends its record (which
// takes over the parent list) and makes it the current object.
void openObject(ReadingContext& reading, const char* name, std::vector<unsigned>* parents);

// --------------------------------------------------------------------- terms
TERM namedOrIdentifierTerm(ReadingContext& reading, const char* text);
TERM anonymousVariable(ReadingContext& reading);
TERM numberTerm(ReadingContext& reading, int value);
TERM integerConstantTerm(int value);
TERM maxintTerm(ReadingContext& reading);
void reportNegatedTerm(ReadingContext& reading);
TERM functionTerm(ReadingContext& reading, const char* name, const std::vector<TERM>& arguments);
TERM listOfElements(const std::vector<TERM>& elements);
TERM listWithTail(const TERM& head, const TERM& tail);
TERM listWithVariableTail(ReadingContext& reading, const TERM& head, const char* tailName);

// -------------------------------------------------------- atoms and literals
LITERAL* makeLiteral(ATOM* atom, bool negated);
void addLiteralOnce(BODY_LITERALS& body, LITERAL&& literal);
// The body of the literals read, positive literals first; takes over and
// frees them.
CONJUNCTION* finishBody(BODY_LITERALS* literals);

// Built-in atoms from infix forms: op(a, b) and op(a, b, c).
ATOM* make_builtin_atom(BUILTIN_TYPE* builtin, const TERM& first, const TERM& second);
ATOM* make_builtin_atom(BUILTIN_TYPE* builtin, const TERM& first, const TERM& second, const TERM& third);
ATOM* makeIntAtom(ReadingContext& reading, const std::vector<TERM>* argument);
ATOM* makeRandAtom(ReadingContext& reading, const std::vector<TERM>* argument);
ATOM* makeMaxintArithmeticAtom(ReadingContext& reading, BUILTIN_TYPE* builtin, const TERM& first,
                               const TERM& second);

// The record of an aggregate expression keyword{terms : body}.
AGGREGATEPRED* makeAggregatePred(ReadingContext& reading, unsigned kind, const std::vector<TERM>* terms,
                                 const CONJUNCTION* body);

// An aggregate literal from its written guards (null: not written); checks
// the upper guard, then the lower one.  Takes over and frees the record.
ATOM* makeAggregateLiteral(ReadingContext& reading, const TERM* lower, bool lowerInclusive, const TERM* upper,
                           bool upperInclusive, AGGREGATEPRED* pred);

// ---------------------------------------------------------------- ODBC
// The text without its double quotes; reports the message when it is not a
// quoted string and keeps it unchanged.  Takes over the text.
char* unquoteOdbcText(ReadingContext& reading, char* text, const char* message);
void checkOdbcTypeKeyword(ReadingContext& reading, const char* word);
char* joinTypeNames(char* list, char* name);
void storeOdbcImport(ReadingContext& reading, char* source, char* user, char* password, char* select,
                     char* predicate, char* types);
void storeOdbcExport(ReadingContext& reading, char* source, char* user, char* password, char* fourth,
                     char* fifth, char* condition);
