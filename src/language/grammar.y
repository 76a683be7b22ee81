/*
 * LALR(1) grammar of the rule language.
 *
 * The parser is pure: it keeps its state on its own stack and in the reading
 * context it is given (language/reading_context.h), and builds the context's
 * program straight away: each statement is stored by its action as soon as
 * its last token has been read.  Values that are objects are owned by their stack entry until an
 * action moves them into a bigger structure or a container; the %destructor
 * declarations free whatever a syntax error leaves on the stack.
 *
 * Error recovery: the only error production is `program: error`.  After a
 * syntax error the parser discards tokens until one can begin a statement;
 * each recovery step counts one parse error.
 *
 * The one shift/reduce conflict is intended: after the "." that ends the body
 * of a weak constraint a "[" always starts its weight and level.
 */

%code requires {
#include <cstdint>
#include <vector>
#include "language/parser_types.h"
class ReadingContext;
}

%code {
#include <cstdlib>
#include <cstring>
#include "language/actions.h"
#include "language/parse_error.h"
#include "language/reading_context.h"
#include "language/rule_scanner.h"
#include "language/statement_limits.h"
#include "representation/c_allocation.h"

// The parser's stack grows through the C allocator: running out of memory
// there ends the run as any other allocation does.  "memory exhausted" is
// then left for a stack deeper than its limit.
#define YYMALLOC checkedMalloc
#define YYFREE std::free

namespace {

int yylex(YYSTYPE* value, ReadingContext& reading)
{
    return nextRuleToken(value, reading);
}

void yyerror(ReadingContext& reading, const char* message)
{
    parse_error(reading, message);
    // A program nested deeper than the parser stack would otherwise end the
    // parse silently and let the run go on with a truncated program.  The
    // rest of the input is dropped, so that the next input starts afresh.
    if (std::strcmp(message, "memory exhausted") == 0) {
        ++reading.parseErrors;
        discardRuleInput(reading);
    }
}

}  // namespace
}

%define api.pure full
%param {ReadingContext& reading}

%union {
    char* text;
    NUMBER_TEXT digits;
    std::int64_t number;
    TERM_VALUE term;
    std::vector<TERM>* terms;
    ATOM* atom;
    LITERAL* literal;
    CONJUNCTION* body;
    BODY_LITERALS* bodyLiterals;
    DISJUNCTION* head;
    std::vector<RULE>* rules;
    WEIGHT_LEVEL* weightLevel;
    BUILTIN_TYPE* builtin;
    unsigned aggregateKind;
    AGGREGATEPRED* aggregate;
    std::vector<unsigned>* objectList;
}

%token <text> IDENTIFIER 258
%token <digits> NUMBER 259
%token LEXICAL_ERROR 260 LINE_END 261
%token COMMA 262 "," DOT 263 "." COLON 264 ":" SEMICOLON 265 ";"
%token EXCLAMATION 266 "!" PLUS 267 "+" ASTERISK 268 "*" SLASH 269 "/"
%token MINUS 270 "-" EQUALS 271 "=" VERTICAL_BAR 272 "|" V_DISJUNCTION 273 "v"
%token RULE_ARROW 274 ":-" WEAK_ARROW 275 ":~" UNDERSCORE 276 "_"
%token LEFT_PAREN 277 "(" RIGHT_PAREN 278 ")" LEFT_BRACKET 279 "[" RIGHT_BRACKET 280 "]"
%token LEFT_BRACE 281 "{" RIGHT_BRACE 282 "}"
%token EQ_OP 283 "==" NE_OP 284 "<>" LT_OP 285 "<" GT_OP 286 ">" LE_OP 287 "<=" GE_OP 288 ">="
%token KW_INT 289 "#int" KW_PREC 290 "#prec" KW_SUCC 291 "#succ" KW_MOD 292 "#mod"
%token KW_ABSDIFF 293 "#absdiff" KW_RAND 294 "#rand"
%token KW_ANY 295 "#any" KW_AVG 296 "#avg" KW_COUNT 297 "#count" KW_MAX 298 "#max"
%token KW_MIN 299 "#min" KW_SUM 300 "#sum" KW_TIMES 301 "#times"
%token KW_MEMBER 302 "#member" KW_LAST 303 "#last" KW_LENGTH 304 "#length"
%token KW_APPEND 305 "#append" KW_INSNTH 306 "#insnth" KW_GETNTH 307 "#getnth"
%token KW_DELNTH 308 "#delnth" KW_INSLAST 309 "#insLast" KW_REVERSE 310 "#reverse"
%token KW_SUBLIST 311 "#subList" KW_HEAD 312 "#head" KW_TAIL 313 "#tail"
%token KW_FLATTEN 314 "#flatten"
%token KW_NOT 315 "not" TILDE 316 "~" KW_MAXINT 317 "#maxint" KW_CONST 318 "#const"
%token QUESTION_MARK 319 "?"
%token KW_IMPORT 320 "#import" KW_EXPORT 321 "#export"
%token KW_EXPORT_QUERY_RESULT 322 "#exportQueryResult"

