// The statistics report.  The sizes are estimates of what a grounding of
// every rule over the whole residual Herbrand universe U would give (U to
// the power of the number of variables of each rule), set against what the
// grounder actually produced.
#include "driver/statistics_report.h"

#include <iostream>
#include <set>

#include "generator/model_generator.h"
#include "representation/aggregate.h"

namespace {

// Plain repeated multiplication in 32 bits. Exponent 0 gives 1 for every base, 0 included, so a
// ground rule counts as one instance even over an empty universe. Results past 32 bits wrap:
// power(10, 3) is 1000, but power(100, 5) gives 1410065408 rather than 10000000000.
uint32_t power(uint32_t base, std::size_t exponent)
{
    uint32_t r = 1;
    for (std::size_t i = 0; i < exponent; ++i)
        r *= base;
    return r;
}

// Variables standing directly as arguments of an atom (aggregate atoms and
// the insides of function terms are not looked at).
void collectVariables(const ATOM& atom, std::set<uint32_t>& variables)
{
    if (atom.getType() == PREDICATE_NAMES::AGGREGATE || atom.isAggregate())
        return;
    // The set keeps one entry per variable, so p(X,X) adds one and its grounding size is U, not U
    // squared.
    for (const TERM& t : atom.getArguments())
        if (t.isVariable())
            variables.insert(t.getVariable());
}

// A template, so that rule and constraint bodies share one walk. Negated literals contribute their
// variables just like positive ones, as the sign is not consulted.
template <class BODY>
void collectBodyVariables(const BODY& body, std::set<uint32_t>& variables)
{
    for (const auto& literal : body)
        collectVariables(literal.getAtom(), variables);
}

// Elements of the ground set of an aggregate atom; 0 for other atoms.
std::size_t aggregateSetSize(uint32_t groundAtom)
{
    const ATOM& atom = GATOM(groundAtom).getAtom();
    if (!atom.isAggregate() || atom.getAggregate() == nullptr)
        return 0;
    // The function and its ground set may each be missing; either case counts as an empty set.
    const AGGREGATEFUNCTION* function = atom.getAggregate()->getFunction();
    const AGGREGATESET* set = function ? function->getGroundSet() : nullptr;
    return set ? set->size() : 0;
}

// Body literals, an aggregate literal counting its set's elements too.
uint32_t literalsWithSets(std::span<const uint32_t> positive, std::span<const uint32_t> negative)
{
    // Each literal counts 1 plus its set's elements. Two ordinary positive atoms and one negated
    // aggregate over 3 elements give 1 + 1 + (1 + 3) = 6.
    uint32_t n = 0;
    for (uint32_t a : positive)
        n += 1 + uint32_t(aggregateSetSize(a));
    for (uint32_t a : negative)
        n += 1 + uint32_t(aggregateSetSize(a));
    return n;
}

const char* yesNo(bool b)
{
    return b ? "yes" : "no";
}

} // namespace

// Adds U to the power of the arity for each predicate of the given type; a predicate without
// arguments adds 1. With U = 3 and arities 2, 1 and 0 the sum is 9 + 3 + 1 = 13.
uint32_t herbrandBaseSize(int type, uint32_t universe)
{
    uint32_t sum = 0;
    for (uint32_t p = 0; p < predicateNames.size(); ++p)
        if (predicateNames.getType(p) == type)
            sum += power(universe, predicateNames.getArity(p));
    return sum;
}

// A rule's exponent is the number of distinct variables in head and body together. For a(X,Y) :-
// b(X,Z) with U = 4 that is 3, so the rule adds 64.
uint32_t ruleGroundingSize(const RULES& rules, uint32_t universe)
{
    uint32_t sum = 0;
    for (const RULE& rule : rules) {
        // Fresh for each rule: variables are local to their rule, and the same number in another
        // rule must count again.
        std::set<uint32_t> variables;
        // Head and body can each be absent, so both are tested before use; a rule with neither
        // still adds 1.
        if (rule.head)
            for (const ATOM& atom : rule.getHead())
                collectVariables(atom, variables);
        if (rule.getBody())
            collectBodyVariables(*rule.getBody(), variables);
        sum += power(universe, variables.size());
    }
    return sum;
}

uint32_t constraintGroundingSize(const CONSTRAINTS& constraints, uint32_t universe)
{
    uint32_t sum = 0;
    for (const CONSTRAINT& constraint : constraints) {
        std::set<uint32_t> variables;
        collectBodyVariables(constraint.getBody(), variables);
        sum += power(universe, variables.size());
    }
    return sum;
}

// Counts head atoms and body literals of the ground program. A rule with two head atoms, one
// positive and one negative ordinary literal adds 2 + 2 = 4; a rule without a body adds its head
// alone.
uint32_t structuralSize(const GroundRuleList& rules, const GroundClauseList& constraints,
                        const GroundWeakConstraintList& weak)
{
    uint32_t size = 0;
    for (uint32_t r = 0; r < rules.size(); ++r) {
        size += uint32_t(rules.head(r).size());
        if (rules.withBody[r])
            size += literalsWithSets(rules.positive(r), rules.negative(r));
    }
    for (uint32_t c = 0; c < constraints.size(); ++c)
        size += literalsWithSets(constraints.positive(c), constraints.negative(c));
    // Weak constraints count bare literals: the elements of an aggregate's set are not added here,
    // unlike in rules and constraints.
    for (uint32_t w = 0; w < weak.size(); ++w)
        size += uint32_t(weak.positive(w).size() + weak.negative(w).size());
    return size;
}

