// Satisfiability engine: a Davis-Putnam-Logemann-Loveland search with
// counter-based unit propagation, pure-literal assignment, a failed-literal
// look-ahead in three phases and chronological backtracking.
//
// Example: the clauses  a v b,  -a v b,  a v -b,  -a v -b  (every pair of
// values of a and b is excluded once).  There is no unit clause, so the
// search branches.  The first look-ahead phase only examines variables that
// occur in several two-literal clauses of both signs (here a and b); trying
// a = true shortens -a v b to b and -a v -b to -b, propagation makes b true
// and then finds -b empty: a conflict, so a is fixed false.  Propagation of
// a = false shortens a v b and a v -b to the units b and -b, a conflict with
// nothing left to undo: the clauses are unsatisfiable, found without a
// single branch.
//
// Bookkeeping.  A clause is active until one of its literals is made true;
// its length counts the literals not yet made false.  Every assignment of
// the search is pushed on the variable stack, every clause it satisfies on
// the clause stack and every decrease of a length on the shortening stack;
// a branching variable remembers the heights of the clause and shortening
// stacks from before its assignment, so backtracking to it restores the
// clause states by popping.  The answer is "satisfiable" exactly when the
// clause stack holds every clause that was active after the propagation of
// the unit clauses at the root, so every step that satisfies a clause
// (propagation, pure literals, values fixed by the look-ahead, branching
// and backtracking) records it there.
//
// Look-ahead tries assign in place without satisfying clauses: they only
// shorten them, queue the clauses that fall to one literal on the unit
// stack, and are undone through the variable, shortening and unit stacks.
// The first phase tries both values of every variable that sits in enough
// two-literal clauses of both signs and measures how many clauses each try
// shortens; a try that shortens more than n/6 clauses and more than any
// earlier try of the same step also tests, one level deeper, the literals of
// the clauses it left with two literals.  When the first phase leaves at
// most nine candidates, the second phase examines the variables in
// two-literal clauses of both signs, weighing a try by the new two-literal
// clauses it makes, and when that too leaves at most nine, the third phase
// examines every free variable.  Any try that fails fixes the opposite
// value.  The branching variable is the candidate whose two tries both
// shorten much (t + f + 1024 t f + 1), tried true first.

#include "checker/sat_engine.h"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <vector>

namespace {

// The tables are allocated at the first check, sized for it (at least these
// capacities), and grow by doubling when a later check needs more; they are
// never shrunk, so checks of similar size allocate nothing.
constexpr uint32_t initialVariableCapacity = 1024;
constexpr uint32_t initialClauseCapacity = 4096;

// A stack of 32-bit entries whose storage is kept between checks.
struct Stack {
    std::vector<uint32_t> entries;
    uint32_t height = 0;

