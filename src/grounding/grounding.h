// The component grounder and the propositional grounder: what the driver uses.
//
// The driver makes one GROUNDING in its own frame over the rewritten program,
// calls Init and then InstantiateProgram; the results go into the ground
// program it names (ground rules, constraints, weak constraints, the weak
// constraints violated by the facts, the highest level, the interpretation)
// and into the interning tables.  A program without variables and built-ins
// can take GroundPropositionalProgram instead.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "grounding/argument_index.h"
#include "grounding/clause_form.h"
#include "grounding/ground_store.h"
#include "grounding/ordered_body.h"
#include "representation/dialect.h"
#include "representation/program.h"
#include "representation/timer.h"

// What the grounder reads of the options and of the program's size.
struct GroundingSettings {
    int OGo = 2;                     // body reordering: 0 none, 1 simple, 2 advanced
    bool OGs = true;                 // semi-naive passes over Delta literals
    bool statsGrounding = false;     // "-stats-grounding++": trace every clause
    int maxInt = -1;                 // integer limit, -1 unset
    unsigned maxNesting = 0;         // function-term nesting limit, 0 none
    unsigned maxList = 0;            // list length limit, 0 none
    unsigned variableCount = 0;      // size of the substitution
    bool printInstantiation = false; // "-instantiate": say why a program has no answer set
    // The earlier dialect applies the nesting limit to the atoms the joins
    // read instead of to derived heads (matching.cpp), and its body orderer
    // has no class of its own for a literal whose variables occur nowhere
    // else (ordered_body.cpp).
    ostrel::Dialect dialect = ostrel::Dialect::Current;
};

// The timers the grounder runs: the simplification of the ground rules, the
// constraints, and the per-clause time of the trace.
struct GroundingTimers {
    TIMER postprocessing;
    TIMER constraints;
    TIMER trace;
};

// How grounding ended.
enum class GroundingOutcome {
    Complete,    // the ground program is complete
    NoAnswerSet, // a constraint is always violated: no answer set
    Error,       // an error in a clause, reported: the run ends with status 1
    Abort,       // an invalid weight or level, reported: the run ends at once with status 1
};

// Where grounding stands.
enum class GroundingStatus {
    Running,
    AlwaysViolated, // a constraint is always violated: no answer set
    AggregateError, // an aggregate in a clause body cannot be evaluated
    BuiltinError,   // a cyclic dependency among the built-ins of a clause body
    InvalidWeight,  // an invalid weight or level of a weak constraint
};

namespace grounding {
struct Cell;
struct BackjumpState;

// The components of the dependency graph over predicates as the grounder walks
// them: in evaluation order, each with its predicates and its rules (exit rules
// before the split, recursive rules after it).
struct ComponentPlan {
    static constexpr uint32_t NO_COMPONENT = 0xffffffffu;
    std::vector<std::vector<uint32_t>> nodes;
    std::vector<uint32_t> componentOf; // per predicate
    std::vector<std::vector<const RULE*>> rules;
    std::vector<size_t> split;
    uint32_t component(uint32_t predicate) const
    {
        return predicate < componentOf.size() ? componentOf[predicate] : NO_COMPONENT;
    }
};
} // namespace grounding

template <class A>
class DEPGRAPH;

class GROUNDING {
public:
    // The graph is the dependency graph over the predicates of the program's
    // rules; the ground program goes into `out`, the times into `timers`.
    GROUNDING(const DEPGRAPH<ATOM>* dependencyGraph, const Program& program,
              const GroundingSettings& settings, GroundProgram& out, GroundingTimers& timers);
    GROUNDING(grounding::ComponentPlan plan, const Program& program, const GroundingSettings& settings,
              GroundProgram& out, GroundingTimers& timers);
    ~GROUNDING();
    GROUNDING(const GROUNDING&) = delete;
    GROUNDING& operator=(const GROUNDING&) = delete;

    void Init();
    GroundingOutcome InstantiateProgram();
    void Cleanup();

    GroundingStatus status = GroundingStatus::Running;

