// Construction of the ground dependency graph: nodes, links in two passes
// (count, then fill one flat array), the component search, the component
// programs and the head-pair and negation flags.
#include "rewriting/ground_graph.h"

#include "representation/aggregate.h"
#include "representation/gatom.h"

namespace {

// Aggregate atoms as the ground-atom table holds them.
struct TableAggregates {
    bool isAggregate(uint32_t atom) const { return GATOM(atom).isAggregate(); }
    // Calls f(element atom) for the element atoms of the aggregate's ground
    // set, in the set's order.
    template <class F>
    void forEachElement(uint32_t atom, F&& f) const
    {
        const ATOM& aggregateAtom = GATOM(atom).getAtom();
        const AGGREGATEATOM* aggregate = aggregateAtom.getAggregate();
        if (aggregate == nullptr)
            return;
        const AGGREGATEFUNCTION* function = aggregate->getFunction();
        if (function == nullptr)
            return;
        // A missing aggregate, function or set yields no elements, so f is not called and the atom
        // gets no element links.
        if (const AGGREGATESET* set = function->getGroundSet())
            for (const auto& element : *set)
                f(element.second.getIndex());
    }
};

// Aggregate atoms as listed by the caller.
struct ListedAggregates {
    // Held by reference, so the caller's lists must outlive the build call that uses this object.
    const AggregateElementLists& lists;

    // Atoms beyond the end of listOf and atoms with a negative entry are ordinary. forEachElement
    // repeats neither test, so it may be called only for an atom accepted here.
    bool isAggregate(uint32_t atom) const { return atom < lists.listOf.size() && lists.listOf[atom] >= 0; }
    template <class F>
    void forEachElement(uint32_t atom, F&& f) const
    {
        for (uint32_t element : lists.elements[static_cast<std::size_t>(lists.listOf[atom])])
            f(element);
    }
};

} // namespace

GroundGraph::GroundGraph(const GroundRuleList& rules, GroundGraphShape shape)
{
    build(rules, TableAggregates{}, shape);
}

GroundGraph::GroundGraph(const GroundRuleList& rules, const AggregateElementLists& aggregates,
                         GroundGraphShape shape)
{
    build(rules, ListedAggregates{aggregates}, shape);
}

