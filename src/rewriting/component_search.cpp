// Component search and the two renumberings of the dependency graph.
//
// The search is Tarjan's: depth-first visit numbers, low links and a stack of
// open nodes; a node whose low link equals its visit number closes the
// component of the nodes above it on the stack.  Components close only after
// every component reachable from them, so with links pointing from a
// predicate to the predicates that depend on it, closing order is an
// evaluation order read backwards.  The graph's later steps reverse it.
//
// Besides the components, the search records "weak edges": the links between
// components it meets (a tree edge into the root of a component, or a link to
// an already closed component not implied by the tree).  They are enough to
// rebuild the component graph for the grouping and for the ordering by
// negative dependencies, both of which are component searches themselves.
#include "rewriting/component_search.h"

#include <algorithm>
#include <unordered_set>

ADJACENCY_LIST::ADJACENCY_LIST(std::size_t slotCount, std::vector<std::pair<uint32_t, uint32_t>> const& links)
    : offsets_(slotCount + 1, 0)
{
    for (auto const& link : links)
        countLink(link.first);
    startFilling();
    for (auto const& link : links)
        addLink(link.first, link.second);
    finishFilling();
}

void ADJACENCY_LIST::startFilling()
{
    for (std::size_t i = 1; i < offsets_.size(); ++i)
        offsets_[i] += offsets_[i - 1];
    targets_.assign(offsets_.back(), 0);
    fill_.assign(offsets_.begin(), offsets_.end() - 1);
}

void DEPGRAPH_SCC::run(ADJACENCY_LIST const& adjacency)
{
    nodeCount = static_cast<uint32_t>(adjacency.size());
    sccCount = 0;
    visitCounter = 0;
    visitNumber.assign(nodeCount, 0);
    lowLink.assign(nodeCount, 0);
    onStack.assign(nodeCount, 0);
    factory->slotCount = nodeCount;
    factory->componentOf.assign(nodeCount, COMPONENT_FACTORY::NO_COMPONENT);

    for (uint32_t v = 0; v < nodeCount; ++v)
        if (visitNumber[v] == 0)
            dfs(adjacency, v);

    std::vector<uint32_t>().swap(visitNumber);
    std::vector<uint32_t>().swap(lowLink);
    std::vector<uint8_t>().swap(onStack);
    std::vector<uint32_t>().swap(stack);
    std::vector<Frame>().swap(frames);
}

void DEPGRAPH_SCC::visit(uint32_t node)
{
    ++visitCounter;
    visitNumber[node] = lowLink[node] = visitCounter;
    stack.push_back(node);
    onStack[node] = 1;
}

bool DEPGRAPH_SCC::closeIfRoot(uint32_t node)
{
    if (lowLink[node] != visitNumber[node])
        return false;
    ++sccCount;
    uint32_t x;
    do {
        x = stack.back();
        stack.pop_back();
        if (factory->slotIsNode(x)) {
            uint32_t const number = sccCount - 1 - factory->emptySlots;
            factory->componentOf[x] = number;
            factory->componentCount = std::max<std::size_t>(factory->componentCount, number + 1);
        } else {
            factory->componentOf[x] = COMPONENT_FACTORY::NO_COMPONENT;
            ++factory->emptySlots;
        }
        onStack[x] = 0;
    } while (x != node);
    return true;
}

bool DEPGRAPH_SCC::dfs(ADJACENCY_LIST const& adjacency, uint32_t root)
{
    visit(root);
    frames.push_back({root, 0});
    for (;;) {
        uint32_t const v = frames.back().node;
        auto const links = adjacency[v];
        if (frames.back().position < links.size()) {
            uint32_t const w = links[frames.back().position++];
            if (visitNumber[w] == 0) {
                // Descend; the rest of v's list is taken up when w is done.
                visit(w);
                frames.push_back({w, 0});
            } else if (visitNumber[w] < visitNumber[v] && onStack[w]) {
                lowLink[v] = std::min(lowLink[v], visitNumber[w]);
            } else if (visitNumber[w] < visitNumber[v] && visitNumber[w] < lowLink[v]) {
                // w lies in a component closed earlier (it is off the stack).
                factory->weakEdges.push_back({v, w, false});
            }
            continue;
        }
        bool const closed = closeIfRoot(v);
        frames.pop_back();
        if (frames.empty())
            return closed;
        uint32_t const parent = frames.back().node;
        if (closed)
            factory->weakEdges.push_back({parent, v, true});
        lowLink[parent] = std::min(lowLink[parent], lowLink[v]);
    }
}

