// The planning problem as it is read from ".plan" files: planning atoms,
// literals and statements (KATOM, KLITERAL, KRULE), the tables the plan
// parser fills, and the settings of a planning run.
//
// A problem such as
//     fluents: on(B,L) requires block(B), loc(L).
//     actions: move(B,L) requires block(B), loc(L) costs 1.
//     always:  executable move(B,L) if B != L.
//              caused on(B,L) after move(B,L).
//     goal:    on(a,table)? (2)
// becomes two declarations (each a KRULE with `declaration` set), two
// statements and a goal of one literal with the plan length 2.  Nothing here
// is a rule of the program yet: the translation turns the statements into
// time-stamped rules before grounding.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "representation/atom.h"

namespace ostrel::planning {

// A planning atom as written.  A parameter is a name as written (quotes
// kept), a number in decimal, "_", or "T$1" for the keyword "time"; the
// translation appends the time parameter.
struct KATOM {
    bool negative = false; // strong negation ("-" or "~")
    std::string name;      // without the sign
    std::vector<std::string> params;

    void push_back_param(std::string param) { params.push_back(std::move(param)); }
};

// A planning literal; a built-in condition is a literal whose atom names the
// built-in ("#int", "#succ", "==", "!=", "<", ">", "<=", ">=", "+", "*").
struct KLITERAL {
    bool naf = false; // default negation ("not")
    KATOM atom;
};

using KLITERALS = std::vector<KLITERAL>;

// One declaration or one statement.  An empty literal list is an absent part.
struct KRULE {
    bool initial = false;            // statement: time 0; declaration: see declareActionOrFluent
    bool total = false;              // the head is guessed together with its complement
    bool declaration = false;        // an action or fluent declaration
    std::optional<std::string> cost; // declarations only: "value:level"
    std::optional<KATOM> head;       // none for "caused false", "forbidden", ...
    KLITERALS ifPart;                // declaration: the "requires" literals
    KLITERALS afterPart;             // declaration: the "where" literals
    // Declarations only: where it was read, "FILE: line N" as error lines
    // show it, for messages about what the translation made of it.
    std::string position;
    // What the translation renamed, kept for the messages that show the
    // statement: the head of an executable statement that came to define
    // "$exec_" + its action, and the names of the variables of guards
    // (generated name, name shown).
    std::optional<KATOM> writtenHead;
    std::vector<std::pair<std::string, std::string>> guardVariableNames;
};

// What the plan parser fills, in reading order over all ".plan" files.
struct PlanningProblem {
    // Declared names; arity = parameters + 1 (time), type IDB.  A name's
    // index is its order of declaration.
    PREDICATE_NAMES fluentNames;
    PREDICATE_NAMES actionNames;
    std::vector<KRULE> planDeclarations;
    // The position in planDeclarations of the first declaration of a name.
    std::unordered_map<std::string, std::size_t> declarationByName;
    std::vector<KRULE> planCausationRules;
    KLITERALS planGoal;      // the goal read last; empty: none
    int goalPlanLength = -1; // the length written in the goal, -1 none
    unsigned maxActionParams = 0;
    bool costsUsed = false;
    bool costLevelsUsed = false;

    // Section state of the parser; it carries over from one file to the next.
    int declarationSection = 0; // 0 actions, 1 fluents
    bool inInitialSection = false;
    bool timeKeywordAllowed = false;

    bool isFluent(std::string_view name) const { return fluentNames.find(name).second; }
    bool isAction(std::string_view name) const { return actionNames.find(name).second; }
};

// Bits of the planning mode.
enum PlanModeBit : int {
    PLAN_SECURE = 1,
    PLAN_OPTIMISTIC = 2,
    PLAN_INTERACTIVE = 4,
};

// The options a planning run reads; "noConcurrency" and "securePlan"
// statements and the translation update some of them.
struct PlanningSettings {
    bool languageC = false; // "-FPc"; otherwise the language K
    int planMode = 0;       // PlanModeBit
    int planLength = -1;    // -1: not given; after the translation: the length used
    unsigned planMinActions = 0;
    unsigned planMaxActions = 0;
    unsigned planCacheSize = 10000;
    int FPcheck = 0;          // secure-check method of the verdicts (0 or 1)
    int FPsoundcheck = -1;    // -1: none
    int FPcompletecheck = -1; // -1: none
    bool silent = false;      // no blank line between plans

    bool secure() const { return (planMode & PLAN_SECURE) != 0; }
    bool optimistic() const { return (planMode & PLAN_OPTIMISTIC) != 0; }
    bool interactive() const { return (planMode & PLAN_INTERACTIVE) != 0; }
};

// Text forms: "-" when strongly negated, the name, and "(" the parameters
// joined by "," ")" when there are any.
std::ostream& operator<<(std::ostream& out, const KATOM& atom);
// Literals joined by ",", each "not " when default-negated and its atom.
void writeLiterals(std::ostream& out, const KLITERALS& literals);
// The text form of a declaration or statement, as the messages show it:
// "fluents: f(X) requires g(X)." or "caused f if g after a.".  It shows
// what the user wrote rather than the translation's names: "time" for the
// time keyword, the executable statement for the definition of "$exec_a"
// it became, and guard variables by the requires variable and the atom it
// guards (Y_atB for Y of the declaration at(X) requires p(X,Y) guarding
// at(B)).
void writeStatement(std::ostream& out, const KRULE& rule, const PlanningProblem& problem);
std::string statementText(const KRULE& rule, const PlanningProblem& problem);

} // namespace ostrel::planning
