// The main scanner: tokens, longest match and rule priority, line counting,
// the directive-line mode and the lexical errors.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "language/grammar.hpp"
#include "language/reading_context.h"
#include "language/rule_scanner.h"

namespace {

// Texts are fed to the scanner through an in-memory stream, and everything it produces is gathered
// in one SCANNED for comparison with expected lists. The context must be filled in and
// setRuleInput called before the first nextRuleToken; tokens are then pulled until the input ends.
// A lexical error is a token like the others, so scanning continues behind it. Each scan has its
// own context, so line numbers and error counts start anew.
struct SCANNED {
    std::vector<int> codes;
    std::vector<std::string> texts; // of IDENTIFIER and NUMBER tokens
    std::string errors;
    unsigned lines = 0;
    int errorCount = 0;
};

SCANNED scan(const std::string& text, bool internal = false,
             ostrel::Dialect dialect = ostrel::Dialect::Current)
{
    SCANNED result;
    Program program;
    ReadingContext reading(program, ReaderSettings{nullptr, 0, dialect});
    reading.internalParserInvocation = internal;
    reading.inputFileName = "";
    reading.inputLineNumber = 1;
    // The stream reads the string's own buffer, so text must outlive it; mode "r" means the buffer
    // is not written despite the cast.
    FILE* input = fmemopen(const_cast<char*>(text.data()), text.size(), "r");
    setRuleInput(reading, input);
    ::testing::internal::CaptureStderr();
    YYSTYPE value;
    // Code 0 marks the end of input. The value is read only for the two kinds of token whose text
    // is compared.
    for (int code = nextRuleToken(&value, reading); code != 0; code = nextRuleToken(&value, reading)) {
        result.codes.push_back(code);
        if (code == IDENTIFIER) {
            // Identifier text is allocated and belongs to the caller, so it is copied into the
            // result before being freed. Digits live inside the token and must not be freed.
            result.texts.push_back(value.text);
            free(value.text);
        } else if (code == NUMBER) {
            result.texts.push_back(value.digits.text); // held in the token
        }
    }
    result.errors = ::testing::internal::GetCapturedStderr();
    std::fclose(input);
    // Counting starts at 1, so the difference is the number of line ends seen: 5 at the end means
    // 4.
    result.lines = reading.inputLineNumber - 1;
    result.errorCount = reading.parseErrors;
    return result;
}

// texts covers identifiers and numbers only, in input order, so it is not parallel to codes.
struct TOKEN_CASE {
    const char* input;
    std::vector<int> codes;
    std::vector<std::string> texts;
};

} // namespace

