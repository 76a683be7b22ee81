// The semantic actions of the plan parser.
//
// Declarations fill the two name tables and `planDeclarations`; statements
// are recorded in `planCausationRules` in the general form
//     head  if  if-part  after  after-part   (initial, total)
// that the translation reads: "inertial f." in the language K becomes
// "caused f if not -f after f.", "executable a if g." becomes a total
// statement with the head a, "nonexecutable a if g." a headless statement
// whose after part is "g, a".  In the language C every declaration also
// records a total statement for its atom.
#include "frontends/planning/plan_actions.h"

#include <cstdlib>
#include <iostream>
#include <string>

#include "language/parse_error.h"
#include "language/reading_context.h"

namespace ostrel::planning {

namespace {

// Only the first character counts, and only A to Z. Empty text and text that begins with a digit,
// an underscore or a lower-case letter give false.
bool startsUpperCase(const std::string& text)
{
    return !text.empty() && text[0] >= 'A' && text[0] <= 'Z';
}

// The default-negated strong complement of an atom: "not -f" for f, "not f"
// for -f.
KLITERAL negatedComplement(const KATOM& atom)
{
    // The literal holds its own copy of the atom, so flipping the sign here leaves the caller's
    // atom as it was; inertial and defaults still use that atom as the rule head.
    KLITERAL literal{true, atom};
    literal.atom.negative = !atom.negative;
    return literal;
}

} // namespace

void PlanParserActions::error(const std::string& message)
{
    ctx.reading.error(message);
}

// Gives the value and keeps the largest number read so far in maxIntInInput. The upper bound is
// not tested here but in numberTerm.
int PlanParserActions::numberValue(const char* digits)
{
    // The scanner passes at most nine digits.
    const int value = std::atoi(digits);
    if (value > ctx.reading.maxIntInInput)
        ctx.reading.maxIntInInput = value;
    return value;
}

// A maxInt of -1 stands for "no bound given", so #maxint has no value to stand for then.
int PlanParserActions::maxIntValue()
{
    const int maxInt = ctx.reading.program.maxInt;
    if (maxInt == -1)
        error("#maxint used but no upper integer bound (option -N) given");
    return maxInt;
}

// The bound itself is allowed: with maxInt 10, the value 10 passes and 11 is reported. With maxInt
// -1 nothing is compared.
std::string PlanParserActions::numberTerm(int value)
{
    const int maxInt = ctx.reading.program.maxInt;
    if (maxInt != -1 && maxInt < value)
        error("number outside of given integer range");
    return std::to_string(value);
}

// Each use of the keyword gives the same term, so all uses within one statement name the same
// variable. timeKeywordAllowed is only read here and must be set before this action runs.
std::string PlanParserActions::timeTerm()
{
    if (!ctx.problem.timeKeywordAllowed)
        error("Keyword 'time' not allowed here");
    return "T$1";
}

std::string PlanParserActions::costName(const char* name)
{
    std::string text(name);
    if (!startsUpperCase(text))
        error("Action costs or cost levels should be 'time', a number, or a variable");
    return text;
}

// Default negation written in the input is refused for language C here. The negated literals that
// inertial and defaults add come from negatedComplement and do not pass this check, but those are
// built for K only.
KLITERAL PlanParserActions::negatedLiteral(KATOM atom)
{
    if (ctx.settings.languageC)
        error("Negation as failure not allowed in Planning Language C");
    return KLITERAL{true, std::move(atom)};
}

KLITERAL PlanParserActions::builtin(const char* name, std::initializer_list<std::string> params)
{
    return KLITERAL{false, KATOM{false, name, std::vector<std::string>(params)}};
}

// Joins value and level as "value:level": "3" with level "2" gives "3:2", and with a null level
// "3:1". costsUsed must be set in both cases, because predicateKinds recognises cost predicates
// only when it is set; costLevelsUsed records that a level was written out.
std::string PlanParserActions::cost(const std::string& value, const std::string* level)
{
    ctx.problem.costsUsed = true;
    if (!level)
        return value + ":1";
    ctx.problem.costLevelsUsed = true;
    return value + ":" + *level;
}

void PlanParserActions::declaration(const KATOM& atom, const KLITERALS& requiresPart,
                                    const std::string* costText, const KLITERALS& wherePart)
{
    if (ctx.settings.languageC && costText)
        error("Costs not allowed inPlanning Language C");
    declareActionOrFluent(atom, requiresPart, costText, wherePart);
    if (ctx.settings.languageC && !costText) {
        // In C a declared fluent is open in the initial state and a declared
        // action at every step, each under its requires literals.
        ctx.problem.inInitialSection = ctx.problem.declarationSection == 1;
        // addCausationRule copies inInitialSection into the rule, so the flag has to be set before
        // this call. Passing true for total skips the test that only fluents can be caused, which
        // lets a declared action be the head.
        addCausationRule(&atom, requiresPart, {}, true);
    }
}

void PlanParserActions::declareActionOrFluent(const KATOM& atom, const KLITERALS& requiresPart,
                                              const std::string* costText, const KLITERALS& wherePart)
{
    PlanningProblem& p = ctx.problem;
    // Section 1 declares fluents; any other value is taken as actions.
    const bool fluent = p.declarationSection == 1;
    if (costText && fluent)
        error("Costs not allowed for fluents");
    for (const std::string& param : atom.params)
        if (!startsUpperCase(param))
            error("Only variables allowed in action/fluent declaration");
    // Testing both tables keeps them disjoint and refuses a second declaration of the same name.
    // The lookup in checkParameterCount relies on a name having one kind and one arity.
    if (p.isFluent(atom.name) || p.isAction(atom.name))
        error("Action/Fluent name already in use");
    // Fluent and action names become predicate names, which may begin with
    // an upper-case letter.  Only the limits of -planminactions= and of
    // -planmaxactions= above 1 (set on the command line alone) also write
    // action names as constants, where such a name would read as a variable.
    if (!fluent && startsUpperCase(atom.name) &&
        (ctx.settings.planMinActions > 0 || ctx.settings.planMaxActions > 1))
        error("Action names must not begin with an upper-case letter when -planminactions= is above 0 or "
              "-planmaxactions= above 1");
    // The extra argument is the time, which timeStep reads as the last one: a fluent declared with
    // two parameters gets arity 3. checkParameterCount takes the 1 off again.
    const auto arity = static_cast<uint32_t>(atom.params.size() + 1);
    if (fluent) {
        p.fluentNames.add(atom.name, arity, PREDICATE_NAMES::IDB);
    } else {
        p.actionNames.add(atom.name, arity, PREDICATE_NAMES::IDB);
        if (atom.params.size() > p.maxActionParams)
            p.maxActionParams = static_cast<unsigned>(atom.params.size());
    }
    KRULE rule;
    // In K every declaration is marked initial; in C only those of fluents are.
    rule.initial = !ctx.settings.languageC || fluent;
    rule.total = true;
    rule.declaration = true;
    if (costText)
        rule.cost = *costText;
    // A declaration reuses the slots of a statement: the requires part goes into ifPart and the
    // where part into afterPart. Code that reads such a rule must look at its declaration flag
    // before giving these parts their usual meaning.
    rule.head = atom;
    rule.ifPart = requiresPart;
    rule.afterPart = wherePart;
    rule.position = reading_position(ctx.reading);
    // The size before push_back is the index the new rule will get, so this must come first; after
    // it, the entry would point one past the rule.
    p.declarationByName.try_emplace(atom.name, p.planDeclarations.size());
    p.planDeclarations.push_back(std::move(rule));
}

// All statements end up here, after their own checks. A null head makes a constraint, and the
// section flag at the time of the call decides whether the rule is initial.
void PlanParserActions::addCausationRule(const KATOM* head, const KLITERALS& ifPart,
                                         const KLITERALS& afterPart, bool total)
{
    PlanningProblem& p = ctx.problem;
    if (!head && ifPart.empty() && afterPart.empty())
        error("Empty rules not allowed");
    // An after part speaks about the state before, and the initial state has none.
    if (p.inInitialSection && !afterPart.empty())
        error("No dynamic rules allowed in initial section");
    // Total statements are exempt because executable and the C declarations pass actions as heads.
    // The total action therefore tests for a fluent itself.
    if (head && !total && !p.isFluent(head->name))
        error("Only fluents can be caused");
    KRULE rule;
    rule.initial = p.inInitialSection;
    rule.total = total;
    if (head)
        rule.head = *head;
    rule.ifPart = ifPart;
    rule.afterPart = afterPart;
    p.planCausationRules.push_back(std::move(rule));
}

void PlanParserActions::checkParameterCount(const KATOM& atom)
{
    const PREDICATE_NAMES* table = nullptr;
    if (ctx.problem.isFluent(atom.name))
        table = &ctx.problem.fluentNames;
    else if (ctx.problem.isAction(atom.name))
        table = &ctx.problem.actionNames;
    // A name in neither table has no declared count to compare with and passes. Callers that need
    // an action or a fluent test for that separately.
    if (!table)
        return;
    const uint32_t declared = table->getArity(table->find(atom.name).first) - 1;
    if (declared != atom.params.size())
        error(atom.name + " is declared with " + std::to_string(declared) + " parameter(s) but used with " +
              std::to_string(atom.params.size()));
}

void PlanParserActions::checkParameterCounts(const KLITERALS& literals)
{
    for (const KLITERAL& literal : literals)
        checkParameterCount(literal.atom);
}

void PlanParserActions::caused(const KATOM* head, const KLITERALS& ifPart, const KLITERALS& afterPart)
{
    if (head)
        checkParameterCount(*head);
    checkParameterCounts(ifPart);
    checkParameterCounts(afterPart);
    addCausationRule(head, ifPart, afterPart, false);
}

// A fact is a caused statement with both parts empty, so its head must still be a fluent.
void PlanParserActions::fact(const KATOM& atom)
{
    checkParameterCount(atom);
    addCausationRule(&atom, {}, {}, false);
}

void PlanParserActions::nonexecutable(const KLITERALS& actions, const KLITERALS& ifPart,
                                      const KLITERALS& afterPart)
{
    checkParameterCounts(actions);
    checkParameterCounts(ifPart);
    if (!afterPart.empty())
        error("No after part allowed in nonexecutable statements");
    for (const KLITERAL& literal : actions) {
        if (literal.naf)
            error("Negation as failure not allowed for A in rule: nonexecutable A if B");
        else if (!ctx.problem.isAction(literal.atom.name))
            error("Only actions allowed for A in rule: nonexecutable A if B");
    }
    // The conditions and the actions all refer to the state before.
    KLITERALS after = ifPart;
    after.insert(after.end(), actions.begin(), actions.end());
    // With a literal in the after part, addCausationRule refuses the statement in the initial
    // section.
    addCausationRule(nullptr, {}, after, false);
}

// The literals become the if part and so speak about the state itself, unlike the conditions of
// nonexecutable, which go into the after part.
void PlanParserActions::forbidden(const KLITERALS& literals, const KLITERALS& afterPart)
{
    checkParameterCounts(literals);
    checkParameterCounts(afterPart);
    addCausationRule(nullptr, literals, afterPart, false);
}

void PlanParserActions::executable(const KATOM& action, const KLITERALS& ifPart, const KLITERALS& afterPart)
{
    checkParameterCount(action);
    checkParameterCounts(ifPart);
    if (ctx.settings.languageC)
        error("Executable not allowed in Frontend -FPc");
    else if (!ctx.problem.isAction(action.name))
        error("Only actions allowed for A in rule: executable A if B");
    if (!afterPart.empty())
        error("No after part allowed in executable statements");
    // An action is executed at a step, never in the initial state.
    const bool initial = ctx.problem.inInitialSection;
    // The flag is cleared only for this one call and put back afterwards, so that later statements
    // of an initial section are still recorded as initial.
    ctx.problem.inInitialSection = false;
    addCausationRule(&action, ifPart, {}, true);
    ctx.problem.inInitialSection = initial;
}

// Only "not" is refused; a strongly negated literal such as -f passes. The form text just
// completes the message.
void PlanParserActions::checkNotNegated(const KLITERALS& literals, const char* form)
{
    for (const KLITERAL& literal : literals)
        if (literal.naf)
            error(std::string("Negation as failure not allowed for A in rule: ") + form);
}

void PlanParserActions::inertial(const KLITERALS& literals, const KLITERALS& ifPart,
                                 const KLITERALS& afterPart)
{
    checkParameterCounts(literals);
    checkParameterCounts(ifPart);
    checkParameterCounts(afterPart);
    if (ctx.settings.languageC && (!ifPart.empty() || !afterPart.empty()))
        error("inertial ... if... after ... not allowed in Frontend -FPc");
    checkNotNegated(literals, "inertial A if B after C");
    // Without this test an empty list would run the loop zero times and the statement would vanish
    // silently.
    if (literals.empty())
        error("Empty rules not allowed");
    // Each literal persists on its own: its statement holds the written
    // parts and its own additions only.
    for (const KLITERAL& literal : literals) {
        KLITERALS ifList = ifPart;
        // In K, "inertial f, g if b" gives f if b, not -f after f, and g if b, not -g after g. In
        // C the literal supports itself instead: f if f after f.
        ifList.push_back(ctx.settings.languageC ? literal : negatedComplement(literal.atom));
        KLITERALS afterList = afterPart;
        // This makes the after part nonempty in every case, so inertial is reported as a dynamic
        // rule inside the initial section.
        afterList.push_back(literal);
        addCausationRule(&literal.atom, ifList, afterList, false);
    }
}

void PlanParserActions::total(const KATOM& fluent, const KLITERALS& ifPart, const KLITERALS& afterPart)
{
    checkParameterCount(fluent);
    checkParameterCounts(ifPart);
    checkParameterCounts(afterPart);
    if (fluent.negative)
        error("True negation not allowed for A in rule: total A if B after C");
    if (ctx.settings.languageC)
        error("Total not allowed in Frontend -FPc");
    else if (!ctx.problem.isFluent(fluent.name))
        error("Only fluents allowed for A in rule: total A if B");
    addCausationRule(&fluent, ifPart, afterPart, true);
}

// Each literal gets its own rule without an after part, so defaults, unlike inertial, may stand in
// the initial section. In K, "default -f" becomes -f if not f; in C, "default f" becomes f if f.
void PlanParserActions::defaults(const KLITERALS& literals)
{
    checkParameterCounts(literals);
    checkNotNegated(literals, "default A");
    if (literals.empty())
        error("Empty rules not allowed");
    for (const KLITERAL& literal : literals)
        addCausationRule(&literal.atom, {ctx.settings.languageC ? literal : negatedComplement(literal.atom)},
                         {}, false);
}

// Zero in both settings counts as no limit given; a nonzero value in either one leaves both
// unchanged. Repeating the statement has no further effect.
void PlanParserActions::noConcurrency()
{
    // Limits given on the command line win.
    if (ctx.settings.planMinActions == 0 && ctx.settings.planMaxActions == 0)
        ctx.settings.planMaxActions = 1;
}

void PlanParserActions::securePlan()
{
    if (ctx.settings.languageC)
        error("Secure Planning not allowed in Frontend -FPc");
    // Optimistic mode wins and the request is dropped without a message. Otherwise the secure bit
    // is added and the other mode bits stay.
    if (!ctx.settings.optimistic())
        ctx.settings.planMode |= PLAN_SECURE;
}

void PlanParserActions::goal(const KLITERALS& literals, const int* length)
{
    PlanningProblem& p = ctx.problem;
    checkParameterCounts(literals);
    // The last goal wins. A nonempty planGoal marks an earlier one, and the warning must be
    // written before the fields below are overwritten, since it prints the old goal and length.
    if (!p.planGoal.empty()) {
        const int planLength = ctx.settings.planLength;
        // A plan length set in the settings overrides both printed lengths: with 5 set, a goal
        // written with 3 is shown with 5. Otherwise a goal without a length is shown with 0,
        // although it is stored as -1.
        const int newLength = planLength >= 0 ? planLength : length ? *length : 0;
        const int oldLength = planLength >= 0 ? planLength : std::max(p.goalPlanLength, 0);
        std::cerr << "Warning: goal: ";
        writeLiterals(std::cerr, literals);
        std::cerr << "? (" << newLength << (length ? ") replaces goal: " : ") replaces goal:");
        writeLiterals(std::cerr, p.planGoal);
        std::cerr << "? (" << oldLength << ")" << std::endl;
    }
    // A goal without a length resets the stored one to -1, so the length of a replaced goal does
    // not linger. A written length is stored only while the settings give none.
    if (!length)
        p.goalPlanLength = -1;
    else if (ctx.settings.planLength < 0)
        p.goalPlanLength = *length;
    p.planGoal = literals;
}

} // namespace ostrel::planning