// Reads the program after grounding and writes to standard error, which keeps the report apart
// from answers on standard output. The option line and the structural size appear at every level;
// the block between them depends on statsLevel.
void print_size_statistics(const Options& options, const Program& program, const GroundProgram& ground)
{
    const Options& o = options;
    std::ostream& out = std::cerr;
    out << "\n\nOptions: "
        << "  ORb = " << o.ORb << "  ORp = " << o.ORp << "  ORdr = " << o.ORdr << "  ODMS = " << o.ODMS
        << "  ODMS+ = " << o.ODMSplus << "  OODMS = " << o.OODMS << "  OS = " << o.OS << "  OGp = " << o.OGp
        << "  OGo = " << o.OGo << "  OGs = " << o.OGs << "  OH = " << o.OH << "  OPf = " << o.OPf << "\n\n";
    if (o.statsLevel == 1) {
        out << "\nResidual Instantiation\n"
            << " Rules                    : " << ground.groundRules.size() << '\n'
            << " Constraints              : " << ground.groundConstraints.size() << '\n'
            << " Weak Constraints         : " << ground.groundWeakConstraints.size() << '\n';
    } else if (o.statsLevel >= 2) {
        // U is the number of constants plus the number of integers in the tables. It feeds every
        // "full grounding" estimate below, so those figures share the 32-bit wrapping of power().
        const uint32_t U = constantNames.size() + integerTable.size();
        out << '\n'
            << "Predicates                : " << predicateNames.size() << '\n'
            << "|Herbrand Base|           : "
            << herbrandBaseSize(PREDICATE_NAMES::EDB, U) + herbrandBaseSize(PREDICATE_NAMES::IDB, U) << '\n'
            << "|Residual Herbrand Univ.| : " << U << '\n'
            << "|Residual Herbrand Base|  : " << ground.groundAtomCount << '\n'
            << "Facts (EDB)               : " << program.EDB.atomCount() << '\n'
            << "Rules (IDB)               : " << program.inputRules.size() << '\n'
            << " are ground?              : " << yesNo(program.rulesGround) << '\n'
            << " full grounding           : " << ruleGroundingSize(program.inputRules, U) << '\n'
            << " actual grounding         : " << ground.groundRules.size() << '\n'
            << "Constraints               : " << program.inputConstraints.size() << '\n'
            << " are ground?              : " << yesNo(program.constraintsGround) << '\n'
            << " full grounding           : " << constraintGroundingSize(program.inputConstraints, U) << '\n'
            << " actual grounding         : " << ground.groundConstraints.size() << '\n'
            << "Weak Constraints          : " << program.inputWeakConstraints.size() << '\n'
            << " (actual) grounding       : " << ground.groundWeakConstraints.size() << '\n';
    }
    // Each EDB fact counts as 1 on top of the ground rules and constraints.
    out << "Structural Size           : "
        << uint32_t(program.EDB.atomCount()) +
               structuralSize(ground.groundRules, ground.groundConstraints, ground.groundWeakConstraints)
        << '\n';
}

void print_statistics(const Options& options, const RunTimes& times, MODEL_GENERATOR* generator)
{
    std::ostream& out = std::cerr;
    const TIMER& before = times.phases[Phase::BeforeGeneration];
    // Declared at function scope because `generator` may point into it until PrintTimings below.
    std::unique_ptr<MODEL_GENERATOR> empty;
    if (generator) {
        generator->PrintStatistics(out);
        out << "Time for first answer set : ";
        // Without an answer set there is no time to report, so both lines show "n/a", even though
        // the search itself took time.
        if (generator->statistics().answerSetsComputed == 0)
            out << "n/a";
        else
            out << before + generator->timers()[GeneratorTimer::FirstAnswerSet];
        out << "\n (including instantiation)\n";
        out << "Time for all answer sets  : ";
        if (generator->statistics().answerSetsComputed == 0)
            out << "n/a";
        else
            out << before + generator->timers()[GeneratorTimer::Total];
        out << "\n (including instantiation)\n";
    } else {
        // With no search the time before generation is the whole time, so both lines print it. The
        // options must be complete before std::move hands them over.
        GeneratorOptions none;
        none.checks = GeneratorChecks{false, true, false};
        none.statsLevel = options.statsLevel;
        empty = std::make_unique<MODEL_GENERATOR>(ostrel::generator::SearchProgram(), std::move(none));
        generator = empty.get();
        out << "Time for first answer set : " << before << "\n (including instantiation)\n"
            << "Time for all answer sets  : " << before << "\n (including instantiation)\n";
    }
    if (options.statsLevel >= 2)
        out << "Parsing                   : " << times.phases[Phase::Parsing] << '\n'
            << "Rewriting-Basic           : " << times.phases[Phase::RewritingBasic] << '\n'
            << "Rewriting-Projection      : " << times.phases[Phase::RewritingProjection] << '\n'
            << "SubsumptionChecking       : " << times.phases[Phase::Subsumption] << '\n';
    out << "Instantiation time        : " << times.phases[Phase::Instantiation] << '\n';
    if (options.statsLevel >= 2) {
        out << " Depgraph                 : " << times.phases[Phase::Depgraph] << '\n'
            << " Postprocessing           : " << times.grounding.postprocessing << '\n'
            << " Constraints              : " << times.grounding.constraints << '\n';
        // The front-end's own lines, such as the secure-check counts of planning, appear from
        // level 2 on.
        times.frontEnd.printStatistics(out);
    }
    generator->PrintTimings(out);
    out << "\n(Timers are informational only and must not be used for benchmarks.  See\n"
        << " the notes on benchmarking in the Ostrel documentation.)\n";
    out.flush();
}
