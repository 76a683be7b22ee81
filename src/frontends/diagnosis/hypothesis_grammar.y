/*
 * LALR(1) grammar of hypothesis and observation files.
 *
 * A file is a sequence of statements, each a ground literal and a full stop,
 * optionally followed by a weight in brackets:
 *     a.  b(c, 1). [3]  not d.
 * Whether "[" follows the full stop is known only from the next token, so an
 * unweighted statement is stored once that token has been read, a weighted
 * one as soon as its "]" has been read.  There is no error recovery: a
 * syntax error ends the file.  It is counted as a parse error, so the run
 * ends once all its input has been read: a statement it cut short would
 * otherwise change the problem without a word.
 *
 * The parser is pure and its scanner reentrant: both report to the reader
 * they are given (hypothesis_reader.h).  The statements go to the reader's
 * lists: observations in an ".obs"
 * file, hypotheses otherwise.  A weight on an observation is reported and
 * the statement dropped; a weight on a hypothesis outside minimum-cost
 * diagnosis, or a missing one inside it, ends the run.
 */

%define api.prefix {diagyy}
%define api.pure full
%lex-param {void* scanner}
%parse-param {void* scanner} {DiagnosisReader& reader}

%code requires {
#include <vector>
#include "representation/atom.h"
#include "representation/rule.h"
struct DiagnosisReader;
}

%code {
#include <climits>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

#include "frontends/diagnosis/hypothesis_reader.h"
#include "language/parse_error.h"
#include "language/reading_context.h"
#include "representation/c_allocation.h"

// The parser's stack grows through the C allocator: running out of memory
// there ends the run as any other allocation does.  "memory exhausted" is
// then left for a stack deeper than its limit.
#define YYMALLOC checkedMalloc
#define YYFREE std::free

namespace {

constexpr int MINIMUM_COST_KIND = 3;

// The largest weight whose value times 1000 (the fixed-point form of weak
// constraint weights) fits a signed 32-bit integer.
constexpr long LARGEST_WEIGHT = INT_MAX / 1000;

// Reports a statement that ends the run.
void fatal(DiagnosisReader& reader, const char* message)
{
    parse_error(reader.reading, message);
    reader.outcome.fatal = true;
    reader.outcome.exitStatus = 1;
}

// The atom of a predicate name and its arguments (null: none), the
// predicate made IDB.  A predicate known with another arity is reported as
// the atom constructor reports it, and false is returned.
bool make_atom(DiagnosisReader& reader, const char* name, const std::vector<TERM>* arguments, ATOM*& atom)
{
    const uint32_t arity = arguments ? uint32_t(arguments->size()) : 0;
    const auto [predicate, known] = predicateNames.find(name);
    if (known && predicateNames.getArity(predicate) != arity) {
        std::cout.flush();
        std::cerr << name << ", first used with arity " << predicateNames.getArity(predicate)
                  << ", now seen with arity " << arity << "." << std::endl;
        reader.outcome.fatal = true;
        reader.outcome.exitStatus = 1;
        return false;
    }
    atom = new ATOM(name, arguments, PREDICATE_NAMES::UNKNOWN);
    makePredicateIDB(*atom, reader.target.rules, reader.target.edb);
    return true;
}

TERM* integer_term(DiagnosisReader& reader, const char* digits)
{
    const int value = std::atoi(digits); // at most nine digits
    int& largest = reader.reading.maxIntInInput;
    if (value > largest)
        largest = value;
    return new TERM(TERM::integer(value));
}

// Rule 2: a statement without weight.
bool store_unweighted(DiagnosisReader& reader, LITERAL& literal)
{
    if (reader.settings.readingObservations) {
        reader.target.observations.push_back(std::move(literal));
        return true;
    }
    if (reader.settings.diagnosisKind == MINIMUM_COST_KIND) {
        fatal(reader, "-FDmincost selected but unweighted hypothesis encountered.");
        return false;
    }
    // A "not" before a hypothesis is dropped: the hypothesis is the atom.
    reader.target.hypotheses.push_back({std::move(literal.atom), 0});
    return true;
}

// Rule 3: a statement with a weight.
bool store_weighted(DiagnosisReader& reader, LITERAL& literal, const char* weight)
{
    if (reader.settings.readingObservations) {
        parse_error(reader.reading, "Weights are not allowed in observations");
        return true;
    }
    if (reader.settings.diagnosisKind != MINIMUM_COST_KIND) {
        fatal(reader, "-FD selected but weighted hypothesis encountered. ");
        return false;
    }
    const long value = std::atol(weight);
    if (value > LARGEST_WEIGHT) {
        // Scaled by 1000 it would not fit the weight of a weak constraint.
        parse_error(reader.reading, ("weight " + std::string(weight) + " is too large (at most " +
                     std::to_string(LARGEST_WEIGHT) + ")")
                        .c_str());
        ++reader.reading.parseErrors;
        return true;
    }
    reader.target.hypotheses.push_back({std::move(literal.atom), int32_t(value)});
    return true;
}

}  // namespace
}

%union {
    char* text;
    TERM* term;
    std::vector<TERM>* terms;
    ATOM* atom;
    LITERAL* literal;
}

%token <text> NAME 258 NUMBER 259
%token TOO_LONG_NUMBER 260
%token COMMA 261 "," DOT 262 "." LEFT_PAREN 263 "(" RIGHT_PAREN 264 ")"
%token KW_NOT 265 "not" LEFT_BRACKET 266 "[" RIGHT_BRACKET 267 "]"

%type <literal> literal
%type <atom> atom
%type <terms> terms
%type <term> term

%destructor { std::free($$); } <text>
%destructor { delete $$; } <term> <terms> <atom> <literal>

%%

file
    : %empty
    | file literal "."
        { const bool stored = store_unweighted(reader, *$2); delete $2; if (!stored) YYABORT; }
    | file literal "." "[" NUMBER "]"
        { const bool stored = store_weighted(reader, *$2, $5); delete $2; std::free($5); if (!stored) YYABORT; }
    ;

literal
    : atom              { $$ = new LITERAL(std::move(*$1), false); delete $1; }
    | "not" atom        { $$ = new LITERAL(std::move(*$2), true); delete $2; }
    ;

atom
    : NAME
        { const bool made = make_atom(reader, $1, nullptr, $$); std::free($1); if (!made) YYABORT; }
    | NAME "(" terms ")"
        { const bool made = make_atom(reader, $1, $3, $$); std::free($1); delete $3; if (!made) YYABORT; }
    ;

terms
    : term              { $$ = new std::vector<TERM>{*$1}; delete $1; }
    | terms "," term    { $$ = $1; $$->push_back(*$3); delete $3; }
    ;

term
    : NAME              { $$ = new TERM(TERM::constant($1)); std::free($1); }
    | NUMBER            { $$ = integer_term(reader, $1); std::free($1); }
    ;

%%

void diagyyerror(void* /*scanner*/, DiagnosisReader& reader, const char* message)
{
    reader.reading.error(message);
}
