// The text dump of a dependency graph and the "--depgraph" option, which
// dumps two predicate graphs and two ground graphs of the program (the
// ground graphs read the flat ground rules and constraints).
//
// For p :- not q.  q :- not p.  the graph with negations and disjunctions
// has one component {p, q}, flagged "not stratified"; the graph without them
// has two acyclic components, ordered by the negative dependencies.
#include "rewriting/dependency_graph.h"

#include "representation/gatom.h"
#include "rewriting/graph_atoms.h"
#include "rewriting/ground_graph.h"

#include <iostream>

// Writes dependency graphs as text, the predicate graph through debug and the ground graph through
// dumpGroundGraph. Both go through the same sequence: totals, whole-graph properties, node names,
// link matrix, then each component with its members, rules and constraints. They read different
// data structures, so a change to the layout has to be made in both. Which properties appear
// depends on whether negations and disjunctions were turned into links. testDEPGRAPH builds the
// graphs and puts the four dumps in order.
template <class A>
void DEPGRAPH<A>::printNode(std::ostream& out, uint32_t node) const
{
    graph_atoms::printNodeAtom(out, *nodes[node]);
}

namespace {

// The link matrix: per slot, how often each slot occurs in its list.
void printLinkMatrix(std::ostream& out, ADJACENCY_LIST const& adjacency)
{
    // One row of counters serves all slots in turn. With three slots, a list holding 1, 1, 2
    // prints as 0 2 1.
    std::size_t const slots = adjacency.size();
    std::vector<uint32_t> occurrences(slots, 0);
    for (std::size_t i = 0; i < slots; ++i) {
        for (uint32_t j : adjacency[i])
            ++occurrences[j];
        for (std::size_t j = 0; j < slots; ++j)
            out << occurrences[j] << " ";
        out << "\n";
        // Only the counters raised for this slot are set back; left alone, they would carry over
        // into the next row.
        for (uint32_t j : adjacency[i])
            occurrences[j] = 0;
    }
    out << "\n";
}

// A cannot be deduced from the arguments, so callers have to name it. An empty list prints
// nothing.
template <class A, class L>
void printLiterals(std::ostream& out, L const& literals)
{
    bool first = true;
    for (auto const& literal : literals) {
        if (!first)
            out << ", ";
        first = false;
        if (graph_atoms::isNegative(literal))
            out << "not ";
        graph_atoms::printNodeAtom(out, graph_atoms::atomOf(literal));
    }
}

} // namespace

// Not const, because the property queries fill their caches and the special-edge flags on first
// use.
template <class A>
void DEPGRAPH<A>::debug(std::ostream& out)
{
    std::size_t const slots = nodes.size();
    // The first number counts slots, gaps included, so it can exceed the number of names printed
    // below.
    out << "DEPGRAPH: (" << slots << " atoms, " << componentCount() << " components)\n";
    if (!withNegationAndDisjunction) {
        out << "DEPGRAPH::isCyclic() : " << (isCyclic() ? "true" : "false") << "\n";
        out << "DEPGRAPH::isHCF() : " << (isHCF() ? "true" : "false") << "\n";
        out << "DEPGRAPH::isStronglyHCF() : " << (isStronglyHCF() ? "true" : "false") << "\n";
    }
    out << "\n";

    // Gaps must be skipped, since printNode dereferences the slot's pointer.
    for (std::size_t x = 0; x < slots; ++x)
        if (nodes[x] != nullptr) {
            printNode(out, static_cast<uint32_t>(x));
            out << " ";
        }
    out << "\n";

    printLinkMatrix(out, adjacency);

    for (uint32_t c = 0; c < componentCount(); ++c) {
        // Components are numbered from 0 in the code and from 1 in the dump.
        out << "COMPONENT " << (c + 1) << ":";
        if (withNegationAndDisjunction) {
            out << (isStratifiedComponent(c) ? "  stratified" : "  not stratified");
            out << (isDisjunctiveComponent(c) ? "  disjunctive" : "  not disjunctive");
        } else {
            out << (isHCFComponent(c) ? "  hcf" : "  not hcf");
            out << (isStronglyHCFComponent(c) ? "  strongly hcf" : "  not strongly hcf");
            out << (isCyclicComponent(c) ? "  cyclic" : "  acyclic");
        }
        out << "\n";

        out << "   { ";
        bool first = true;
        for (uint32_t member : components[c]) {
            if (!first)
                out << " , ";
            first = false;
            if constexpr (std::is_same_v<A, ATOM>) {
                // At predicate level the slot is the predicate index, so the bare name is looked
                // up from it and the arguments of the first registered atom do not appear. The
                // compile-time test around this leaves the lookup out for other atom types.
                if (predicateLevel) {
                    out << graph_atoms::predicateName(member);
                    continue;
                }
            }
            printNode(out, member);
        }
        out << " }\n";

        // A rule with head atoms in two components is printed under both.
        for (RULE const* rule : programs[c]) {
            out << "   ";
            bool firstHead = true;
            if (auto const* head = graph_atoms::headOf(*rule))
                for (A const& atom : *head) {
                    if (!firstHead)
                        out << " v ";
                    firstHead = false;
                    graph_atoms::printNodeAtom(out, atom);
                }
            // A null body prints the head alone, while a body that is present but empty still
            // prints the arrow.
            if (auto const* body = graph_atoms::bodyOf(*rule)) {
                out << " :- ";
                printLiterals<A>(out, *body);
            }
            out << ".\n";
        }

        for (CONSTRAINT const& constraint : componentConstraints(c)) {
            out << "   :- ";
            printLiterals<A>(out, graph_atoms::literalsOf(constraint));
            out << ".\n";
        }
    }
}