%type <text> identifier object_name odbc_user odbc_password odbc_select
%type <text> export_delete_part import_type_part type_list
%type <number> unsigned_number decimal_number
%type <term> term simple_term number maxint_constant function_term list_term
%type <term> weight level maxint_assignment
%type <terms> term_list arguments_1 arguments_2 arguments_3 arguments_4
%type <atom> atom propositional_atom builtin_atom list_builtin_atom aggregate_literal
%type <literal> literal
%type <body> body
%type <bodyLiterals> body_literals
%type <head> head
%type <rules> head_and_body rule_statement strict_rule_statement
%type <weightLevel> weight_and_level
%type <builtin> comparison_operator arithmetic_operator
%type <builtin> two_argument_list_builtin three_argument_list_builtin
%type <aggregateKind> aggregate_function
%type <aggregate> aggregate_atom
%type <objectList> parent_part parent_list

%destructor { std::free($$); } <text>
%destructor { delete $$; } <terms> <atom> <literal> <body> <bodyLiterals> <head> <builtin> <aggregate> <objectList>
%destructor { freeRuleList($$); } <rules>
%destructor { freeWeightLevel($$); } <weightLevel>

%expect 1
%start program

%%

disjunction_symbol
    : "v"
    | "|"
    | ";"
    ;

body_comma
    : ","
    ;

term_comma
    : ","
    ;

parent_comma
    : ","
    ;

program
    : %empty
    | program statement
    | error                                { ++reading.parseErrors; }
    ;

statement
    : odbc_directive LINE_END
    | object_declaration
    | clause
    | query_statement
    | constant_definition
    | maxint_assignment "."                { maxintStatement(reading, $1); }
    ;

object_clauses
    : %empty
    | object_clauses clause
    ;

object_start
    : %empty                               { openObject(reading, $<text>-1, $<objectList>0);
                                             $<objectList>0 = nullptr; }
    ;

object_declaration
    : object_name parent_part object_start "{" object_clauses "}"
                                           { reading.currentObject = 0; std::free($1);
                                             (void)$2;  // taken over by object_start
                                           }
    ;

parent_part
    : %empty                               { $$ = nullptr; }
    | ":" parent_list                      { $$ = $2; }
    ;

object_name
    : identifier
    ;

parent_list
    : object_name                          { $$ = new std::vector<unsigned>;
                                             resolve_object_ids(reading, *$$, $1); std::free($1); }
    | parent_list parent_comma object_name { $$ = $1; resolve_object_ids(reading, *$$, $3); std::free($3); }
    ;

clause
    : rule_statement                       { storeRules(reading, $1, false); endStatementChecks(reading); }
    | strict_rule_statement                { storeRules(reading, $1, true); endStatementChecks(reading); }
    | constraint                           { endStatementChecks(reading); }
    | weak_constraint                      { endStatementChecks(reading); }
    ;

maxint_assignment
    : "#maxint" "=" term                   { $$ = $3; }
    ;

odbc_directive
    : import_directive
    | export_directive
    ;

