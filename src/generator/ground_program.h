// The ground program as the model generator searches it: rules, constraints,
// weak constraints and aggregates flattened into contiguous arrays of 32-bit
// atom indices.  The grounder's lists move into it (convertGroundProgram),
// or tests build it directly; the generator drops repetitions once and
// never changes it afterwards; all search state lives beside it.
#pragma once

#include <cstdint>
#include <vector>

#include "representation/program.h"

namespace ostrel::generator {

// Kinds of aggregate functions (same numbering as the representation).
enum AggregateKind : std::uint8_t {
    AGG_ANY = 0,
    AGG_AVG = 1,
    AGG_COUNT = 2,
    AGG_MAX = 3,
    AGG_MIN = 4,
    AGG_SUM = 5,
    AGG_TIMES = 6,
};

struct SearchProgram {
    std::uint32_t atomCount = 0;

    // The clauses in the grounder's flat layout (ground_clauses.h): rule r
    // has head [start[r], pos[r]), positive body [pos[r], neg[r]) and
    // negative body [neg[r], start[r+1]) of rules.lits.  Once the generator
    // holds the program, head atoms are unique, and so are the literals of
    // each body part (dropRepetitions; the builders never add them).
    GroundRuleList rules;
    GroundClauseList constraints;
    GroundClauseList weakConstraints;
    std::vector<std::uint32_t> weakWeight; // weight times 1000
    std::vector<std::uint32_t> weakLevel;  // from 1

    // Aggregate functions, one per function index.  Elements are in the
    // order of the ground set (ascending by value, then by atom); lower,
    // upper, extraUndef and extraTrue are the bounds the grounder left
    // (extraUndef/extraTrue: minUndef/minTrue, maxUndef/maxTrue; for #times
    // extraTrue is the running product and extraUndef the number of
    // elements of value 0 that are still open).
    struct Function {
        // For #min: the true or the undefined minimum where no element is
        // true, or open; above every value (an element may have the value
        // 2147483647), and so the upper bound of a #min with none true.
        static constexpr std::int64_t noMinimum = std::int64_t{INT32_MAX} + 1;
        std::uint8_t kind = AGG_COUNT;
        std::int64_t lower = 0, upper = 0, extraUndef = 0, extraTrue = 0;
        std::uint32_t firstElement = 0, endElement = 0;
    };
    std::vector<Function> functions;
    std::vector<std::int32_t> elementValue;
    std::vector<std::uint32_t> elementAtom;

    // Aggregate atoms: aggregateOf[atom] is an index into aggregateAtoms or
    // -1 for an ordinary atom (empty vector: no aggregates at all).
    struct AggregateAtom {
        std::uint32_t function = 0;
        std::int32_t lowerGuard = 0, upperGuard = 0; // Lg and Ug
        bool lowerStrict = false, upperStrict = false;
        // False where no upper guard is written: nothing bounds the value
        // above, and upperGuard is not read.
        bool upperWritten = true;
        // #min and #max over a set that turns out empty have no value, and
        // an instance with such an aggregate, negated or not, never fires.
        // The atom is then false, or true when it occurs only negated (so
        // that its negation is false); an aggregate that occurs both ways
        // has a second atom for its negated occurrences
        // (convertGroundProgram).
        bool holdsWhenEmpty = false;
    };
    std::vector<std::int32_t> aggregateOf;
    std::vector<AggregateAtom> aggregateAtoms;

    bool isAggregate(std::uint32_t atom) const { return !aggregateOf.empty() && aggregateOf[atom] >= 0; }

    // Drops, in place, the repeated head atoms of each rule and the repeated
    // literals of each body part (positive, negative) of the rules,
    // constraints and weak constraints, keeping the first of each; the
    // generator does this once before it builds anything over the program.
    void dropRepetitions();

    // Builders, used by tests.  addRule drops repeated head atoms and
    // repeated body literals, as dropRepetitions would.
    void addRule(const std::vector<std::uint32_t>& head, const std::vector<std::uint32_t>& positive,
                 const std::vector<std::uint32_t>& negative);
    void addConstraint(const std::vector<std::uint32_t>& positive,
                       const std::vector<std::uint32_t>& negative);
    void addWeakConstraint(const std::vector<std::uint32_t>& positive,
                           const std::vector<std::uint32_t>& negative, std::uint32_t weight,
                           std::uint32_t level);
    // Adds a function with its elements (value, atom) in set order; the
    // bounds are computed as the grounder leaves them when every element is
    // undefined.  Returns the function index.
    std::uint32_t addFunction(std::uint8_t kind,
                              const std::vector<std::pair<std::int32_t, std::uint32_t>>& elements);
    // Marks atom as an aggregate atom over function f with inclusive guards.
    void addAggregateAtom(std::uint32_t atom, std::uint32_t function, std::int32_t lower, std::int32_t upper);
};

} // namespace ostrel::generator

// The generator's form of the ground program the grounder left.  Its rules,
// constraints and weak constraints move over from `ground` (whose three
// lists are left empty), in the grounder's order with repetitions kept, the
// weights and levels become integers, and every aggregate atom met in a
// body gets its function; atoms that share a function index share one
// function.  A #min or #max atom that occurs both negated and not, over a
// set that may turn out empty, gets a second atom for its negated
// occurrences, numbered from `ground`'s atom count on (the ground-atom
// table holds its text).  False, after the error on standard error, when an element of
// a #sum, #times, #min or #max set has a value that is no integer (the run
// then ends at once with status 1).
bool convertGroundProgram(::GroundProgram& ground, ostrel::generator::SearchProgram& out);
