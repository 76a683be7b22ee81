// The reader of hypothesis and observation files: what it stores, what it
// reports (with file and line), and which statements end the run.
#include <sstream>

#include "fixture.h"
#include "representation/text.h"

namespace {

class ReaderTest : public DiagnosisTest {
protected:
    std::string stored() const
    {
        std::ostringstream out;
        out << "h:";
        for (const WEIGHTEDATOM& h : input.hypotheses)
            out << ' ' << h.atom << '[' << h.weight << ']';
        out << " | o:";
        for (const LITERAL& o : input.observations)
            out << ' ' << o;
        return out.str();
    }
};

struct ReadCase {
    const char* text;
    bool observationFile;
    int kind;
    const char* stored;
    const char* errors;
    int result;      // the parser's: 0 end of file, 1 syntax error
    bool fatal;      // the run ends with status 1
    int parseErrors; // counted parse errors
};

TEST_F(ReaderTest, StoresStatementsAndReportsErrors)
{
    // Each case uses predicate names of its own: arities are kept for the
    // whole run.
    const ReadCase cases[] = {
        // Empty files and files of comments and blank lines add nothing.
        {"", false, 0, "h: | o:", "", 0, false, 0},
        {"% nothing here\n\n   \t\n", false, 0, "h: | o:", "", 0, false, 0},
        // Weights under minimum-cost diagnosis; a "not" before a hypothesis
        // is dropped.
        {"wa. [3]\nwb(c, 1). [0]\nnot wd. [7]\n", false, 3, "h: wa[3] wb(c,1)[0] wd[7] | o:", "", 0, false,
         0},
        {"wc. [2147483]", false, 3, "h: wc[2147483] | o:", "", 0, false, 0},
        // A weight whose fixed-point value would overflow is refused.
        {"we. [2147484] wf. [1]", false, 3,
         "h: wf[1] | o:", "t.hyp: line 1: weight 2147484 is too large (at most 2147483).\n", 0, false, 1},
        // A weight outside minimum-cost diagnosis ends the run; so does a
        // missing one inside it, reported when the next token is read.
        {"wg. [3]", false, 0,
         "h: | o:", "t.hyp: line 1: -FD selected but weighted hypothesis encountered. .\n", 1, true, 0},
        {"wh. [3]\nwi.\n", false, 3, "h: wh[3] | o:",
         "t.hyp: line 3: -FDmincost selected but unweighted hypothesis encountered..\n", 1, true, 0},
        // Observations: negated ones, keywords in any case, names that only
        // begin like a keyword; a weight is reported and the statement
        // dropped.
        {"not oa(1). NoT ob. NON oc. nota. not_x. od. [2] oe.", true, 0,
         "h: | o: not oa(1) not ob not oc nota not_x oe",
         "t.obs: line 1: Weights are not allowed in observations.\n", 0, false, 0},
        // No strong negation: the minus sign is reported, counted and
        // skipped.
        {"-ma.\n~mb.", false, 0, "h: ma[0] mb[0] | o:",
         "t.hyp: line 1: syntax error (-).\nt.hyp: line 2: syntax error (~).\n", 0, false, 2},
        // Quoted names keep their quotes; upper-case names are constants.
        {"\"Qp\"(Abc, 12_3, \"x y\").", false, 0, "h: \"Qp\"(Abc,12_3,\"x y\")[0] | o:", "", 0, false, 0},
        // A syntax error is counted and ends the file; what was stored
        // before stays.
        {"sa. sb sc. sd.", false, 0, "h: sa[0] | o:", "t.hyp: line 1: syntax error.\n", 1, false, 1},
        {"se(\n1234567890).", false, 0,
         "h: | o:", "t.hyp: line 2: numeric constant 1234567890 is too long.\nt.hyp: line 2: syntax error.\n",
         1, false, 2},
        // A carriage return before a line feed is part of the line end; a
        // lone one is reported.
        {"la.\r\nlb.\r\n\rlc.", false, 0, "h: la[0] lb[0] lc[0] | o:", "t.hyp: line 3: syntax error (\\x0d).\n",
         0, false, 1},
        {"\"unclosed.\nld.", false, 0, "h: unclosed[0] ld[0] | o:", "t.hyp: line 1: syntax error (\").\n", 0,
         false, 1},
        // A predicate met with two arities ends the run.
        {"ax(1). ax(1,2).", false, 0,
         "h: ax(1)[0] | o:", "ax, first used with arity 1, now seen with arity 2.\n", 1, true, 0},
    };
    for (const ReadCase& c : cases) {
        input = DiagnosisInput();
        reading->parseErrors = 0;
        const std::string errors = readDiagnosisFile(c.text, c.observationFile, c.kind);
        EXPECT_EQ(stored(), c.stored) << c.text;
        EXPECT_EQ(errors, c.errors) << c.text;
        EXPECT_EQ(lastRead.fatal, c.fatal) << c.text;
        if (c.fatal)
            EXPECT_EQ(lastRead.exitStatus, 1) << c.text;
        else
            EXPECT_EQ(lastRead.result, c.result) << c.text;
        EXPECT_EQ(reading->parseErrors, c.parseErrors) << c.text;
    }
}

TEST_F(ReaderTest, ArgumentsAreConstantsAndIntegers)
{
    readDiagnosisFile("ni(7, \"7\", b7, 007).", false);
    ASSERT_EQ(input.hypotheses.size(), 1u);
    const ATOM& atom = input.hypotheses[0].atom;
    EXPECT_TRUE(atom.getArgument(0).isInteger());
    EXPECT_EQ(atom.getArgument(0).getInteger(), 7);
    EXPECT_TRUE(atom.getArgument(1).isConstant());
    EXPECT_TRUE(atom.getArgument(2).isConstant());
    EXPECT_EQ(atom.getArgument(3), atom.getArgument(0));
    EXPECT_EQ(reading->maxIntInInput, 7);
}

// A predicate named in a diagnosis file becomes IDB, in every mode: facts an
// earlier program file gave it move into the rules; later facts go there
// directly.
TEST_F(ReaderTest, NamedPredicatesBecomeIdb)
{
    readTheory("mf(a). mf(b). mg(a).");
    readDiagnosisFile("mf(c).", false);
    readDiagnosisFile("mh.", true);
    readTheory("mf(d). mh.");
    EXPECT_EQ(program(), "mf(a).\nmf(b).\nmf(d).\nmh.\n");
    std::ostringstream edb;
    for (const ATOMSET& facts : parsed.EDB)
        for (const ATOM& fact : facts)
            edb << fact << ' ';
    EXPECT_EQ(edb.str(), "mg(a) ");
    for (const char* name : {"mf", "mh"})
        EXPECT_EQ(predicateNames.getType(predicateNames.find(name).first), PREDICATE_NAMES::IDB) << name;
}

// Two files read one after the other: the second is read from its
// beginning even when the first ended in a syntax error.
TEST_F(ReaderTest, EachFileStartsAfresh)
{
    FILE* first = tmpfile();
    std::fputs("na. nb nc. nd.\n", first);
    std::rewind(first);
    FILE* second = tmpfile();
    std::fputs("ne.\n", second);
    std::rewind(second);
    const DiagnosisReadTarget target{input.hypotheses, input.observations, parsed.inputRules, parsed.EDB};
    reading->inputFileName = "t.hyp";
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(parseDiagnosisFile(*reading, first, {false, 0}, target).result, 1);
    EXPECT_EQ(parseDiagnosisFile(*reading, second, {false, 0}, target).result, 0);
    ::testing::internal::GetCapturedStderr();
    std::fclose(first);
    std::fclose(second);
    ASSERT_EQ(input.hypotheses.size(), 2u);
    EXPECT_STREQ(input.hypotheses[1].atom.getPredicateName(), "ne");
}

} // namespace
