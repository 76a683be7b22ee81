/*
 * LALR(1) grammar of ".plan" files.
 *
 * A file is a sequence of sections in any order, each introduced by its
 * keyword: "actions:" and "fluents:" hold declarations, "initially:" and
 * "always:" hold statements ended by ".", "goal:" holds one goal query
 * ("at(b)? (3)", with no "." after it).  The actions record what they read
 * in the planning problem through PlanParserActions.
 *
 * Error recovery takes the rest of the input as one erroneous unit: after
 * the one "syntax error" message every following token is discarded, each
 * counted as a parse error, and the parse ends normally at the end of the
 * input.  What was recorded before the error stays.
 */

%code requires {
#include <string>
#include <vector>
#include "frontends/planning/plan_types.h"
namespace ostrel::planning {
class PlanParserActions;
}
}

%code {
#include <cstdlib>
#include <cstring>
#include "frontends/planning/plan_actions.h"
#include "language/parse_error.h"
#include "representation/c_allocation.h"

// The parser's stack grows through the C allocator: running out of memory
// there ends the run as any other allocation does.  "memory exhausted" is
// then left for a stack deeper than its limit.
#define YYMALLOC checkedMalloc
#define YYFREE std::free

// The scanner function (plan_scanner.l): the next token of the scanner's
// input, its value in `value`; 0 at its end.
int planyylex(PLANYYSTYPE* value, void* scanner);

namespace {

using namespace ostrel::planning;

void planyyerror(void* /*scanner*/, PlanParserActions& actions, const char* message)
{
    parse_error(actions.reading(), message);
    // The grammar has no nesting deep enough to fill the stack; should it
    // ever happen, the truncated input must not pass unnoticed.
    if (std::strcmp(message, "memory exhausted") == 0)
        ++actions.reading().parseErrors;
}

// Takes over a token's text.
std::string take(char* text)
{
    std::string value(text);
    std::free(text);
    return value;
}

const KLITERALS noLiterals;

const KLITERALS& orNone(const KLITERALS* literals)
{
    return literals ? *literals : noLiterals;
}

// Every token up to the end of the input is discarded and counted.
void discardRestOfInput(void* scanner, PlanParserActions& actions)
{
    PLANYYSTYPE value;
    for (int token = planyylex(&value, scanner); token != 0; token = planyylex(&value, scanner)) {
        ++actions.reading().parseErrors;
        if (token == PLAN_NAME || token == PLAN_NUMBER)
            std::free(value.text);
    }
}

}  // namespace

#define YYINITDEPTH 200
#define YYMAXDEPTH 10000
}

%define api.prefix {planyy}
%define api.pure full
%lex-param {void* scanner}
%parse-param {void* scanner} {ostrel::planning::PlanParserActions& actions}
%define api.token.prefix {PLAN_}

%union {
    char* text;
    int number;
    std::string* string;
    ostrel::planning::KATOM* atom;
    ostrel::planning::KLITERAL* literal;
    ostrel::planning::KLITERALS* literals;
    std::vector<std::string>* terms;
    struct IfAfter* ifAfter;
}

%code requires {
// The if part and the after part of a statement (either may be null).
struct IfAfter {
    ostrel::planning::KLITERALS* ifPart = nullptr;
    ostrel::planning::KLITERALS* afterPart = nullptr;
    ~IfAfter() { delete ifPart; delete afterPart; }
};
}

%token <text> NAME 258 NUMBER 259
%token ERROR_TOKEN 260
%token COMMA 262 "," DOT 263 "." COLON 264 ":"
%token PLUS 266 "+" TIMES 267 "*" EQUALS 268 "=" VERTICAL_BAR 269 "|"
%token QUESTION_MARK 270 "?" UNDERSCORE 273 "_"
%token LEFT_PAREN 274 "(" RIGHT_PAREN 275 ")"
%token EQ_OP 276 "==" NE_OP 277 "!=" LT_OP 278 "<" GT_OP 279 ">" LE_OP 280 "<=" GE_OP 281 ">="
%token KW_INT 282 "#int" KW_SUCC 283 "#succ" MINUS 284 "-" NOT 285 "not" KW_MAXINT 286 "#maxint"
%token CAUSED 287 "caused" IF 288 "if" AFTER 289 "after" ACTIONS 290 "actions"
%token FLUENTS 291 "fluents" NONEXECUTABLE 292 "nonexecutable" EXECUTABLE 293 "executable"
%token FORBIDDEN 294 "forbidden" INERTIAL 295 "inertial" DEFAULT 296 "default"
%token ALWAYS 297 "always" REQUIRES 298 "requires" COSTS 299 "costs" WHERE 300 "where"
%token NOCONCURRENCY 301 "noConcurrency" SECUREPLAN 302 "securePlan" INITIALLY 303 "initially"
%token TOTAL 304 "total" GOAL 305 "goal" FALSE_KEYWORD 306 "false" TIME 307 "time"

