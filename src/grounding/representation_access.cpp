// The grounder's writes into the representation: ground clauses and ground
// aggregate atoms.
#include "grounding/representation_access.h"

namespace grounding {

namespace {
void fillBody(GCONJUNCTION& out, const GroundLiteral* body, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        out.add(GLITERAL(GATOM(body[i].atom), body[i].negated));
}

// Interns the set and the function of a ground aggregate atom under
// construction, so that it refers to both by index, then the atom itself.
uint32_t internAggregateAtom(ATOM& atom)
{
    AGGREGATEATOM* aggregate = atom.getAggregate();
    if (aggregate && aggregate->function) {
        AGGREGATEFUNCTION& f = *aggregate->function;
        if (f.groundSet) {
            f.setIndex = internAggregateSet(*f.groundSet).first;
            f.groundSet.reset();
        }
        aggregate->functionIndex = internAggregateFunction(f).first;
        aggregate->function.reset();
    }
    return GATOM(atom).getIndex();
}
} // namespace

uint32_t internGroundAggregate(const ATOM& atom, const TERM* substitution)
{
    ATOM ground(atom, substitution);
    return internAggregateAtom(ground);
}

uint32_t internAggregateAsIs(const ATOM& atom)
{
    ATOM copy(atom);
    return internAggregateAtom(copy);
}

void appendGroundRule(GroundProgram& out, const uint32_t* head, size_t headCount, const GroundLiteral* body,
                      size_t bodyCount, bool hasBody)
{
    GRULE rule;
    rule.head = std::make_unique<GDISJUNCTION>();
    rule.head->reserve(headCount);
    for (size_t i = 0; i < headCount; ++i)
        rule.head->push_back(GATOM(head[i]));
    if (hasBody) {
        rule.body = std::make_unique<GCONJUNCTION>();
        fillBody(*rule.body, body, bodyCount);
    }
    rule.headCycleFree = 1;
    out.groundRules.push_back(std::move(rule));
}

void appendGroundConstraint(GroundProgram& out, const GroundLiteral* body, size_t count)
{
    GCONSTRAINT constraint;
    fillBody(constraint, body, count);
    out.groundConstraints.push_back(std::move(constraint));
}

void appendGroundWeakConstraint(GroundProgram& out, bool violated, const GroundLiteral* body, size_t count,
                                TERM weight, TERM level)
{
    GCONJUNCTION conjunction;
    fillBody(conjunction, body, count);
    (violated ? out.violatedWeakConstraints : out.groundWeakConstraints)
        .emplace_back(conjunction, weight, level);
}

} // namespace grounding
