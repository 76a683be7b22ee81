// Parsing of generated text: the front-ends write rule-language text into a
// string stream and hand it to the main parser as one more input.
#include <string>

#include "language/parser.h"
#include "language/parser_state.h"

// Buffer operations of the main scanner.
struct yy_buffer_state;
yy_buffer_state* yy_scan_string(const char* text);
void yy_delete_buffer(yy_buffer_state* buffer);

bool parse_text(Program& program, std::stringstream& stream)
{
    Program* const before = readTarget;
    readTarget = &program;
    const int errorsBefore = parseErrors;
    const std::string text = stream.str();
    yy_buffer_state* buffer = yy_scan_string(text.c_str());
    yyparse();
    yy_delete_buffer(buffer);
    stream.str("");
    stream.clear();
    readTarget = before;
    return parseErrors == errorsBefore;
}
