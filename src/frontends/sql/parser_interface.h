// What the SQL scanner, the SQL grammar and the reader share.  The generated
// code carries the prefix "sqlyy", so that it never meets the rule
// language's "yy" scanner and parser in one program.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

class SqlTranslation;

// The translation of the file being read; the grammar's actions feed it.
extern SqlTranslation* sqlTranslation;

// Set once the scanner has reported a lexical error in the current input, so
// that the parser does not report the same place again as a syntax error.
extern bool sqlLexicalErrorSeen;

// Reports a lexical error through parse_error and counts it.
void sqlLexicalError(const std::string& message);

int sqlyyparse();
int sqlyylex();
void sqlyyerror(const char* message);

// The generated scanner's input and buffers.
struct yy_buffer_state;
extern FILE* sqlyyin;
void sqlyyrestart(FILE* file);
yy_buffer_state* sqlyy_scan_bytes(const char* bytes, int size);
void sqlyy_delete_buffer(yy_buffer_state* buffer);
int sqlyylex_destroy();
