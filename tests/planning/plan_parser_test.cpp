// The plan parser: its messages (each with the file and line), what it
// records for declarations, statements and goals, and the recovery after a
// syntax error.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "frontends/planning/plan_reader.h"
#include "language/reading_context.h"

using namespace ostrel::planning;

namespace {

// One parser session for a test. The problem, settings and reading context live as long as the
// object, so a second read() builds on the declarations and goal left by the first. Options that a
// test wants to apply have to be set before the read they should influence.
struct Reader {
    PlanningProblem problem;
    PlanningSettings settings;
    Program program; // holds the integer limit
    // Has to stay below program: members are constructed in the order they are declared, and this
    // one is built from program.
    ReadingContext reading{program};

    // Reads the text as the file "t.plan"; returns standard error.
    std::string read(const std::string& text)
    {
        // The flag is cleared only for the length of the read and set again below, so each call
        // has to clear it anew.
        reading.internalParserInvocation = false;
        reading.inputFileName = "t.plan";
        reading.inputLineNumber = 1;
        ::testing::internal::CaptureStderr();
        // Runs between the start and the end of the capture, so the string returned holds the
        // messages of this call alone and nothing from earlier reads.
        readPlanText(text, {problem, settings, reading});
        reading.internalParserInvocation = true;
        return ::testing::internal::GetCapturedStderr();
    }