template <class Aggregates>
void GroundGraph::build(const GroundRuleList& rules, const Aggregates& aggregates, GroundGraphShape shape)
{
    const uint32_t ruleCount = rules.size();
    const bool allLinks = shape.negationAndDisjunction;
    std::vector<uint8_t> isNode;
    auto registerNode = [&](uint32_t a) {
        // Atom numbers index the array directly and gaps stay 0: registering atoms 2 and 5 gives
        // six entries, with 0, 1, 3 and 4 marked as no node.
        if (isNode.size() <= a)
            isNode.resize(std::size_t(a) + 1, 0);
        isNode[a] = 1;
    };
    for (uint32_t r = 0; r < ruleCount; ++r) {
        for (uint32_t a : rules.head(r))
            registerNode(a);
        for (uint32_t a : rules.positive(r))
            registerNode(a);
        for (uint32_t a : rules.negative(r))
            registerNode(a);
    }

    // The links of the rules in order; with `record`, the head pairs and the
    // rules with a body atom among their head atoms as well.
    std::vector<std::pair<uint32_t, uint32_t>> headPairs;
    std::vector<uint8_t> selfRecursiveRule;
    // Both passes must emit exactly the same links, because the first one sizes the space the
    // second one fills. Whatever depends on record may therefore not change what is emitted.
    auto walk = [&](bool record, auto&& emit) {
        for (uint32_t r = 0; r < ruleCount; ++r) {
            std::span<const uint32_t> head = rules.head(r);
            for (std::size_t j = 0; j < head.size(); ++j)
                for (std::size_t k = j + 1; k < head.size(); ++k) {
                    // Pairs are kept even when the head atoms are not linked, since the
                    // disjunction flags below need them in either shape.
                    if (record)
                        headPairs.emplace_back(head[j], head[k]);
                    if (allLinks) {
                        emit(head[k], head[j]);
                        emit(head[j], head[k]);
                    }
                }
            auto literal = [&](uint32_t atom, bool negative) {
                const bool aggregate = aggregates.isAggregate(atom);
                for (uint32_t h : head) {
                    // The sign of the literal is not looked at, so a rule with its head atom under
                    // negation is marked too.
                    if (record && atom == h)
                        selfRecursiveRule[r] = 1;
                    if (!negative || allLinks)
                        emit(atom, h);
                    // Element links do not depend on the literal's sign. They are emitted once per
                    // head atom: with head a v b and an aggregate over p, the link from p to the
                    // aggregate is counted twice and also filled twice. A rule without a head
                    // emits none.
                    if (aggregate)
                        aggregates.forEachElement(atom, [&](uint32_t e) {
                            registerNode(e);
                            emit(e, atom);
                        });
                }
            };
            for (uint32_t a : rules.positive(r))
                literal(a, false);
            for (uint32_t a : rules.negative(r))
                literal(a, true);
        }
    };

    std::vector<uint64_t> degree;
    // This pass also registers the aggregate elements, so isNode has its final size only
    // afterwards, and the adjacency list must be created after it.
    walk(false, [&](uint32_t from, uint32_t) {
        if (degree.size() <= from)
            degree.resize(std::max<std::size_t>(isNode.size(), std::size_t(from) + 1), 0);
        ++degree[from];
    });
    ADJACENCY_LIST adjacency(isNode.size());
    for (std::size_t n = 0; n < degree.size(); ++n)
        adjacency.countLinks(static_cast<uint32_t>(n), degree[n]);
    // Swapping with an empty vector gives the memory back before the links are filled in, which
    // clear() would not do.
    std::vector<uint64_t>().swap(degree);
    adjacency.startFilling();
    selfRecursiveRule.assign(ruleCount, 0);
    walk(true, [&](uint32_t from, uint32_t to) { adjacency.addLink(from, to); });
    adjacency.finishFilling();

    COMPONENT_FACTORY factory = searchComponents(adjacency, isNode.data());
    groupComponents(factory);
    const std::size_t componentTotal = factory.componentCount;
    componentOf = std::move(factory.componentOf);
    if (shape.keepLinks)
        links = std::move(adjacency);
    else
        adjacency = ADJACENCY_LIST();

    components = membersByComponent(componentOf, componentTotal);

    // Component programs: one entry per (rule, component of a head atom),
    // the rule being recursive there when a positive body atom other than
    // an aggregate atom lies in the component.
    selfRecursiveRuleInside_.assign(componentTotal, 0);
    // Scratch flags shared by all rules; listed remembers which components a rule touched, so
    // resetting costs no scan over all components.
    std::vector<uint8_t> seen(componentTotal, 0), recursiveFor(componentTotal, 0);
    std::vector<uint32_t> listed, exitCount(componentTotal, 0), recursiveCount(componentTotal, 0);
    constexpr uint32_t RECURSIVE = 0x80000000u;
    std::vector<std::pair<uint32_t, uint32_t>> entries;
    for (uint32_t r = 0; r < ruleCount; ++r) {
        for (uint32_t h : rules.head(r)) {
            const uint32_t c = componentOf[h];
            // The mark goes to the component of every head atom: a v b :- a marks b's component as
            // well as a's.
            if (selfRecursiveRule[r])
                selfRecursiveRuleInside_[c] = 1;
            if (!seen[c]) {
                listed.push_back(c);
                // An earlier rule may have left this flag set for a component that held only its
                // body atoms. After a :- b, the fact b would otherwise count as recursive.
                recursiveFor[c] = 0;
                seen[c] = 1;
            }
        }
        for (uint32_t a : rules.positive(r)) {
            // With p depending on an aggregate over p, both share a component, yet the rule is
            // filed among the exit rules unless another positive atom lies there.
            if (aggregates.isAggregate(a))
                continue;
            const uint32_t c = componentOf[a];
            if (c != NO_COMPONENT)
                recursiveFor[c] = 1;
        }
        for (uint32_t c : listed) {
            if (recursiveFor[c]) {
                ++recursiveCount[c];
                // The top bit carries the recursive mark, so rule numbers must stay below 2^31.
                entries.emplace_back(c, r | RECURSIVE);
            } else {
                ++exitCount[c];
                entries.emplace_back(c, r);
            }
            seen[c] = 0;
            recursiveFor[c] = 0;
        }
        listed.clear();
    }
    programStart_.assign(componentTotal + 1, 0);
    std::vector<uint32_t> exitNext(componentTotal), recursiveNext(componentTotal);
    for (std::size_t c = 0; c < componentTotal; ++c) {
        // Each component's slice holds its exit rules first, then its recursive ones. With counts
        // 2 and 1 for component 0, and 1 and 0 for component 1, the starts are 0, 3, 4 and the
        // recursive parts begin at 2 and 4.
        programStart_[c + 1] = programStart_[c] + exitCount[c] + recursiveCount[c];
        exitNext[c] = programStart_[c];
        recursiveNext[c] = programStart_[c] + exitCount[c];
    }
    programRules_.assign(programStart_.back(), 0);
    for (const auto& [c, tagged] : entries)
        programRules_[(tagged & RECURSIVE) ? recursiveNext[c]++ : exitNext[c]++] = tagged & ~RECURSIVE;

    disjunctiveEdgeInside_.assign(componentTotal, 0);
    // When head atoms are linked both ways, each pair shares a component; otherwise only a cycle
    // through other links brings the two together.
    for (const auto& [x, y] : headPairs)
        if (componentOf[x] == componentOf[y])
            disjunctiveEdgeInside_[componentOf[x]] = 1;
    for (uint32_t c = 0; c < componentTotal; ++c)
        if (isCyclicComponent(c) && disjunctiveEdgeInside_[c])
            hcf_ = false;

    if (allLinks) {
        negativeEdgeInside_.assign(componentTotal, 0);
        for (uint32_t r = 0; r < ruleCount; ++r)
            for (uint32_t n : rules.negative(r))
                for (uint32_t h : rules.head(r))
                    if (componentOf[n] == componentOf[h])
                        negativeEdgeInside_[componentOf[n]] = 1;
    }
}
