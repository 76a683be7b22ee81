// Parsing of generated text: the front-ends write rule-language text into a
// string stream and hand it to the parser as one more input of a reading.
#include <string>

#include "language/parser.h"
#include "language/rule_scanner.h"

int parse_rule_input(ReadingContext& reading, std::FILE* input)
{
    return scanRuleInput(reading, input);
}

bool parse_text(ReadingContext& reading, std::stringstream& stream)
{
    const int errorsBefore = reading.parseErrors;
    scanRuleText(reading, stream.str());
    stream.str("");
    stream.clear();
    return reading.parseErrors == errorsBefore;
}