import_directive
    : "#import" "(" IDENTIFIER "," odbc_user "," odbc_password "," odbc_select ","
      IDENTIFIER import_type_part ")" "."
                                           { storeOdbcImport(reading, $3, $5, $7, $9, $11, $12); }
    ;

import_type_part
    : %empty                               { $$ = checkedStrdup(""); }
    | "," IDENTIFIER ":" type_list         { checkOdbcTypeKeyword(reading, $2); std::free($2); $$ = $4; }
    ;

type_list
    : IDENTIFIER
    | type_list "," IDENTIFIER             { $$ = joinTypeNames($1, $3); }
    ;

export_directive
    : "#export" "(" IDENTIFIER "," odbc_user "," odbc_password "," IDENTIFIER ","
      IDENTIFIER export_delete_part ")" "."
                                           { storeOdbcExport(reading, $3, $5, $7, $11, $9, $12); }
    | "#exportQueryResult" "(" IDENTIFIER "," odbc_user "," odbc_password "," IDENTIFIER
      export_delete_part ")" "."
                                           { storeOdbcExport(reading, $3, $5, $7, $9, checkedStrdup(""), $10); }
    ;

odbc_user
    : IDENTIFIER                           { $$ = unquoteOdbcText(reading, $1, "user string must be enclosed by double quotes"); }
    ;

odbc_password
    : IDENTIFIER                           { $$ = unquoteOdbcText(reading, $1, "password string must be enclosed by double quotes"); }
    ;

odbc_select
    : IDENTIFIER                           { $$ = unquoteOdbcText(reading, $1, "select string must be enclosed by double quotes"); }
    ;

export_delete_part
    : %empty                               { $$ = checkedStrdup(""); }
    | "," IDENTIFIER                       { $$ = unquoteOdbcText(reading, $2, "delete condition must be enclosed by double quotes"); }
    ;

rule_statement
    : head_and_body "."                    { $$ = $1; }
    ;

strict_rule_statement
    : head_and_body "!"                    { $$ = $1; }
    ;

head_and_body
    : head                                 { $$ = makeRuleList(reading, $1, nullptr); }
    | head ":-"                            { $$ = makeRuleList(reading, $1, nullptr); }
    | head ":-" body                       { check_rule_aggregates(reading, *$3); $$ = makeRuleList(reading, $1, $3); }
    | identifier "(" term "." "." term ")" { $$ = make_integer_range(reading, false, $1, $3, $6);
                                             std::free($1); }
    | "~" identifier "(" term "." "." term ")"
                                           { $$ = make_integer_range(reading, true, $2, $4, $7);
                                             std::free($2); }
    | "-" identifier "(" term "." "." term ")"
                                           { $$ = make_integer_range(reading, true, $2, $4, $7);
                                             std::free($2); }
    ;

constraint
    : ":-" body "."                        { storeConstraint(reading, $2); }
    ;

weak_constraint
    : ":~" body "." weight_and_level       { storeWeakConstraint(reading, $2, $4); }
    ;

weight_and_level
    : %empty                               { $$ = makeWeightLevel(reading, 1, nullptr, nullptr); }
    | "[" ":" level "]"                    { const TERM level = $3; $$ = makeWeightLevel(reading, 2, nullptr, &level); }
    | "[" weight ":" "]"                   { const TERM weight = $2; $$ = makeWeightLevel(reading, 3, &weight, nullptr); }
    | "[" weight ":" level "]"             { const TERM weight = $2, level = $4;
                                             $$ = makeWeightLevel(reading, 4, &weight, &level); }
    ;

weight
    : identifier                           { $$ = identifier_term(reading, $1); std::free($1); }
    | decimal_number                       { $$ = weightTerm($1); }
    ;

level
    : identifier                           { $$ = identifier_term(reading, $1); std::free($1); }
    | unsigned_number                      { $$ = integerConstantTerm(levelValue($1)); }
    ;

decimal_number
    : unsigned_number                      { $$ = $1 * 1000; }
    | unsigned_number "." NUMBER           { $$ = $1 * 1000 + weightFraction(reading, $3.text); }
    ;

