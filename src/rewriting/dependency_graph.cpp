// Construction of the dependency graph, its component programs and
// constraint lists, and the component properties.
//
// Links run from a body literal's node to the nodes of its rule's head atoms
// ("the head depends on the body").  The adjacency lists are built in two
// passes over the rules, one counting the links per node and one filling a
// single flat array, so the graph holds four bytes per link and no per-node
// vector.
#include "rewriting/dependency_graph.h"

#include "rewriting/graph_atoms.h"

#include <algorithm>
#include <ostream>

// Turns rules and constraints into a graph of numbered nodes, splits it into components, and files
// each rule and constraint under the components it concerns. Nodes are registered first, since the
// link arrays are sized from them, and the first atom registered for a node stays its
// representative. Both walks over the rules must emit the same links, or the counted room would
// not fit them. The filling walk also leaves the special edges and self-recursion flags that the
// ordering, the component programs and the property queries rely on. Those queries work out their
// flags on first use.
template <class A>
void DEPGRAPH<A>::registerNode(uint32_t node, A const* atom)
{
    if (nodes.size() <= node)
        nodes.resize(std::size_t(node) + 1, nullptr);
    if (nodes[node] == nullptr)
        nodes[node] = atom;
}

// Body atoms are registered along with head atoms, because buildGraph itself registers only the
// atoms of heads with two or more. A predicate found in bodies alone thus gets a node, and nodes
// has its final size before the adjacency lists are sized from it.
template <class A>
void DEPGRAPH<A>::readAtomsFromRules(std::vector<RULE> const& rules)
{
    for (RULE const& rule : rules) {
        if (auto const* head = graph_atoms::headOf(rule))
            for (A const& atom : *head)
                registerNode(graph_atoms::nodeOf(atom), &graph_atoms::nodeAtom(atom));
        if (auto const* body = graph_atoms::bodyOf(rule))
            for (LITERAL const& literal : *body)
                if (graph_atoms::hasNode(graph_atoms::atomOf(literal)))
                    registerNode(graph_atoms::nodeOf(graph_atoms::atomOf(literal)),
                                 &graph_atoms::nodeAtom(graph_atoms::atomOf(literal)));
    }
}

// Walks the links of the rules.  emit(from, to) receives every link in order;
// with record set, the special edges and the self-recursion flags are
// recorded as well (the filling pass).
template <class A>
template <class Emit>
void DEPGRAPH<A>::buildGraph(std::vector<RULE> const& rules, bool record, Emit&& emit)
{
    if (record)
        selfRecursiveRule.assign(rules.size(), 0);

    for (std::size_t i = 0; i < rules.size(); ++i) {
        RULE const& rule = rules[i];
        auto const* head = graph_atoms::headOf(rule);
        if (head == nullptr)
            continue;
        std::size_t const headSize = head->size();

        // Each pair is visited once and handled in both directions: a head of three atoms gives
        // three pairs and six special edges. At predicate level p(X) v p(Y) gives edges from a
        // node to itself.
        for (std::size_t j = 0; j < headSize; ++j)
            for (std::size_t k = j + 1; k < headSize; ++k) {
                A const& hj = (*head)[j];
                A const& hk = (*head)[k];
                uint32_t const nj = graph_atoms::nodeOf(hj);
                uint32_t const nk = graph_atoms::nodeOf(hk);
                registerNode(nj, &graph_atoms::nodeAtom(hj));
                registerNode(nk, &graph_atoms::nodeAtom(hk));
                if (record) {
                    edges.push_back({nj, nk, 1});
                    edges.push_back({nk, nj, 1});
                }
                // Links both ways put all atoms of one head into the same component. Without the
                // flag only the special edges remain, which still show when two head atoms meet in
                // a component for other reasons.
                if (withNegationAndDisjunction) {
                    emit(nk, nj);
                    emit(nj, nk);
                }
            }

        auto const* body = graph_atoms::bodyOf(rule);
        if (body == nullptr)
            continue;
        for (LITERAL const& literal : *body) {
            A const& atom = graph_atoms::atomOf(literal);
            bool const negative = graph_atoms::isNegative(literal);
            bool const aggregate = graph_atoms::isAggregate(atom);
            if (!graph_atoms::hasNode(atom))
                continue; // an aggregate without a conjunction has no node
            uint32_t const node = graph_atoms::nodeOf(atom);
            for (A const& h : *head) {
                if (record) {
                    // At predicate level p(X) :- p(Y) is self-recursive because both atoms share a
                    // node; otherwise the atoms must be equal. The sign plays no part, so p :- not
                    // p sets the flag too.
                    bool const same = predicateLevel ? node == graph_atoms::nodeOf(h)
                                                     : graph_atoms::sameAtom(graph_atoms::nodeAtom(atom),
                                                                             graph_atoms::nodeAtom(h));
                    if (same)
                        selfRecursiveRule[i] = 1;
                }
                // An aggregate links whatever its sign, a plain negative literal only under the
                // flag. Without it, p :- not q leaves just the special edge recorded below, so p
                // and q can fall in different components.
                if (!negative || aggregate || withNegationAndDisjunction)
                    emit(node, graph_atoms::nodeOf(h));
                if (negative && record)
                    edges.push_back({node, graph_atoms::nodeOf(h), 0});
            }
        }
    }
}

