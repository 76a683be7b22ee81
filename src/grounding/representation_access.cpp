// The grounder's writes into the representation: ground clauses and ground
// aggregate atoms.
#include "grounding/representation_access.h"

namespace grounding {

namespace {
// The atoms of a ground body split by sign, each part in body order.
struct SplitBody {
    std::vector<uint32_t> positive, negative;
    void fill(const GroundLiteral* body, size_t count)
    {
        positive.clear();
        negative.clear();
        for (size_t i = 0; i < count; ++i)
            (body[i].negated ? negative : positive).push_back(body[i].atom);
    }
};
SplitBody splitBody;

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
    splitBody.fill(body, bodyCount);
    out.groundRules.add({head, headCount}, splitBody.positive, splitBody.negative, hasBody);
}

void appendGroundRule(GroundProgram& out, std::span<const uint32_t> head, std::span<const uint32_t> positive,
                      std::span<const uint32_t> negative, bool hasBody)
{
    out.groundRules.add(head, positive, negative, hasBody);
}

void appendGroundConstraint(GroundProgram& out, const GroundLiteral* body, size_t count)
{
    splitBody.fill(body, count);
    out.groundConstraints.add(splitBody.positive, splitBody.negative);
}

void appendGroundWeakConstraint(GroundProgram& out, bool violated, const GroundLiteral* body, size_t count,
                                TERM weight, TERM level)
{
    splitBody.fill(body, count);
    (violated ? out.violatedWeakConstraints : out.groundWeakConstraints)
        .add(splitBody.positive, splitBody.negative, weight, level);
}

} // namespace grounding
