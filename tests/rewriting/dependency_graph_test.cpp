#include "rewriting/dependency_graph.h"
#include "rewriting/ground_graph.h"

#include "program_text.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>

namespace {

using program_text::groundRules;
using program_text::rules;
using program_text::toText;

uint32_t predicate(char const* name)
{
    auto const [index, found] = predicateNames.find(name);
    EXPECT_TRUE(found) << name;
    return index;
}

template <class A>
uint32_t componentOfName(DEPGRAPH<A> const& graph, char const* name)
{
    if constexpr (std::is_same_v<A, ATOM>) {
        return graph.componentOf[predicate(name)];
    } else {
        ATOM const atom(name, nullptr, PREDICATE_NAMES::UNKNOWN);
        return graph.getComponent(GATOM(atom));
    }
}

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
std::vector<TCONSTRAINT<TLITERAL<GATOM>>> const noGroundConstraints;

TEST(DependencyGraph, EmptyProgramHasNoComponents)
{
    std::vector<TRULE<ATOM, TLITERAL<ATOM>>> none;
    auto constraints = program_text::constraints(":- e0p(X).");
    DEPGRAPH<ATOM> graph(none, constraints, DG_PREDICATE_LEVEL);
    EXPECT_EQ(graph.componentCount(), 0u);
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
    EXPECT_EQ(componentOfName(grouped, "o1r"), 0u);
    EXPECT_EQ(componentOfName(grouped, "o1q"), 1u);
    EXPECT_EQ(componentOfName(grouped, "o1p"), 2u);

    DEPGRAPH<ATOM> special(program, noConstraints, DG_PREDICATE_LEVEL | DG_SPECIAL_ORDERING);
    EXPECT_EQ(componentOfName(special, "o1q"), 0u);
    EXPECT_EQ(componentOfName(special, "o1p"), 1u);
    EXPECT_EQ(componentOfName(special, "o1r"), 2u);
    expectDependencyOrder(special);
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
    EXPECT_EQ(programText(graph, ac),
              (std::vector<std::string>{"o2c :- o2d.", "| o2a v o2b :- o2c, o2d.", "o2c :- o2a."}));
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
    EXPECT_NE(componentOfName(plain, "o3a"), componentOfName(plain, "o3b"));
    EXPECT_EQ(plain.programs[componentOfName(plain, "o3a")].exitCount(), 1u);
    EXPECT_EQ(plain.programs[componentOfName(plain, "o3b")].exitCount(), 1u);
    ASSERT_EQ(plain.edges.size(), 2u);
    EXPECT_EQ(plain.edges[0].edgeKind, 1u);
    EXPECT_EQ(plain.edges[0].from, plain.edges[1].to);
    EXPECT_TRUE(plain.isHCF());
    EXPECT_FALSE(plain.isCyclic());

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
    Case const cases[] = {
        {"o4p(X) :- o4p(X).", 0, true},
        {"o4p(X) :- o4p(Y), o4q(X,Y).", 0, false},
        {"o4p(X) :- o4p(Y), o4q(X,Y).", DG_PREDICATE_LEVEL, true},
        {"o4s :- not o4s.", DG_PREDICATE_LEVEL, true},
    };
    for (Case const& c : cases) {
        auto program = rules(c.rule);
        DEPGRAPH<ATOM> graph(program, noConstraints, c.flags);
        EXPECT_EQ(graph.selfRecursiveRule[0] != 0, c.selfRecursive) << c.rule;
    }
    // A rule recursive only through negation is still an exit rule.
    auto program = rules("o4s :- not o4s.");
    DEPGRAPH<ATOM> graph(program, noConstraints, DG_PREDICATE_LEVEL);
    uint32_t const s = componentOfName(graph, "o4s");
    EXPECT_EQ(graph.programs[s].exitCount(), 1u);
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
    EXPECT_EQ(programText(graph, c), (std::vector<std::string>{"a7p :- 0 <= #count{_0 : a7q(_0)} <= 1000.",
                                                               "| a7q(_0) :- a7p, a7r(_0)."}));
    expectDependencyOrder(graph);
}

TEST(DependencyGraph, GroundAggregateElementsAreNodes)
{
    // g7h :- <count over {g7e1, g7e2}>: the elements link to the aggregate
    // atom, which links to the head.
    auto program = rules("g7h :- #count{X : g7e(X)}.");
    ATOM& aggregateAtom = (*program[0].body)[0].getAtom();
    GATOM const e1(ATOM("g7e", {TERM::integer(1)}, PREDICATE_NAMES::IDB));
    GATOM const e2(ATOM("g7e", {TERM::integer(2)}, PREDICATE_NAMES::IDB));
    AGGREGATEFUNCTION* function = aggregateAtom.getAggregate()->getFunction();
    if (!function->groundSet)
        function->groundSet = std::make_unique<AGGREGATESET>();
    function->groundSet->insert({TERM::integer(1), e1});
    function->groundSet->insert({TERM::integer(2), e2});
    GATOM const aggregate(aggregateAtom);
    GATOM const head(ATOM("g7h", nullptr, PREDICATE_NAMES::IDB));

    std::vector<TRULE<GATOM, TLITERAL<GATOM>>> ground;
    TDISJUNCTION<GATOM> h;
    h.push_back(head);
    TCONJUNCTION<TLITERAL<GATOM>> body;
    body.add(TLITERAL<GATOM>(aggregate, false));
    ground.emplace_back(&h, &body);
    DEPGRAPH<GATOM> graph(ground, noGroundConstraints, 0);

    for (GATOM const element : {e1, e2}) {
        ASSERT_NE(graph.getComponent(element), DEPGRAPH<GATOM>::NO_COMPONENT);
        auto const links = graph.adjacency[element.getIndex()];
        ASSERT_EQ(links.size(), 1u);
        EXPECT_EQ(links[0], aggregate.getIndex());
        EXPECT_LT(graph.getComponent(element), graph.getComponent(aggregate));
    }
    EXPECT_LT(graph.getComponent(aggregate), graph.getComponent(head));
    EXPECT_EQ(graph.programs[graph.getComponent(head)].exitCount(), 1u);
}

TEST(DependencyGraph, ConstraintsGoToTheLatestComponentOfTheirLiterals)
{
    auto program = rules("o5p(X) :- o5q(X).  o5q(a).");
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

// The properties of the ground graph (flags 0) on small programs where they
// hold and where they do not.
TEST(DependencyGraph, ComponentPropertiesOfGroundGraphs)
{
    struct Case {
        char const* program;
        char const* atom; // whose component is examined
        bool cyclic, hcf, stronglyHcf;
        bool graphCyclic, graphHcf, graphStronglyHcf;
    };
    Case const cases[] = {
        {"g1a v g1b.  g1a :- g1b.  g1b :- g1a.", "g1a", true, false, false, true, false, false},
        {"g2a v g2b :- g2c.", "g2a", false, true, true, false, true, true},
        {"g3p :- g3p.", "g3p", true, true, false, true, true, false},
        {"g4a :- g4b.  g4b :- g4a.", "g4a", true, true, true, true, true, true},
        {"g5a :- not g5b.  g5b :- not g5a.", "g5a", false, true, true, false, true, true},
    };
    for (Case const& c : cases) {
        auto program = groundRules(c.program);
        DEPGRAPH<GATOM> graph(program, noGroundConstraints, 0);
        uint32_t const component = componentOfName(graph, c.atom);
        ASSERT_NE(component, DEPGRAPH<GATOM>::NO_COMPONENT) << c.program;
        EXPECT_EQ(graph.isCyclicComponent(component), c.cyclic) << c.program;
        EXPECT_EQ(graph.isHCFComponent(component), c.hcf) << c.program;
        EXPECT_EQ(graph.isStronglyHCFComponent(component), c.stronglyHcf) << c.program;
        EXPECT_EQ(graph.isCyclic(), c.graphCyclic) << c.program;
        EXPECT_EQ(graph.isHCF(), c.graphHcf) << c.program;
        EXPECT_EQ(graph.isStronglyHCF(), c.graphStronglyHcf) << c.program;
        expectDependencyOrder(graph);
    }
}

TEST(DependencyGraph, StratificationWithNegationAsLinks)
{
    auto program = rules("o6p :- not o6q.  o6q :- not o6p.");
    DEPGRAPH<ATOM> linked(program, noConstraints, DG_PREDICATE_LEVEL | DG_NEGATION_AND_DISJUNCTION);
    ASSERT_EQ(linked.componentCount(), 1u);
    EXPECT_FALSE(linked.isStratifiedComponent(0));
    EXPECT_FALSE(linked.isDisjunctiveComponent(0));

    DEPGRAPH<ATOM> plain(program, noConstraints, DG_PREDICATE_LEVEL | DG_SPECIAL_ORDERING);
    ASSERT_EQ(plain.componentCount(), 2u);
    EXPECT_FALSE(plain.isCyclicComponent(0));
    EXPECT_FALSE(plain.isCyclicComponent(1));

    std::ostringstream dump;
    linked.debug(dump);
    std::string const text = dump.str();
    EXPECT_NE(text.find("COMPONENT 1:  not stratified  not disjunctive\n   { o6p , o6q }\n"
                        "   o6p :- not o6q.\n   o6q :- not o6p.\n"),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find("isHCF"), std::string::npos);
}

TEST(DependencyGraph, GroundAtomsOutsideTheGraphHaveNoComponent)
{
    auto program = groundRules("g6a :- g6b.");
    DEPGRAPH<GATOM> graph(program, noGroundConstraints, 0);
    ATOM const later("g6later", nullptr, PREDICATE_NAMES::IDB);
    EXPECT_EQ(graph.getComponent(GATOM(later)), DEPGRAPH<GATOM>::NO_COMPONENT);
    EXPECT_NE(componentOfName(graph, "g6a"), DEPGRAPH<GATOM>::NO_COMPONENT);
}

// The graph over the flat rules the model generator and checker read agrees
// with the graph over the same rules as objects: the same components in the
// same order, the same component programs, the same head-cycle verdicts;
// random rules with repeated atoms, self-loops, empty heads and bodies.
TEST(DependencyGraph, FlatGroundGraphAgreesWithTheObjectGraph)
{
    std::vector<GATOM> atoms;
    for (int i = 0; i < 12; ++i)
        atoms.push_back(GATOM(ATOM(("gg" + std::to_string(i)).c_str(), nullptr, PREDICATE_NAMES::IDB)));
    std::mt19937 random(5);
    auto pick = [&](uint32_t n) { return static_cast<uint32_t>(random() % n); };
    for (int round = 0; round < 200; ++round) {
        GroundRuleList flat;
        const uint32_t ruleCount = 1 + pick(10), atomCount = 2 + pick(10);
        for (uint32_t r = 0; r < ruleCount; ++r) {
            std::vector<uint32_t> parts[3];
            const uint32_t sizes[3] = {pick(4), pick(4), pick(3)};
            for (int part = 0; part < 3; ++part)
                for (uint32_t k = 0; k < sizes[part]; ++k)
                    parts[part].push_back(atoms[pick(atomCount)].getIndex());
            flat.add(parts[0], parts[1], parts[2], pick(2) == 0 || !parts[1].empty() || !parts[2].empty());
        }
        const GRULES objects = ruleObjects(flat);
        DEPGRAPH<GATOM> expected(objects, noGroundConstraints, 0);
        GroundGraph graph(flat);
        ASSERT_EQ(graph.componentCount(), expected.componentCount()) << round;
        EXPECT_EQ(graph.componentOf, expected.componentOf) << round;
        EXPECT_EQ(graph.isHCF(), expected.isHCF()) << round;
        for (uint32_t c = 0; c < graph.componentCount(); ++c) {
            EXPECT_TRUE(std::ranges::equal(graph.components[c], expected.components[c])) << round;
            EXPECT_EQ(graph.isCyclicComponent(c), expected.isCyclicComponent(c)) << round;
            EXPECT_EQ(graph.disjunctiveEdgeInside(c), expected.disjunctiveEdgeInside(c)) << round;
            std::vector<uint32_t> programOfObjects;
            for (GRULE const* rule : expected.programs[c])
                programOfObjects.push_back(static_cast<uint32_t>(rule - objects.data()));
            EXPECT_TRUE(std::ranges::equal(graph.programOf(c), programOfObjects)) << round;
        }
    }
}

} // namespace