// The class instantiation in dependency_graph.cpp does not see these two definitions and cannot
// generate code for them, so they are instantiated here, where their bodies are visible.
template void DEPGRAPH<ATOM>::debug(std::ostream&);
template void DEPGRAPH<ATOM>::printNode(std::ostream&, uint32_t) const;

namespace {

// The dump of the graph over the ground atoms, in the same form as the
// predicate graph's.  A constraint is listed with the latest component of
// its atoms that are nodes, unless a positive literal's atom is no node.
void dumpGroundGraph(std::ostream& out, GroundRuleList const& rules, GroundClauseList const& constraints,
                     bool negationAndDisjunction, OutputSettings const& output)
{
    // The link lists have to be kept because printLinkMatrix reads them further down.
    GroundGraph const graph(rules, {.negationAndDisjunction = negationAndDisjunction, .keepLinks = true});
    std::size_t const slots = graph.componentOf.size();
    std::size_t const componentTotal = graph.componentCount();
    // The bound is tested first because the graph is built from the rules alone, and a constraint
    // may name an atom number past its slots.
    auto isNode = [&](uint32_t atom) {
        return atom < slots && graph.componentOf[atom] != GroundGraph::NO_COMPONENT;
    };
    auto stronglyHcf = [&](uint32_t c) {
        return !graph.isCyclicComponent(c) ||
               (!graph.disjunctiveEdgeInside(c) && !graph.selfRecursiveRuleInside(c));
    };

    out << "DEPGRAPH: (" << slots << " atoms, " << componentTotal << " components)\n";
    if (!negationAndDisjunction) {
        // One cyclic component makes the graph cyclic, and one component that fails stronglyHcf
        // fails the whole graph. With no components the results are false and true.
        bool cyclic = false, stronglyHcfGraph = true;
        for (uint32_t c = 0; c < componentTotal; ++c) {
            cyclic = cyclic || graph.isCyclicComponent(c);
            stronglyHcfGraph = stronglyHcfGraph && stronglyHcf(c);
        }
        out << "DEPGRAPH::isCyclic() : " << (cyclic ? "true" : "false") << "\n";
        out << "DEPGRAPH::isHCF() : " << (graph.isHCF() ? "true" : "false") << "\n";
        out << "DEPGRAPH::isStronglyHCF() : " << (stronglyHcfGraph ? "true" : "false") << "\n";
    }
    out << "\n";

    for (uint32_t x = 0; x < slots; ++x)
        if (isNode(x)) {
            printGroundAtom(out, GATOM(x), output);
            out << " ";
        }
    out << "\n";
    printLinkMatrix(out, graph.links);

    // The constraints per component, each in input order.
    std::vector<std::vector<uint32_t>> constraintsOf(componentTotal);
    for (uint32_t k = 0; k < constraints.size() && componentTotal != 0; ++k) {
        bool found = false, dropped = false;
        uint32_t latest = 0;
        // Applies the same placement rule as computeAllComponentConstraints. Atoms in components 1
        // and 3 plus a negative atom without a node give 3; were that last atom positive, the
        // constraint would be left out. A separate found is needed because 0 is a real component
        // number.
        auto place = [&](uint32_t atom, bool negative) {
            if (isNode(atom)) {
                latest = std::max(latest, graph.componentOf[atom]);
                found = true;
            } else if (!negative) {
                dropped = true;
            }
        };
        for (uint32_t atom : constraints.positive(k))
            place(atom, false);
        for (uint32_t atom : constraints.negative(k))
            place(atom, true);
        if (found && !dropped)
            constraintsOf[latest].push_back(k);
    }

    auto printBody = [&](std::span<uint32_t const> positive, std::span<uint32_t const> negative) {
        // The separator carries over from the first loop to the second, so the first negative atom
        // gets a comma only if a positive one came before it.
        char const* separator = "";
        for (uint32_t atom : positive) {
            out << separator;
            printGroundAtom(out, GATOM(atom), output);
            separator = ", ";
        }
        for (uint32_t atom : negative) {
            out << separator << "not ";
            printGroundAtom(out, GATOM(atom), output);
            separator = ", ";
        }
    };

    for (uint32_t c = 0; c < componentTotal; ++c) {
        out << "COMPONENT " << (c + 1) << ":";
        if (negationAndDisjunction) {
            out << (graph.negativeEdgeInside(c) ? "  not stratified" : "  stratified");
            out << (graph.disjunctiveEdgeInside(c) ? "  disjunctive" : "  not disjunctive");
        } else {
            bool const cyclic = graph.isCyclicComponent(c);
            // An acyclic component counts as hcf even with a disjunctive edge inside, as in
            // isHCFComponent.
            out << (!cyclic || !graph.disjunctiveEdgeInside(c) ? "  hcf" : "  not hcf");
            out << (stronglyHcf(c) ? "  strongly hcf" : "  not strongly hcf");
            out << (cyclic ? "  cyclic" : "  acyclic");
        }
        out << "\n";

        out << "   { ";
        char const* separator = "";
        for (uint32_t member : graph.components[c]) {
            out << separator;
            printGroundAtom(out, GATOM(member), output);
            separator = " , ";
        }
        out << " }\n";

        // programOf yields rule numbers, which index the flat rule list directly.
        for (uint32_t r : graph.programOf(c)) {
            out << "   ";
            char const* or_ = "";
            for (uint32_t atom : rules.head(r)) {
                out << or_;
                printGroundAtom(out, GATOM(atom), output);
                or_ = " v ";
            }
            // The withBody mark decides about the arrow, not the length of the lists, so a rule
            // marked as having a body prints it even when both lists are empty.
            if (rules.withBody[r]) {
                out << " :- ";
                printBody(rules.positive(r), rules.negative(r));
            }
            out << ".\n";
        }
        for (uint32_t k : constraintsOf[c]) {
            out << "   :- ";
            printBody(constraints.positive(k), constraints.negative(k));
            out << ".\n";
        }
    }
}

} // namespace

