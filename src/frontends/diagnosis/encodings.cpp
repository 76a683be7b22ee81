// The diagnosis encodings.
//
// Abductive diagnosis of the theory  wet :- rain.  wet :- sprinkler.  with
// the hypotheses rain, sprinkler (numbers 1 and 2) and the observation wet:
//     rain :- _sol(1).               sprinkler :- _sol(2).
//     :- not wet.
//     _sol(1) v _notsol(1).          _sol(2) v _notsol(2).
// The answer sets choose the sets of hypotheses under which the theory
// explains wet: {_sol(1)}, {_sol(2)} and {_sol(1), _sol(2)}.  Single-error
// diagnosis replaces the guess by  _sol(1) v _sol(2).  (one hypothesis per
// answer set), minimum-cost diagnosis adds a weak constraint per hypothesis
// on its atom, and subset-minimal diagnosis adds a test that no hypothesis
// of the diagnosis can be left out (minimality_check.cpp).
//
// Reiter's diagnosis takes the observations as facts and the abnormality
// atoms ab(...) as hypotheses; an abnormality may hold only when it is part
// of the diagnosis (:- ab(c), not _sol(i).), and a diagnosis is a set of
// abnormalities under which the theory is consistent with the observations.
#include "frontends/diagnosis/encodings.h"

#include <cstring>
#include <string>

#include "frontends/diagnosis/encoding_atoms.h"

