// The dependency graph of a program over its predicates, and its strongly
// connected components.
//
// A node is a predicate (the predicate graph the grounder walks; the graph
// over ground atoms is GroundGraph, rewriting/ground_graph.h).  For
//     a v b :- c.    c :- a.
// the predicate graph links c to a and b, and a to c; {a, c} is one cyclic
// component, b another, and the rule is listed once in each component's
// program.  Components are numbered in evaluation order: every component
// comes after the components it depends on.
//
// Everything is built by the constructor; afterwards the graph is only read,
// except for the per-component special-edge flags and the property caches,
// which are filled on first use.  The graph keeps pointers into the rule
// vector it was built from, which must not change while the graph lives.
#pragma once

#include "representation/ground_clauses.h"
#include "representation/output_settings.h"
#include "representation/rule.h"
#include "rewriting/component_search.h"

#include <cstdint>
#include <iosfwd>
#include <span>
#include <vector>

// Flag bits of the DEPGRAPH constructor.
constexpr unsigned long DG_PREDICATE_LEVEL = 0x1; // self-recursion by predicate; members print as names
constexpr unsigned long DG_NEGATION_AND_DISJUNCTION = 0x10; // negative literals and head pairs become links
constexpr unsigned long DG_CONSTRAINT_LINKS = 0x100;        // constraints link their literals
constexpr unsigned long DG_NO_COMPONENT_CONSTRAINTS = 0x1000;
constexpr unsigned long DG_SPECIAL_ORDERING = 0x10000; // negatively used components first

// Lists of unsigned numbers held in one flat array with an offset per list.
class FLAT_LISTS {
public:
    FLAT_LISTS() : offsets_(1, 0) {}
    FLAT_LISTS(std::vector<uint32_t> items, std::vector<uint32_t> offsets)
        : items_(std::move(items)), offsets_(std::move(offsets))
    {}

    std::size_t size() const { return offsets_.size() - 1; }
    bool empty() const { return size() == 0; }
    std::span<uint32_t const> operator[](std::size_t i) const
    {
        return {items_.data() + offsets_[i], items_.data() + offsets_[i + 1]};
    }
    std::size_t memoryBytes() const
    {
        return items_.capacity() * sizeof(uint32_t) + offsets_.capacity() * sizeof(uint32_t);
    }

private:
    std::vector<uint32_t> items_;
    std::vector<uint32_t> offsets_;
};

// The members of each component, in increasing order: componentOf[x] is the
// component of slot x (NO_COMPONENT for a slot that is no node).
FLAT_LISTS membersByComponent(std::vector<uint32_t> const& componentOf, std::size_t componentTotal);

// The rules of one component: pointers into the rule vector the graph was
// built from, the exit rules (no positive body literal inside the component)
// before split(), the recursive rules from split() on, each part in input
// order.
template <class R>
class TPROGRAM_VIEW {
public:
    using const_iterator = R const* const*;

    TPROGRAM_VIEW(const_iterator first, const_iterator split, const_iterator last)
        : first_(first), split_(split), last_(last)
    {}

    const_iterator begin() const { return first_; }
    const_iterator end() const { return last_; }
    const_iterator split() const { return split_; }
    std::size_t size() const { return static_cast<std::size_t>(last_ - first_); }
    bool empty() const { return first_ == last_; }
    std::span<R const* const> exitRules() const { return {first_, split_}; }
    std::span<R const* const> recursiveRules() const { return {split_, last_}; }
    R const* operator[](std::size_t i) const { return first_[i]; }

    // The accessors of TPROGRAM, so that code reads the same over both.
    std::size_t exitCount() const { return static_cast<std::size_t>(split_ - first_); }
    std::size_t recursiveCount() const { return static_cast<std::size_t>(last_ - split_); }
    const_iterator exitBegin() const { return first_; }
    const_iterator exitEnd() const { return split_; }
    const_iterator recursiveBegin() const { return split_; }
    const_iterator recursiveEnd() const { return last_; }

private:
    const_iterator first_, split_, last_;
};

// The programs of all components, held flat.
template <class R>
class COMPONENT_PROGRAMS {
public:
    COMPONENT_PROGRAMS() : offsets_(1, 0) {}
    COMPONENT_PROGRAMS(std::vector<R const*> rules, std::vector<uint32_t> offsets,
                       std::vector<uint32_t> splits)
        : rules_(std::move(rules)), offsets_(std::move(offsets)), splits_(std::move(splits))
    {}

    std::size_t size() const { return offsets_.size() - 1; }
    TPROGRAM_VIEW<R> operator[](std::size_t c) const
    {
        R const* const* base = rules_.data();
        return {base + offsets_[c], base + splits_[c], base + offsets_[c + 1]};
    }
    std::size_t memoryBytes() const
    {
        return rules_.capacity() * sizeof(R const*) +
               (offsets_.capacity() + splits_.capacity()) * sizeof(uint32_t);
    }

private:
    std::vector<R const*> rules_;
    std::vector<uint32_t> offsets_;
    std::vector<uint32_t> splits_;
};