// Ties the nodes of a constraint into a star around the first one, so that they share a component.
// Nodes 3, 5 and 7 give 3 to 5, 5 to 3, 3 to 7 and 7 to 3, four links where linking every pair
// takes six. Constraints create no nodes, so the rules must have been read before.
template <class A>
template <class Emit>
void DEPGRAPH<A>::insertConstraintsIntoGraph(std::vector<CONSTRAINT> const& constraints, Emit&& emit)
{
    for (CONSTRAINT const& constraint : constraints) {
        bool haveAnchor = false;
        uint32_t anchor = 0;
        for (LITERAL const& literal : graph_atoms::literalsOf(constraint)) {
            A const& atom = graph_atoms::atomOf(literal);
            if (!graph_atoms::hasNode(atom) || !nodeExists(graph_atoms::nodeOf(atom)))
                continue;
            uint32_t const node = graph_atoms::nodeOf(atom);
            if (!haveAnchor) {
                haveAnchor = true;
                anchor = node;
                continue;
            }
            emit(anchor, node);
            emit(node, anchor);
        }
    }
}

// Each step needs the one before it: nodes, link counts, links, components, their final numbers,
// member lists, and last the programs and constraints, which are indexed by those numbers.
template <class A>
DEPGRAPH<A>::DEPGRAPH(std::vector<RULE> const& rules, std::vector<CONSTRAINT> const& constraints,
                      unsigned long flags)
{
    predicateLevel = (flags & DG_PREDICATE_LEVEL) != 0;
    withNegationAndDisjunction = (flags & DG_NEGATION_AND_DISJUNCTION) != 0;

    readAtomsFromRules(rules);

    // Counting pass.
    std::vector<uint64_t> degree;
    auto count = [&](uint32_t from, uint32_t) {
        // The first link normally brings the array straight to the number of slots. With no links
        // it stays empty and the loop that hands over the counts does nothing.
        if (degree.size() <= from)
            degree.resize(std::max<std::size_t>(nodes.size(), std::size_t(from) + 1), 0);
        ++degree[from];
    };
    buildGraph(rules, false, count);
    if (flags & DG_CONSTRAINT_LINKS)
        insertConstraintsIntoGraph(constraints, count);

    adjacency = ADJACENCY_LIST(nodes.size());
    for (std::size_t n = 0; n < degree.size(); ++n)
        adjacency.countLinks(static_cast<uint32_t>(n), degree[n]);
    // Swapping with an empty vector releases the memory of the counts before the lists are filled;
    // clear() would keep it.
    std::vector<uint64_t>().swap(degree);
    adjacency.startFilling();
    auto fill = [&](uint32_t from, uint32_t to) { adjacency.addLink(from, to); };
    // Rules, switches and constraints must be the same as in the counting pass, so that each node
    // receives exactly the links counted for it.
    buildGraph(rules, true, fill);
    if (flags & DG_CONSTRAINT_LINKS)
        insertConstraintsIntoGraph(constraints, fill);
    adjacency.finishFilling();

    std::vector<uint8_t> isNode(nodes.size());
    for (std::size_t x = 0; x < nodes.size(); ++x)
        isNode[x] = nodes[x] != nullptr;

    COMPONENT_FACTORY factory = searchComponents(adjacency, isNode.data());
    groupComponents(factory);
    if (flags & DG_SPECIAL_ORDERING) {
        // When negative literals are not links, the search cannot see that p :- not q wants q
        // first, so the kind 0 edges are handed over separately. This has to happen while factory
        // still holds the component numbers.
        std::vector<std::pair<uint32_t, uint32_t>> negativeLinks;
        for (EDGE const& edge : edges)
            if (edge.edgeKind == 0)
                negativeLinks.emplace_back(edge.from, edge.to);
        orderByNegativeDependencies(factory, negativeLinks);
    }
    std::size_t const componentTotal = factory.componentCount;
    componentOf = std::move(factory.componentOf);
    factory.weakEdges = {};

    components = membersByComponent(componentOf, componentTotal);

    computeAllComponentSubprograms(rules);
    if (!(flags & DG_NO_COMPONENT_CONSTRAINTS))
        computeAllComponentConstraints(constraints);
}

