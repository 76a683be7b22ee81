// The subset-minimality test of diagnosis.
//
// A diagnosis D is subset-minimal when no smaller set of hypotheses is a
// diagnosis.  For the theories the encodings admit, every set between two
// diagnoses is a diagnosis too (explaining the observations grows with the
// set of hypotheses and consistency shrinks with it; under Reiter,
// consistency grows with the set of abnormalities), so it is enough to leave
// out one hypothesis y of D at a time: D is minimal when every such D - {y}
// fails.  The test builds, inside the one program, a copy of the theory per
// hypothesis number y ("worlds"), each assuming D - {y}:
//     _sol1(X, Y)    X is in D and is not Y: the hypotheses of world Y
//     =p(t, Y)       p(t) holds in world Y (every theory predicate renamed)
//     _notobs(Y)     world Y fails
// and demands, along the chain _isntsol(0), ..., _isntsol(n), that every y
// is outside D or has a failing world.  For the theory  o :- a.  o :- b.
// with hypotheses a (1) and b (2) and the observation o, the diagnosis
// {a, b} has the worlds  =a(1) false, =b(1) true, =o(1) true  and the
// symmetric one for 2: neither fails, so {a, b} is not minimal, while {a}
// and {b} are.
//
// World variables are numbered above the clause's own variables, so a
// copied rule with many variables never captures its world variable.
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "frontends/diagnosis/encoding_atoms.h"
#include "frontends/diagnosis/encodings.h"
#include "frontends/diagnosis/minimality_parts.h"

namespace {

using namespace diagnosis_atoms;

// The largest variable of the atoms and bodies covered so far.
class VariableBound {
public:
    void cover(const ATOM& atom)
    {
        for (const TERM& argument : atom.getArguments())
            if (argument.getMaxVar(largest))
                some = true;
    }
    void cover(const CONJUNCTION* body)
    {
        if (body != nullptr)
            for (const LITERAL& literal : *body)
                cover(literal.getAtom());
    }
    TERM worldAbove() const
    {
        return TERM::variable(some && largest >= VARIABLE_Y ? largest + 1 : VARIABLE_Y);
    }

private:
    uint32_t largest = 0;
    bool some = false;
};

ATOM unary(const char* name, TERM term)
{
    return auxiliary(name, {term});
}

// A theory literal in a world: facts and built-ins are the same in every
// world and stay as they are; every other literal refers to the world's copy.
LITERAL worldLiteral(const LITERAL& literal, TERM world)
{
    const PREDICATE_NAMES::TYPE type = literal.getAtom().getType();
    if (type == PREDICATE_NAMES::EDB || type == PREDICATE_NAMES::BUILTIN)
        return literal;
    return LITERAL(worldCopy(literal.getAtom(), world), literal.isNegative());
}

// Step 1: every theory rule in the worlds.
void addTheoryCopy(RULES& rules, size_t theoryRules)
{
    for (size_t r = 0; r < theoryRules; ++r) {
        const TERM world = worldVariable(&rules[r].getHead(), rules[r].getBody());
        DISJUNCTION head;
        for (const ATOM& atom : rules[r].getHead())
            head.push_back(worldCopy(atom, world));
        const CONJUNCTION body = worldBody(rules[r].getBody(), world);
        rules.emplace_back(&head, &body);
    }
}

// Reiter: world Y fails when it is inconsistent: a negated observation holds
// in it, a theory constraint is violated in it, or an abnormality holds in it
// without being one of its hypotheses.  The observations hold in every world.
void addReiterFailures(const MinimalityInput& input)
{
    addReiterObservationRules(input.rules, input.observations);
    for (size_t c = 0; c < input.theoryConstraints; ++c)
        input.rules.push_back(constraintFailure(input.constraints[c].getBody()));
    addStrongNegationFailures(input.rules, input.stronglyNegatedPredicates);
    addHypothesisFailures(input.rules, input.hypotheses, input.observations);
}

// Abductive: world Y fails when an observation does not hold in it.
void addAbductiveFailures(const MinimalityInput& input, TERM y)
{
    for (const LITERAL& observation : input.observations)
        input.rules.push_back(
            rule({unary("_notobs", y)},
                 {LITERAL(unary("_hyp", y), false), LITERAL(worldCopy(observation.getAtom(), y), true)}));
}

} // namespace

