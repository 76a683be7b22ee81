/*
 * Checks two dependency graphs: DEPGRAPH over parsed rules and GroundGraph over flat ground rules.
 * The tests look at which atoms share a component, how components are ordered, which rules a
 * component's program lists, and the cyclic, disjunctive, stratified and HCF answers. Components
 * are found by name through tables that outlive a single test, so a predicate has to be parsed
 * before it can be looked up, and the tests keep to their own name prefixes. The last test
 * rebuilds the ground graph's answers by brute force from random rules and compares them.
 */
#include "rewriting/dependency_graph.h"
#include "rewriting/ground_graph.h"

#include "program_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <sstream>

namespace {

using program_text::groundRules;
using program_text::rules;
using program_text::toText;

// Looks up a predicate that parsing has already entered in the table. An unknown name is reported
// as a failure, but the test runs on with the index returned.
uint32_t predicate(char const* name)
{
    auto const [index, found] = predicateNames.find(name);
    EXPECT_TRUE(found) << name;
    return index;
}

// Uses the predicate's index as the node number, so it fits only graphs built with
// DG_PREDICATE_LEVEL. The subscript is unchecked: the predicate must lie within the graph's table.
template <class A>
uint32_t componentOfName(DEPGRAPH<A> const& graph, char const* name)
{
    return graph.componentOf[predicate(name)];
}

// Builds the propositional ground atom and returns its number, which is also its node number in a
// GroundGraph. This works for atoms that no rule mentions as well.
uint32_t groundAtom(char const* name)
{
    return GATOM(ATOM(name, nullptr, PREDICATE_NAMES::IDB)).getIndex();
}

// The table ends at the highest atom number found in the rules, so an atom beyond it is answered
// with NO_COMPONENT instead of being used as a subscript.
uint32_t componentOfName(GroundGraph const& graph, char const* name)
{
    uint32_t const atom = groundAtom(name);
    return atom < graph.componentOf.size() ? graph.componentOf[atom] : GroundGraph::NO_COMPONENT;
}

// Gives the rules of component c as text, exit rules before recursive ones, with "| " in front of
// the first recursive rule. If there is none, split() is the end and no mark appears.
template <class A>
std::vector<std::string> programText(DEPGRAPH<A> const& graph, uint32_t c)
{
    std::vector<std::string> out;
    auto const program = graph.programs[c];
    for (auto it = program.begin(); it != program.end(); ++it)
        out.push_back((it == program.split() ? "| " : "") + toText(**it));
    return out;
}

// Every link runs from a component to the same or a later one.
template <class A>
void expectDependencyOrder(DEPGRAPH<A> const& graph)
{
    for (std::size_t u = 0; u < graph.adjacency.size(); ++u)
        for (uint32_t v : graph.adjacency[u])
            EXPECT_LE(graph.componentOf[u], graph.componentOf[v]);
}

std::vector<TCONSTRAINT<TLITERAL<ATOM>>> const noConstraints;

TEST(DependencyGraph, EmptyProgramHasNoComponents)
{
    std::vector<TRULE<ATOM, TLITERAL<ATOM>>> none;
    // The constraint mentions e0p, but constraints create no nodes, so the graph stays empty.
    auto constraints = program_text::constraints(":- e0p(X).");
    DEPGRAPH<ATOM> graph(none, constraints, DG_PREDICATE_LEVEL);
    EXPECT_EQ(graph.componentCount(), 0u);
    // Component 0 does not exist here; asking for its constraints must still give an empty list.
    EXPECT_TRUE(graph.componentConstraints(0).empty());

    std::ostringstream dump;
    graph.debug(dump);
    EXPECT_EQ(dump.str(), "DEPGRAPH: (0 atoms, 0 components)\n"
                          "DEPGRAPH::isCyclic() : false\n"
                          "DEPGRAPH::isHCF() : true\n"
                          "DEPGRAPH::isStronglyHCF() : true\n"
                          "\n\n\n");
}

TEST(DependencyGraph, NegativeDependenciesOrderComponentsWithSpecialOrdering)
{
    auto program = rules("o1p(X) :- o1q(X).  o1r :- not o1p(a).");
    DEPGRAPH<ATOM> grouped(program, noConstraints, DG_PREDICATE_LEVEL);
    // The plain graph ignores the negative dependency when it orders components. o1r therefore
    // counts as unrelated to the pair o1q, o1p and comes first, although its rule uses o1p.
    EXPECT_EQ(componentOfName(grouped, "o1r"), 0u);
    EXPECT_EQ(componentOfName(grouped, "o1q"), 1u);
    EXPECT_EQ(componentOfName(grouped, "o1p"), 2u);

    // Special ordering takes "not o1p(a)" into account, so o1r moves behind o1p and the order
    // becomes o1q, o1p, o1r.
    DEPGRAPH<ATOM> special(program, noConstraints, DG_PREDICATE_LEVEL | DG_SPECIAL_ORDERING);
    EXPECT_EQ(componentOfName(special, "o1q"), 0u);
    EXPECT_EQ(componentOfName(special, "o1p"), 1u);
    EXPECT_EQ(componentOfName(special, "o1r"), 2u);
    expectDependencyOrder(special);
    // Only the positive link from o1q to o1p is recorded as an edge; the negative dependency
    // affects the order alone.
    ASSERT_EQ(special.edges.size(), 1u);
    EXPECT_EQ(special.edges[0].edgeKind, 0u);
}

TEST(DependencyGraph, RecursionAndDisjunctionSplitIntoExitAndRecursiveRules)
{
    // {o2a, o2c} is one cyclic component; the disjunctive rule is listed by
    // both components of its head, recursive only in the one holding o2c.
    auto program = rules("o2a v o2b :- o2c, o2d.  o2c :- o2a.  o2c :- o2d.  o2d.");
    DEPGRAPH<ATOM> graph(program, noConstraints, DG_PREDICATE_LEVEL | DG_SPECIAL_ORDERING);
    ASSERT_EQ(graph.componentCount(), 3u);
    uint32_t const ac = componentOfName(graph, "o2a");
    EXPECT_EQ(componentOfName(graph, "o2c"), ac);
    EXPECT_EQ(componentOfName(graph, "o2d"), 0u);
    expectDependencyOrder(graph);
    // Exit rules come first, so "o2c :- o2d." leads although it is the third rule of the program.
    // The other two have o2c or o2a in the body, both members of this component, and are therefore
    // recursive.
    EXPECT_EQ(programText(graph, ac),
              (std::vector<std::string>{"o2c :- o2d.", "| o2a v o2b :- o2c, o2d.", "o2c :- o2a."}));
    // Seen from o2b, the body atoms o2c and o2d belong to other components, so the same
    // disjunctive rule is an exit rule here.
    EXPECT_EQ(programText(graph, componentOfName(graph, "o2b")),
              (std::vector<std::string>{"o2a v o2b :- o2c, o2d."}));
    EXPECT_EQ(componentOfName(graph, "o2b"), 2u);
    EXPECT_TRUE(graph.isCyclicComponent(ac));
    EXPECT_FALSE(graph.isCyclicComponent(0));
}

TEST(DependencyGraph, HeadPairsAreLinksOnlyWithNegationAndDisjunction)
{
    auto program = rules("o3a v o3b :- o3c.");
    DEPGRAPH<ATOM> plain(program, noConstraints, DG_PREDICATE_LEVEL);
    // Without the flag a shared head does not join the atoms, and each of the two components lists
    // the rule as an exit rule.
    EXPECT_NE(componentOfName(plain, "o3a"), componentOfName(plain, "o3b"));
    EXPECT_EQ(plain.programs[componentOfName(plain, "o3a")].exitCount(), 1u);
    EXPECT_EQ(plain.programs[componentOfName(plain, "o3b")].exitCount(), 1u);
    // The two edges are the head pair in its two directions, which is why one starts where the
    // other ends. o3c heads no rule and adds none.
    ASSERT_EQ(plain.edges.size(), 2u);
    EXPECT_EQ(plain.edges[0].edgeKind, 1u);
    EXPECT_EQ(plain.edges[0].from, plain.edges[1].to);
    EXPECT_TRUE(plain.isHCF());
    EXPECT_FALSE(plain.isCyclic());

    // With the flag the head pair becomes links both ways, so o3a and o3b form one component. The
    // rule is listed there once, not once per head atom, and without negation the component is
    // stratified.
    DEPGRAPH<ATOM> linked(program, noConstraints, DG_PREDICATE_LEVEL | DG_NEGATION_AND_DISJUNCTION);
    uint32_t const c = componentOfName(linked, "o3a");
    EXPECT_EQ(componentOfName(linked, "o3b"), c);
    EXPECT_EQ(linked.programs[c].size(), 1u);
    EXPECT_TRUE(linked.isDisjunctiveComponent(c));
    EXPECT_TRUE(linked.isStratifiedComponent(c));
}

TEST(DependencyGraph, SelfRecursionByAtomOrByPredicate)
{
    struct Case {
        char const* rule;
        unsigned long flags;
        bool selfRecursive;
    };
    // With flags 0 whole atoms are compared, so o4p(X) and o4p(Y) differ; at predicate level the
    // same rule is recursive. The last case shows that a negated occurrence counts too.
    Case const cases[] = {
        {"o4p(X) :- o4p(X).", 0, true},
        {"o4p(X) :- o4p(Y), o4q(X,Y).", 0, false},
        {"o4p(X) :- o4p(Y), o4q(X,Y).", DG_PREDICATE_LEVEL, true},
        {"o4s :- not o4s.", DG_PREDICATE_LEVEL, true},
    };
    for (Case const& c : cases) {
        auto program = rules(c.rule);
        DEPGRAPH<ATOM> graph(program, noConstraints, c.flags);
        // The flag vector is indexed by rule, and the programs here have just one rule, hence
        // index 0.
        EXPECT_EQ(graph.selfRecursiveRule[0] != 0, c.selfRecursive) << c.rule;
    }
    // A rule recursive only through negation is still an exit rule.
    auto program = rules("o4s :- not o4s.");
    DEPGRAPH<ATOM> graph(program, noConstraints, DG_PREDICATE_LEVEL);
    uint32_t const s = componentOfName(graph, "o4s");
    EXPECT_EQ(graph.programs[s].exitCount(), 1u);
    // The component is cyclic although it has a single atom and no recursive rule: the
    // self-recursion flag is enough, in either sign.
    EXPECT_TRUE(graph.isCyclicComponent(s));
}

TEST(DependencyGraph, AggregateStandsForItsConjunction)
{
    // The aggregate links a7q to the head, so {a7p, a7q} is one cyclic
    // component, but an aggregate never makes a rule recursive.
    auto program = rules("a7p :- #count{X : a7q(X)}.  a7q(X) :- a7p, a7r(X).  a7r(1).");
    DEPGRAPH<ATOM> graph(program, noConstraints, DG_PREDICATE_LEVEL | DG_SPECIAL_ORDERING);
    uint32_t const c = componentOfName(graph, "a7p");
    EXPECT_EQ(componentOfName(graph, "a7q"), c);
    // The a7p rule stands before the mark because its only body element is an aggregate. The a7q
    // rule follows it, since a7p is an ordinary positive atom of the same component. The bounds 0
    // and 1000 are printed although the rule text gives none.
    EXPECT_EQ(programText(graph, c), (std::vector<std::string>{"a7p :- 0 <= #count{_0 : a7q(_0)} <= 1000.",
                                                               "| a7q(_0) :- a7p, a7r(_0)."}));
    expectDependencyOrder(graph);
}

TEST(DependencyGraph, GroundAggregateElementsAreNodes)
{
    // g7h :- <count over {g7e1, g7e2}>: the elements link to the aggregate
    // atom, which links to the head.
    auto program = rules("g7h :- #count{X : g7e(X)}.");
    // The aggregate atom is taken from a parsed rule, and its ground elements are then inserted by
    // hand.
    ATOM& aggregateAtom = (*program[0].body)[0].getAtom();
    GATOM const e1(ATOM("g7e", {TERM::integer(1)}, PREDICATE_NAMES::IDB));
    GATOM const e2(ATOM("g7e", {TERM::integer(2)}, PREDICATE_NAMES::IDB));
    AGGREGATEFUNCTION* function = aggregateAtom.getAggregate()->getFunction();
    // A set is created only if parsing left none, so the inserts below have one to work on.
    if (!function->groundSet)
        function->groundSet = std::make_unique<AGGREGATESET>();
    function->groundSet->insert({TERM::integer(1), e1});
    function->groundSet->insert({TERM::integer(2), e2});
    // The elements are in place before the atom is made ground and gets the number used in the
    // rule body.
    GATOM const aggregate(aggregateAtom);
    GATOM const head(ATOM("g7h", nullptr, PREDICATE_NAMES::IDB));

    GroundRuleList ground;
    // The arguments are head, positive body, negative body and a flag, which is true here because
    // the rule has a body.
    ground.add(std::vector<uint32_t>{head.getIndex()}, std::vector<uint32_t>{aggregate.getIndex()}, {}, true);
    // The links are read below, so the graph has to be told to keep them.
    GroundGraph const graph(ground, {.keepLinks = true});

    auto componentOf = [&](GATOM atom) { return graph.componentOf.at(atom.getIndex()); };
    for (GATOM const element : {e1, e2}) {
        ASSERT_NE(componentOf(element), GroundGraph::NO_COMPONENT);
        // An element must have exactly one link, to the aggregate atom and not directly to the
        // head. Nothing leads back, so its component comes strictly earlier.
        auto const links = graph.links[element.getIndex()];
        ASSERT_EQ(links.size(), 1u);
        EXPECT_EQ(links[0], aggregate.getIndex());
        EXPECT_LT(componentOf(element), componentOf(aggregate));
    }
    EXPECT_LT(componentOf(aggregate), componentOf(head));
    // An aggregate atom never makes a rule recursive.
    EXPECT_TRUE(std::ranges::equal(graph.programOf(componentOf(head)), std::vector<uint32_t>{0}));
}

TEST(DependencyGraph, ConstraintsGoToTheLatestComponentOfTheirLiterals)
{
    auto program = rules("o5p(X) :- o5q(X).  o5q(a).");
    // The first constraint keeps o5p as its only literal with a component, since o5s is undefined.
    // The second needs o5s to be true and is listed nowhere. The third mentions o5q and o5p and
    // goes to the later one, o5p.
    auto constraints =
        program_text::constraints(":- o5p(X), not o5s(X).  :- o5s(X), o5p(X).  :- o5q(X), o5p(X).");
    DEPGRAPH<ATOM> graph(program, constraints, DG_PREDICATE_LEVEL);
    uint32_t const p = componentOfName(graph, "o5p");
    auto const listed = graph.componentConstraints(p);
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(toText(listed[0]), ":- o5p(_0), not o5s(_0).");
    EXPECT_EQ(toText(listed[1]), ":- o5q(_0), o5p(_0).");
    EXPECT_TRUE(graph.componentConstraints(componentOfName(graph, "o5q")).empty());
    // o5s is no node.
    EXPECT_EQ(graph.componentOf.size() > predicate("o5s") ? graph.componentOf[predicate("o5s")]
                                                          : DEPGRAPH<ATOM>::NO_COMPONENT,
              DEPGRAPH<ATOM>::NO_COMPONENT);
}

// The properties of the ground graph on small programs where they hold and
// where they do not.
TEST(GroundGraph, ComponentProperties)
{
    struct Case {
        char const* program;
        char const* atom; // whose component is examined
        bool cyclic, disjunctiveInside, selfRecursive, graphHcf;
    };
    // In the first program the links g1b to g1a and back put both head atoms into one cycle, which
    // is what breaks HCF. In the second the head atoms stay in separate components, so the
    // disjunction does no harm.
    Case const cases[] = {
        {"g1a v g1b.  g1a :- g1b.  g1b :- g1a.", "g1a", true, true, false, false},
        {"g2a v g2b :- g2c.", "g2a", false, false, false, true},
        {"g3p :- g3p.", "g3p", true, false, true, true},
        {"g4a :- g4b.  g4b :- g4a.", "g4a", true, false, false, true},
        {"g5a :- not g5b.  g5b :- not g5a.", "g5a", false, false, false, true},
        // A body atom among the head atoms makes the component cyclic, in
        // either sign.
        {"g8a :- not g8a.", "g8a", true, false, true, true},
    };
    for (Case const& c : cases) {
        GroundGraph const graph(program_text::flatRules(groundRules(c.program)));
        uint32_t const component = componentOfName(graph, c.atom);
        ASSERT_NE(component, GroundGraph::NO_COMPONENT) << c.program;
        EXPECT_EQ(graph.isCyclicComponent(component), c.cyclic) << c.program;
        EXPECT_EQ(graph.disjunctiveEdgeInside(component), c.disjunctiveInside) << c.program;
        EXPECT_EQ(graph.selfRecursiveRuleInside(component), c.selfRecursive) << c.program;
        EXPECT_EQ(graph.isHCF(), c.graphHcf) << c.program;
    }
}

TEST(DependencyGraph, StratificationWithNegationAsLinks)
{
    auto program = rules("o6p :- not o6q.  o6q :- not o6p.");
    // Counted as links, the two negations form a cycle: one component with negation inside, hence
    // not stratified.
    DEPGRAPH<ATOM> linked(program, noConstraints, DG_PREDICATE_LEVEL | DG_NEGATION_AND_DISJUNCTION);
    ASSERT_EQ(linked.componentCount(), 1u);
    EXPECT_FALSE(linked.isStratifiedComponent(0));
    EXPECT_FALSE(linked.isDisjunctiveComponent(0));

    // Without them no link is left, so the atoms fall into two components, neither of them cyclic.
    DEPGRAPH<ATOM> plain(program, noConstraints, DG_PREDICATE_LEVEL | DG_SPECIAL_ORDERING);
    ASSERT_EQ(plain.componentCount(), 2u);
    EXPECT_FALSE(plain.isCyclicComponent(0));
    EXPECT_FALSE(plain.isCyclicComponent(1));

    std::ostringstream dump;
    linked.debug(dump);
    std::string const text = dump.str();
    // The dump numbers components from 1, so component 0 appears as COMPONENT 1.
    EXPECT_NE(text.find("COMPONENT 1:  not stratified  not disjunctive\n   { o6p , o6q }\n"
                        "   o6p :- not o6q.\n   o6q :- not o6p.\n"),
              std::string::npos)
        << text;
    // The HCF line appears in the dump of the empty graph above, but must be absent when negation
    // and disjunction are links.
    EXPECT_EQ(text.find("isHCF"), std::string::npos);
}

TEST(GroundGraph, AtomsOutsideTheRulesHaveNoComponent)
{
    GroundGraph const graph(program_text::flatRules(groundRules("g6a :- g6b.")));
    // g6later occurs in no rule, while g6b would have a component: ground nodes are all atoms of
    // the rules, body atoms included.
    EXPECT_EQ(componentOfName(graph, "g6later"), GroundGraph::NO_COMPONENT);
    EXPECT_NE(componentOfName(graph, "g6a"), GroundGraph::NO_COMPONENT);
}

// The graph against a brute-force reading of its definition on random rules
// with repeated atoms, self-loops, empty heads and bodies: the transitive
// closure of the links decides which atoms share a component and which
// component comes first; the flags and the component programs follow from
// the rules.  Both shapes: positive links only, and "not" literals and head
// pairs as links too.
TEST(GroundGraph, AgreesWithTheClosureOfItsLinks)
{
    std::vector<uint32_t> atoms;
    for (int i = 0; i < 12; ++i)
        atoms.push_back(groundAtom(("gg" + std::to_string(i)).c_str()));
    // The fixed seed makes the sequence of programs the same on each run, so a failing round
    // number can be reproduced.
    std::mt19937 random(5);
    auto pick = [&](uint32_t n) { return static_cast<uint32_t>(random() % n); };
    for (int round = 0; round < 400; ++round) {
        // Odd rounds use the wider set of links, so each shape gets 200 of the 400 rounds.
        bool const allLinks = round % 2 == 1;
        GroundRuleList rules;
        // One to ten rules over two to eleven atoms: with so small a pool, repeated atoms and
        // cycles come up often.
        uint32_t const ruleCount = 1 + pick(10), atomCount = 2 + pick(10);
        for (uint32_t r = 0; r < ruleCount; ++r) {
            std::vector<uint32_t> parts[3];
            // Up to three head atoms, three positive and two negative body atoms. Any part may be
            // empty, so rules without a head and rules without a body both occur.
            uint32_t const sizes[3] = {pick(4), pick(4), pick(3)};
            for (int part = 0; part < 3; ++part)
                for (uint32_t k = 0; k < sizes[part]; ++k)
                    parts[part].push_back(atoms[pick(atomCount)]);
            // The flag is true for any rule with a body; for a rule without one it is drawn at
            // random, so both values are tried.
            rules.add(parts[0], parts[1], parts[2], pick(2) == 0 || !parts[1].empty() || !parts[2].empty());
        }
        GroundGraph const graph(rules, {.negationAndDisjunction = allLinks});

        // Nodes and the closure of the links over them.
        std::map<uint32_t, std::size_t> slot;
        for (uint32_t r = 0; r < ruleCount; ++r)
            for (auto part : {rules.head(r), rules.positive(r), rules.negative(r)})
                for (uint32_t a : part)
                    slot.emplace(a, 0);
        std::vector<uint32_t> node;
        // Gives the atoms dense numbers 0 to n-1 in ascending order of their index. node is
        // therefore sorted, and its last entry is the highest index, which the size check below
        // uses.
        for (auto& [a, k] : slot) {
            k = node.size();
            node.push_back(a);
        }
        std::size_t const n = node.size();
        std::vector<std::vector<char>> reaches(n, std::vector<char>(n, 0));
        for (uint32_t r = 0; r < ruleCount; ++r)
            for (uint32_t h : rules.head(r)) {
                for (uint32_t b : rules.positive(r))
                    reaches[slot[b]][slot[h]] = 1;
                if (allLinks) {
                    for (uint32_t b : rules.negative(r))
                        reaches[slot[b]][slot[h]] = 1;
                    // The outer loop visits each head atom, so a pair gets links in both
                    // directions. A repeated atom is skipped here and creates no link to itself.
                    for (uint32_t other : rules.head(r))
                        if (other != h)
                            reaches[slot[other]][slot[h]] = 1;
                }
            }
        // Transitive closure by allowing one more intermediate node k at a time. k has to be the
        // outermost loop, otherwise longer paths would be missed.
        for (std::size_t k = 0; k < n; ++k)
            for (std::size_t i = 0; i < n; ++i)
                if (reaches[i][k])
                    for (std::size_t j = 0; j < n; ++j)
                        reaches[i][j] |= reaches[k][j];

        // componentOf is indexed by atom number, so its length is the highest number plus one, or
        // 0 when the rules hold no atoms at all.
        ASSERT_EQ(graph.componentOf.size(), n == 0 ? 0 : std::size_t(node.back()) + 1) << round;
        std::size_t members = 0;
        for (std::size_t i = 0; i < n; ++i) {
            uint32_t const ci = graph.componentOf[node[i]];
            ASSERT_LT(ci, graph.componentCount()) << round;
            for (std::size_t j = 0; j < n; ++j) {
                uint32_t const cj = graph.componentOf[node[j]];
                // The closure does not mark a node as reaching itself unless a cycle passes
                // through it, so i == j is tested separately.
                bool const together = i == j || (reaches[i][j] && reaches[j][i]);
                EXPECT_EQ(ci == cj, together) << round;
                // Reaching in one direction only requires a strictly lower component number. For
                // unrelated atoms just the difference is checked, not the order.
                if (reaches[i][j] && !together) {
                    EXPECT_LT(ci, cj) << round;
                }
            }
        }
        for (uint32_t c = 0; c < graph.componentCount(); ++c) {
            members += graph.components[c].size();
            EXPECT_TRUE(std::ranges::is_sorted(graph.components[c])) << round;
            for (uint32_t a : graph.components[c])
                EXPECT_EQ(graph.componentOf[a], c) << round;
        }
        // Together the member lists must have as many entries as there are nodes.
        EXPECT_EQ(members, n) << round;

        // Flags and component programs from the rules.
        std::vector<char> selfRecursive(graph.componentCount(), 0), disjunctive(graph.componentCount(), 0),
            negative(graph.componentCount(), 0);
        std::vector<std::vector<uint32_t>> exitRules(graph.componentCount()),
            recursiveRules(graph.componentCount());
        for (uint32_t r = 0; r < ruleCount; ++r) {
            // A rule with a body atom among its head atoms marks the
            // components of all its head atoms; so does a head pair, repeated
            // atoms included, inside one component.
            auto const head = rules.head(r);
            bool selfRecursiveRule = false;
            for (uint32_t h : head)
                for (auto part : {rules.positive(r), rules.negative(r)})
                    selfRecursiveRule = selfRecursiveRule || std::ranges::find(part, h) != part.end();
            // Positions are compared, not atoms, so a head that repeats one atom also marks its
            // component as disjunctive.
            for (std::size_t j = 0; j < head.size(); ++j)
                for (std::size_t k = j + 1; k < head.size(); ++k)
                    if (graph.componentOf[head[j]] == graph.componentOf[head[k]])
                        disjunctive[graph.componentOf[head[j]]] = 1;
            // A set, so that a rule with several head atoms in one component is listed there only
            // once. A rule without a head gets into no program.
            std::set<uint32_t> headComponents;
            for (uint32_t h : head) {
                uint32_t const c = graph.componentOf[h];
                headComponents.insert(c);
                if (selfRecursiveRule)
                    selfRecursive[c] = 1;
                for (uint32_t b : rules.negative(r))
                    if (graph.componentOf[b] == c)
                        negative[c] = 1;
            }
            // Only positive body atoms make a rule recursive for a component. Negative ones do
            // not, even in the rounds where they are links.
            for (uint32_t c : headComponents) {
                bool recursive = false;
                for (uint32_t b : rules.positive(r))
                    recursive = recursive || graph.componentOf[b] == c;
                (recursive ? recursiveRules : exitRules)[c].push_back(r);
            }
        }
        bool hcf = true;
        for (uint32_t c = 0; c < graph.componentCount(); ++c) {
            bool const cyclic = graph.components[c].size() > 1 || selfRecursive[c];
            EXPECT_EQ(graph.isCyclicComponent(c), cyclic) << round;
            EXPECT_EQ(graph.selfRecursiveRuleInside(c), selfRecursive[c] != 0) << round;
            EXPECT_EQ(graph.disjunctiveEdgeInside(c), disjunctive[c] != 0) << round;
            // Negative edges are expected only in rounds where negation counts as a link;
            // otherwise the answer must be false.
            EXPECT_EQ(graph.negativeEdgeInside(c), allLinks && negative[c]) << round;
            // One component that is both cyclic and disjunctive is enough to make the whole graph
            // not HCF.
            hcf = hcf && !(cyclic && disjunctive[c]);
            // The expected program has the exit rules first and the recursive ones after them,
            // each group in rule order.
            std::vector<uint32_t> program = exitRules[c];
            program.insert(program.end(), recursiveRules[c].begin(), recursiveRules[c].end());
            EXPECT_TRUE(std::ranges::equal(graph.programOf(c), program)) << round;
        }
        EXPECT_EQ(graph.isHCF(), hcf) << round;
    }
}

} // namespace