TEST(Scanner, TokensAndPriorities)
{
    // The longest match wins: vq and nota are identifiers although v and not are tokens, and
    // #maxint is not #max followed by int, while #maxi is #max followed by i. X<-1 contains an
    // arrow, not a comparison with a negative number. A decimal such as 2.25 is three tokens.
    // Numbers keep leading zeros, and quoted strings keep their quotes and line ends.
    const TOKEN_CASE cases[] = {
        {"p(X) v q(X).",
         {IDENTIFIER, LEFT_PAREN, IDENTIFIER, RIGHT_PAREN, V_DISJUNCTION, IDENTIFIER, LEFT_PAREN, IDENTIFIER,
          RIGHT_PAREN, DOT},
         {"p", "X", "q", "X"}},
        {"vq(X)", {IDENTIFIER, LEFT_PAREN, IDENTIFIER, RIGHT_PAREN}, {"vq", "X"}},
        {"not non nota", {KW_NOT, KW_NOT, IDENTIFIER}, {"nota"}},
        {"<- :- <> != == <= >= < > :~",
         {RULE_ARROW, RULE_ARROW, NE_OP, NE_OP, EQ_OP, LE_OP, GE_OP, LT_OP, GT_OP, WEAK_ARROW},
         {}},
        {"X<-1", {IDENTIFIER, RULE_ARROW, NUMBER}, {"X", "1"}},
        {"#maxi #maxint #max", {KW_MAX, IDENTIFIER, KW_MAXINT, KW_MAX}, {"i"}},
        {"1..5 2.25", {NUMBER, DOT, DOT, NUMBER, NUMBER, DOT, NUMBER}, {"1", "5", "2", "25"}},
        {"-5 ~a _X", {MINUS, NUMBER, TILDE, IDENTIFIER, UNDERSCORE, IDENTIFIER}, {"5", "a", "X"}},
        {"007 123456789", {NUMBER, NUMBER}, {"007", "123456789"}},
        {"\"a b\" \"x\ny\"", {IDENTIFIER, IDENTIFIER}, {"\"a b\"", "\"x\ny\""}},
        {"#count{X:p(X)} #sum #times #min #any #avg",
         {KW_COUNT, LEFT_BRACE, IDENTIFIER, COLON, IDENTIFIER, LEFT_PAREN, IDENTIFIER, RIGHT_PAREN,
          RIGHT_BRACE, KW_SUM, KW_TIMES, KW_MIN, KW_ANY, KW_AVG},
         {"X", "p", "X"}},
        {"#int #prec #succ #mod #absdiff #rand #const ?",
         {KW_INT, KW_PREC, KW_SUCC, KW_MOD, KW_ABSDIFF, KW_RAND, KW_CONST, QUESTION_MARK},
         {}},
        {"#member #last #length #append #insnth #getnth #delnth #insLast #reverse #subList #head #tail "
         "#flatten",
         {KW_MEMBER, KW_LAST, KW_LENGTH, KW_APPEND, KW_INSNTH, KW_GETNTH, KW_DELNTH, KW_INSLAST, KW_REVERSE,
          KW_SUBLIST, KW_HEAD, KW_TAIL, KW_FLATTEN},
         {}},
        {"a ; b | c ! [ ] + * / = , :",
         {IDENTIFIER, SEMICOLON, IDENTIFIER, VERTICAL_BAR, IDENTIFIER, EXCLAMATION, LEFT_BRACKET,
          RIGHT_BRACKET, PLUS, ASTERISK, SLASH, EQUALS, COMMA, COLON},
         {"a", "b", "c"}},
        {"a. % comment without a line end", {IDENTIFIER, DOT}, {"a"}},
    };
    for (const TOKEN_CASE& c : cases) {
        SCANNED scanned = scan(c.input);
        EXPECT_EQ(scanned.codes, c.codes) << c.input;
        EXPECT_EQ(scanned.texts, c.texts) << c.input;
        EXPECT_EQ(scanned.errors, "") << c.input;
    }
    // These values pin the token numbering: adding or removing a token between the two shifts the
    // second.
    EXPECT_EQ(IDENTIFIER, 258);
    EXPECT_EQ(KW_EXPORT_QUERY_RESULT, 322);
}

