/*
 * LALR(1) grammar of the SQL3 subset: schema declarations and queries, each
 * ended by ";".
 *
 *   program     statement ";" { statement ";" }
 *   statement   DATALOG SCHEMA r(a, ...) { , r(a, ...) }  |  query
 *   query       WITH [RECURSIVE] v [(a, ...)] AS ( query ) { , ... } query
 *               |  select { UNION [ALL] select }
 *   select      SELECT [ALL | DISTINCT] items FROM r [[AS] c] { , ... }
 *               [WHERE comparison { AND comparison }]
 *
 * The actions hand each select to the translation piece by piece and ask for
 * its rule once it is complete; a view's selects go to the view's predicate.
 * Forms the translation cannot express (EXCEPT, INTERSECT, UNLESS, VALUES,
 * TABLE, a subquery in FROM) are refused as soon as their first token is
 * read, so no part of them reaches the translation.
 *
 * There is no error recovery: the first syntax error ends the parse of the
 * file.  An action that gives up (YYABORT) frees the values of its own rule;
 * those of the symbols in front of a mid-rule action are still on the stack
 * then, and the parser frees them.  Lookahead correction and reductions only on a valid lookahead make
 * the parser see a wrong token before it acts on anything in front of it, so
 * a select is translated only when the token after it fits.
 */

%define api.prefix {sqlyy}
%define api.token.prefix {SQL_}
%define lr.default-reduction accepting
%define parse.lac full
%define api.pure full
%lex-param {void* scanner}
%parse-param {void* scanner} {SqlParse& parse}

%code requires {
#include <string>
#include <vector>
#include "frontends/sql/translation.h"
struct SqlParse;
}

%code {
#include <cstdlib>
#include <iostream>
#include "frontends/sql/parser_interface.h"
#include "language/parse_error.h"
#include "language/reading_context.h"
#include "representation/c_allocation.h"

// The parser's stack grows through the C allocator: running out of memory
// there ends the run as any other allocation does.  "memory exhausted" is
// then left for a stack deeper than its limit.
#define YYMALLOC checkedMalloc
#define YYFREE std::free

#define YYINITDEPTH 200
#define YYMAXDEPTH 10000

namespace {

SqlOperand* columnOperand(char* correlation, char* attribute)
{
    auto* operand = new SqlOperand;
    operand->kind = SqlOperand::Kind::Column;
    operand->column.correlation = correlation ? correlation : "";
    operand->column.attribute = attribute;
    std::free(correlation);
    std::free(attribute);
    return operand;
}

SqlOperand* numberOperand(char* text, bool negated)
{
    auto* operand = new SqlOperand;
    operand->kind = SqlOperand::Kind::Number;
    operand->number = std::string(negated ? "-" : "") + text;
    std::free(text);
    return operand;
}

// An arithmetic expression: only its outermost operator is kept.
SqlOperand* expressionOperand(SqlOperator op, SqlOperand* left, SqlOperand* right)
{
    delete left;
    delete right;
    auto* operand = new SqlOperand;
    operand->kind = SqlOperand::Kind::Expression;
    operand->op = op;
    return operand;
}

std::vector<std::string>* nameList(std::vector<std::string>* list, char* name)
{
    if (!list)
        list = new std::vector<std::string>;
    list->emplace_back(name);
    std::free(name);
    return list;
}

}  // namespace
}

%union {
    char* text;
    int code;
    SqlOperand* operand;
    std::vector<std::string>* names;
}

%token <text> IDENTIFIER 258
%token <text> EXACT_NUMBER 260 APPROXIMATE_NUMBER 261
%token OR 262 AND 263
%token <code> COMPARISON 265
%token WITH 267 RECURSIVE 268 AS 269 UNION 270 EXCEPT 271 ALL 272 INTERSECT 273
%token SELECT 274 DISTINCT 275 FROM 276 TABLE 277 WHERE 278 BETWEEN 279 VALUES 280 IN 281
%token SCHEMA 282 UNLESS 283 SUCH 284 THAT 285 EXISTS 286
%token LEXICAL_ERROR 287

%type <text> number correlation
%type <operand> expression factor unary operand column_reference scalar
%type <names> name_list opt_name_list

%destructor { std::free($$); } <text>
%destructor { delete $$; } <operand> <names>

%%

program
    : statement ';'
    | program statement ';'
    ;

statement
    : schema_declaration
    | query                                 { parse.translation.endQueryStatement(); }
    ;

schema_declaration
    : SCHEMA relation_schema
    | schema_declaration ',' relation_schema
    ;

relation_schema
    : IDENTIFIER '(' name_list ')'          { const bool declared = parse.translation.declareSchema($1, *$3);
                                              std::free($1); delete $3;
                                              if (!declared) YYABORT; }
    ;

name_list
    : IDENTIFIER                            { $$ = nameList(nullptr, $1); }
    | name_list ',' IDENTIFIER              { $$ = nameList($1, $3); }
    ;

opt_name_list
    : %empty                                { $$ = nullptr; }
    | '(' name_list ')'                     { $$ = $2; }
    ;

query
    : with_query
    | query_expression
    ;

with_query
    : WITH opt_recursive view_list unless_part query
    ;

opt_recursive
    : %empty
    | RECURSIVE
    ;

view_list
    : view
    | view_list ',' view
    ;