// Files a rule once under every component that holds one of its head atoms. It works as a counting
// sort: entries are gathered and counted, the counts become offsets, and the entries are then put
// in place.
template <class A>
void DEPGRAPH<A>::computeAllComponentSubprograms(std::vector<RULE> const& rules)
{
    std::size_t const componentTotal = componentCount();
    selfRecursiveRuleInside.assign(componentTotal, 0);
    std::vector<uint8_t> seen(componentTotal, 0);
    std::vector<uint8_t> recursiveFor(componentTotal, 0);
    std::vector<uint32_t> listed;

    // One entry per (rule, component of a head atom): the component, and the
    // rule's position with the top bit set when the rule is recursive there.
    constexpr uint32_t RECURSIVE = 0x80000000u;
    std::vector<std::pair<uint32_t, uint32_t>> entries;
    std::vector<uint32_t> exitCount(componentTotal, 0);
    std::vector<uint32_t> recursiveCount(componentTotal, 0);

    for (std::size_t i = 0; i < rules.size(); ++i) {
        RULE const& rule = rules[i];
        auto const* head = graph_atoms::headOf(rule);
        if (head == nullptr)
            continue;
        for (A const& h : *head) {
            uint32_t const c = componentOf[graph_atoms::nodeOf(h)];
            if (selfRecursiveRule[i])
                selfRecursiveRuleInside[c] = 1;
            // A component shared by several head atoms is listed once. Its recursive mark is
            // cleared here because the body of an earlier rule may have marked a component outside
            // that rule's head, and the cleanup below reaches listed components only.
            if (!seen[c]) {
                listed.push_back(c);
                recursiveFor[c] = 0;
                seen[c] = 1;
            }
        }
        if (auto const* body = graph_atoms::bodyOf(rule))
            for (LITERAL const& literal : graph_atoms::positivePart(*body)) {
                A const& atom = graph_atoms::atomOf(literal);
                // Aggregates have no say in this choice: a rule that reaches its own component
                // only through an aggregate is filed as an exit rule.
                if (graph_atoms::isAggregate(atom))
                    continue;
                uint32_t const c = componentOf[graph_atoms::nodeOf(atom)];
                if (c != NO_COMPONENT)
                    recursiveFor[c] = 1;
            }
        for (uint32_t c : listed) {
            if (recursiveFor[c]) {
                ++recursiveCount[c];
                // The tag leaves 31 bits for the rule's position.
                entries.emplace_back(c, static_cast<uint32_t>(i) | RECURSIVE);
            } else {
                ++exitCount[c];
                entries.emplace_back(c, static_cast<uint32_t>(i));
            }
            seen[c] = 0;
            recursiveFor[c] = 0;
        }
        listed.clear();
    }

    std::vector<uint32_t> offsets(componentTotal + 1, 0);
    std::vector<uint32_t> splits(componentTotal, 0);
    for (std::size_t c = 0; c < componentTotal; ++c) {
        // With offsets[c] at 5, two exit rules and one recursive rule, the split falls at 7 and
        // the next component starts at 8.
        offsets[c + 1] = offsets[c] + exitCount[c] + recursiveCount[c];
        splits[c] = offsets[c] + exitCount[c];
    }
    std::vector<RULE const*> list(offsets.back());
    std::vector<uint32_t> exitNext(offsets.begin(), offsets.end() - 1);
    // The exit counts are already contained in offsets and splits, so they can be overwritten from
    // here on, but not earlier.
    std::vector<uint32_t>& recursiveNext = exitCount; // reused as a cursor
    for (std::size_t c = 0; c < componentTotal; ++c)
        recursiveNext[c] = splits[c];
    // Entries come in rule order and the cursors only move forward, which keeps the input order
    // within both parts.
    for (auto const& [c, tagged] : entries) {
        RULE const* rule = &rules[tagged & ~RECURSIVE];
        if (tagged & RECURSIVE)
            list[recursiveNext[c]++] = rule;
        else
            list[exitNext[c]++] = rule;
    }
    programs = COMPONENT_PROGRAMS<RULE>(std::move(list), std::move(offsets), std::move(splits));
}

