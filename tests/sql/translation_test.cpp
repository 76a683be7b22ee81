// Reading SQL text: the rules it becomes, what it refuses with which status
// and message, and its lexical and syntax errors.
//
// The interning tables live for the whole test program, so the names used
// here keep one arity throughout: emp(name, dept), dept(dname, mgr),
// boss(name); every query whose rule is stored selects two columns (its
// result predicate is the same in every test); views have names of their own.
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "frontends/sql/sql_frontend.h"
#include "language/reading_context.h"
#include "representation/text.h"

namespace {

const std::string SCHEMA = "DATALOG SCHEMA emp(name, dept), dept(dname, mgr), boss(name);\n";

// Feeds a text to readSqlText and keeps what came of it: the returned outcome, the two captured
// streams and the rules in program. A refusal shows in the outcome, a lexical or syntax error in
// errors and reading->parseErrors, so a test has to look at both to know that a text was accepted.
class SqlReadTest : public ::testing::Test {
protected:
    // googletest calls this before each test body, and the loops over cases call it again, so that
    // no schema, view, rule or error count of one case reaches the next. The cases also expect
    // their first query result to be sql2dl__intern0 again, which needs a fresh start.
    void SetUp() override
    {
        // The old context was built on program, so it goes before program is replaced under it.
        reading.reset();
        program = Program();
        record = SqlProgramRecord();
        // Made last, on the emptied program. readSqlText is given no Program of its own; the
        // context is the way its rules reach program.inputRules.
        reading = std::make_unique<ReadingContext>(program);
        reading->internalParserInvocation = false;
        reading->inputFileName = "t.sql";
    }

    // Reads text as a whole file. Each call overwrites errors and output, while program, record
    // and the context carry on from the previous call unless SetUp runs in between.
    SqlOutcome read(const std::string& text)
    {
        // Messages count lines from 1 for each text, whatever number the context holds.
        reading->inputLineNumber = 1;
        ::testing::internal::CaptureStdout();
        ::testing::internal::CaptureStderr();
        SqlOutcome outcome = readSqlText(*reading, text.data(), text.size(), record);
        // googletest allows one capture per stream at a time, so both must be collected here
        // before the next read can start its own.
        errors = ::testing::internal::GetCapturedStderr();
        output = ::testing::internal::GetCapturedStdout();
        return outcome;
    }

    // Prints the stored rules in the order of inputRules, one to a line. The tests compare this
    // text, so a change in atom order or variable numbering fails them even if the rules still
    // mean the same.
    std::string rules() const
    {
        std::ostringstream out;
        for (const RULE& rule : program.inputRules)
            out << rule << '\n';
        return out.str();
    }