unsigned_number
    : NUMBER                               { $$ = std::strtoll($1.text, nullptr, 10); }
    ;

query_statement
    : body "?"                             { storeQuery(reading, $1); endStatementChecks(reading); }
    ;

head
    : atom                                 { $$ = new DISJUNCTION; $$->push_back(std::move(*$1)); delete $1; }
    | head disjunction_symbol atom         { $$ = $1; $$->push_back(std::move(*$3)); delete $3; }
    ;

body
    : body_literals                        { $$ = finishBody($1); }
    ;

body_literals
    : literal                              { $$ = new BODY_LITERALS; addLiteralOnce(*$$, std::move(*$1)); delete $1; }
    | body_literals body_comma literal     { $$ = $1; addLiteralOnce(*$$, std::move(*$3)); delete $3; }
    ;

literal
    : atom                                 { $$ = makeLiteral($1, false); }
    | "not" atom                           { $$ = makeLiteral($2, true); }
    | builtin_atom                         { $$ = makeLiteral($1, false); }
    | "not" builtin_atom                   { $$ = makeLiteral($2, true); }
    | aggregate_literal                    { $$ = makeLiteral($1, false); }
    | "not" aggregate_literal              { $$ = makeLiteral($2, true); }
    ;

atom
    : propositional_atom
    | identifier "(" term_list ")"         { $$ = new ATOM($1, $3, PREDICATE_NAMES::UNKNOWN);
                                             std::free($1); delete $3; }
    | "~" identifier "(" term_list ")"     { $$ = make_negated_atom(reading.program, $2, $4); std::free($2); delete $4; }
    | "-" identifier "(" term_list ")"     { $$ = make_negated_atom(reading.program, $2, $4); std::free($2); delete $4; }
    ;

propositional_atom
    : identifier                           { $$ = new ATOM($1, nullptr, PREDICATE_NAMES::UNKNOWN); std::free($1); }
    | "~" identifier                       { $$ = make_negated_atom(reading.program, $2, nullptr); std::free($2); }
    | "-" identifier                       { $$ = make_negated_atom(reading.program, $2, nullptr); std::free($2); }
    ;

term_list
    : term                                 { $$ = new std::vector<TERM>; $$->reserve(4);
                                             $$->push_back($1); }
    | term_list term_comma term            { $$ = $1; $$->push_back($3); }
    ;

builtin_atom
    : comparison_operator arguments_2      { $$ = make_builtin_atom($1, $2); delete $2; }
    | "=" arguments_2                      { $$ = make_builtin_atom(new EQUALITY_BUILTIN, $2); delete $2; }
    | term comparison_operator term        { $$ = make_builtin_atom($2, $1, $3); }
    | simple_term "=" term                 { $$ = make_builtin_atom(new EQUALITY_BUILTIN, $1, $3); }
    | "#int" arguments_1                   { $$ = makeIntAtom(reading, $2); delete $2; }
    | "#int" arguments_3                   { $$ = make_builtin_atom(new INT_BUILTIN, $2); delete $2; }
    | "#prec" arguments_2                  { $$ = make_builtin_atom(new PREC_BUILTIN, $2); delete $2; }
    | "#succ" arguments_2                  { $$ = make_builtin_atom(new SUCC_BUILTIN, $2); delete $2; }
    | arithmetic_operator arguments_3      { $$ = make_builtin_atom($1, $2); delete $2; }
    | simple_term "=" term arithmetic_operator term
                                           { $$ = make_builtin_atom($4, $3, $5, $1); }
    | maxint_assignment arithmetic_operator term
                                           { $$ = makeMaxintArithmeticAtom(reading, $2, $1, $3); }
    | "#rand" arguments_1                  { $$ = makeRandAtom(reading, $2); delete $2; }
    | "#rand" arguments_3                  { $$ = make_builtin_atom(new RAND_BUILTIN, $2); delete $2; }
    | list_builtin_atom
    ;