void testDEPGRAPH(std::vector<TRULE<ATOM, TLITERAL<ATOM>>> const& rules,
                  std::vector<TCONSTRAINT<TLITERAL<ATOM>>> const& constraints,
                  GroundRuleList const& groundRules, GroundClauseList const& groundConstraints,
                  OutputSettings const& output)
{
    std::ostream& out = std::cout;
    {
        // Neither graph is given DG_CONSTRAINT_LINKS, so constraints do not shape the components;
        // they are still listed, because DG_NO_COMPONENT_CONSTRAINTS is absent as well.
        DEPGRAPH<ATOM> g1(rules, constraints, DG_PREDICATE_LEVEL | DG_NEGATION_AND_DISJUNCTION);
        // The first graph already holds the negative dependencies as links. This one lacks them,
        // so it takes DG_SPECIAL_ORDERING to have them considered in the order of its components.
        DEPGRAPH<ATOM> g2(rules, constraints, DG_PREDICATE_LEVEL | DG_SPECIAL_ORDERING);

        out << "The nonground DG without negation and disjunction uses Velka's ordering.\n";
        out << "DG with negations and disjunctions:\n\n";
        g1.debug(out);
        out << "\n\n";
        out << "DG without negations and disjunctions:\n\n";
        g2.debug(out);
        out << "\n\n";
        out << "GDG with negations and disjunctions:\n\n";
        // The ground dumps use only the ground rules and constraints, and each call builds its own
        // graph and drops it on return.
        dumpGroundGraph(out, groundRules, groundConstraints, true, output);
        out << "\n\n";
        out << "GDG without negations and disjunctions:\n\n";
        dumpGroundGraph(out, groundRules, groundConstraints, false, output);
        out << "\n\n";
    }
    out.flush();
}