view
    : IDENTIFIER opt_name_list              { if (!parse.translation.beginView($1, $2)) YYABORT; }
      AS '(' query ')'                      { parse.translation.endView(); std::free($1); delete $2; }
    ;

unless_part
    : %empty
    | UNLESS                                { parse.translation.refuse("UNLESS"); YYABORT; }
      exists_list such_that
    ;

exists_list
    : exists_test
    | exists_list OR exists_test
    ;

such_that
    : %empty
    | SUCH THAT exists_conjunction
    ;

exists_conjunction
    : exists_test
    | exists_conjunction AND exists_test
    ;

exists_test
    : '(' EXISTS select ')'
    ;

query_expression
    : term
    | query_expression UNION opt_all term
    | query_expression EXCEPT               { parse.translation.refuse("EXCEPT"); YYABORT; }
      opt_all term
    ;

opt_all
    : %empty
    | ALL
    ;

term
    : primary
    | term INTERSECT                        { parse.translation.refuse("INTERSECT"); YYABORT; }
      opt_all primary
    ;

primary
    : select
    | VALUES                                { parse.translation.refuse("VALUES"); YYABORT; }
      scalar_list
    | TABLE                                 { parse.translation.refuse("TABLE"); YYABORT; }
      IDENTIFIER                            { std::free($3); }
    | '(' query_expression ')'
    ;

scalar_list
    : scalar                                { delete $1; }
    | scalar_list ',' scalar                { delete $3; }
    ;

select
    : SELECT set_quantifier select_list FROM table_reference_list opt_where
                                            { if (!parse.translation.translateSelect()) YYABORT; }
    ;

set_quantifier
    : %empty
    | ALL                                   { std::cerr << "Warning: ALL: Datalog doesn't support duplicates"
                                                        << std::endl; }
    | DISTINCT
    ;

select_list
    : '*'                                   { SqlOperand star;
                                              star.column.correlation = "*";
                                              parse.translation.addSelectItem(star); }
    | item_list
    ;

item_list
    : item
    | item_list ',' item
    ;

item
    : expression opt_alias                  { parse.translation.addSelectItem(*$1); delete $1; }
    ;

opt_alias
    : %empty
    | AS IDENTIFIER                         { std::free($2); }
    | IDENTIFIER                            { std::free($1); }
    ;

expression
    : factor
    | expression '+' factor                 { $$ = expressionOperand(SqlOperator::Plus, $1, $3); }
    | expression '-' factor                 { $$ = expressionOperand(SqlOperator::Minus, $1, $3); }
    ;

factor
    : unary
    | factor '*' unary                      { $$ = expressionOperand(SqlOperator::Times, $1, $3); }
    | factor '/' unary                      { $$ = expressionOperand(SqlOperator::Divide, $1, $3); }
    ;

unary
    : operand
    | '+' operand                           { $$ = $2; }
    | '-' operand                           { $$ = expressionOperand(SqlOperator::UnaryMinus, $2, nullptr); }
    ;

operand
    : number                                { $$ = numberOperand($1, false); }
    | column_reference
    ;

number
    : EXACT_NUMBER
    | APPROXIMATE_NUMBER
    ;

column_reference
    : IDENTIFIER                            { $$ = columnOperand(nullptr, $1); }
    | IDENTIFIER '.' IDENTIFIER             { $$ = columnOperand($1, $3); }
    ;

table_reference_list
    : table_reference
    | table_reference_list ',' table_reference
    ;

table_reference
    : IDENTIFIER correlation                { if (!parse.translation.registerCorrelation($2 ? $2 : $1, $1)) {
                                                  std::free($1); std::free($2); YYABORT;
                                              }
                                              std::free($1); std::free($2); }
    | '('                                   { parse.translation.refuse("A subquery in FROM"); YYABORT; }
      query ')' correlation                 { std::free($5); }
    | TABLE                                 { parse.translation.refuse("A subquery in FROM"); YYABORT; }
      '(' query ')' correlation             { std::free($6); }
    ;

correlation
    : %empty                                { $$ = nullptr; }
    | AS IDENTIFIER opt_name_list           { $$ = $2; delete $3; }
    | IDENTIFIER opt_name_list              { $$ = $1; delete $2; }
    ;

opt_where
    : %empty
    | WHERE condition
    ;

condition
    : conjunction
    | condition OR conjunction              { parse.translation.noteDisjunction(); }
    ;

conjunction
    : comparison
    | conjunction AND comparison
    ;

comparison
    : scalar COMPARISON scalar              { parse.translation.addComparison(*$1, $2, *$3);
                                              delete $1; delete $3; }
    ;

scalar
    : number                                { $$ = numberOperand($1, false); }
    | '+' number                            { $$ = numberOperand($2, false); }
    | '-' number                            { $$ = numberOperand($2, true); }
    | column_reference
    ;

%%

void sqlLexicalError(SqlParse& parse, const std::string& message)
{
    parse.translation.reading().error(message);
    parse.lexicalErrorSeen = true;
}

// A syntax error (or the parser's stack running out) ends the parse of the
// file and is counted, so that the run stops after reading its input.
void sqlyyerror(void* /*scanner*/, SqlParse& parse, const char* message)
{
    if (parse.lexicalErrorSeen)
        return;
    parse.translation.reading().error(message);
}
