// Strongly connected components of a directed graph, numbered in dependency
// order, and the renumberings the dependency graph applies to them.
//
// The graph is a flat adjacency structure: list n holds the nodes that depend
// on node n.  For links a -> b and c -> d over the slots a, b, c, d the search
// closes b, a, d, c in this order (numbers 0..3), so every link runs from a
// higher to a lower number; the grouping then keeps each weakly connected
// piece together and puts the piece with the lowest slot last: c 0, d 1, a 2,
// b 3.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

// The nodes that depend on each node slot, as one flat array with an offset
// per slot.  Every list keeps the order in which its links were added;
// duplicate links are kept.
class ADJACENCY_LIST {
public:
    ADJACENCY_LIST() : offsets_(1, 0) {}

    // Builds the lists from links given as (from, to) pairs in the order they
    // were added.
    ADJACENCY_LIST(std::size_t slotCount, std::vector<std::pair<uint32_t, uint32_t>> const& links);

    // Building in two passes without an intermediate link list: call
    // countLink for every link, then startFilling, then addLink for the same
    // links in the same order.
    explicit ADJACENCY_LIST(std::size_t slotCount) : offsets_(slotCount + 1, 0) {}
    void countLink(uint32_t from) { ++offsets_[from + 1]; }
    void countLinks(uint32_t from, uint64_t count) { offsets_[from + 1] += count; }
    void startFilling();
    void addLink(uint32_t from, uint32_t to) { targets_[fill_[from]++] = to; }
    void finishFilling() { std::vector<uint64_t>().swap(fill_); }

    std::size_t size() const { return offsets_.size() - 1; }
    std::size_t linkCount() const { return targets_.size(); }
    std::span<uint32_t const> operator[](std::size_t slot) const
    {
        return {targets_.data() + offsets_[slot], targets_.data() + offsets_[slot + 1]};
    }
    // Bytes held, for measurements.
    std::size_t memoryBytes() const
    {
        return offsets_.capacity() * sizeof(uint64_t) + targets_.capacity() * sizeof(uint32_t);
    }

private:
    std::vector<uint64_t> offsets_;
    std::vector<uint32_t> targets_;
    std::vector<uint64_t> fill_;
};

// The result of a component search.
struct COMPONENT_FACTORY {
    static constexpr uint32_t NO_COMPONENT = 0xFFFFFFFFu;

    // A link between two components that the search did not see as part of
    // its tree inside one component: either a tree edge into the root of a
    // component (treeEdge) or a link to a node of a component closed earlier.
    struct WEAK_EDGE {
        uint32_t from;
        uint32_t to;
        bool treeEdge;
    };

    std::vector<uint32_t> componentOf; // per slot; NO_COMPONENT for a slot that is no node
    std::vector<WEAK_EDGE> weakEdges;  // in recording order
    std::size_t componentCount = 0;
    std::size_t slotCount = 0;
    uint8_t const* isNode = nullptr; // borrowed; null: every slot is a node
    uint32_t emptySlots = 0;         // slots without a node closed so far

    bool slotIsNode(std::size_t slot) const { return isNode == nullptr || isNode[slot] != 0; }
};

// One component search (Tarjan's algorithm).  It keeps an explicit stack of
// (node, position in its list) frames instead of recursing, so that long
// dependency chains cannot exhaust the call stack; the visit order, the weak
// edges and the numbering are those of the recursive formulation.
class DEPGRAPH_SCC {
public:
    explicit DEPGRAPH_SCC(COMPONENT_FACTORY& factory) : factory(&factory) {}

    // Searches from every unvisited slot in increasing order and fills the
    // factory: components are numbered in the order they close, so a
    // component comes after every component reachable from it.
    void run(ADJACENCY_LIST const& adjacency);

    // Searches from one node; true when the node closed a component.
    bool dfs(ADJACENCY_LIST const& adjacency, uint32_t node);

private:
    void visit(uint32_t node);
    bool closeIfRoot(uint32_t node);

    struct Frame {
        uint32_t node;
        uint32_t position; // next link of node to look at
    };

    uint32_t nodeCount = 0;
    uint32_t sccCount = 0;
    COMPONENT_FACTORY* factory;
    std::vector<uint32_t> stack;
    uint32_t visitCounter = 0;
    std::vector<uint32_t> visitNumber;
    std::vector<uint32_t> lowLink;
    std::vector<uint8_t> onStack;
    std::vector<Frame> frames;
};

// Runs a search over the adjacency and returns its factory (componentOf sized
// to the slots).  isNode may be null: every slot is a node.
COMPONENT_FACTORY searchComponents(ADJACENCY_LIST const& adjacency, uint8_t const* isNode);

// Renumbers the components of a finished search so that the weakly connected
// groups come in decreasing order of their lowest node slot and, within a
// group, every component comes after those it depends on.
void groupComponents(COMPONENT_FACTORY& factory);

// Places the components of negatively used predicates before the components
// that use them, unless negative and positive dependencies close a cycle
// between them.  negativeLinks are the (from, to) node pairs of the negative
// dependencies in recording order; componentOf is renumbered in place.
// Returns whether the numbering changed.
bool orderByNegativeDependencies(COMPONENT_FACTORY& factory,
                                 std::vector<std::pair<uint32_t, uint32_t>> const& negativeLinks);