template <class A>
class DEPGRAPH {
public:
    using LITERAL = TLITERAL<A>;
    using RULE = TRULE<A, LITERAL>;
    using CONSTRAINT = TCONSTRAINT<LITERAL>;
    static constexpr uint32_t NO_COMPONENT = COMPONENT_FACTORY::NO_COMPONENT;

    // A special edge: kind 0 runs from the node of a "not" body literal to
    // the node of a head atom of its rule; kind 1 joins two atoms of one head
    // (recorded in both directions).
    struct EDGE {
        uint32_t from;
        uint32_t to;
        uint32_t edgeKind;
    };

    DEPGRAPH(std::vector<RULE> const& rules, std::vector<CONSTRAINT> const& constraints, unsigned long flags);
    DEPGRAPH(DEPGRAPH const&) = delete;
    DEPGRAPH& operator=(DEPGRAPH const&) = delete;

    // ---- Read by the grounder and the rewritings ----
    bool predicateLevel = false;
    bool withNegationAndDisjunction = false;
    // Per node slot: the atom first registered for the node, null for a slot
    // that is no node.  In the predicate graph the slot is the predicate index.
    std::vector<A const*> nodes;
    // Per node slot: the nodes that depend on it.
    ADJACENCY_LIST adjacency;
    std::vector<EDGE> edges;
    // Per component, in evaluation order: its member nodes in increasing order.
    FLAT_LISTS components;
    // Per node slot: its component, NO_COMPONENT for a slot that is no node.
    std::vector<uint32_t> componentOf;
    // Per component: its rules, exit rules before the split.
    COMPONENT_PROGRAMS<RULE> programs;
    // Per component: 1 when it holds a self-recursive rule.
    std::vector<uint8_t> selfRecursiveRuleInside;
    // Per rule of the input vector: 1 when a body literal has a head atom's
    // predicate (predicate level) or equals a head atom.
    std::vector<uint8_t> selfRecursiveRule;

    std::size_t componentCount() const { return components.size(); }
    // The component of an atom's node; NO_COMPONENT when it has none.
    uint32_t getComponent(A const& atom) const;

    // ---- Properties ----
    bool hasSpecialEdgeFlags() const { return specialEdgesComputed_; }
    void computeSpecialEdges();
    bool isCyclic();
    bool isHCF();
    bool isStronglyHCF();
    bool isCyclicComponent(uint32_t c) const
    {
        return selfRecursiveRuleInside[c] != 0 || components[c].size() > 1;
    }
    bool isHCFComponent(uint32_t c);
    bool isStronglyHCFComponent(uint32_t c);
    bool isStratifiedComponent(uint32_t c);
    bool isDisjunctiveComponent(uint32_t c);
    bool negativeEdgeInside(uint32_t c);
    bool disjunctiveEdgeInside(uint32_t c);

    // The constraints assigned to a component (copies), in input order; empty
    // when the graph was built with DG_NO_COMPONENT_CONSTRAINTS.
    std::span<CONSTRAINT const> componentConstraints(uint32_t c) const;
    bool hasComponentConstraints() const { return hasComponentConstraints_; }

    // The diagnostic dump of "--depgraph".
    void debug(std::ostream& out);

    // Bytes held by the graph, for measurements.
    std::size_t memoryBytes() const;

private:
    void readAtomsFromRules(std::vector<RULE> const& rules);
    template <class Emit>
    void buildGraph(std::vector<RULE> const& rules, bool record, Emit&& emit);
    template <class Emit>
    void insertConstraintsIntoGraph(std::vector<CONSTRAINT> const& constraints, Emit&& emit);
    void computeAllComponentSubprograms(std::vector<RULE> const& rules);
    void computeAllComponentConstraints(std::vector<CONSTRAINT> const& constraints);

    void registerNode(uint32_t node, A const* atom);
    bool nodeExists(uint32_t node) const { return node < nodes.size() && nodes[node] != nullptr; }
    void printNode(std::ostream& out, uint32_t node) const;

    std::vector<uint8_t> negativeEdgeInside_;
    std::vector<uint8_t> disjunctiveEdgeInside_;
    bool specialEdgesComputed_ = false;
    int cyclicCache = -1;
    int hcfCache = -1;
    int stronglyHcfCache = -1;

    bool hasComponentConstraints_ = false;
    std::vector<CONSTRAINT> constraintCopies_; // grouped by component
    std::vector<uint32_t> constraintOffsets_;  // per component, into constraintCopies_
};

extern template class DEPGRAPH<ATOM>;

// "--depgraph": builds the two predicate graphs and the two ground graphs of
// the program and writes their dumps on standard output (ground atoms under
// the output's satlike).
void testDEPGRAPH(std::vector<TRULE<ATOM, TLITERAL<ATOM>>> const& rules,
                  std::vector<TCONSTRAINT<TLITERAL<ATOM>>> const& constraints,
                  GroundRuleList const& groundRules, GroundClauseList const& groundConstraints,
                  OutputSettings const& output);