list_builtin_atom
    : "#member" arguments_2                { $$ = make_builtin_atom(new MEMBER_BUILTIN, $2); delete $2; }
    | "#subList" arguments_2               { $$ = make_builtin_atom(new SUBLIST_BUILTIN, $2); delete $2; }
    | "#insnth" arguments_4                { check_list_builtin_argument(reading, $2->back(), "#insnth");
                                             $$ = make_builtin_atom(new INSNTH_BUILTIN, $2); delete $2; }
    | two_argument_list_builtin arguments_2
                                           { check_list_builtin_argument(reading, $2->back(), $1->getName());
                                             $$ = make_builtin_atom($1, $2); delete $2; }
    | three_argument_list_builtin arguments_3
                                           { check_list_builtin_argument(reading, $2->back(), $1->getName());
                                             $$ = make_builtin_atom($1, $2); delete $2; }
    ;

aggregate_literal
    : term "<" aggregate_atom              { const TERM lower = $1; $$ = makeAggregateLiteral(reading, &lower, false, nullptr, true, $3); }
    | term "<=" aggregate_atom             { const TERM lower = $1; $$ = makeAggregateLiteral(reading, &lower, true, nullptr, true, $3); }
    | simple_term "=" aggregate_atom       { const TERM lower = $1, upper = $1; $$ = makeAggregateLiteral(reading, &lower, true, &upper, true, $3); }
    | term ">=" aggregate_atom             { const TERM upper = $1; $$ = makeAggregateLiteral(reading, nullptr, true, &upper, true, $3); }
    | term ">" aggregate_atom              { const TERM upper = $1; $$ = makeAggregateLiteral(reading, nullptr, true, &upper, false, $3); }
    | aggregate_atom "<" term              { const TERM upper = $3; $$ = makeAggregateLiteral(reading, nullptr, true, &upper, false, $1); }
    | aggregate_atom "<=" term             { const TERM upper = $3; $$ = makeAggregateLiteral(reading, nullptr, true, &upper, true, $1); }
    | aggregate_atom "=" term              { const TERM lower = $3, upper = $3; $$ = makeAggregateLiteral(reading, &lower, true, &upper, true, $1); }
    | aggregate_atom ">=" term             { const TERM lower = $3; $$ = makeAggregateLiteral(reading, &lower, true, nullptr, true, $1); }
    | aggregate_atom ">" term              { const TERM lower = $3; $$ = makeAggregateLiteral(reading, &lower, false, nullptr, true, $1); }
    | term "<" aggregate_atom "<" term     { const TERM lower = $1, upper = $5; $$ = makeAggregateLiteral(reading, &lower, false, &upper, false, $3); }
    | term "<" aggregate_atom "<=" term    { const TERM lower = $1, upper = $5; $$ = makeAggregateLiteral(reading, &lower, false, &upper, true, $3); }
    | term "<=" aggregate_atom "<" term    { const TERM lower = $1, upper = $5; $$ = makeAggregateLiteral(reading, &lower, true, &upper, false, $3); }
    | term "<=" aggregate_atom "<=" term   { const TERM lower = $1, upper = $5; $$ = makeAggregateLiteral(reading, &lower, true, &upper, true, $3); }
    ;

two_argument_list_builtin
    : "#last"                              { $$ = new LAST_BUILTIN; }
    | "#length"                            { $$ = new LENGTH_BUILTIN; }
    | "#reverse"                           { $$ = new REVERSE_BUILTIN; }
    | "#head"                              { $$ = new HEAD_BUILTIN; }
    | "#tail"                              { $$ = new TAIL_BUILTIN; }
    | "#flatten"                           { $$ = new FLATTEN_BUILTIN; }
    ;

three_argument_list_builtin
    : "#append"                            { $$ = new APPEND_BUILTIN; }
    | "#getnth"                            { $$ = new GETNTH_BUILTIN; }
    | "#delnth"                            { $$ = new DELNTH_BUILTIN; }
    | "#insLast"                           { $$ = new INSLAST_BUILTIN; }
    ;

