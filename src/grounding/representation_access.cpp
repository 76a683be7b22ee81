// The grounder's writes into the representation: ground clauses and ground
// aggregate atoms.
#include "grounding/representation_access.h"

namespace grounding {

namespace {
// Appends the atoms of a ground body to a clause list's literals, the
// positive ones first, then the negative ones, each part in body order, and
// returns where the negative ones start.
uint32_t appendSplitBody(std::vector<uint32_t>& lits, const GroundLiteral* body, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        if (!body[i].negated)
            lits.push_back(body[i].atom);
    const uint32_t negativeStart = uint32_t(lits.size());
    for (size_t i = 0; i < count; ++i)
        if (body[i].negated)
            lits.push_back(body[i].atom);
    return negativeStart;
}

// A clause of a constraint list with the body's atoms.
void appendClause(GroundClauseList& list, const GroundLiteral* body, size_t count)
{
    list.neg.push_back(appendSplitBody(list.lits, body, count));
    list.start.push_back(uint32_t(list.lits.size()));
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
    GroundRuleList& rules = out.groundRules;
    rules.lits.insert(rules.lits.end(), head, head + headCount);
    rules.pos.push_back(uint32_t(rules.lits.size()));
    rules.neg.push_back(appendSplitBody(rules.lits, body, bodyCount));
    rules.start.push_back(uint32_t(rules.lits.size()));
    rules.withBody.push_back(hasBody ? 1 : 0);
}

void appendGroundRule(GroundProgram& out, std::span<const uint32_t> head, std::span<const uint32_t> positive,
                      std::span<const uint32_t> negative, bool hasBody)
{
    out.groundRules.add(head, positive, negative, hasBody);
}

void appendGroundConstraint(GroundProgram& out, const GroundLiteral* body, size_t count)
{
    appendClause(out.groundConstraints, body, count);
}

void appendGroundWeakConstraint(GroundProgram& out, bool violated, const GroundLiteral* body, size_t count,
                                TERM weight, TERM level)
{
    GroundWeakConstraintList& list = violated ? out.violatedWeakConstraints : out.groundWeakConstraints;
    appendClause(list, body, count);
    list.weight.push_back(weight);
    list.level.push_back(level);
}

} // namespace grounding