TERM worldVariable(const DISJUNCTION* head, const CONJUNCTION* body)
{
    VariableBound bound;
    if (head != nullptr)
        for (const ATOM& atom : *head)
            bound.cover(atom);
    bound.cover(body);
    return bound.worldAbove();
}

ATOM worldCopy(const ATOM& atom, TERM world)
{
    std::vector<TERM> arguments = atom.getArgumentVector();
    arguments.push_back(world);
    return ATOM("=" + std::string(atom.getPredicateName()), &arguments, PREDICATE_NAMES::IDB);
}

CONJUNCTION worldBody(const CONJUNCTION* body, TERM world)
{
    CONJUNCTION copy;
    if (body != nullptr)
        for (const LITERAL& literal : *body)
            copy.add(worldLiteral(literal, world));
    copy.add(LITERAL(unary("_hyp", world), false));
    return copy;
}

RULE constraintFailure(const CONJUNCTION& constraintBody)
{
    const TERM world = worldVariable(nullptr, &constraintBody);
    DISJUNCTION head{unary("_notobs", world)};
    const CONJUNCTION body = worldBody(&constraintBody, world);
    return RULE(&head, &body);
}

// Two hypotheses written with the same atom are one abnormality: a world
// that leaves out one of them leaves out both, since a Reiter diagnosis
// holding only one of them is inconsistent (:- ab(c), not _sol(i).).
void addEqualHypotheses(RULES& rules, const std::vector<WEIGHTEDATOM>& hypotheses)
{
    std::vector<size_t> order(hypotheses.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return compare(hypotheses[a].atom, hypotheses[b].atom) < 0; });
    for (size_t first = 0; first < order.size();) {
        size_t last = first + 1;
        while (last < order.size() &&
               compare(hypotheses[order[first]].atom, hypotheses[order[last]].atom) == 0)
            ++last;
        for (size_t a = first; a < last; ++a)
            for (size_t b = first; b < last; ++b)
                if (a != b)
                    rules.push_back(fact(
                        auxiliary("_eq", {hypothesisNumber(order[a] + 1), hypothesisNumber(order[b] + 1)})));
        first = last;
    }
}

void addReiterObservationRules(RULES& rules, const std::vector<LITERAL>& observations)
{
    const TERM y = TERM::variable(VARIABLE_Y);
    for (const LITERAL& observation : observations) {
        if (observation.isNegative())
            rules.push_back(
                rule({unary("_notobs", y)}, {LITERAL(unary("_hyp", y), false),
                                             LITERAL(worldCopy(observation.getAtom(), y), false)}));
        else
            rules.push_back(rule({worldCopy(observation.getAtom(), y)}, {LITERAL(unary("_hyp", y), false)}));
    }
}

// The driver keeps p and -p apart by  :- p(X...), -p(X...).  for every
// strongly negated predicate known together with its positive one; a world
// in which both hold is inconsistent too.
void addStrongNegationFailures(RULES& rules, const std::set<uint32_t>& stronglyNegatedPredicates)
{
    for (uint32_t negated : stronglyNegatedPredicates) {
        const char* negatedName = predicateNames.getName(negated);
        const auto [positive, found] = predicateNames.find(negatedName + 1);
        const uint32_t arity = predicateNames.getArity(negated);
        if (!found || predicateNames.getArity(positive) != arity ||
            predicateNames.getType(negated) == PREDICATE_NAMES::UNKNOWN ||
            predicateNames.getType(positive) == PREDICATE_NAMES::UNKNOWN)
            continue;
        std::vector<TERM> arguments;
        for (uint32_t i = 0; i < arity; ++i)
            arguments.push_back(TERM::variable(i));
        CONJUNCTION body;
        body.add(LITERAL(ATOM::ofPredicate(positive, arguments), false));
        body.add(LITERAL(ATOM::ofPredicate(negated, arguments), false));
        rules.push_back(constraintFailure(body));
    }
}