    grounding::ComponentPlan plan;
    const Program& program;
    const GroundingSettings settings;
    // The nesting limit of the dialect, 0 for none: the current one limits
    // derived heads (HeadExceedsTermLimits), the earlier one the candidates
    // the joins read (MatchAtom).
    const unsigned headNestingLimit;
    const unsigned candidateNestingLimit;
    GroundProgram& out;
    GroundingTimers& timers;
    const bool printInstantiation;

private:
    using Clause = grounding::Clause;
    using Literal = grounding::Literal;
    using OrderedBody = grounding::OrderedBody;
    using Cell = grounding::Cell;
    using TermCode = grounding::TermCode;

    // Clause translation, once per clause.
    Clause& compiled(const RULE& r);
    Clause& compiled(const CONSTRAINT& c);
    Clause& compiled(const WEAKCONSTRAINT& c);
    template <class Source>
    Clause& compiledWith(const Source& source, void (*compile)(const Source&, Clause&));

    // Component driver.  instantiateAll is false when grounding stopped,
    // with `error` set when it stopped for an error in a clause.
    bool instantiateAll(bool& error);
    bool instantiateComponent(size_t c, bool& error);
    bool clauseStep(const RULE& r, bool exitRule, bool& newAtoms, unsigned iteration, size_t component,
                    bool& error);
    void InstantiateRule(const RULE& r, bool exitRule, bool& newAtoms, unsigned iteration, size_t component);
    void InstantiateConstraint(const CONSTRAINT& c);
    void InstantiateWeakConstraint(const WEAKCONSTRAINT& c);
    bool failedInstantiation(const void* clause, int kind, bool& error);
    bool IsRedundantConstraint(const CONSTRAINT& c);
    bool UniqueDefiningRule(size_t component, uint32_t predicate, const RULE*& found);
    bool CheckRecursiveAggregates(const RULE& r, size_t component);
    void printClause(std::ostream& out, const void* clause, int kind);
    void printInstantiationTime();
    grounding::OrderingContext orderingContext(bool withDeltaCounts);

    // The join.
    void InstantiateBody(OrderedBody& body, int clauseKind, bool singlePass, Clause& clause, bool& newAtoms,
                         const std::vector<uint32_t>* relevant);
    template <bool limitNesting>
    void InstantiateBodyWith(OrderedBody& body, int clauseKind, bool singlePass, Clause& clause,
                             bool& newAtoms, const std::vector<uint32_t>* relevant);
    void PrepareBodyIndices(OrderedBody& body, std::vector<int32_t>& indexPositions);
    int ChooseIndexPosition(const Clause& clause, const Literal& l, uint32_t position,
                            const std::vector<int32_t>& firstOccurrence, bool notComplete, bool innerAtom);
    void CreateIndex(const Literal& l, uint32_t position, bool notComplete);
    void openCell(Cell& cell, const Clause& clause, const Literal& l, int deltaMode, int indexPosition);
    void openPart(Cell& cell, const Clause& clause, const Literal& l);
    void settleCell(Cell& cell, const Clause& clause, const Literal& l);
    void advanceCell(Cell& cell, const Clause& clause, const Literal& l);
    bool MatchAtom(const Clause& clause, const Literal& l, Cell& cell);
    template <bool limitNesting>
    bool MatchCandidates(const Clause& clause, const Literal& l, Cell& cell);
    bool MatchComplexTerm(const TERM& pattern, TermCode ground);
    bool matchTermInto(const TERM& pattern, const TERM& ground);
    bool HoldsGroundAtom(const Clause& clause, const Literal& l, int deltaMode);
    bool IsCertainlyTrue(const Clause& clause, const Literal& l);
    bool EvaluateBuiltin(const Clause& clause, const Literal& l, Cell* cell);
    int evaluatePlainBuiltin(const Clause& clause, const Literal& l, Cell* cell);
    bool evaluateBuiltinObject(const Clause& clause, const Literal& l, Cell* cell);
    TERM integerTermOf(int64_t value);
    // The integers a join interned for bindings it has given up (see
    // releaseIntegersSince in matching.cpp).
    uint64_t integerReferrers() const
    {
        return store.size() + grounding::complexTermCount() + emittedInstances;
    }
    void keepIntegersSoFar()
    {
        referrersSeen = integerReferrers();
        keptIntegers = grounding::integerCount();
    }
    void releaseIntegersSince(uint32_t mark);
    bool MatchAggregate(Clause& clause, const Literal& l, int indexPosition);
    bool EvaluateAggregateGuards(Clause& clause, const Literal& l);
    void bind(uint32_t variable, const TERM& value)
    {
        substitution[variable] = value;
        trail.push_back(variable);
    }
    // Binding and unbinding are inline: the join does both at every step.
    // undoTo unbinds the variables bound since the trail had `mark` entries.
    void undoTo(size_t mark)
    {
        while (trail.size() > mark) {
            substitution[trail.back()] = grounding::nullTerm();
            trail.pop_back();
        }
    }