namespace {

using namespace diagnosis_atoms;

bool isAbPredicate(const ATOM& atom)
{
    return std::strcmp(atom.getPredicateName(), "ab") == 0;
}

template <class Predicate>
bool anyLiteral(const CONJUNCTION* body, Predicate predicate)
{
    if (body == nullptr)
        return false;
    for (const LITERAL& literal : *body)
        if (predicate(literal))
            return true;
    return false;
}

bool isAggregateLiteral(const LITERAL& literal)
{
    return literal.getAtom().isAggregate();
}

// The subset-minimality test copies every theory literal into a world
// without one hypothesis by renaming its predicate; an aggregate literal has
// no such copy, so theories with aggregates are refused there.
bool theoryHasAggregates(const RULES& rules, size_t ruleCount, const CONSTRAINTS& constraints,
                         size_t constraintCount)
{
    for (size_t r = 0; r < ruleCount; ++r)
        if (anyLiteral(rules[r].getBody(), isAggregateLiteral))
            return true;
    for (size_t c = 0; c < constraintCount; ++c)
        if (anyLiteral(&constraints[c].getBody(), isAggregateLiteral))
            return true;
    return false;
}

const char* const AGGREGATES_REFUSED =
    "Cannot perform subset minimal diagnostic reasoning for theories with aggregates.";

// :- not o.  for an observation o, :- o.  for a negated observation not o.
void addObservationConstraints(CONSTRAINTS& constraints, const std::vector<LITERAL>& observations)
{
    for (const LITERAL& observation : observations) {
        CONSTRAINT constraint;
        constraint.add(LITERAL(observation.getAtom(), !observation.isNegative()));
        constraints.push_back(std::move(constraint));
    }
}

// :~ h_i. [w_i:1]  for every hypothesis: the cost of a diagnosis is the
// weight of the hypothesis atoms true in it.
void addHypothesisWeights(WEAKCONSTRAINTS& weakConstraints, const std::vector<WEIGHTEDATOM>& hypotheses)
{
    for (const WEIGHTEDATOM& hypothesis : hypotheses) {
        CONJUNCTION body;
        body.add(LITERAL(hypothesis.atom, false));
        weakConstraints.emplace_back(body, TERM::integer(hypothesis.weight * 1000), TERM::integer(1));
    }
}

// The theory restrictions of subset-minimal abductive diagnosis: the test
// leaves out one hypothesis at a time, which finds every smaller diagnosis
// only when explaining grows and consistency shrinks with the set of
// hypotheses; that holds for theories of positive, non-disjunctive rules
// with constraints without negation, and positive observations.
DiagnosisOutcome checkMinimalAbductiveTheory(const DiagnosisProgram& program, size_t ruleCount,
                                             size_t constraintCount, const std::vector<LITERAL>& observations)
{
    for (size_t r = 0; r < ruleCount; ++r)
        if (program.rules[r].isDisjunctive())
            return DiagnosisOutcome::refusal("Cannot perform minimal diagnostic reasoning for disjunctive "
                                             "theories -- that task is $Sigma^P_3$ hard!");
    bool negation = false;
    for (size_t r = 0; r < ruleCount && !negation; ++r) {
        const CONJUNCTION* body = program.rules[r].getBody();
        negation = body != nullptr && body->negativeCount() != 0;
    }
    for (const LITERAL& observation : observations)
        negation = negation || observation.isNegative();
    // A constraint with negation can be violated by fewer hypotheses and not
    // by more, so it counts as negation in the theory.
    for (size_t c = 0; c < constraintCount && !negation; ++c)
        negation = program.constraints[c].negativeCount() != 0;
    if (negation)
        return DiagnosisOutcome::refusal(std::string("Minimal diagnostic reasoning not yet implemented ") +
                                         "for theories with negation or negative observations.");
    if (theoryHasAggregates(program.rules, ruleCount, program.constraints, constraintCount))
        return DiagnosisOutcome::refusal(AGGREGATES_REFUSED);
    return DiagnosisOutcome::accepted();
}

// The one place where the subset-minimality test joins the program, for
// both front-ends and both dialects: every form of the test appends the same
// rules in the same order (minimality_parts.h), so the earlier dialect builds
// it with the same steps.
void appendMinimalityTest(const MinimalityInput& input)
{
    addMinimalityCheck(input);
}

DiagnosisOutcome encodeAbductive(const DiagnosisProgram& program, const std::vector<WEIGHTEDATOM>& hypotheses,
                                 const std::vector<LITERAL>& observations, DiagnosisKind kind)
{
    const size_t ruleCount = program.rules.size();
    const size_t constraintCount = program.constraints.size();
    addHypothesisRules(program.rules, hypotheses);
    addObservationConstraints(program.constraints, observations);
    if (kind == DiagnosisKind::SingleError)
        return addSingleErrorRules(program.rules, hypotheses);
    addSolutionGuess(program.rules, hypotheses);
    if (kind == DiagnosisKind::MinimumCost)
        addHypothesisWeights(program.weakConstraints, hypotheses);
    if (kind == DiagnosisKind::SubsetMinimal) {
        DiagnosisOutcome restriction =
            checkMinimalAbductiveTheory(program, ruleCount, constraintCount, observations);
        if (restriction.refused)
            return restriction;
        appendMinimalityTest({program.rules, ruleCount, program.constraints, constraintCount, hypotheses,
                              observations, program.stronglyNegatedPredicates, DiagnosisMode::Abductive});
    }
    return DiagnosisOutcome::accepted();
}

// The theory restrictions of Reiter's diagnosis.  The abnormality atoms may
// occur negatively only in rule bodies (the guard "not ab(c)"); under the
// subset-minimal kind, where the test leaves out one abnormality at a time,
// the theory must moreover be non-disjunctive and must not derive ab or -ab,
// use ab in a positive rule body, or use ab positively in a constraint (each
// would let fewer abnormalities be inconsistent where more are not).
DiagnosisOutcome checkReiterTheory(const DiagnosisProgram& program, bool minimal)
{
    for (const RULE& rule : program.rules) {
        if (minimal && rule.isDisjunctive())
            return DiagnosisOutcome::refusal(
                "Cannot perform Reiter subset minimal diagnostic reasoning on disjunctive theories.");
        if (minimal)
            for (const ATOM& atom : rule.getHead())
                if (isAbPredicate(atom))
                    return DiagnosisOutcome::refusal("\"ab\" may not be used as a head literal for Reiter "
                                                     "subset minimal diagnostic reasoning.");
        if (minimal && anyLiteral(rule.getBody(), [](const LITERAL& literal) {
                return literal.isPositive() && isAbPredicate(literal.getAtom());
            }))
            return DiagnosisOutcome::refusal("\"ab\" may not be used in the positive body for Reiter subset "
                                             "minimal diagnostic reasoning.");
        if (anyLiteral(rule.getBody(), [](const LITERAL& literal) {
                return literal.isNegative() && !isAbPredicate(literal.getAtom());
            }))
            return DiagnosisOutcome::refusal("Cannot perform Reiter diagnostic reasoning for theories with "
                                             "negative body literals different from \"ab\".");
    }
    for (const CONSTRAINT& constraint : program.constraints)
        if (anyLiteral(&constraint.getBody(), [](const LITERAL& literal) {
                return literal.isNegative() && !isAbPredicate(literal.getAtom());
            }))
            return DiagnosisOutcome::refusal(
                "Cannot perform Reiter diagnostic reasoning for theories with "
                "constraints with negative body literals different from \"ab\".");
    if (!minimal)
        return DiagnosisOutcome::accepted();
    for (const RULE& rule : program.rules)
        for (const ATOM& atom : rule.getHead())
            if (std::strcmp(atom.getPredicateName(), "-ab") == 0)
                return DiagnosisOutcome::refusal("\"-ab\" may not be used as a head literal for Reiter "
                                                 "subset minimal diagnostic reasoning.");
    for (const CONSTRAINT& constraint : program.constraints)
        if (anyLiteral(&constraint.getBody(), [](const LITERAL& literal) {
                return literal.isPositive() && isAbPredicate(literal.getAtom());
            }))
            return DiagnosisOutcome::refusal("\"ab\" may not be used in positive constraint literals for "
                                             "Reiter subset minimal diagnostic reasoning.");
    if (theoryHasAggregates(program.rules, program.rules.size(), program.constraints,
                            program.constraints.size()))
        return DiagnosisOutcome::refusal(AGGREGATES_REFUSED);
    return DiagnosisOutcome::accepted();
}

DiagnosisOutcome encodeReiter(const DiagnosisProgram& program, const std::vector<WEIGHTEDATOM>& hypotheses,
                              const std::vector<LITERAL>& observations, DiagnosisKind kind)
{
    for (const WEIGHTEDATOM& hypothesis : hypotheses)
        if (!isAbPredicate(hypothesis.atom))
            return DiagnosisOutcome::refusal("Cannot perform Reiter diagnostic reasoning for hypotheses with "
                                             "predicate different from \"ab\".");
    DiagnosisOutcome restriction = checkReiterTheory(program, kind == DiagnosisKind::SubsetMinimal);
    if (restriction.refused)
        return restriction;

    const size_t ruleCount = program.rules.size();
    const size_t constraintCount = program.constraints.size();
    // Observations hold: o.  for o, and  :- o.  for not o.
    for (const LITERAL& observation : observations) {
        if (observation.isNegative()) {
            CONSTRAINT constraint;
            constraint.add(LITERAL(observation.getAtom(), false));
            program.constraints.push_back(std::move(constraint));
        } else {
            program.rules.push_back(fact(observation.getAtom()));
        }
    }
    addHypothesisRules(program.rules, hypotheses);
    addHypothesisConstraints(program.constraints, hypotheses);
    if (kind == DiagnosisKind::SingleError)
        return addSingleErrorRules(program.rules, hypotheses);
    addSolutionGuess(program.rules, hypotheses);
    if (kind == DiagnosisKind::SubsetMinimal)
        appendMinimalityTest({program.rules, ruleCount, program.constraints, constraintCount, hypotheses,
                              observations, program.stronglyNegatedPredicates, DiagnosisMode::Reiter});
    return DiagnosisOutcome::accepted();
}

} // namespace