    void reserve(size_t capacity)
    {
        if (entries.size() < capacity)
            entries.resize(std::max(capacity, entries.size() * 2));
    }
    void push(uint32_t entry)
    {
        if (height == entries.size())
            entries.resize(entries.size() * 2 + 16);
        entries[height++] = entry;
    }
    uint32_t operator[](uint32_t position) const { return entries[position]; }
};

// Literal codes: the positive literal of variable v is 2v, the negative one
// 2v + 1; the complement of a literal flips the lowest bit.
inline uint32_t variableOf(uint32_t literal)
{
    return literal >> 1;
}
inline bool isPositive(uint32_t literal)
{
    return (literal & 1) == 0;
}
inline uint32_t literalFor(uint32_t variable, bool value)
{
    return 2 * variable + (value ? 0 : 1);
}

enum class TryOutcome { kept, fixed };
enum class BranchOutcome { branched, conflict, nothing };

// Where a try started, to undo it.
struct TryMark {
    uint32_t variableHeight;
    uint32_t shorteningHeight;
    uint32_t unitHeight;
};

template <typename T>
void ensureSize(std::vector<T>& table, size_t size)
{
    if (table.size() < size)
        table.resize(std::max(size, table.size() * 2));
}

uint64_t branchingWeight(int64_t t, int64_t f)
{
    // Clamped so that the product cannot overflow; the tries of one step never
    // come near the clamp on any clause set that fits in memory.
    uint64_t ut = static_cast<uint64_t>(std::clamp<int64_t>(t, 0, int64_t{1} << 26));
    uint64_t uf = static_cast<uint64_t>(std::clamp<int64_t>(f, 0, int64_t{1} << 26));
    return ut + uf + ut * uf * 1024 + 1;
}

// The engine proper: the tables of one clause set and its search.  Every
// table is allocated at the engine's first check, sized for it (at least the
// initial capacities), and reused by every later check of the same engine,
// growing when a check needs more room, so checks of similar size allocate
// nothing.  One check runs at a time.
class Engine {
public:
    inline void beginClauses(const unsigned char* checkSet, uint32_t atoms);
    inline void addLiteral(uint32_t atom, bool positive);
    inline void endClause();
    inline bool solve(unsigned char* output);

private:
    void ensureVariableTables(size_t count);
    void ensureClauseTables(size_t count);
    void allocateTables();
    inline const uint32_t* clauseBegin(uint32_t clause);
    inline const uint32_t* clauseEnd(uint32_t clause);
    inline const uint32_t* occurrencesBegin(uint32_t literal);
    inline const uint32_t* occurrencesEnd(uint32_t literal);
    inline int64_t firstFreeLiteral(uint32_t clause);
    void satisfyClausesWith(uint32_t literal);
    void shortenClausesWith(uint32_t literal);
    void fixValue(uint32_t variable, bool newValue);
    bool propagateUnits();
    bool lookaheadPropagate(uint32_t unitFrom);
    bool assumeValue(uint32_t variable, bool assumed);
    bool tryValue(uint32_t variable, bool assumed, TryMark& mark);
    void undoTry(const TryMark& mark);
    bool testLiteral(uint32_t literal);
    bool secondLevel(uint32_t from);
    TryOutcome examineThreshold(uint32_t variable);
    int64_t tryWeight(uint32_t shorteningFrom, bool weighted);
    TryOutcome examineWeighing(uint32_t variable, bool weighted);
    TryOutcome examineBinary(uint32_t variable);
    TryOutcome examineWeighted(uint32_t variable);
    void assignPure(uint32_t variable, bool newValue);
    inline void countOccurrences(uint32_t literal, int32_t& binary, int32_t& other);
    BranchOutcome branch();
    bool backtrack();
    bool anyFreeVariable();
    void search();
    bool buildClauses();

    bool tablesAllocated = false;

    // ---- The clause set of the current check -------------------------------

    uint32_t atomCount = 0;
    std::vector<uint32_t> atomVariable; // per atom: variable + 1, 0 for none
    std::vector<uint32_t> variableAtom; // per variable: its atom
    uint32_t memberCount = 0;           // variables of check-set members
    uint32_t variableCount = 0;         // n: members plus atoms met outside the set

    std::vector<uint32_t> literalPool;     // the literals of all clauses, clause after clause
    std::vector<uint32_t> clauseStart;     // clause c's literals: [clauseStart[c], clauseStart[c + 1])
    std::vector<uint8_t> clauseActive;     // 1 active, 0 satisfied
    std::vector<uint8_t> clauseAlwaysTrue; // holds an atom with both signs
    std::vector<int32_t> clauseLength;     // literals not yet made false
    uint32_t clauseCount = 0;
    uint32_t tautologyCount = 0; // clauses satisfied from the start
    bool emptyClauseSeen = false;
    bool clauseIsTautology = false;             // of the clause being built
    std::vector<uint32_t> lastClauseOfVariable; // dedupe: clause number + 1 of the last literal
    std::vector<uint8_t> lastSignOfVariable;    // bit 1: positive seen, bit 2: negative seen

    // literal l's clauses: [occurrenceStart[l], occurrenceStart[l + 1])
    std::vector<uint32_t> occurrenceStart;
    std::vector<uint32_t> occurrencePool;

    // ---- Per variable ------------------------------------------------------

    std::vector<uint8_t> value;         // 1 true, 0 false
    std::vector<int8_t> remainingValue; // value still to try on backtracking, -1 none
    std::vector<uint8_t> isFree;
    std::vector<uint32_t> branchClauseHeight;
    std::vector<uint32_t> branchShorteningHeight;
    std::vector<int32_t> negativeBinary, negativeOther, positiveBinary, positiveOther;
    std::vector<int64_t> weightTrue, weightFalse;
    std::vector<int64_t> testStamp;

    // ---- Stacks and scalars ------------------------------------------------

