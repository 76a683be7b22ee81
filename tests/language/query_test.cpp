// Queries: the replacement notice and their preparation for each reasoning
// mode.
#include <string>

#include "fixture.h"
#include "language/query.h"
#include "language/reading_context.h"

// A later query displaces the earlier one, and the notice goes to output, not into the error text
// that parse returns. The table test then parses a text with at most one query and hands the
// result to prepare_query, which adds constraints or a #query rule depending on the mode, the
// variables and the weak constraints. SetUp runs before each case so that the printed program
// holds nothing from the case before.
TEST_F(LanguageTest, ALaterQueryReplacesAnEarlierOne)
{
    EXPECT_EQ(parse("qa(X), not qb(X)?\nqc?\n"), "");
    EXPECT_EQ(output, "Query qc replaces qa(_0), not qb(_0).\n");
    EXPECT_EQ(program(), "edb:\nquery: qc\n");
}

TEST_F(LanguageTest, QueryPreparation)
{
    const struct {
        int mode;
        const char* query;
        bool ok;
        // The number of constraints added. For "qp(a), not qq(b)?" brave reasoning gets one per
        // literal, forcing each to hold, so 2; cautious reasoning gets one for the whole
        // conjunction, leaving only answer sets where the query fails, so 1.
        int added;
        const char* program; // what the query adds
        const char* errors;
    } cases[] = {
        {0, "", true, 0, "", ""},
        {1, "", false, 0, "", "No query supplied. Cannot continue.\n"},
        {2, "", false, 0, "", "No query supplied. Cannot continue.\n"},
        {0, "qp(a)?", true, 1, ":- not qp(a).\n", ""},
        {1, "qp(a), not qq(b)?", true, 2, ":- not qp(a).\n:- qq(b).\n", ""},
        {2, "qp(a), not qq(b)?", true, 1, ":- qp(a), not qq(b).\n", ""},
        {0, "qp(X)?", false, 0, "",
         "Non-ground queries are only supported with brave and cautious reasoning.\n"},
        {1, "qr(X, Y), qp(a)?", true, 1, "#query(_0,_1) :- qr(_0,_1), qp(a).\n:- not qp(a).\n", ""},
        {2, "qp(X)?", true, 0, "#query(_0) :- qp(_0).\n", ""},
        {1, "qp(f(X))?", true, 0, "#query(_0) :- qp(f(_0)).\n", ""},
        // Under weak constraints a ground brave or cautious query is decided
        // over the optimal answer sets, through #query; plain reasoning
        // keeps its constraint.
        {1, ":~ qw. [1:1]\nqp(a), not qq(b)?", true, 0, "#query :- qp(a), not qq(b).\n:~ qw. [1:1]\n", ""},
        {2, ":~ qw. [1:1]\nqp(a)?", true, 0, "#query :- qp(a).\n:~ qw. [1:1]\n", ""},
        {0, ":~ qw. [1:1]\nqp(a)?", true, 1, ":- not qp(a).\n:~ qw. [1:1]\n", ""},
    };
    for (const auto& c : cases) {
        SetUp();
        const QueryMode mode = c.mode == 1   ? QueryMode::Brave
                               : c.mode == 2 ? QueryMode::Cautious
                                             : QueryMode::Plain;
        EXPECT_EQ(parse(std::string(c.query) + "\n"), "");
        int added = 0;
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(prepare_query(parsed, mode, &added), c.ok) << c.query;
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.errors) << c.query;
        EXPECT_EQ(added, c.added) << c.query;
        const std::string after = program();
        // Any query text at the end is cut off; without one, find gives npos and substr keeps
        // everything.
        EXPECT_EQ(after.substr(0, after.find("query:")), std::string("edb:\n") + c.program)
            << c.mode << " " << c.query;
        // No case writes a constraint of its own, so whatever is found here came from the query.
        for (const CONSTRAINT& constraint : parsed.inputConstraints)
            EXPECT_TRUE(constraint.isQueryConstraint());
        // This relies on the table's spelling: a query with variables must use the letter X.
        EXPECT_EQ(parsed.queryGround, std::string(c.query).find('X') == std::string::npos) << c.query;
    }
}