comparison_operator
    : "=="                                 { $$ = new EQUALITY_BUILTIN; }
    | "<>"                                 { $$ = new INEQUALITY_BUILTIN; }
    | "<"                                  { $$ = new LESS_BUILTIN; }
    | ">"                                  { $$ = new GREATER_BUILTIN; }
    | "<="                                 { $$ = new LESS_OR_EQ_BUILTIN; }
    | ">="                                 { $$ = new GREATER_OR_EQ_BUILTIN; }
    ;

arithmetic_operator
    : "+"                                  { $$ = new ADD_BUILTIN; }
    | "-"                                  { $$ = new SUBT_BUILTIN; }
    | "*"                                  { $$ = new MULT_BUILTIN; }
    | "/"                                  { $$ = new DIV_BUILTIN; }
    | "#mod"                               { $$ = new MOD_BUILTIN; }
    | "#absdiff"                           { $$ = new ABSDIFF_BUILTIN; }
    ;

aggregate_atom
    : aggregate_function "{" term_list ":" body "}"
                                           { $$ = makeAggregatePred(reading, $1, $3, $5); delete $3; delete $5; }
    ;

aggregate_function
    : "#any"                               { $$ = 0; }
    | "#avg"                               { $$ = 1; }
    | "#count"                             { $$ = 2; }
    | "#max"                               { $$ = 3; }
    | "#min"                               { $$ = 4; }
    | "#sum"                               { $$ = 5; }
    | "#times"                             { $$ = 6; }
    ;

arguments_1
    : "(" term ")"                         { $$ = new std::vector<TERM>{$2}; }
    ;

arguments_2
    : "(" term term_comma term ")"         { $$ = new std::vector<TERM>{$2, $4}; }
    ;

arguments_3
    : "(" term term_comma term term_comma term ")"
                                           { $$ = new std::vector<TERM>{$2, $4, $6}; }
    ;

arguments_4
    : "(" term term_comma term term_comma term term_comma term ")"
                                           { $$ = new std::vector<TERM>{$2, $4, $6, $8}; }
    ;

term
    : identifier                           { $$ = namedOrIdentifierTerm(reading, $1); std::free($1); }
    | number
    | "_"                                  { $$ = anonymousVariable(reading); }
    | maxint_constant
    | "~" term                             { reportNegatedTerm(reading); $$ = $2; }
    | "-" term                             { reportNegatedTerm(reading); $$ = $2; }
    | function_term
    | list_term
    ;

simple_term
    : identifier                           { $$ = namedOrIdentifierTerm(reading, $1); std::free($1); }
    | number
    | "_"                                  { $$ = anonymousVariable(reading); }
    ;

identifier
    : IDENTIFIER
    | "v"                                  { $$ = checkedStrdup("v"); }
    ;

number
    : unsigned_number                      { $$ = numberTerm(reading, static_cast<int>($1)); }
    ;

maxint_constant
    : "#maxint"                            { $$ = maxintTerm(reading); }
    ;

constant_definition
    : "#const" identifier "=" unsigned_number "."
                                           { defineNumericConstant(reading, $2, static_cast<int>($4)); std::free($2); }
    | "#const" identifier "=" identifier "."
                                           { defineSymbolicConstant(reading, $2, $4); std::free($2); std::free($4); }
    ;

function_term
    : identifier "(" term_list ")"         { $$ = functionTerm(reading, $1, *$3); std::free($1); delete $3; }
    ;

list_term
    : list_open term_list "]"              { $$ = listOfElements(*$2); delete $2; }
    | list_open term "|" list_term "]"     { $$ = listWithTail($2, $4); }
    | list_open term "|" identifier "]"    { $$ = listWithVariableTail(reading, $2, $4); std::free($4); }
    | list_open "]"                        { $$ = listOfElements({}); }
    ;

/* In the earlier dialect, which has no lists, a "[" that begins a term is a
   syntax error. */
list_open
    : "["                                  { if (reading.earlierDialect()) { parse_error(reading, "syntax error"); YYERROR; } }
    ;

%%