TEST(Scanner, LexicalErrorsAreCountedAndReturnedAsErrorTokens)
{
    const struct {
        // A std::string rather than a char pointer, so that the case with a zero byte keeps its
        // full length of 3.
        std::string input;
        // Where scanning resumes depends on the error. An unclosed quote or an unknown # is an
        // error by itself and the word behind it becomes an identifier, but $x and the ten-digit
        // number are consumed whole. Nine digits are still accepted, as 123456789 in the test
        // above shows.
        std::vector<int> codes;
        const char* errors;
    } cases[] = {
        {"1234567890", {LEXICAL_ERROR}, "line 1: numeric constant 1234567890 is too long.\n"},
        {"a&b", {IDENTIFIER, LEXICAL_ERROR, IDENTIFIER}, "line 1: syntax error (&).\n"},
        {"\"abc", {LEXICAL_ERROR, IDENTIFIER}, "line 1: syntax error (\").\n"},
        {"#foo", {LEXICAL_ERROR, IDENTIFIER}, "line 1: syntax error (#).\n"},
        {"$x", {LEXICAL_ERROR}, "line 1: identifier starts with '$'.\n"},
        // A byte that is not printable ASCII is quoted in hex; a UTF-8
        // character is one token, however many bytes it has, while a lead
        // byte without its continuation bytes, or a continuation byte
        // alone, is one byte.
        {"a\rb", {IDENTIFIER, LEXICAL_ERROR, IDENTIFIER}, "line 1: syntax error (\\x0d).\n"},
        {std::string("a\0b", 3), {IDENTIFIER, LEXICAL_ERROR, IDENTIFIER}, "line 1: syntax error (\\x00).\n"},
        {"a\x7f" "b", {IDENTIFIER, LEXICAL_ERROR, IDENTIFIER}, "line 1: syntax error (\\x7f).\n"},
        {"a\xc3\xa9" "b", {IDENTIFIER, LEXICAL_ERROR, IDENTIFIER}, "line 1: syntax error (\\xc3\\xa9).\n"},
        {"a\xe2\x82\xac" "b", {IDENTIFIER, LEXICAL_ERROR, IDENTIFIER}, "line 1: syntax error (\\xe2\\x82\\xac).\n"},
        {"\xf0\x9f\x98\x80", {LEXICAL_ERROR}, "line 1: syntax error (\\xf0\\x9f\\x98\\x80).\n"},
        {"\xc3" "b", {LEXICAL_ERROR, IDENTIFIER}, "line 1: syntax error (\\xc3).\n"},
        {"\xa9" "b", {LEXICAL_ERROR, IDENTIFIER}, "line 1: syntax error (\\xa9).\n"},
    };
    for (const auto& c : cases) {
        SCANNED scanned = scan(c.input);
        EXPECT_EQ(scanned.codes, c.codes) << c.input;
        EXPECT_EQ(scanned.errors, c.errors) << c.input;
        // One error per input, even when the offending character has four bytes.
        EXPECT_EQ(scanned.errorCount, 1) << c.input;
    }
}

TEST(Scanner, DollarIdentifiersOnlyInGeneratedText)
{
    // The internal flag is what admits $, both at the start of a name and inside it.
    SCANNED scanned = scan("$t X$1", true);
    EXPECT_EQ(scanned.codes, (std::vector<int>{IDENTIFIER, IDENTIFIER}));
    EXPECT_EQ(scanned.texts, (std::vector<std::string>{"$t", "X$1"}));
    EXPECT_EQ(scanned.errors, "");
}

TEST(Scanner, LinesAreCountedOutsideQuotedStrings)
{
    // The text has five newlines, one of them quoted. "\r\n" is a single line end and gives no
    // error, unlike a carriage return on its own.
    SCANNED scanned = scan("a.\r\nb.\n\"x\ny\".\nc.\n");
    EXPECT_EQ(scanned.lines, 4u); // the line end inside the string does not count
    EXPECT_EQ(scanned.errors, "");
}

TEST(Scanner, DirectiveKeywordsOnlyAtTheStartOfALine)
{
    // Blanks may precede a directive. Its line is closed by a LINE_END token, which ordinary lines
    // do not produce. After x, #export is no longer at the start, so # is an error and export an
    // identifier.
    SCANNED scanned = scan(" \t#import(a).\nx #export\n#exportQueryResult\n");
    EXPECT_EQ(scanned.codes,
              (std::vector<int>{KW_IMPORT, LEFT_PAREN, IDENTIFIER, RIGHT_PAREN, DOT, LINE_END, IDENTIFIER,
                                LEXICAL_ERROR, IDENTIFIER, KW_EXPORT_QUERY_RESULT, LINE_END}));
    EXPECT_EQ(scanned.errors, "line 2: syntax error (#).\n");
    EXPECT_EQ(scanned.lines, 3u);
}

TEST(Scanner, TheEarlierDialectKnowsNoListKeywords)
{
    // #rand is unknown to this dialect as well, while #count remains a keyword.
    SCANNED scanned = scan("#member #rand #count", false, ostrel::Dialect::Earlier);
    EXPECT_EQ(scanned.codes,
              (std::vector<int>{LEXICAL_ERROR, IDENTIFIER, LEXICAL_ERROR, IDENTIFIER, KW_COUNT}));
    EXPECT_EQ(scanned.texts, (std::vector<std::string>{"member", "rand"}));
    EXPECT_EQ(scanned.errors, "line 1: syntax error (#).\nline 1: syntax error (#).\n");
}