// An abnormality holds in a world only through a hypothesis of the world
// (_sol1) or through an observation: the theory may not derive ab, and
// hypotheses written alike are left out together.  So the failure
//     _notobs(Y) :- =h_i(Y), _hyp(Y), not _sol1(i, Y).
// can hold only for a hypothesis whose atom is observed, and is made for
// those alone.  For the others its body can never hold, yet it stays
// undefined until every hypothesis is decided, and with it the failure of
// each world: the search would try every set of hypotheses before it finds
// that two abnormalities together are not minimal.
void addHypothesisFailures(RULES& rules, const std::vector<WEIGHTEDATOM>& hypotheses,
                           const std::vector<LITERAL>& observations)
{
    auto atomOrder = [](const ATOM& a, const ATOM& b) { return compare(a, b) < 0; };
    std::set<ATOM, decltype(atomOrder)> observed(atomOrder);
    for (const LITERAL& observation : observations)
        if (!observation.isNegative())
            observed.insert(observation.getAtom());
    const TERM y = TERM::variable(VARIABLE_Y);
    for (size_t i = 1; i <= hypotheses.size(); ++i)
        if (observed.count(hypotheses[i - 1].atom) != 0)
            rules.push_back(
                rule({unary("_notobs", y)},
                     {LITERAL(worldCopy(hypotheses[i - 1].atom, y), false), LITERAL(unary("_hyp", y), false),
                      LITERAL(auxiliary("_sol1", {hypothesisNumber(i), y}), true)}));
}

void addHypothesisCopies(RULES& rules, const std::vector<WEIGHTEDATOM>& hypotheses)
{
    const TERM y = TERM::variable(VARIABLE_Y);
    for (size_t i = 1; i <= hypotheses.size(); ++i)
        rules.push_back(rule({worldCopy(hypotheses[i - 1].atom, y)},
                             {LITERAL(auxiliary("_sol1", {hypothesisNumber(i), y}), false)}));
}

void addMinimalityCheck(const MinimalityInput& input)
{
    RULES& rules = input.rules;
    const TERM z = TERM::variable(VARIABLE_Z);
    const TERM y = TERM::variable(VARIABLE_Y);
    const TERM x = TERM::variable(VARIABLE_X);
    const TERM w = TERM::variable(VARIABLE_W);
    const size_t n = input.hypotheses.size();

    addTheoryCopy(rules, input.theoryRules);
    rules.push_back(
        rule({auxiliary("_sol1", {x, y})}, {LITERAL(solution(x), false), LITERAL(unary("_hyp", y), false),
                                            LITERAL(auxiliary("_eq", {x, y}), true)}));
    rules.push_back(rule({auxiliary("_eq", {w, w})}, {LITERAL(unary("_hyp", w), false)}));
    if (input.mode == DiagnosisMode::Reiter)
        addEqualHypotheses(rules, input.hypotheses);
    rules.push_back(fact(unary("_fact", hypothesisNumber(0))));
    rules.push_back(rule({unary("_isntsol", z)}, {LITERAL(unary("_fact", z), false)}));
    rules.push_back(rule({unary("_isntsol", y)},
                         {LITERAL(unary("_isntsol", x), false), LITERAL(auxiliary("_succ", {x, y}), false),
                          LITERAL(unary("_notobs", y), false)}));
    rules.push_back(rule({unary("_isntsol", y)},
                         {LITERAL(unary("_isntsol", x), false), LITERAL(auxiliary("_succ", {x, y}), false),
                          LITERAL(solution(y), true)}));
    CONSTRAINT everyHypothesisChecked;
    everyHypothesisChecked.add(LITERAL(unary("_isntsol", hypothesisNumber(n)), true));
    input.constraints.push_back(std::move(everyHypothesisChecked));

    if (input.mode == DiagnosisMode::Reiter)
        addReiterFailures(input);
    else
        addAbductiveFailures(input, y);

    for (size_t i = 1; i <= n; ++i) {
        rules.push_back(fact(unary("_hyp", hypothesisNumber(i))));
        rules.push_back(fact(auxiliary("_succ", {hypothesisNumber(i - 1), hypothesisNumber(i)})));
    }
    addHypothesisCopies(rules, input.hypotheses);
}