    Program program; // what the reading fills, as the driver's reading makes it
    SqlProgramRecord record;
    // Refers to program, hence declared after it: members are destroyed in reverse order, so the
    // context goes first.
    std::unique_ptr<ReadingContext> reading;
    // Standard error of the latest read, which holds warnings as well as lexical and syntax
    // errors.
    std::string errors;
    std::string output;
};

// An accepted text: sql is read after SCHEMA, and rules is the complete printed program, not an
// excerpt, so a surplus rule fails the case too.
struct RuleCase {
    const char* what;
    std::string sql;
    const char* rules;
};

// Column variables are numbered as they are first mentioned, the select list before WHERE. In the
// first case e.name is _0, d.mgr _1, e.dept _2 and d.dname _3; the equality replaces _2 by _3,
// which gives dept(_3,_1), emp(_0,_3). Columns mentioned nowhere take the next free numbers in the
// order of the body atoms, as _1, _2 and _3 in the select of name and 7.
TEST_F(SqlReadTest, SelectsBecomeRules)
{
    // In the chain over three emp, the dept columns start as _2, _3 and _4; the first equality
    // leaves _3 and the second _4, so all three share _4, and b.name, mentioned nowhere, becomes
    // _5. A number replaces the variable of its whole class: dept = dname with dname = 5 prints 5
    // in both atoms, and a selected column bound this way puts the number into the head.
    const RuleCase cases[] = {
        {"one body atom per correlation in name order; the right operand's variable survives",
         "SELECT e.name, d.mgr FROM emp e, dept d WHERE e.dept = d.dname;",
         "sql2dl__intern0(_0,_1) :- dept(_3,_1), emp(_0,_3).\n"},
        {"unqualified attributes resolve to their relation; a number binds a whole class",
         "SELECT name, mgr FROM emp, dept WHERE dept = dname AND dname = 5;",
         "sql2dl__intern0(_0,_1) :- dept(5,_1), emp(_0,5).\n"},
        {"a chain of equalities makes one variable",
         "SELECT a.name, c.name FROM emp a, emp b, emp c WHERE a.dept = b.dept AND b.dept = c.dept;",
         "sql2dl__intern0(_0,_1) :- emp(_0,_4), emp(_5,_4), emp(_1,_4).\n"},
        {"a number on either side, written in any form of the same integer",
         "SELECT name, dept FROM emp WHERE 3 = dept AND dept = 3.0 AND 30e-1 = dept;",
         "sql2dl__intern0(_0,3) :- emp(_0,3).\n"},
        {"a relation nothing mentions still joins",
         "SELECT name, 7 FROM emp, dept;",
         "sql2dl__intern0(_0,7) :- dept(_1,_2), emp(_0,_3).\n"},
        {"a schema declared twice leaves its attributes unambiguous",
         "DATALOG SCHEMA emp(name, dept);\nSELECT name, dept FROM emp;",
         "sql2dl__intern0(_0,_1) :- emp(_0,_1).\n"},
        {"the selects of a union share the result; later statements get results of their own",
         "SELECT name, dept FROM emp UNION SELECT dname, mgr FROM dept; SELECT name FROM boss;",
         "sql2dl__intern0(_0,_1) :- emp(_0,_1).\n"
         "sql2dl__intern0(_0,_1) :- dept(_0,_1).\n"
         "sql2dl__intern1(_0) :- boss(_0).\n"},
        {"a recursive view names itself in its own query",
         "WITH RECURSIVE above(low, high) AS (SELECT dname, mgr FROM dept\n"
         "  UNION SELECT a.low, d.mgr FROM above a, dept d WHERE a.high = d.dname)\n"
         "SELECT low, high FROM above;",
         "above(_0,_1) :- dept(_0,_1).\n"
         "above(_0,_1) :- above(_0,_3), dept(_3,_1).\n"
         "sql2dl__intern0(_0,_1) :- above(_0,_1).\n"},
        {"a comparison other than = contributes nothing",
         "SELECT name, dept FROM emp WHERE name < dept AND dept = 5;",
         "sql2dl__intern0(_0,5) :- emp(_0,5).\n"},
        {"keywords in lower case, the schema keyword's other spellings, aliases, comments and strings",
         "datalog-schema emp(name, dept); DATALOGSCHEMA dept(dname, mgr);\n"
         "select distinct name as who, d.mgr 'ignored' from emp, dept as d(x, y) -- a comment\n"
         "where dept = d.dname;",
         "sql2dl__intern0(_0,_1) :- dept(_3,_1), emp(_0,_3).\n"},
    };
    for (const RuleCase& c : cases) {
        // The framework sets up once for the whole table, so each case has to start afresh here.
        SetUp();
        const SqlOutcome outcome = read(SCHEMA + c.sql);
        // A refusal gives its reason in the message and not on standard error, hence the message
        // in the failure text.
        EXPECT_EQ(outcome.status, 0) << c.what << "\n" << outcome.message;
        // Needed beside the status, which stays 0 on a syntax error.
        EXPECT_EQ(reading->parseErrors, 0) << c.what << "\n" << errors;
        EXPECT_EQ(rules(), c.rules) << c.what;
        EXPECT_EQ(output, "") << c.what;
    }
}

// A warning does not stop the translation: the select is still turned into a rule and stored.
TEST_F(SqlReadTest, WarningsGoToStandardError)
{
    read(SCHEMA + "SELECT ALL name, dept FROM emp WHERE name <> dept;");
    // ALL stands before the comparison in the text, and its warning comes first. Both are compared
    // as one string, so their order counts.
    EXPECT_EQ(errors, "Warning: ALL: Datalog doesn't support duplicates\n"
                      "Comparison operators other than = are not supported yet\n");
    // The <> leaves no condition behind: name and dept stay two independent variables, so the rule
    // also covers rows in which they are equal.
    EXPECT_EQ(rules(), "sql2dl__intern0(_0,_1) :- emp(_0,_1).\n");
}

// A refused text with the status and message of its outcome. In these cases 8 goes with a repeated
// correlation, 9 with a qualifier that FROM lacks, 3 with contradicting numbers and 4 with
// unsupported SQL or numbers; 1 and 2 go with the remaining errors.
struct RefusalCase {
    std::string sql;
    int status;
    // Compared whole, spaces and line breaks included, so a change of wording in the frontend has
    // to be repeated here.
    const char* message;
};

// A refused text is well formed but cannot be translated. The reason comes back in the outcome and
// parseErrors stays 0, the reverse of the lexical and syntax errors tested further down.
TEST_F(SqlReadTest, RefusalsCarryTheirStatusAndMessage)
{
    // nosuch is declared nowhere and gets 1, while mgr is declared, but in dept, which FROM lacks,
    // and gets 2. A second declaration of emp replaces its columns, so dept is then undefined. An
    // ambiguous name gets 1 if one relation has several correlations and 2 if it is spread over
    // different relations; where both hold, 1 wins and the other relations are listed after it.
    // Contradictions are also found between classes: e.dept = 1 and f.dept = 2 clash only once
    // e.dept = f.dept joins them.
    const RefusalCase cases[] = {
        // A correlation used twice in one FROM list, with the hint that fits.
        {"SELECT name FROM emp, emp;", 8,
         "At Selectlist on line 2:\nError: Correlation emp already exists.\n"
         "       You probably have the same relation twice in your selectlist,\n"
         "       without defining aliases\n"},
        {"SELECT name FROM emp e, dept e;", 8,
         "At Selectlist on line 2:\nError: Correlation e already exists.\n"},
        {"SELECT name FROM emp, dept emp;", 8,
         "At Selectlist on line 2:\nError: Correlation emp already exists.\n"
         "       You've used this correlation as an unaliased relation before.\n"},
        {"SELECT name FROM emp dept, dept;", 8,
         "At Selectlist on line 2:\nError: Correlation dept already exists.\n"
         "       You've used this unaliased relation as a correlation before.\n"},
        // Unqualified attributes.
        {"SELECT nosuch FROM emp;", 1, "Error: reference to undefined attribute 'nosuch'\n"},
        {"DATALOG SCHEMA emp(who, place);\nSELECT dept FROM emp;", 1,
         "Error: reference to undefined attribute 'dept'\n"},
        {"SELECT mgr FROM emp;", 2,
         "At line 2:\nError: Attribute 'mgr' doesn't occur in any active relation\n"},
        {"SELECT name FROM emp a, emp b;", 1,
         "In statement ending at line 2:\nError: Attribute 'name' is ambiguous.\n"
         "       There are several Correlation names for a matching relation\n"
         "       You'll have to qualify the attribute.\n"
         "       Relation:\n         emp\n       Correlations:\n         a\n         b\n"},
        {"SELECT name FROM boss, emp x;", 2,
         "In statement ending at line 2:\nError: Attribute 'name' is ambiguous.\n"
         "       You'd better qualifiy it.\n       Candidate relations/correlations are:\n"
         "       Relation:\n         emp\n       Correlation(s):\n         x\n"
         "       Relation:\n         boss\n       Correlation(s):\n         boss\n"},
        {"SELECT name FROM emp a, boss, emp b;", 1,
         "In statement ending at line 2:\nError: Attribute 'name' is ambiguous.\n"
         "       There are several Correlation names for a matching relation\n"
         "       You'll have to qualify the attribute.\n"
         "       Relation:\n         emp\n       Correlations:\n         a\n         b\n"
         "       There are even other relations having the same attribute:\n"
         "       Relation:\n         emp\n       Correlation(s):\n         a\n"
         "       Relation:\n         boss\n       Correlation(s):\n         boss\n"},
        // Qualified attributes: the correlation must be in FROM and have the column.
        {"SELECT * FROM emp;", 9, "At line 2:\nError: Correlation * doesn't exist in the current context.\n"},
        {"SELECT name FROM emp WHERE x.dept = dept;", 9,
         "At line 2:\nError: Correlation x doesn't exist in the current context.\n"},
        {"SELECT e.nosuch FROM emp e;", 1,
         "At line 2:\nError: Attribute 'nosuch' doesn't occur in relation emp\n"},
        {"SELECT name FROM emp e WHERE e.nosuch = name;", 1,
         "At line 2:\nError: Attribute 'nosuch' doesn't occur in relation emp\n"},
        // A relation needs a schema declaration or a view of the file, wherever
        // it is read: beside declared ones, under an alias, in a later select
        // of a union, in a view's query (also one of a view declared later).
        {"SELECT a FROM r;", 1, "At line 2:\nError: reference to undefined relation 'r'\n"},
        {"SELECT r.a FROM r;", 1, "At line 2:\nError: reference to undefined relation 'r'\n"},
        {"SELECT e.name, e.dept FROM emp e, nosuch n;", 1,
         "At line 2:\nError: reference to undefined relation 'nosuch'\n"},
        {"SELECT name, dept FROM emp\nUNION SELECT n.a, n.b FROM\nnosuch n\n;", 1,
         "At line 5:\nError: reference to undefined relation 'nosuch'\n"},
        {"WITH staff(a, b) AS (SELECT name, dept FROM emp, nosuch) SELECT a, b FROM staff;", 1,
         "At line 2:\nError: reference to undefined relation 'nosuch'\n"},
        {"WITH early(a) AS (SELECT l.a FROM late l), late(a) AS (SELECT name FROM boss)\n"
         "SELECT a FROM early;",
         1, "At line 2:\nError: reference to undefined relation 'late'\n"},
        // What the translation cannot express.
        {"SELECT name FROM emp WHERE name = dept OR dept = 5;", 4,
         "In statement ending at line 2:\nError: Operators other than = and AND are not supported yet.\n"},
        {"SELECT name + 1 FROM emp;", 4,
         "In statement ending at line 2:\nError: Complex select lists not supported yet.\n"},
        {"SELECT -name FROM emp;", 4,
         "In statement ending at line 2:\nError: Complex select lists not supported yet.\n"},
        {"SELECT name FROM emp WHERE dept = 5 AND 6 = dept;", 3,
         "In statement ending at line 2:\nError: One condition will always be false.\n"
         "         The query will always be empty.\nError: Cannot handle this yet.\n"},
        {"SELECT e.name FROM emp e, emp f WHERE e.dept = 1 AND f.dept = 2 AND e.dept = f.dept;", 3,
         "In statement ending at line 2:\nError: One condition will always be false.\n"
         "         The query will always be empty.\nError: Cannot handle this yet.\n"},
        {"SELECT name FROM emp WHERE dept = 2.5;", 4,
         "In statement ending at line 2:\nError: Only integers from 0 to 999999999 are supported, not "
         "2.5.\n"},
        {"SELECT name FROM emp WHERE dept = -1;", 4,
         "In statement ending at line 2:\nError: Only integers from 0 to 999999999 are supported, not -1.\n"},
        {"SELECT 1e10 FROM emp;", 4,
         "In statement ending at line 2:\nError: Only integers from 0 to 999999999 are supported, not "
         "1e10.\n"},
        {"SELECT name, dept FROM emp EXCEPT SELECT name, dept FROM emp;", 4,
         "At line 2:\nError: EXCEPT is not supported yet.\n"},
        {"SELECT name, dept FROM emp INTERSECT ALL SELECT name, dept FROM emp;", 4,
         "At line 2:\nError: INTERSECT is not supported yet.\n"},
        {"WITH hired(a, b) AS (SELECT name, dept FROM emp) UNLESS (EXISTS SELECT name FROM boss)\n"
         "SELECT a, b FROM hired;",
         4, "At line 2:\nError: UNLESS is not supported yet.\n"},
        {"VALUES 1, 2;", 4, "At line 2:\nError: VALUES is not supported yet.\n"},
        {"TABLE emp;", 4, "At line 2:\nError: TABLE is not supported yet.\n"},
        {"SELECT name FROM (SELECT name FROM emp) e;", 4,
         "At line 2:\nError: A subquery in FROM is not supported yet.\n"},
        {"SELECT name FROM TABLE (SELECT name FROM emp) e;", 4,
         "At line 2:\nError: A subquery in FROM is not supported yet.\n"},
        // A view may not add rows to a relation or to a result.
        {"WITH emp(a, b) AS (SELECT dname, mgr FROM dept) SELECT a, b FROM emp;", 1,
         "At line 2:\nError: The view name 'emp' is already the name of a relation.\n"},
        {"WITH twice(a) AS (SELECT name FROM boss), twice(a) AS (SELECT dname FROM dept)\n"
         "SELECT a FROM twice;",
         1, "At line 2:\nError: The view name 'twice' is already the name of a view.\n"},
        {"WITH sql2dl__intern0(a, b) AS (SELECT name, dept FROM emp) SELECT a, b FROM emp;", 1,
         "At line 2:\nError: The view name 'sql2dl__intern0' is reserved for query results.\n"},
        // Two columns of one name, in a schema or a view's column list.
        {"DATALOG SCHEMA pair(x, y), twin(x, y, x);\nSELECT x FROM twin;", 1,
         "At line 2:\nError: Attribute 'x' occurs twice in relation twin\n"},
        {"WITH same(a, a) AS (SELECT name, dept FROM emp) SELECT a FROM same;", 1,
         "At line 2:\nError: Attribute 'a' occurs twice in view same\n"},
        // The selects of one result agree on their width.
        {"SELECT name, dept FROM emp UNION SELECT name FROM boss;", 1,
         "In statement ending at line 2:\nError: The select list has 1 columns, but the query result has "
         "2.\n"},
        {"WITH wide(a, b, c) AS (SELECT name, dept FROM emp) SELECT a, b FROM wide;", 1,
         "In statement ending at line 2:\nError: The select list has 2 columns, but view wide has 3.\n"},
        {"WITH nocolumns AS (SELECT name, dept FROM emp) SELECT n.a, n.b FROM nocolumns n;", 1,
         "At line 2:\nError: Attribute 'a' doesn't occur in relation nocolumns\n"},
        // The line is that of the token after the construct.
        {"SELECT name\nFROM emp,\n  emp\n;", 8,
         "At Selectlist on line 5:\nError: Correlation emp already exists.\n"
         "       You probably have the same relation twice in your selectlist,\n"
         "       without defining aliases\n"},
    };
    for (const RefusalCase& c : cases) {
        SetUp();
        const SqlOutcome outcome = read(SCHEMA + c.sql);
        EXPECT_EQ(outcome.status, c.status) << c.sql;
        EXPECT_EQ(outcome.message, c.message) << c.sql;
        // Guards the table itself: a slip in the SQL of a case would count as a syntax error here.
        EXPECT_EQ(reading->parseErrors, 0) << c.sql;
    }
}

// A text that fails in the lexer or the parser. Here text is the entire input, so a case that
// needs the relations puts SCHEMA in itself, and the others count their lines from 1.
struct SyntaxCase {
    std::string text;
    // Standard error in full: a single line, since reading ends at the first error.
    const char* errors;
    const char* rules; // stored before the error
};

// These errors bypass the outcome: the status stays 0, the message goes to standard error and
// parseErrors rises to 1. A caller that checks the status alone would miss them.
TEST_F(SqlReadTest, LexicalAndSyntaxErrorsAreCountedAndEndTheFile)
{
    const SyntaxCase cases[] = {
        {"", "t.sql: line 1: syntax error.\n", ""},
        {";", "t.sql: line 1: syntax error.\n", ""},
        {"Select name FROM emp;", "t.sql: line 1: syntax error.\n", ""},
        {"DATALOG  SCHEMA emp(name, dept);", "t.sql: line 1: syntax error.\n", ""},
        {SCHEMA + "SELECT name, dept FROM emp", "t.sql: line 2: syntax error.\n", ""},
        {SCHEMA + "SELECT name, dept FROM emp\n", "t.sql: line 3: syntax error.\n", ""},
        {SCHEMA + "SELECT name FROM emp WHERE (name = dept);", "t.sql: line 2: syntax error.\n", ""},
        {SCHEMA + "SELECT name FROM emp WHERE name IN emp;", "t.sql: line 2: syntax error.\n", ""},
        {SCHEMA + "SELECT name FROM emp WHERE name = 'x';", "t.sql: line 2: syntax error.\n", ""},
        {SCHEMA + "SELECT name, dept FROM emp;\nSELECT name, dept FROM emp\nWHERE name = ! dept;",
         "t.sql: line 4: unexpected character '!'.\n", "sql2dl__intern0(_0,_1) :- emp(_0,_1).\n"},
        {SCHEMA + "SELECT name FROM emp WHERE name = 'x;\nSELECT name FROM emp;",
         "t.sql: line 2: Unterminated string.\n", ""},
        {SCHEMA + "SELECT name \x01 FROM emp;", "t.sql: line 2: unexpected character \\x01.\n", ""},
        {SCHEMA + "SELECT \xc3\xa9 FROM emp;", "t.sql: line 2: unexpected character \\xc3\\xa9.\n", ""},
        {std::string(20000, '(') + "SELECT", "t.sql: line 1: memory exhausted.\n", ""},
    };
    for (const SyntaxCase& c : cases) {
        SetUp();
        const SqlOutcome outcome = read(c.text);
        // The cut to 100 characters keeps the 20000 parentheses out of a failure report; substr
        // returns shorter texts whole.
        EXPECT_EQ(outcome.status, 0) << c.text.substr(0, 100);
        EXPECT_EQ(errors, c.errors) << c.text.substr(0, 100);
        // Exactly 1 shows that nothing is read after the first error: the SELECT on the line after
        // the unterminated string is neither translated nor counted as another error.
        EXPECT_EQ(reading->parseErrors, 1) << c.text.substr(0, 100);
        EXPECT_EQ(rules(), c.rules) << c.text.substr(0, 100);
        // Nothing of the input reaches standard output.
        EXPECT_EQ(output, "") << c.text.substr(0, 100);
    }
}

} // namespace