    Stack variableStack, clauseStack, shorteningStack, unitStack, candidates;
    uint32_t activeClauseCount = 0; // m after the root propagation
    int64_t growthThreshold = 0;    // T = n / 6
    int64_t largestGrowth = -1;     // MAX of the current branching step
    int64_t currentStamp = 0;
};

void Engine::ensureVariableTables(size_t count)
{
    ensureSize(variableAtom, count);
    ensureSize(lastClauseOfVariable, count);
    ensureSize(lastSignOfVariable, count);
    ensureSize(value, count);
    ensureSize(remainingValue, count);
    ensureSize(isFree, count);
    ensureSize(branchClauseHeight, count);
    ensureSize(branchShorteningHeight, count);
    ensureSize(negativeBinary, count);
    ensureSize(negativeOther, count);
    ensureSize(positiveBinary, count);
    ensureSize(positiveOther, count);
    ensureSize(weightTrue, count);
    ensureSize(weightFalse, count);
    ensureSize(testStamp, count);
}

void Engine::ensureClauseTables(size_t count)
{
    ensureSize(clauseStart, count + 1);
    ensureSize(clauseActive, count);
    ensureSize(clauseAlwaysTrue, count);
    ensureSize(clauseLength, count);
}

void Engine::allocateTables()
{
    ensureVariableTables(initialVariableCapacity);
    ensureClauseTables(initialClauseCapacity);
    variableStack.reserve(initialVariableCapacity);
    candidates.reserve(initialVariableCapacity);
    unitStack.reserve(initialVariableCapacity);
    clauseStack.reserve(initialClauseCapacity);
    shorteningStack.reserve(initialClauseCapacity);
    literalPool.reserve(initialClauseCapacity);
    tablesAllocated = true;
}

inline const uint32_t* Engine::clauseBegin(uint32_t clause)
{
    return literalPool.data() + clauseStart[clause];
}
inline const uint32_t* Engine::clauseEnd(uint32_t clause)
{
    return literalPool.data() + clauseStart[clause + 1];
}
inline const uint32_t* Engine::occurrencesBegin(uint32_t literal)
{
    return occurrencePool.data() + occurrenceStart[literal];
}
inline const uint32_t* Engine::occurrencesEnd(uint32_t literal)
{
    return occurrencePool.data() + occurrenceStart[literal + 1];
}

// The first literal of the clause whose variable is free, or -1.
inline int64_t Engine::firstFreeLiteral(uint32_t clause)
{
    for (const uint32_t *p = clauseBegin(clause), *end = clauseEnd(clause); p != end; ++p)
        if (isFree[variableOf(*p)])
            return *p;
    return -1;
}

// ---- Steps of the search that satisfy or shorten clauses -------------------

// Marks every active clause containing `literal` satisfied.
void Engine::satisfyClausesWith(uint32_t literal)
{
    for (const uint32_t *p = occurrencesBegin(literal), *end = occurrencesEnd(literal); p != end; ++p) {
        if (clauseActive[*p]) {
            clauseActive[*p] = 0;
            clauseStack.push(*p);
        }
    }
}

// Shortens every active clause containing `literal`, which has just been made
// false by the search; a clause falling to one literal waits on the unit
// stack.  Outside a conflict no active clause has a single literal left
// here, because every unit clause has been propagated before the search
// assigns anything else.
void Engine::shortenClausesWith(uint32_t literal)
{
    for (const uint32_t *p = occurrencesBegin(literal), *end = occurrencesEnd(literal); p != end; ++p) {
        uint32_t clause = *p;
        if (!clauseActive[clause])
            continue;
        int32_t length = clauseLength[clause];
        assert(length > 1);
        if (length <= 1)
            continue; // left active: the search can never report it satisfied
        clauseLength[clause] = length - 1;
        if (length == 2)
            unitStack.push(clause);
        shorteningStack.push(clause);
    }
}

// Assigns a value for good within the current branch (no second value).
void Engine::fixValue(uint32_t variable, bool newValue)
{
    value[variable] = newValue;
    remainingValue[variable] = -1;
    isFree[variable] = 0;
    variableStack.push(variable);
    shortenClausesWith(literalFor(variable, !newValue));
    satisfyClausesWith(literalFor(variable, newValue));
}

// Unit propagation of the search, over the whole unit stack (which grows
// while it is processed).  Returns true on a conflict, leaving the unit
// stack as it is for the backtracking to clear.
bool Engine::propagateUnits()
{
    for (uint32_t position = 0; position < unitStack.height; ++position) {
        uint32_t clause = unitStack[position];
        if (!clauseActive[clause])
            continue;
        int64_t found = firstFreeLiteral(clause);
        if (found < 0)
            continue;
        uint32_t literal = static_cast<uint32_t>(found);
        uint32_t variable = variableOf(literal);
        value[variable] = isPositive(literal);
        remainingValue[variable] = -1;
        uint32_t falsified = literal ^ 1;
        for (const uint32_t *p = occurrencesBegin(falsified), *end = occurrencesEnd(falsified); p != end;
             ++p) {
            uint32_t other = *p;
            if (!clauseActive[other])
                continue;
            int32_t length = clauseLength[other];
            if (length == 1)
                return true;
            clauseLength[other] = length - 1;
            if (length == 2)
                unitStack.push(other);
            shorteningStack.push(other);
        }
        isFree[variable] = 0;
        variableStack.push(variable);
        satisfyClausesWith(literal);
    }
    unitStack.height = 0;
    return false;
}

// ---- Look-ahead -----------------------------------------------------------

// Unit propagation inside a look-ahead, over the units queued since
// `unitFrom`: clauses are shortened, never satisfied.  Returns true on a
// conflict.
bool Engine::lookaheadPropagate(uint32_t unitFrom)
{
    ++currentStamp;
    for (uint32_t position = unitFrom; position < unitStack.height; ++position) {
        uint32_t clause = unitStack[position];
        if (!clauseActive[clause])
            continue;
        int64_t found = firstFreeLiteral(clause);
        if (found < 0)
            continue;
        uint32_t literal = static_cast<uint32_t>(found);
        uint32_t variable = variableOf(literal);
        value[variable] = isPositive(literal);
        isFree[variable] = 0;
        variableStack.push(variable);
        uint32_t falsified = literal ^ 1;
        for (const uint32_t *p = occurrencesBegin(falsified), *end = occurrencesEnd(falsified); p != end;
             ++p) {
            uint32_t other = *p;
            if (!clauseActive[other])
                continue;
            int32_t length = clauseLength[other];
            if (length == 1)
                return true;
            clauseLength[other] = length - 1;
            if (length == 2)
                unitStack.push(other);
            else
                shorteningStack.push(other);
        }
    }
    return false;
}

// Assigns `variable` for a look-ahead and shortens the clauses of the literal
// made false: those falling to one literal go on the unit stack only, the
// others on the shortening stack.  Returns true on a conflict.
bool Engine::assumeValue(uint32_t variable, bool assumed)
{
    value[variable] = assumed;
    isFree[variable] = 0;
    variableStack.push(variable);
    uint32_t falsified = literalFor(variable, !assumed);
    for (const uint32_t *p = occurrencesBegin(falsified), *end = occurrencesEnd(falsified); p != end; ++p) {
        uint32_t clause = *p;
        if (!clauseActive[clause])
            continue;
        int32_t length = clauseLength[clause];
        if (length <= 1)
            return true; // its last literal made false
        clauseLength[clause] = length - 1;
        if (length == 2)
            unitStack.push(clause);
        else
            shorteningStack.push(clause);
    }
    return false;
}

// A look-ahead try: assume the value and propagate.  Returns true on a
// conflict; `mark` receives what undoing needs.
bool Engine::tryValue(uint32_t variable, bool assumed, TryMark& mark)
{
    mark = {variableStack.height, shorteningStack.height, unitStack.height};
    if (assumeValue(variable, assumed))
        return true;
    return lookaheadPropagate(mark.unitHeight);
}

void Engine::undoTry(const TryMark& mark)
{
    for (uint32_t position = mark.unitHeight; position < unitStack.height; ++position)
        ++clauseLength[unitStack[position]];
    unitStack.height = mark.unitHeight;
    for (uint32_t position = mark.variableHeight; position < variableStack.height; ++position)
        isFree[variableStack[position]] = 1;
    variableStack.height = mark.variableHeight;
    for (uint32_t position = mark.shorteningHeight; position < shorteningStack.height; ++position)
        ++clauseLength[shorteningStack[position]];
    shorteningStack.height = mark.shorteningHeight;
}

// Tests, inside a first-level try, whether `literal` can be true; when it
// cannot, it is kept false for the rest of that try.  Returns true when
// keeping it false leads to a conflict too.
bool Engine::testLiteral(uint32_t literal)
{
    uint32_t variable = variableOf(literal);
    int64_t stampBefore = currentStamp;
    TryMark mark;
    bool conflict = tryValue(variable, isPositive(literal), mark);
    undoTry(mark);
    if (!conflict) {
        currentStamp = stampBefore;
        return false;
    }
    uint32_t unitFrom = unitStack.height;
    if (assumeValue(variable, !isPositive(literal)))
        return true;
    return lookaheadPropagate(unitFrom);
}

// Second-level look-ahead over the clauses that the current first-level try
// shortened (shortening stack from `from`) and that now have two literals.
// Returns true when the try turns out to fail.
bool Engine::secondLevel(uint32_t from)
{
    for (uint32_t position = from; position < shorteningStack.height; ++position) {
        uint32_t clause = shorteningStack[position];
        if (clauseLength[clause] != 2)
            continue;
        for (const uint32_t *p = clauseBegin(clause), *end = clauseEnd(clause); p != end; ++p) {
            uint32_t literal = *p;
            uint32_t variable = variableOf(literal);
            if (!isFree[variable] || testStamp[variable] >= currentStamp)
                continue;
            testStamp[variable] = currentStamp;
            bool promising =
                isPositive(literal) ? negativeBinary[variable] > 0 : positiveBinary[variable] > 0;
            if (promising && testLiteral(literal)) {
                largestGrowth = -1;
                return true;
            }
        }
    }
    return false;
}

// First phase: both tries of `variable`, with the second level for tries
// that shorten many clauses.
TryOutcome Engine::examineThreshold(uint32_t variable)
{
    TryMark mark;
    bool conflict = tryValue(variable, true, mark);
    weightTrue[variable] = shorteningStack.height - mark.shorteningHeight;
    if (!conflict && weightTrue[variable] > growthThreshold && weightTrue[variable] > largestGrowth) {
        largestGrowth = weightTrue[variable];
        conflict = secondLevel(mark.shorteningHeight);
    }
    undoTry(mark);
    if (conflict) {
        fixValue(variable, false);
        return TryOutcome::fixed;
    }
    conflict = tryValue(variable, false, mark);
    weightFalse[variable] = shorteningStack.height - mark.shorteningHeight;
    if (!conflict && weightFalse[variable] > growthThreshold && weightFalse[variable] > largestGrowth) {
        largestGrowth = weightFalse[variable];
        conflict = secondLevel(mark.shorteningHeight);
    }
    undoTry(mark);
    if (conflict) {
        fixValue(variable, true);
        return TryOutcome::fixed;
    }
    candidates.push(variable);
    return TryOutcome::kept;
}

// Weight of a try of the second (weighted = false) or third phase: the new
// two-literal clauses it made, each free literal counted by how many
// clauses of the opposite literal it could shorten.
int64_t Engine::tryWeight(uint32_t shorteningFrom, bool weighted)
{
    int64_t weight = 0;
    for (uint32_t position = shorteningFrom; position < shorteningStack.height; ++position) {
        uint32_t clause = shorteningStack[position];
        if (clauseLength[clause] != 2)
            continue;
        for (const uint32_t *p = clauseBegin(clause), *end = clauseEnd(clause); p != end; ++p) {
            uint32_t variable = variableOf(*p);
            if (!isFree[variable])
                continue;
            if (isPositive(*p))
                weight += weighted ? negativeOther[variable] + 5 * int64_t{negativeBinary[variable]}
                                   : negativeBinary[variable];
            else
                weight += weighted ? positiveOther[variable] + 5 * int64_t{positiveBinary[variable]}
                                   : positiveBinary[variable];
        }
    }
    return weight;
}

// Second and third phase: both tries of `variable`, weighed by tryWeight.
TryOutcome Engine::examineWeighing(uint32_t variable, bool weighted)
{
    TryMark mark;
    if (tryValue(variable, true, mark)) {
        undoTry(mark);
        fixValue(variable, false);
        return TryOutcome::fixed;
    }
    weightTrue[variable] = tryWeight(mark.shorteningHeight, weighted);
    undoTry(mark);
    if (tryValue(variable, false, mark)) {
        undoTry(mark);
        fixValue(variable, true);
        return TryOutcome::fixed;
    }
    weightFalse[variable] = tryWeight(mark.shorteningHeight, weighted);
    undoTry(mark);
    candidates.push(variable);
    return TryOutcome::kept;
}

TryOutcome Engine::examineBinary(uint32_t variable)
{
    return examineWeighing(variable, false);
}
TryOutcome Engine::examineWeighted(uint32_t variable)
{
    return examineWeighing(variable, true);
}

// ---- Branching and backtracking ---------------------------------------------

// Assigns a variable that occurs with one sign only in the active clauses.
void Engine::assignPure(uint32_t variable, bool newValue)
{
    value[variable] = newValue;
    remainingValue[variable] = -1;
    isFree[variable] = 0;
    variableStack.push(variable);
    satisfyClausesWith(literalFor(variable, newValue));
}

// Counts the active clauses of `literal` with two literals and with more.
inline void Engine::countOccurrences(uint32_t literal, int32_t& binary, int32_t& other)
{
    int32_t twos = 0, rest = 0;
    for (const uint32_t *p = occurrencesBegin(literal), *end = occurrencesEnd(literal); p != end; ++p) {
        if (!clauseActive[*p])
            continue;
        if (clauseLength[*p] == 2)
            ++twos;
        else
            ++rest;
    }
    binary = twos;
    other = rest;
}

BranchOutcome Engine::branch()
{
    candidates.height = 0;
    largestGrowth = -1;

    for (uint32_t variable = 0; variable < variableCount; ++variable) {
        if (!isFree[variable])
            continue;
        weightTrue[variable] = 0;
        weightFalse[variable] = 0;
        countOccurrences(literalFor(variable, false), negativeBinary[variable], negativeOther[variable]);
        if (negativeBinary[variable] == 0 && negativeOther[variable] == 0) {
            assignPure(variable, true);
            continue;
        }
        countOccurrences(literalFor(variable, true), positiveBinary[variable], positiveOther[variable]);
        if (positiveBinary[variable] == 0 && positiveOther[variable] == 0) {
            assignPure(variable, false);
            continue;
        }
        if (negativeBinary[variable] > 0 && positiveBinary[variable] > 0 &&
            negativeBinary[variable] + positiveBinary[variable] > 3) {
            if (examineThreshold(variable) == TryOutcome::fixed && propagateUnits())
                return BranchOutcome::conflict;
        }
    }

    if (candidates.height <= 9) {
        candidates.height = 0;
        for (uint32_t variable = 0; variable < variableCount; ++variable) {
            if (!isFree[variable] || negativeBinary[variable] == 0 || positiveBinary[variable] == 0 ||
                (negativeBinary[variable] <= 1 && positiveBinary[variable] <= 1))
                continue;
            if (examineBinary(variable) == TryOutcome::fixed && propagateUnits())
                return BranchOutcome::conflict;
        }
        if (candidates.height <= 9) {
            candidates.height = 0;
            for (uint32_t variable = 0; variable < variableCount; ++variable) {
                if (!isFree[variable])
                    continue;
                if (examineWeighted(variable) == TryOutcome::fixed && propagateUnits())
                    return BranchOutcome::conflict;
            }
        }
    }

    int64_t chosen = -1;
    uint64_t bestWeight = 0;
    for (uint32_t position = 0; position < candidates.height; ++position) {
        uint32_t variable = candidates[position];
        if (!isFree[variable])
            continue;
        uint64_t weight = branchingWeight(weightTrue[variable], weightFalse[variable]);
        if (chosen < 0 || weight > bestWeight) {
            chosen = variable;
            bestWeight = weight;
        }
    }
    if (chosen < 0)
        return BranchOutcome::nothing;

    uint32_t variable = static_cast<uint32_t>(chosen);
    isFree[variable] = 0;
    branchClauseHeight[variable] = clauseStack.height;
    branchShorteningHeight[variable] = shorteningStack.height;
    variableStack.push(variable);
    value[variable] = 1;
    remainingValue[variable] = 0;
    shortenClausesWith(literalFor(variable, false));
    satisfyClausesWith(literalFor(variable, true));
    return BranchOutcome::branched;
}

// Returns to the latest branching variable that still has a value to try and
// gives it that value; false when the search space is exhausted.
bool Engine::backtrack()
{
    unitStack.height = 0;
    while (variableStack.height > 0) {
        uint32_t variable = variableStack[--variableStack.height];
        if (remainingValue[variable] < 0) {
            isFree[variable] = 1;
            continue;
        }
        for (uint32_t position = branchClauseHeight[variable]; position < clauseStack.height; ++position)
            clauseActive[clauseStack[position]] = 1;
        clauseStack.height = branchClauseHeight[variable];
        for (uint32_t position = branchShorteningHeight[variable]; position < shorteningStack.height;
             ++position)
            ++clauseLength[shorteningStack[position]];
        shorteningStack.height = branchShorteningHeight[variable];
        bool newValue = remainingValue[variable] == 1;
        value[variable] = newValue;
        remainingValue[variable] = -1;
        variableStack.push(variable);
        shortenClausesWith(literalFor(variable, !newValue));
        satisfyClausesWith(literalFor(variable, newValue));
        return true;
    }
    return false;
}

bool Engine::anyFreeVariable()
{
    for (uint32_t variable = 0; variable < variableCount; ++variable)
        if (isFree[variable])
            return true;
    return false;
}

void Engine::search()
{
    std::fill(testStamp.begin(), testStamp.begin() + variableCount, 0);
    currentStamp = 0;
    for (;;) {
        if (unitStack.height == 0) {
            BranchOutcome outcome = branch();
            if (outcome == BranchOutcome::nothing && clauseStack.height != activeClauseCount &&
                !anyFreeVariable())
                outcome = BranchOutcome::conflict; // a full assignment that leaves a clause unsatisfied
            if (outcome == BranchOutcome::conflict)
                backtrack();
        }
        if (propagateUnits()) {
            backtrack();
            if (variableStack.height == 0 || clauseStack.height == activeClauseCount)
                return;
            continue;
        }
        if (variableStack.height == 0 || clauseStack.height == activeClauseCount)
            return;
    }
}

// Occurrence lists over the clauses that are not satisfied from the start,
// clause numbers ascending, then the propagation of the unit clauses.
// Returns false when the clauses are unsatisfiable without a search.
bool Engine::buildClauses()
{
    // Copies of the counts: the stores of the loops below could otherwise
    // change them as far as the compiler knows.
    const uint32_t literalCount = 2 * variableCount;
    const uint32_t clauses = clauseCount;
    occurrenceStart.assign(literalCount + 1, 0);
    for (uint32_t clause = 0; clause < clauses; ++clause) {
        if (!clauseActive[clause])
            continue;
        for (const uint32_t *p = clauseBegin(clause), *end = clauseEnd(clause); p != end; ++p)
            ++occurrenceStart[*p + 1];
    }
    for (uint32_t literal = 0; literal < literalCount; ++literal)
        occurrenceStart[literal + 1] += occurrenceStart[literal];
    ensureSize(occurrencePool, occurrenceStart[literalCount]);
    {
        // Fill using the starts as cursors, then shift them back.
        std::vector<uint32_t>& cursor = occurrenceStart;
        for (uint32_t clause = 0; clause < clauses; ++clause) {
            if (!clauseActive[clause])
                continue;
            for (const uint32_t *p = clauseBegin(clause), *end = clauseEnd(clause); p != end; ++p)
                occurrencePool[cursor[*p]++] = clause;
        }
        for (uint32_t literal = literalCount; literal > 0; --literal)
            cursor[literal] = cursor[literal - 1];
        cursor[0] = 0;
    }

    std::fill(value.begin(), value.begin() + variableCount, 0);
    std::fill(remainingValue.begin(), remainingValue.begin() + variableCount, -1);
    std::fill(isFree.begin(), isFree.begin() + variableCount, 1);

    // Room for the stacks, so that the search does not grow them.
    variableStack.reserve(variableCount);
    candidates.reserve(variableCount);
    unitStack.reserve(clauseCount);
    clauseStack.reserve(clauseCount);
    shorteningStack.reserve(clauseStart[clauseCount]);

    if (emptyClauseSeen)
        return false;
    for (uint32_t clause = 0; clause < clauses; ++clause)
        if (clauseActive[clause] && clauseLength[clause] == 1)
            unitStack.push(clause);
    if (propagateUnits())
        return false;
    activeClauseCount = clauseCount - tautologyCount - clauseStack.height;
    return true;
}

inline void Engine::beginClauses(const unsigned char* checkSet, uint32_t atoms)
{
    if (!tablesAllocated)
        allocateTables();
    atomCount = atoms;
    ensureSize(atomVariable, atoms);
    uint32_t members = 0;
    for (uint32_t atom = 0; atom < atoms; ++atom)
        members += checkSet[atom] != 0;
    ensureVariableTables(members);
    uint32_t variable = 0;
    for (uint32_t atom = 0; atom < atoms; ++atom) {
        if (checkSet[atom]) {
            atomVariable[atom] = ++variable;
            variableAtom[variable - 1] = atom;
        } else {
            atomVariable[atom] = 0;
        }
    }
    // Entries beyond this check's atoms may hold numbers of an earlier check.
    std::fill(atomVariable.begin() + atoms, atomVariable.end(), 0);
    memberCount = variableCount = members;
    std::fill(lastClauseOfVariable.begin(), lastClauseOfVariable.begin() + members, 0);

    clauseCount = 0;
    tautologyCount = 0;
    emptyClauseSeen = false;
    clauseIsTautology = false;
    literalPool.clear();
    clauseStart[0] = 0;
    variableStack.height = clauseStack.height = shorteningStack.height = 0;
    unitStack.height = candidates.height = 0;
}

inline void Engine::addLiteral(uint32_t atom, bool positive)
{
    if (atom >= atomVariable.size())
        ensureSize(atomVariable, size_t{atom} + 1);
    uint32_t variable = atomVariable[atom];
    if (variable == 0) {
        // Not a member of the check set: a variable of its own after the members.
        ensureVariableTables(size_t{variableCount} + 1);
        variable = ++variableCount;
        atomVariable[atom] = variable;
        variableAtom[variable - 1] = atom;
        lastClauseOfVariable[variable - 1] = 0;
    }
    --variable;
    uint8_t sign = positive ? 1 : 2;
    if (lastClauseOfVariable[variable] == clauseCount + 1) {
        if (lastSignOfVariable[variable] & sign)
            return; // repeated literal
        clauseIsTautology = true;
        lastSignOfVariable[variable] |= sign;
        return;
    }
    lastClauseOfVariable[variable] = clauseCount + 1;
    lastSignOfVariable[variable] = sign;
    literalPool.push_back(literalFor(variable, positive));
}

inline void Engine::endClause()
{
    // Read once: the stores below are of bytes, which may alias any member.
    const bool tautology = clauseIsTautology;
    if (clauseStart.size() < size_t{clauseCount} + 2 || clauseLength.size() < size_t{clauseCount} + 1)
        ensureClauseTables(size_t{clauseCount} + 1);
    uint32_t clause = clauseCount++;
    clauseStart[clause + 1] = static_cast<uint32_t>(literalPool.size());
    uint32_t length = clauseStart[clause + 1] - clauseStart[clause];
    clauseLength[clause] = static_cast<int32_t>(length);
    clauseActive[clause] = tautology ? 0 : 1;
    clauseAlwaysTrue[clause] = tautology;
    if (tautology)
        ++tautologyCount;
    if (length == 0 && !tautology)
        emptyClauseSeen = true;
    clauseIsTautology = false;
}

inline bool Engine::solve(unsigned char* output)
{
    bool satisfiable = false;
    if (buildClauses()) {
        variableStack.height = clauseStack.height = shorteningStack.height = 0;
        growthThreshold = variableCount / 6;
        search();
        satisfiable = clauseStack.height == activeClauseCount;
    }
#ifdef OSTREL_CHECKED
    if (satisfiable) {
        // Every clause must hold under the assignment reported.
        for (uint32_t clause = 0; clause < clauseCount; ++clause) {
            bool holds = clauseAlwaysTrue[clause] != 0;
            for (const uint32_t *p = clauseBegin(clause), *end = clauseEnd(clause); p != end && !holds; ++p)
                holds = !isFree[variableOf(*p)] && value[variableOf(*p)] == isPositive(*p);
            assert(holds);
        }
    }
#endif
    if (satisfiable && output != nullptr) {
        std::fill(output, output + atomCount, 0);
        for (uint32_t variable = 0; variable < memberCount; ++variable)
            if (!isFree[variable] && value[variable])
                output[variableAtom[variable]] = 1;
    }
    return satisfiable;
}

} // namespace