    // Ground atoms under the substitution.
    bool groundCodes(const Clause& clause, const Literal& l, std::vector<TermCode>& out);
    uint32_t findAtom(const Clause& clause, const Literal& l);
    uint32_t internAtom(const Clause& clause, const Literal& l, bool& isNew);
    uint32_t groundAtomIndex(uint32_t atom);

    // Ground instances.
    void AddGroundRule(Clause& clause, bool& newAtoms);
    void AddGroundConstraint(Clause& clause);
    // The stage of the instance of a constraint under the substitution.
    GroundStage instanceStage(const Clause& clause) const;
    void AddGroundWeakConstraint(Clause& clause);
    void BuildGroundBody(Clause& clause, bool withDelta);
    bool HeadExceedsTermLimits(const Clause& clause);
    bool HeadAlreadyTrue(const Clause& clause);
    bool aggregateLeftOut(Clause& clause, const Literal& l);
    void addBodyLiteral(uint32_t groundAtom, bool negated);
    void MergeNewAtoms();
    void swapDeltas();
    void endOfIteration();
    void simplifyGroundRules();
    void completeComponent(size_t c);
    void handOverInterpretation();

    // State.
    std::vector<TERM> substitution;
    std::vector<uint32_t> trail; // variables bound, in binding order
    std::vector<uint8_t> allTrue;
    std::vector<uint8_t> complete;
    std::vector<uint32_t> atomCount;
    std::vector<uint32_t> deltaCount;
    std::vector<uint32_t> newDeltaCount;
    std::vector<std::unique_ptr<grounding::INDEX_TYPE>> indices;
    std::vector<uint32_t> deltaIndexed; // predicates whose index has Delta parts
    grounding::GroundStore store;
    grounding::PredicateStatistics statistics;
    std::vector<uint32_t> deltaTouched, newTouched;
    std::vector<uint8_t> newListed;
    std::unordered_map<const void*, std::unique_ptr<Clause>> clauses;
    size_t predicates = 0;
    bool recordStages = false; // some constraint has a stage: every ground constraint records one

    // Scratch, reused for every instance.
    std::vector<TermCode> codes;
    std::vector<uint32_t> headAtoms;
    std::vector<grounding::GroundLiteral> groundBody;
    // Per body position, the integer table's size before the literal's
    // latest evaluation (joins do not nest).
    std::vector<uint32_t> integerMarks;
    // Ground rules, compactly: per rule the word (head count | has-body bit),
    // the positive and the negative count, then the atoms.
    std::vector<uint32_t> ruleData;
    std::vector<uint64_t> ruleStart;
    std::vector<uint32_t> storeAtomOfGround; // ground-atom number -> stored atom
    uint32_t groundPositiveCount = 0;
    uint32_t matchedByMembership = grounding::NO_ATOM;
    // Table index of the integer v at v, UINT32_MAX while not looked up.
    std::vector<uint32_t> integerPayloads;
    // Instances the joins have handed on (rules, constraints, weak constraints).
    uint64_t emittedInstances = 0;
    // The integers below `keptIntegers` may be referred to by what was made
    // up to the moment `integerReferrers` was `referrersSeen`.
    uint64_t referrersSeen = 0;
    uint32_t keptIntegers = 0;
    // The cursors of the join in progress, whose last matches are the atoms of
    // the positive literals of the instance being emitted.
    const Cell* joinCells = nullptr;
    const OrderedBody* joinBody = nullptr;
    std::vector<uint32_t> groundHead;

    friend struct grounding::BackjumpState;
};

// Grounds a program without variables and built-ins clause by clause into
// `out`.  NoAnswerSet when a constraint is always violated.
GroundingOutcome GroundPropositionalProgram(const Program& program, bool printInstantiation,
                                            GroundProgram& out);