    // Prints what was recorded, not what was written: all declarations come first, then all
    // causation rules, each list in its stored order. The goal is not included, so tests check it
    // through the problem's fields.
    std::string statements() const
    {
        std::ostringstream out;
        for (const KRULE& rule : problem.planDeclarations)
            out << statementText(rule, problem) << (rule.initial ? " [initial]" : "") << '\n';
        // The total mark is printed for rules only; a rule can carry both marks, as in "total f.
        // [initial] [total]".
        for (const KRULE& rule : problem.planCausationRules)
            out << statementText(rule, problem) << (rule.initial ? " [initial]" : "")
                << (rule.total ? " [total]" : "") << '\n';
        return out.str();
    }
};

// A text to parse under two options, with the complete standard error it must produce. An empty
// errors string means that the text has to be accepted silently.
struct MessageCase {
    bool languageC;
    // With -1 there is no upper bound, which is why f(#maxint) is refused in such a case; with 5,
    // f(6) is out of range.
    int maxInt;
    const char* text;
    const char* errors;
};

// One case per message of the parser; the statements stand on numbered
// lines, so the line of each message shows too.
const MessageCase messageCases[] = {
    {true, -1, "actions: a costs 1.", "t.plan: line 1: Costs not allowed inPlanning Language C.\n"},
    {false, -1, "fluents: f costs 1.", "t.plan: line 1: Costs not allowed for fluents.\n"},
    {false, -1, "actions: move(b,X).",
     "t.plan: line 1: Only variables allowed in action/fluent declaration.\n"},
    {false, -1, "fluents: f.\nactions: f.", "t.plan: line 2: Action/Fluent name already in use.\n"},
    {false, -1, "fluents: f.\nalways:\n caused false.", "t.plan: line 3: Empty rules not allowed.\n"},
    {false, -1, "fluents: f.\nactions: a.\ninitially: caused f after a.",
     "t.plan: line 3: No dynamic rules allowed in initial section.\n"},
    {false, -1, "always: noconcurrency.", "t.plan: line 1: Only fluents can be caused.\n"},
    {false, -1, "actions: a.\nalways: nonexecutable a after a.",
     "t.plan: line 2: No after part allowed in nonexecutable statements.\n"},
    {false, -1, "fluents: f.\nactions: a.\nalways: nonexecutable not a, f.",
     "t.plan: line 3: Negation as failure not allowed for A in rule: nonexecutable A if B.\n"
     "t.plan: line 3: Only actions allowed for A in rule: nonexecutable A if B.\n"},
    {true, -1, "actions: a.\nalways: executable a.",
     "t.plan: line 2: Executable not allowed in Frontend -FPc.\n"},
    {false, -1, "fluents: f.\nalways: executable f.",
     "t.plan: line 2: Only actions allowed for A in rule: executable A if B.\n"},
    {false, -1, "actions: a.\nalways: executable a after a.",
     "t.plan: line 2: No after part allowed in executable statements.\n"},
    {true, -1, "fluents: f.\nalways: inertial f if f.",
     "t.plan: line 2: inertial ... if... after ... not allowed in Frontend -FPc.\n"},
    {false, -1, "fluents: f.\nalways: inertial not f.",
     "t.plan: line 2: Negation as failure not allowed for A in rule: inertial A if B after C.\n"},
    {false, -1, "fluents: f.\nalways: total -f.",
     "t.plan: line 2: True negation not allowed for A in rule: total A if B after C.\n"},
    {true, -1, "fluents: f.\nalways: total f.", "t.plan: line 2: Total not allowed in Frontend -FPc.\n"},
    {false, -1, "actions: a.\nalways: total a.",
     "t.plan: line 2: Only fluents allowed for A in rule: total A if B.\n"},
    {false, -1, "fluents: f.\nalways: default not f.",
     "t.plan: line 2: Negation as failure not allowed for A in rule: default A.\n"},
    {true, -1, "always: securePlan.", "t.plan: line 1: Secure Planning not allowed in Frontend -FPc.\n"},
    {true, -1, "fluents: f. g.\nalways: caused f if not g.",
     "t.plan: line 2: Negation as failure not allowed in Planning Language C.\n"},
    {false, -1, "actions: a costs c.",
     "t.plan: line 1: Action costs or cost levels should be 'time', a number, or a variable.\n"},
    {false, -1, "fluents: f(X).\nalways: caused f(time).",
     "t.plan: line 2: Keyword 'time' not allowed here.\n"},
    {false, 5, "fluents: f(X).\nalways: caused f(6).",
     "t.plan: line 2: number outside of given integer range.\n"},
    {false, -1, "fluents: f(X).\nalways: caused f(#maxint).",
     "t.plan: line 2: #maxint used but no upper integer bound (option -N) given.\n"},
    {false, -1, "fluents: f(X).\nalways: caused f.",
     "t.plan: line 2: f is declared with 1 parameter(s) but used with 0.\n"},
    {false, -1, "fluents: f(X).\nalways: caused f(1234567890).",
     "t.plan: line 2: numeric constant 1234567890 is too long.\nt.plan: line 2: syntax error.\n"},
    {false, -1, "fluents: f(X).\nalways: caused f(123456789).", ""},
    {false, -1, "fluents: f.\nalways: caused f.\r\ncaused f | g.", "t.plan: line 3: syntax error.\n"},
    {false, -1, "fluents: f.\nalways: caused f\r.",
     "t.plan: line 2: syntax error (\\x0d).\nt.plan: line 2: syntax error.\n"},
    {false, -1, "fluents: f.\nalways: caused False after f.\n caused FALSE.",
     "t.plan: line 3: Only fluents can be caused.\n"},
    {false, -1, "fluents: f.\nactions:\nalways: caused f.", "t.plan: line 3: syntax error.\n"},
};

TEST(PlanParser, EveryMessageWithItsLine)
{
    for (const MessageCase& c : messageCases) {
        // A new session per case keeps names declared by one text from clashing with those of the
        // next, and lets the error count start afresh.
        Reader reader;
        reader.settings.languageC = c.languageC;
        reader.program.maxInt = c.maxInt;
        EXPECT_EQ(reader.read(c.text), c.errors) << c.text;
        // Checks that the count and the text agree: parseErrors is nonzero exactly when a message
        // is expected. The nine-digit f(123456789) must leave it at zero, while the ten-digit
        // number must not.
        EXPECT_EQ(reader.reading.parseErrors != 0, c.errors[0] != '\0') << c.text;
    }
}

// Fluent and action names become predicate names, which may begin with an
// upper-case letter; only the limits of -planminactions= above 0 and
// -planmaxactions= above 1 also write action names as constants.
TEST(PlanParser, UpperCaseNamesAreRefusedOnlyWhereAnActionNameBecomesAConstant)
{
    const std::string refused = "t.plan: line 2: Action names must not begin with an upper-case letter when "
                                "-planminactions= is above 0 or -planmaxactions= above 1.\n";
    const struct {
        unsigned minActions, maxActions;
        std::string errors;
    } cases[] = {{0, 0, ""}, {0, 1, ""}, {1, 0, refused}, {0, 2, refused}, {2, 3, refused}};
    // The pairs sit on both sides of each limit: a minimum of 0 or 1, a maximum of 1 or 2. With 2
    // and 3 both limits apply, yet the message is expected only once.
    for (const auto& c : cases) {
        Reader reader;
        reader.settings.planMinActions = c.minActions;
        reader.settings.planMaxActions = c.maxActions;
        EXPECT_EQ(reader.read("fluents: Lit. FALSE. Door(D).\nactions: Open(D). wait.\n"), c.errors)
            << c.minActions << " " << c.maxActions;
        // Holds in the refused cases too: the message does not keep the names from being recorded.
        EXPECT_TRUE(reader.problem.isFluent("FALSE"));
        EXPECT_TRUE(reader.problem.isAction("Open"));
    }
}

TEST(PlanParser, DeclarationsRecordTheirNamesCostsAndGuards)
{
    Reader reader;
    EXPECT_EQ(reader.read("actions: move(X,Y) requires block(X), loc(Y) costs 2 where X != Y.\n"
                          "         wait costs time.\n"
                          "fluents: on(X,Y) requires block(X).\n"),
              "");
    // A reference, so the checks after the second read below see the updated problem.
    const PlanningProblem& p = reader.problem;
    ASSERT_TRUE(p.isAction("move"));
    // The stored arity is one more than the two parameters written for move, whereas
    // maxActionParams counts only the written ones.
    EXPECT_EQ(p.actionNames.getArity(p.actionNames.find("move").first), 3u);
    EXPECT_EQ(p.maxActionParams, 2u);
    // A cost without a level gets level 1, so "costs 2" is stored as 2:1. The keyword time becomes
    // the variable T$1. Neither counts as using cost levels, so costLevelsUsed stays false until
    // C:L is read.
    EXPECT_EQ(*p.planDeclarations[0].cost, "2:1");
    EXPECT_EQ(*p.planDeclarations[1].cost, "T$1:1");
    EXPECT_TRUE(p.costsUsed);
    EXPECT_FALSE(p.costLevelsUsed);
    // A comparison prints in prefix form; literals are joined without blanks.
    EXPECT_EQ(reader.statements(),
              "actions: move(X,Y) requires block(X),loc(Y) costs 2 where !=(X,Y). [initial]\n"
              "actions: wait costs time. [initial]\n"
              "fluents: on(X,Y) requires block(X). [initial]\n");

    EXPECT_EQ(reader.read("actions: buy(C,L) costs C:L where price(C), level(L).\n"), "");
    EXPECT_TRUE(p.costLevelsUsed);
    // Index 3, because the first read already recorded move, wait and on.
    EXPECT_EQ(*p.planDeclarations[3].cost, "C:L");
}

TEST(PlanParser, StatementsInTheirGeneralForm)
{
    Reader reader;
    // The shorthand statements are stored as plain rules. "inertial f, -g if h" becomes two rules,
    // each requiring that the opposite literal is not known and that the literal held before: f
    // takes "not -f", -g takes "not g". "nonexecutable a, b if f" becomes "caused false after
    // f,a,b", with the condition ahead of the actions. "default h" becomes "caused h if not -h".
    EXPECT_EQ(reader.read("fluents: f. g. h.\n"
                          "actions: a. b.\n"
                          "initially: f. caused g if f.\n"
                          "always: inertial f, -g if h.\n"
                          "        nonexecutable a, b if f.\n"
                          "        executable a if g.\n"
                          "        default h.\n"
                          "        forbidden f, g after a.\n"
                          "        total g after b.\n"),
              "");
    // Each literal of "inertial" persists on its own.
    EXPECT_EQ(reader.statements(), "fluents: f. [initial]\nfluents: g. [initial]\nfluents: h. [initial]\n"
                                   "actions: a. [initial]\nactions: b. [initial]\n"
                                   "caused f. [initial]\n"
                                   "caused g if f. [initial]\n"
                                   "caused f if h,not -f after f.\n"
                                   "caused -g if h,not g after -g.\n"
                                   "caused false after f,a,b.\n"
                                   "executable a if g. [total]\n"
                                   "caused h if not -h.\n"
                                   "caused false if f,g after a.\n"
                                   "total g after b. [total]\n");
}

TEST(PlanParser, LanguageCRecordsAnOpenChoiceForEveryDeclaration)
{
    Reader reader;
    reader.settings.languageC = true;
    // Each declaration also yields a rule: the fluent gives an initial "total f", the action an
    // "executable a" whose condition is taken from its requires part. Inertia is written "if f
    // after f" here, without the "not -f" of the general form, since this language refuses
    // negation as failure.
    EXPECT_EQ(reader.read("fluents: f.\nactions: a requires ok.\nalways: inertial f.\n"), "");
    EXPECT_EQ(reader.statements(), "fluents: f. [initial]\nactions: a requires ok.\n"
                                   "total f. [initial] [total]\n"
                                   "executable a if ok. [total]\n"
                                   "caused f if f after f.\n");
}

TEST(PlanParser, ConcurrencyAndSecureStatementsYieldToTheCommandLine)
{
    Reader free;
    // The capital C matters: the message table has "noconcurrency" read as an ordinary name that
    // cannot be caused.
    free.read("always: noConcurrency.");
    EXPECT_EQ(free.settings.planMaxActions, 1u);
    Reader limited;
    // A maximum of 3 set beforehand survives the statement, while the untouched setting above
    // drops to 1.
    limited.settings.planMaxActions = 3;
    limited.read("always: noConcurrency.");
    EXPECT_EQ(limited.settings.planMaxActions, 3u);

    Reader interactive;
    interactive.settings.planMode = PLAN_INTERACTIVE;
    interactive.read("always: securePlan.");
    // The secure flag is added to the interactive one instead of replacing it; an optimistic mode,
    // below, is left as it was.
    EXPECT_EQ(interactive.settings.planMode, PLAN_INTERACTIVE | PLAN_SECURE);
    Reader optimistic;
    optimistic.settings.planMode = PLAN_OPTIMISTIC;
    optimistic.read("always: securePlan.");
    EXPECT_EQ(optimistic.settings.planMode, PLAN_OPTIMISTIC);
}

TEST(PlanParser, ALaterGoalReplacesTheEarlierOne)
{
    Reader reader;
    EXPECT_EQ(reader.read("fluents: at(X). f.\ngoal: ? (4)\n"), "");
    // A goal without literals leaves planGoal empty, so the next goal replaces it without a
    // warning, although a length of 4 was given.
    EXPECT_TRUE(reader.problem.planGoal.empty());
    EXPECT_EQ(reader.read("goal: at(b)? (3)\n"), "");
    EXPECT_EQ(reader.problem.goalPlanLength, 3);
    EXPECT_EQ(reader.read("goal: not f, -at(c)? (2)\n"),
              "Warning: goal: not f,-at(c)? (2) replaces goal: at(b)? (3)\n");
    EXPECT_EQ(reader.read("goal: f?\n"), "Warning: goal: f? (0) replaces goal:not f,-at(c)? (2)\n");
    // The goal "f?" gives no length, which is recorded as -1 and does not keep the 2 of the goal
    // it replaced; the warning prints 0 for it.
    EXPECT_EQ(reader.problem.goalPlanLength, -1);

    Reader withOption;
    withOption.settings.planLength = 5;
    withOption.read("fluents: f. g.\ngoal: f? (3)\n");
    // With the plan length already set to 5, the goal's own 3 is not recorded, and both goals in
    // the warning below are printed with 5.
    EXPECT_EQ(withOption.problem.goalPlanLength, -1);
    EXPECT_EQ(withOption.read("goal: g? (2)\n"), "Warning: goal: g? (5) replaces goal: f? (5)\n");
}

TEST(PlanParser, ASyntaxErrorSkipsTheRestOfTheInput)
{
    Reader reader;
    // Only the unknown character and the syntax error it causes are reported. What follows the &
    // is skipped without further messages: caused, g, the full stop, initially, the colon, g and
    // the last full stop are the seven tokens in the count below.
    EXPECT_EQ(reader.read("fluents: f. g.\nalways: caused f.\n& caused g.\ninitially: g.\n"),
              "t.plan: line 3: syntax error (&).\nt.plan: line 3: syntax error.\n");
    // The lexical error, the syntax error, the offending token and the seven
    // tokens after it.
    EXPECT_EQ(reader.reading.parseErrors, 10);
    EXPECT_EQ(reader.problem.planCausationRules.size(), 1u);

    // The next input is read afresh.
    EXPECT_EQ(reader.read("always: caused g.\n"), "");
    // The rule is added to the one kept from the failed read, and g is still known from the
    // fluents declared there.
    EXPECT_EQ(reader.problem.planCausationRules.size(), 2u);
}

} // namespace