// Gives a constraint to the highest-numbered component among its atoms, which is evaluated last:
// with atoms in components 2, 0 and 4 it goes to 4.
template <class A>
void DEPGRAPH<A>::computeAllComponentConstraints(std::vector<CONSTRAINT> const& constraints)
{
    hasComponentConstraints_ = true;
    std::size_t const componentTotal = componentCount();
    constraintOffsets_.assign(componentTotal + 1, 0);
    if (componentTotal == 0)
        return;

    std::vector<std::pair<uint32_t, uint32_t>> placed; // (component, constraint index)
    for (std::size_t i = 0; i < constraints.size(); ++i) {
        uint32_t best = 0;
        bool found = false;
        bool dropped = false;
        for (LITERAL const& literal : graph_atoms::literalsOf(constraints[i])) {
            A const& atom = graph_atoms::atomOf(literal);
            if (graph_atoms::hasNode(atom) && nodeExists(graph_atoms::nodeOf(atom))) {
                uint32_t const c = componentOf[graph_atoms::nodeOf(atom)];
                // Equality is included so that an atom in component 0 also sets found, since best
                // starts at 0.
                if (c >= best) {
                    best = c;
                    found = true;
                }
            } else if (!graph_atoms::isNegative(literal)) {
                // A positive literal without a node keeps the constraint out of every component,
                // whatever its other atoms; a negative one is passed over.
                dropped = true;
                break;
            }
        }
        if (found && !dropped)
            placed.emplace_back(best, static_cast<uint32_t>(i));
    }
    // The sort must be stable to keep the constraints of one component in input order.
    std::stable_sort(placed.begin(), placed.end(),
                     [](auto const& a, auto const& b) { return a.first < b.first; });
    constraintCopies_.reserve(placed.size());
    for (auto const& [c, i] : placed) {
        constraintCopies_.push_back(constraints[i]);
        // Counting one place further on lets the running sum below yield start positions: counts
        // 2, 0 and 1 become offsets 0, 2, 2 and 3.
        ++constraintOffsets_[c + 1];
    }
    for (std::size_t c = 1; c <= componentTotal; ++c)
        constraintOffsets_[c] += constraintOffsets_[c - 1];
}

template <class A>
std::span<typename DEPGRAPH<A>::CONSTRAINT const> DEPGRAPH<A>::componentConstraints(uint32_t c) const
{
    if (!hasComponentConstraints_ || c + 1 >= constraintOffsets_.size())
        return {};
    return {constraintCopies_.data() + constraintOffsets_[c],
            constraintCopies_.data() + constraintOffsets_[c + 1]};
}

template <class A>
uint32_t DEPGRAPH<A>::getComponent(A const& atom) const
{
    if (!graph_atoms::hasNode(atom))
        return NO_COMPONENT;
    uint32_t const node = graph_atoms::nodeOf(atom);
    // An atom that occurs in no rule may have a node number past the slots, where componentOf has
    // no entry.
    if (!nodeExists(node))
        return NO_COMPONENT;
    return componentOf[node];
}

// ---- Properties ----

template <class A>
void DEPGRAPH<A>::computeSpecialEdges()
{
    negativeEdgeInside_.assign(componentCount(), 0);
    disjunctiveEdgeInside_.assign(componentCount(), 0);
    for (EDGE const& edge : edges) {
        uint32_t const c = componentOf[edge.from];
        // An edge that crosses between components sets no flag; only negation or disjunction
        // within one component counts.
        if (c != componentOf[edge.to])
            continue;
        if (edge.edgeKind == 0)
            negativeEdgeInside_[c] = 1;
        else if (edge.edgeKind == 1)
            disjunctiveEdgeInside_[c] = 1;
    }
    specialEdgesComputed_ = true;
}

template <class A>
bool DEPGRAPH<A>::negativeEdgeInside(uint32_t c)
{
    if (!specialEdgesComputed_)
        computeSpecialEdges();
    return negativeEdgeInside_[c] != 0;
}

template <class A>
bool DEPGRAPH<A>::disjunctiveEdgeInside(uint32_t c)
{
    if (!specialEdgesComputed_)
        computeSpecialEdges();
    return disjunctiveEdgeInside_[c] != 0;
}

