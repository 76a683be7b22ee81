// The rule text of single statements: time stamps, the "$abs" head of
// headless statements with only an after part, the flips of the language C,
// and the declaration guards.
#include <gtest/gtest.h>

#include <string>

#include "frontends/planning/plan_reader.h"
#include "frontends/planning/translation.h"
#include "language/reading_context.h"

using namespace ostrel::planning;

namespace {

// A plan text read as the file "t.plan", which must read without a word.
struct ReadPlan {
    PlanningProblem problem;
    PlanningSettings settings;
    Program program;
    ReadingContext reading{program};

    ReadPlan(const std::string& plan, bool languageC = false, int planMode = 0)
    {
        settings.languageC = languageC;
        settings.planMode = planMode;
        reading.internalParserInvocation = false;
        reading.inputFileName = "t.plan";
        reading.inputLineNumber = 1;
        ::testing::internal::CaptureStderr();
        readPlanText(plan, {problem, settings, reading});
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << plan;
    }
};

// The rule texts of the statements of a plan text, one per line.
std::string ruleTexts(const std::string& plan, bool languageC = false, int planMode = 0)
{
    ReadPlan read(plan, languageC, planMode);
    PlanningProblem& problem = read.problem;
    const PlanningSettings& settings = read.settings;
    std::string texts;
    for (KRULE& statement : problem.planCausationRules) {
        addDeclarationGuards(statement, problem, settings);
        std::string text;
        PlanningOutcome outcome = causationRuleText(statement, problem, settings, text);
        texts += outcome.ok() ? text : outcome.message;
        texts += '\n';
    }
    return texts;
}

const char* const declarations = "fluents: f. g. h(X). k(X).\nactions: a. b. c(X).\n";

struct ShapeCase {
    const char* statements;
    const char* rule;
};

// Statements of an always section unless said otherwise, in the language K.
const ShapeCase shapes[] = {
    {"always: caused h(X) if k(X) after c(X).", "h(X,T$1) :- k(X,T$1), c(X,T$), $nexttime(T$,T$1)."},
    {"always: caused f after a, b.", "f(T$1) :- a(T$),b(T$), $nexttime(T$,T$1)."},
    {"initially: caused f if g.", "f(0) :- g(0), $time(0)."},
    {"initially: f.", "f(0) :- $time(0)."},
    {"always: caused false if f, g.", " :- f(T$1),g(T$1), $time(T$1)."},
    {"always: caused false after a.", "$abs :- a(T$), $nexttime(T$,T$1)."},
    {"always: nonexecutable a if f.", "$abs :- f(T$),a(T$), $nexttime(T$,T$1)."},
    {"always: forbidden f after a.", " :- f(T$1), a(T$), $nexttime(T$,T$1)."},
    {"always: executable a if f.", "a(T$1) v -a(T$1) :- f(T$1), $actiontime(T$1)."},
    {"always: executable a if b.", "a(T$1) v -a(T$1) :- b(T$1), $actiontime(T$1)."},
    {"always: total f.", "f(T$1) v -f(T$1) :- $time(T$1)."},
    {"always: inertial f.", "f(T$1) :- not -f(T$1), f(T$), $nexttime(T$,T$1)."},
    {"always: inertial -f.", "-f(T$1) :- not f(T$1), -f(T$), $nexttime(T$,T$1)."},
    {"always: default f.", "f(T$1) :- not -f(T$1), $time(T$1)."},
    {"always: caused f if a.", "Actions must not be used in the if-part of causation rules."},
    // A strongly negated head guessed with its complement gets one sign.
    {"always: executable -a.", "-a(T$1) v a(T$1) :- $actiontime(T$1)."},
};

TEST(StatementTranslation, RuleShapesInK)
{
    for (const ShapeCase& c : shapes)
        EXPECT_EQ(ruleTexts(std::string(declarations) + c.statements), std::string(c.rule) + "\n")
            << c.statements;
}

TEST(StatementTranslation, OptimisticPlansKeepHeadlessStatementsConstraints)
{
    EXPECT_EQ(ruleTexts(std::string(declarations) + "always: caused false after a.", false, PLAN_OPTIMISTIC),
              " :- a(T$), $nexttime(T$,T$1).\n");
    // Only headless statements without if part derive "$abs".
    EXPECT_EQ(ruleTexts(std::string(declarations) + "always: forbidden f after a."),
              " :- f(T$1), a(T$), $nexttime(T$,T$1).\n");
}

TEST(StatementTranslation, LanguageCFlipsTheFluentsOfTheIfPart)
{
    EXPECT_EQ(ruleTexts("fluents: f. g.\nactions: a.\nalways: caused f if g after a.", true),
              "f(0) v -f(0) :- $time(0).\ng(0) v -g(0) :- $time(0).\na(T$1) v -a(T$1) :- $actiontime(T$1).\n"
              "f(T$1) :- not -g(T$1), a(T$), $nexttime(T$,T$1).\n");
    // The open choice of an action carries its requires literal twice: once
    // recorded, once as the guard of its head.
    EXPECT_EQ(ruleTexts("actions: a(X) requires block(X).", true),
              "a(X,T$1) v -a(X,T$1) :- block(X),block(X), $actiontime(T$1).\n");
    // Background literals are neither flipped nor stamped; without a head
    // nothing is flipped.
    EXPECT_EQ(ruleTexts("fluents: f. g.\nalways: caused f if g, p. caused false if f.", true),
              "f(0) v -f(0) :- $time(0).\ng(0) v -g(0) :- $time(0).\n"
              "f(T$1) :- not -g(T$1),p, $time(T$1).\n :- f(T$1), $time(T$1).\n");
}

TEST(StatementTranslation, DeclarationGuards)
{
    EXPECT_EQ(ruleTexts("fluents: f(X) requires obj(X).\nactions: a(X) requires block(X).\n"
                        "always: executable a(X) if f(X)."),
              "a(X,T$1) v -a(X,T$1) :- f(X,T$1),block(X), $actiontime(T$1).\n");
    // A requires variable that the declared atom lacks gets a name of its
    // own per guarded atom, which no user variable can take.
    EXPECT_EQ(ruleTexts("fluents: at(X,Z) requires spot(X,Z,Y).\n"
                        "always: caused at(1,23) if not at(12,3), not at(1,23)."),
              "at(1,23,T$1) :- not at(12,3,T$1),not at(1,23,T$1),spot(1,23,V$Y$1),spot(12,3,V$Y$2),"
              "spot(1,23,V$Y$1), $time(T$1).\n");
    // Constants and parameters shared with the declared atom are kept or
    // linked.
    EXPECT_EQ(ruleTexts("fluents: on(B,L) requires block(B), place(L,home).\nalways: default on(c,X)."),
              "on(c,X,T$1) :- not -on(c,X,T$1),block(c),place(X,home),block(c),place(X,home), $time(T$1).\n");
}

// Messages show a statement as the user wrote it, guards added: a guard's
// own variable by the requires variable and the atom it guards, the time
// keyword as "time".
TEST(StatementTranslation, MessagesShowStatementsAsWritten)
{
    ReadPlan read("fluents: at(X) requires spot(X,Y).\n"
                  "actions: wait costs time where slot(time).\n"
                  "always: caused at(B) if not at(c).\n");
    PlanningProblem& problem = read.problem;
    ASSERT_EQ(problem.planDeclarations.size(), 2u);
    EXPECT_EQ(statementText(problem.planDeclarations[1], problem), "actions: wait costs time where slot(time).");
    EXPECT_EQ(problem.planDeclarations[1].position, "t.plan: line 2");
    ASSERT_EQ(problem.planCausationRules.size(), 1u);
    KRULE& statement = problem.planCausationRules[0];
    addDeclarationGuards(statement, problem, read.settings);
    EXPECT_EQ(statementText(statement, problem), "caused at(B) if not at(c),spot(B,Y_atB),spot(c,Y_atc).");
}

} // namespace
