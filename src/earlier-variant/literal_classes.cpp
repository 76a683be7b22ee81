// The earlier body orderer's classes of literals (see literal_classes.h).
#include "earlier-variant/literal_classes.h"

#include "grounding/ordered_body.h"

namespace grounding {

namespace {
// The identifier of "#int" among the built-ins.
constexpr int INT_BUILTIN_ID = 6;
} // namespace

int OrderedBody::ClassifyLiteral(const Literal& l, const std::vector<uint8_t>& bound) const
{
    const uint32_t textual = uint32_t(&l - clause.body.data());
    if (l.kind == LIT_AGGREGATE)
        return IsAggregateEvaluable(textual, bound) ? 4 : PENDING_AGGREGATE_CLASS;
    const bool allBound = CountBoundArguments(l, bound) == l.arity;
    if (l.negated)
        return allBound ? 2 : 7;
    if (l.kind == LIT_REGULAR)
        return allBound ? 1 : 3;
    if (allBound)
        return 0;
    if (l.builtinId == INT_BUILTIN_ID)
        return 5;
    return areFirstArgumentsBound(l, bound, l.needToBeBound) ? 0 : PENDING_BUILTIN_CLASS;
}

} // namespace grounding