// An acyclic component passes even with a disjunctive edge inside: p(a) v p(b) gives p an edge to
// itself at predicate level, but no recursion.
template <class A>
bool DEPGRAPH<A>::isHCFComponent(uint32_t c)
{
    return !isCyclicComponent(c) || !disjunctiveEdgeInside(c);
}

// Here a self-recursive rule inside also fails a cyclic component. A cyclic component with a
// single node therefore fails in every case, as only such a rule can make it cyclic.
template <class A>
bool DEPGRAPH<A>::isStronglyHCFComponent(uint32_t c)
{
    return !isCyclicComponent(c) || (!disjunctiveEdgeInside(c) && selfRecursiveRuleInside[c] == 0);
}

// The answer depends on how the graph was built. For p :- not q and q :- not p the nodes share a
// component only if negative literals are links; otherwise each stands alone and both count as
// stratified.
template <class A>
bool DEPGRAPH<A>::isStratifiedComponent(uint32_t c)
{
    return !negativeEdgeInside(c);
}

template <class A>
bool DEPGRAPH<A>::isDisjunctiveComponent(uint32_t c)
{
    return disjunctiveEdgeInside(c);
}

template <class A>
bool DEPGRAPH<A>::isCyclic()
{
    if (cyclicCache == -1) {
        cyclicCache = 0;
        for (uint32_t c = 0; c < componentCount(); ++c)
            if (isCyclicComponent(c)) {
                cyclicCache = 1;
                break;
            }
    }
    return cyclicCache == 1;
}

// Searches for one component that would fail isHCFComponent and remembers the result, with -1
// meaning not yet computed. A graph without components passes.
template <class A>
bool DEPGRAPH<A>::isHCF()
{
    if (hcfCache == -1) {
        hcfCache = 1;
        for (uint32_t c = 0; c < componentCount(); ++c)
            if (isCyclicComponent(c) && disjunctiveEdgeInside(c)) {
                hcfCache = 0;
                break;
            }
    }
    return hcfCache == 1;
}

// The condition in the loop is the exact opposite of isStronglyHCFComponent, so the two have to
// change together.
template <class A>
bool DEPGRAPH<A>::isStronglyHCF()
{
    if (stronglyHcfCache == -1) {
        stronglyHcfCache = 1;
        for (uint32_t c = 0; c < componentCount(); ++c)
            if (isCyclicComponent(c) && (disjunctiveEdgeInside(c) || selfRecursiveRuleInside[c])) {
                stronglyHcfCache = 0;
                break;
            }
    }
    return stronglyHcfCache == 1;
}

template <class A>
std::size_t DEPGRAPH<A>::memoryBytes() const
{
    return nodes.capacity() * sizeof(A const*) + adjacency.memoryBytes() + edges.capacity() * sizeof(EDGE) +
           components.memoryBytes() + componentOf.capacity() * sizeof(uint32_t) + programs.memoryBytes() +
           selfRecursiveRuleInside.capacity() + selfRecursiveRule.capacity() +
           negativeEdgeInside_.capacity() + disjunctiveEdgeInside_.capacity() +
           constraintCopies_.capacity() * sizeof(CONSTRAINT) +
           constraintOffsets_.capacity() * sizeof(uint32_t);
}

// Supplies the code that the header's extern declaration promises. It covers the members defined
// above; debug and printNode are instantiated next to their own definitions.
template class DEPGRAPH<ATOM>;

// A counting sort by component, where each component number must be below componentTotal because
// it indexes the offsets. For componentOf 1, 0, none, 1 and two components, the offsets become 0,
// 1, 3 and the members 1, 0, 3. Walking the slots upwards gives the increasing order within a
// list.
FLAT_LISTS membersByComponent(std::vector<uint32_t> const& componentOf, std::size_t componentTotal)
{
    constexpr uint32_t noComponent = COMPONENT_FACTORY::NO_COMPONENT;
    std::vector<uint32_t> offsets(componentTotal + 1, 0);
    for (std::size_t x = 0; x < componentOf.size(); ++x)
        if (componentOf[x] != noComponent)
            ++offsets[componentOf[x] + 1];
    for (std::size_t c = 1; c <= componentTotal; ++c)
        offsets[c] += offsets[c - 1];
    std::vector<uint32_t> members(offsets.back());
    std::vector<uint32_t> next(offsets.begin(), offsets.end() - 1);
    for (std::size_t x = 0; x < componentOf.size(); ++x)
        if (componentOf[x] != noComponent)
            members[next[componentOf[x]]++] = static_cast<uint32_t>(x);
    return FLAT_LISTS(std::move(members), std::move(offsets));
}
