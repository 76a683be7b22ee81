// The text dump of a dependency graph and the "--depgraph" option, which
// dumps two predicate graphs and two ground graphs of the program.
//
// For p :- not q.  q :- not p.  the graph with negations and disjunctions
// has one component {p, q}, flagged "not stratified"; the graph without them
// has two acyclic components, ordered by the negative dependencies.
#include "rewriting/dependency_graph.h"

#include "rewriting/graph_atoms.h"

#include <iostream>

template <class A>
void DEPGRAPH<A>::printNode(std::ostream& out, uint32_t node) const
{
    graph_atoms::printNodeAtom(out, *nodes[node]);
}

namespace {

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

template <class A>
void DEPGRAPH<A>::debug(std::ostream& out)
{
    std::size_t const slots = nodes.size();
    out << "DEPGRAPH: (" << slots << " atoms, " << componentCount() << " components)\n";
    if (!withNegationAndDisjunction) {
        out << "DEPGRAPH::isCyclic() : " << (isCyclic() ? "true" : "false") << "\n";
        out << "DEPGRAPH::isHCF() : " << (isHCF() ? "true" : "false") << "\n";
        out << "DEPGRAPH::isStronglyHCF() : " << (isStronglyHCF() ? "true" : "false") << "\n";
    }
    out << "\n";

    for (std::size_t x = 0; x < slots; ++x)
        if (nodes[x] != nullptr) {
            printNode(out, static_cast<uint32_t>(x));
            out << " ";
        }
    out << "\n";

    // The link matrix: per slot, how often each slot occurs in its list.
    std::vector<uint32_t> occurrences(slots, 0);
    for (std::size_t i = 0; i < slots; ++i) {
        for (uint32_t j : adjacency[i])
            ++occurrences[j];
        for (std::size_t j = 0; j < slots; ++j)
            out << occurrences[j] << " ";
        out << "\n";
        for (uint32_t j : adjacency[i])
            occurrences[j] = 0;
    }
    out << "\n";

    for (uint32_t c = 0; c < componentCount(); ++c) {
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
                if (predicateLevel) {
                    out << graph_atoms::predicateName(member);
                    continue;
                }
            }
            printNode(out, member);
        }
        out << " }\n";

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

template void DEPGRAPH<ATOM>::debug(std::ostream&);
template void DEPGRAPH<GATOM>::debug(std::ostream&);
template void DEPGRAPH<ATOM>::printNode(std::ostream&, uint32_t) const;
template void DEPGRAPH<GATOM>::printNode(std::ostream&, uint32_t) const;

void testDEPGRAPH(std::vector<TRULE<ATOM, TLITERAL<ATOM>>> const& rules,
                  std::vector<TCONSTRAINT<TLITERAL<ATOM>>> const& constraints,
                  std::vector<TRULE<GATOM, TLITERAL<GATOM>>> const& groundRules,
                  std::vector<TCONSTRAINT<TLITERAL<GATOM>>> const& groundConstraints)
{
    std::ostream& out = std::cout;
    {
        DEPGRAPH<ATOM> g1(rules, constraints, DG_PREDICATE_LEVEL | DG_NEGATION_AND_DISJUNCTION);
        DEPGRAPH<ATOM> g2(rules, constraints, DG_PREDICATE_LEVEL | DG_SPECIAL_ORDERING);
        DEPGRAPH<GATOM> g3(groundRules, groundConstraints, DG_NEGATION_AND_DISJUNCTION);
        DEPGRAPH<GATOM> g4(groundRules, groundConstraints, 0);

        out << "The nonground DG without negation and disjunction uses Velka's ordering.\n";
        out << "DG with negations and disjunctions:\n\n";
        g1.debug(out);
        out << "\n\n";
        out << "DG without negations and disjunctions:\n\n";
        g2.debug(out);
        out << "\n\n";
        out << "GDG with negations and disjunctions:\n\n";
        g3.debug(out);
        out << "\n\n";
        out << "GDG without negations and disjunctions:\n\n";
        g4.debug(out);
        out << "\n\n";
    }
    out.flush();
}