COMPONENT_FACTORY searchComponents(ADJACENCY_LIST const& adjacency, uint8_t const* isNode)
{
    COMPONENT_FACTORY factory;
    factory.isNode = isNode;
    DEPGRAPH_SCC search(factory);
    search.run(adjacency);
    return factory;
}

namespace {

// Gives each component a position: blocks (components of a search over the
// component graph) in their closing order, and inside a block its components
// in increasing number, or decreasing when highestFirst.  Then every node
// takes the number C - 1 - position of its component.
void renumberByBlocks(COMPONENT_FACTORY& factory, std::vector<uint32_t> const& blockOf,
                      std::size_t blockCount, bool highestFirst)
{
    std::size_t const componentCount = factory.componentCount;
    std::vector<uint32_t> blockStart(blockCount + 1, 0);
    for (std::size_t c = 0; c < componentCount; ++c)
        ++blockStart[blockOf[c] + 1];
    for (std::size_t b = 1; b <= blockCount; ++b)
        blockStart[b] += blockStart[b - 1];

    std::vector<uint32_t> position(componentCount);
    std::vector<uint32_t> next(blockStart.begin(), blockStart.end() - 1);
    for (std::size_t i = 0; i < componentCount; ++i) {
        std::size_t const c = highestFirst ? componentCount - 1 - i : i;
        position[c] = next[blockOf[c]]++;
    }
    for (std::size_t x = 0; x < factory.slotCount; ++x)
        if (factory.slotIsNode(x))
            factory.componentOf[x] =
                static_cast<uint32_t>(componentCount - 1 - position[factory.componentOf[x]]);
}

} // namespace

void groupComponents(COMPONENT_FACTORY& factory)
{
    std::size_t const componentCount = factory.componentCount;
    if (componentCount == 0)
        return;
    // The component graph, made symmetric: its components are the weakly
    // connected groups.
    ADJACENCY_LIST graph(componentCount);
    for (auto const& edge : factory.weakEdges) {
        graph.countLink(factory.componentOf[edge.from]);
        graph.countLink(factory.componentOf[edge.to]);
    }
    graph.startFilling();
    for (auto const& edge : factory.weakEdges) {
        uint32_t const a = factory.componentOf[edge.from];
        uint32_t const b = factory.componentOf[edge.to];
        graph.addLink(a, b);
        graph.addLink(b, a);
    }
    graph.finishFilling();

    COMPONENT_FACTORY groups = searchComponents(graph, nullptr);
    renumberByBlocks(factory, groups.componentOf, groups.componentCount, false);
}

bool orderByNegativeDependencies(COMPONENT_FACTORY& factory,
                                 std::vector<std::pair<uint32_t, uint32_t>> const& negativeLinks)
{
    std::size_t const componentCount = factory.componentCount;
    std::vector<std::pair<uint32_t, uint32_t>> links;
    std::unordered_set<uint64_t> added;
    auto key = [](uint32_t a, uint32_t b) { return (uint64_t(a) << 32) | b; };
    for (auto const& [from, to] : negativeLinks) {
        uint32_t const a = factory.componentOf[from];
        uint32_t const b = factory.componentOf[to];
        if (a == b || added.count(key(a, b)) || added.count(key(b, a)))
            continue;
        added.insert(key(a, b));
        links.emplace_back(a, b);
    }
    if (links.empty())
        return false;
    for (auto const& edge : factory.weakEdges)
        links.emplace_back(factory.componentOf[edge.from], factory.componentOf[edge.to]);

    ADJACENCY_LIST graph(componentCount, links);
    COMPONENT_FACTORY blocks = searchComponents(graph, nullptr);
    renumberByBlocks(factory, blocks.componentOf, blocks.componentCount, true);
    return true;
}