// The tables the header keeps opaque are the engine above, whose functions
// stay local to this file.
struct SatEngine::Tables : Engine {};

SatEngine::SatEngine() : tables_(std::make_unique<Tables>()) {}

SatEngine::~SatEngine() = default;

void SatEngine::beginClauses(const unsigned char* checkSet, uint32_t atomCount)
{
    tables_->beginClauses(checkSet, atomCount);
}

void SatEngine::addLiteral(uint32_t atom, bool positive)
{
    tables_->addLiteral(atom, positive);
}

void SatEngine::endClause()
{
    tables_->endClause();
}

bool SatEngine::solve(unsigned char* output)
{
    return tables_->solve(output);
}

bool SatEngine::check(const GroundRuleList& rules, const GroundClauseList& constraints,
                      const unsigned char* checkSet, uint32_t atomCount, unsigned char* output)
{
    beginClauses(checkSet, atomCount);
    for (uint32_t r = 0; r < rules.size(); ++r) {
        for (uint32_t atom : rules.head(r))
            addLiteral(atom, true);
        for (uint32_t atom : rules.positive(r))
            addLiteral(atom, false);
        for (uint32_t atom : rules.negative(r))
            addLiteral(atom, false);
        endClause();
    }
    for (uint32_t c = 0; c < constraints.size(); ++c) {
        for (uint32_t atom : constraints.positive(c))
            addLiteral(atom, false);
        for (uint32_t atom : constraints.negative(c))
            addLiteral(atom, false);
        endClause();
    }
    return solve(output);
}