%type <number> number
%type <string> term cost_value comparison arithmetic cost
%type <atom> atom head
%type <literal> literal builtin
%type <literals> literal_list requires_part where_part
%type <terms> term_list
%type <ifAfter> if_after

%destructor { std::free($$); } <text>
%destructor { delete $$; } <string> <atom> <literal> <literals> <terms> <ifAfter>

%start file

%%

file
    : sections
    | sections error
        {
            // One for the error, one for each token discarded from the
            // offending one on.
            ++actions.reading().parseErrors;
            if (yychar > 0) {
                ++actions.reading().parseErrors;
                if (yychar == PLAN_NAME || yychar == PLAN_NUMBER)
                    std::free(yylval.text);
            }
            yyclearin;
            discardRestOfInput(scanner, actions);
            YYACCEPT;
        }
    ;

sections
    : %empty
    | sections section
    ;

section
    : "actions" { actions.beginDeclarations(0); } ":" declaration_list
    | "fluents" { actions.beginDeclarations(1); } ":" declaration_list
    | "initially" { actions.beginStatements(true); } ":" statement_list
    | "always" { actions.beginStatements(false); } ":" statement_list
    | "goal" ":" goal_query
    ;

declaration_list
    : declaration
    | declaration_list declaration
    ;

declaration
    : atom requires_part "."
        { actions.declaration(*$1, orNone($2), nullptr, noLiterals); delete $1; delete $2; }
    | atom requires_part "costs" cost { actions.allowTimeKeyword(true); } where_part "."
        {
            actions.allowTimeKeyword(false);
            actions.declaration(*$1, orNone($2), $4, orNone($6));
            delete $1; delete $2; delete $4; delete $6;
        }
    ;

requires_part
    : %empty                     { $$ = nullptr; }
    | "requires" literal_list    { $$ = $2; }
    ;

where_part
    : %empty                     { $$ = nullptr; }
    | "where" literal_list       { $$ = $2; }
    ;

cost
    : cost_value                 { $$ = new std::string(actions.cost(*$1, nullptr)); delete $1; }
    | cost_value ":" cost_value  { $$ = new std::string(actions.cost(*$1, $3)); delete $1; delete $3; }
    ;

cost_value
    : "time"                     { $$ = new std::string("T$1"); }
    | number                     { $$ = new std::string(actions.numberTerm($1)); }
    | NAME                       { $$ = new std::string(actions.costName($1)); std::free($1); }
    ;

statement_list
    : statement "."
    | statement_list statement "."
    ;

statement
    : "caused" head if_after
        { actions.caused($2, orNone($3->ifPart), orNone($3->afterPart)); delete $2; delete $3; }
    | atom
        { actions.fact(*$1); delete $1; }
    | "nonexecutable" literal_list if_after
        {
            actions.nonexecutable(orNone($2), orNone($3->ifPart), orNone($3->afterPart));
            delete $2; delete $3;
        }
    | "forbidden" literal_list
        { actions.forbidden(orNone($2), noLiterals); delete $2; }
    | "forbidden" literal_list "after" literal_list
        { actions.forbidden(orNone($2), orNone($4)); delete $2; delete $4; }
    | "executable" atom if_after
        { actions.executable(*$2, orNone($3->ifPart), orNone($3->afterPart)); delete $2; delete $3; }
    | "inertial" literal_list if_after
        {
            actions.inertial(orNone($2), orNone($3->ifPart), orNone($3->afterPart));
            delete $2; delete $3;
        }
    | "total" atom if_after
        { actions.total(*$2, orNone($3->ifPart), orNone($3->afterPart)); delete $2; delete $3; }
    | "default" literal_list
        { actions.defaults(orNone($2)); delete $2; }
    | "noConcurrency"
        { actions.noConcurrency(); }
    | "securePlan"
        { actions.securePlan(); }
    ;