TERM hypothesisNumber(size_t i)
{
    return TERM::constant(std::to_string(i));
}

void addHypothesisRules(RULES& rules, const std::vector<WEIGHTEDATOM>& hypotheses)
{
    for (size_t i = 1; i <= hypotheses.size(); ++i)
        rules.push_back(rule({hypotheses[i - 1].atom}, {LITERAL(solution(hypothesisNumber(i)), false)}));
}

void addHypothesisConstraints(CONSTRAINTS& constraints, const std::vector<WEIGHTEDATOM>& hypotheses)
{
    for (size_t i = 1; i <= hypotheses.size(); ++i) {
        CONSTRAINT constraint;
        constraint.add(LITERAL(hypotheses[i - 1].atom, false));
        constraint.add(LITERAL(solution(hypothesisNumber(i)), true));
        constraints.push_back(std::move(constraint));
    }
}

void addSolutionGuess(RULES& rules, const std::vector<WEIGHTEDATOM>& hypotheses)
{
    for (size_t i = 1; i <= hypotheses.size(); ++i) {
        const TERM number = hypothesisNumber(i);
        rules.push_back(rule({solution(number), auxiliary("_notsol", {number})}, {}));
    }
}

DiagnosisOutcome addSingleErrorRules(RULES& rules, const std::vector<WEIGHTEDATOM>& hypotheses)
{
    if (hypotheses.empty())
        return DiagnosisOutcome::refusal(
            "Cannot perform single error diagnostic reasoning without hypotheses.");
    DISJUNCTION head;
    for (size_t i = 1; i <= hypotheses.size(); ++i)
        head.push_back(solution(hypothesisNumber(i)));
    rules.emplace_back(&head, nullptr);
    return DiagnosisOutcome::accepted();
}

DiagnosisOutcome rewriteDiagnosisProblem(const DiagnosisProgram& program,
                                         const std::vector<WEIGHTEDATOM>& hypotheses,
                                         const std::vector<LITERAL>& observations,
                                         const DiagnosisSettings& settings)
{
    if (program.query != nullptr)
        return DiagnosisOutcome::refusal("Cannot perform diagnostic reasoning in the presence of a query.");
    if (settings.mode == DiagnosisMode::Abductive)
        return encodeAbductive(program, hypotheses, observations, settings.kind);
    return encodeReiter(program, hypotheses, observations, settings.kind);
}