head
    : atom                       { $$ = $1; }
    | "false"                    { $$ = nullptr; }
    ;

if_after
    : %empty                                      { $$ = new IfAfter; }
    | "if" literal_list                           { $$ = new IfAfter; $$->ifPart = $2; }
    | "after" literal_list                        { $$ = new IfAfter; $$->afterPart = $2; }
    | "if" literal_list "after" literal_list      { $$ = new IfAfter; $$->ifPart = $2; $$->afterPart = $4; }
    ;

goal_query
    : literal_list "?" "(" NUMBER ")"
        {
            const int length = std::atoi($4);
            std::free($4);
            actions.goal(orNone($1), &length);
            delete $1;
        }
    | literal_list "?"
        { actions.goal(orNone($1), nullptr); delete $1; }
    ;

literal_list
    : %empty                     { $$ = nullptr; }
    | literal                    { $$ = new KLITERALS; $$->push_back(std::move(*$1)); delete $1; }
    | literal_list "," literal
        {
            $$ = $1 ? $1 : new KLITERALS;
            $$->push_back(std::move(*$3));
            delete $3;
        }
    ;

literal
    : atom                       { $$ = new KLITERAL{false, std::move(*$1)}; delete $1; }
    | "not" atom                 { $$ = new KLITERAL(actions.negatedLiteral(std::move(*$2))); delete $2; }
    | builtin                    { $$ = $1; }
    ;

atom
    : NAME
        { $$ = new KATOM{false, take($1), {}}; }
    | "-" NAME
        { $$ = new KATOM{true, take($2), {}}; }
    | NAME "(" term_list ")"
        { $$ = new KATOM{false, take($1), std::move(*$3)}; delete $3; }
    | "-" NAME "(" term_list ")"
        { $$ = new KATOM{true, take($2), std::move(*$4)}; delete $4; }
    ;

term_list
    : term                       { $$ = new std::vector<std::string>; $$->push_back(std::move(*$1)); delete $1; }
    | term_list "," term         { $$ = $1; $$->push_back(std::move(*$3)); delete $3; }
    ;

term
    : NAME                       { $$ = new std::string(take($1)); }
    | number                     { $$ = new std::string(actions.numberTerm($1)); }
    | "_"                        { $$ = new std::string("_"); }
    | "time"                     { $$ = new std::string(actions.timeTerm()); }
    ;

number
    : NUMBER                     { $$ = actions.numberValue($1); std::free($1); }
    | "#maxint"                  { $$ = actions.maxIntValue(); }
    ;

builtin
    : "#int" "(" term ")"
        { $$ = new KLITERAL(PlanParserActions::builtin("#int", {*$3})); delete $3; }
    | "#succ" "(" term "," term ")"
        { $$ = new KLITERAL(PlanParserActions::builtin("#succ", {*$3, *$5})); delete $3; delete $5; }
    | comparison "(" term "," term ")"
        {
            $$ = new KLITERAL(PlanParserActions::builtin($1->c_str(), {*$3, *$5}));
            delete $1; delete $3; delete $5;
        }
    | term comparison term
        {
            $$ = new KLITERAL(PlanParserActions::builtin($2->c_str(), {*$1, *$3}));
            delete $1; delete $2; delete $3;
        }
    | arithmetic "(" term "," term "," term ")"
        {
            $$ = new KLITERAL(PlanParserActions::builtin($1->c_str(), {*$3, *$5, *$7}));
            delete $1; delete $3; delete $5; delete $7;
        }
    | term "=" term arithmetic term
        {
            // The result comes last: X = Y + Z is +(Y,Z,X).
            $$ = new KLITERAL(PlanParserActions::builtin($4->c_str(), {*$3, *$5, *$1}));
            delete $1; delete $3; delete $4; delete $5;
        }
    ;

comparison
    : "=="                       { $$ = new std::string("=="); }
    | "!="                       { $$ = new std::string("!="); }
    | "<"                        { $$ = new std::string("<"); }
    | ">"                        { $$ = new std::string(">"); }
    | "<="                       { $$ = new std::string("<="); }
    | ">="                       { $$ = new std::string(">="); }
    ;

arithmetic
    : "+"                        { $$ = new std::string("+"); }
    | "*"                        { $$ = new std::string("*"); }
    ;

%%
