// Aggregate atoms and aggregate functions.
//
// An aggregate atom such as 1 <= #count{X : p(X)} < 3 is an ATOM whose
// predicate has type AGGREGATE and whose payload is an `AGGREGATEATOM`: two
// guards and an aggregate function.  The function (`AGGREGATEFUNCTION`, with
// COUNTFUNCTION, SUMFUNCTION, TIMESFUNCTION, MINFUNCTION, MAXFUNCTION) holds
// the aggregation variables, the conjunction, the ground set of (value,
// ground atom) elements once grounded, and the running bounds: the smallest
// and the largest value the aggregate can still take given which elements
// are true, undefined or false.
//
// Calling protocol.  The grounder, per instance, starting from the class's
// initial values: for each element (t, a) found, when a is already true it
// calls updateBounds(t, true) then updateBounds(t); otherwise it inserts
// (t, a) into the ground set and calls updateBounds(t); after the last one,
// finishBounds().  The model generator, when the atom of an element becomes
// true or false, saves lowerBound or upperBound and the class's own fields,
// recomputes the undefined extreme of #min/#max from the ground set when it
// equals t (through the getters and setters), then calls updateBounds(t, b).
//
// Bounds are 64-bit: sums of 32-bit values are exact; #times saturates its
// product at `AGGREGATEFUNCTION::saturated` (far above every 32-bit guard),
// and a saturated upper bound stays saturated when an element becomes false.
// Element values and the #min/#max extremes are 32-bit.
//
// A non-integer element value in #sum, #times, #min or #max prints
// "Error: free variables inside the <keyword> aggregate must only be
// instantiated with integer values." and ends the process with status 1.
#ifndef OSTREL_REPRESENTATION_AGGREGATE_H
#define OSTREL_REPRESENTATION_AGGREGATE_H

#include <cstdint>
#include <memory>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

#include "representation/atom.h"
#include "representation/gatom.h"
#include "representation/rule.h"

// Aggregate kinds; the keyword is also the kind's name in messages.
enum AGGREGATE_KIND : uint32_t {
    AGGREGATE_ANY = 0,   // "#any", refused by the parser
    AGGREGATE_AVG = 1,   // "#avg", refused by the parser
    AGGREGATE_COUNT = 2, // "#count"
    AGGREGATE_MAX = 3,   // "#max"
    AGGREGATE_MIN = 4,   // "#min"
    AGGREGATE_SUM = 5,   // "#sum"
    AGGREGATE_TIMES = 6  // "#times"
};

// "#any", "#avg", "#count", "#max", "#min", "#sum", "#times"; "" for other values.
const char* aggregateKeyword(uint32_t kind);

// A ground set: (value, ground atom) elements, ordered by value (term order)
// and then by ground atom, so the first element carries the smallest value.
using AGGREGATESET = std::set<std::pair<TERM, GATOM>>;

// The parser's record of an aggregate before it becomes a function.
struct AGGREGATEPRED {
    uint32_t kind = 0;
    std::vector<TERM> variables;
    TCONJUNCTION<TLITERAL<ATOM>> conjunction;
    std::unique_ptr<AGGREGATESET> groundSet; // an already ground set, usually null

    AGGREGATEPRED() = default;
    AGGREGATEPRED(const AGGREGATEPRED& other);
    AGGREGATEPRED& operator=(const AGGREGATEPRED& other);
    AGGREGATEPRED(AGGREGATEPRED&&) = default;
    AGGREGATEPRED& operator=(AGGREGATEPRED&&) = default;
};

class AGGREGATEFUNCTION {
public:
    static constexpr int64_t saturated = int64_t(1) << 62;

    std::vector<TERM> variables;              // the first one's value is an element's value
    TCONJUNCTION<TLITERAL<ATOM>> conjunction; // its first literal is the element atom
    uint32_t setIndex = 0;                    // into aggregateSetByIndex when groundSet is null
    std::unique_ptr<AGGREGATESET> groundSet;  // own ground set, or null
    int64_t lowerBound = 0;
    int64_t upperBound = 0;
    uint32_t kind = 0;

    // Base part from the parser's record: its set copied, or a new empty set.
    explicit AGGREGATEFUNCTION(const AGGREGATEPRED& record);
    // Deep copy (own set copied; without one the copy refers to setIndex).
    AGGREGATEFUNCTION(const AGGREGATEFUNCTION& other);
    // Copy for one rule instance: the conjunction becomes its first literal's
    // atom with the substitution applied, as one positive literal (a null
    // substitution gives a plain copy).
    AGGREGATEFUNCTION(const AGGREGATEFUNCTION& other, const TERM* substitution);
    AGGREGATEFUNCTION& operator=(const AGGREGATEFUNCTION&) = delete;
    virtual ~AGGREGATEFUNCTION() = default;

    virtual void initBounds() {}
    virtual void updateBounds(const TERM& t) {}              // one more element may hold
    virtual void updateBounds(const TERM& t, bool isTrue) {} // an element became true / false
    virtual void finishBounds() {}
    virtual bool isUndefinedOnEmptySet() const { return false; }
    // #min and #max: no element is certainly in the set yet, so it may still
    // turn out empty, where the aggregate has no value.
    virtual bool mayBecomeEmpty() const { return false; }
    virtual int getMaxUndef() const { return 0; }
    virtual int getMaxTrue() const { return 0; }
    virtual int getMinUndef() const { return 0; }
    virtual int getMinTrue() const { return 0; }
    virtual void setMaxUndef(int) {}
    virtual void setMaxTrue(int) {}
    virtual void setMinUndef(int) {}
    virtual void setMinTrue(int) {}

    // A heap copy as the class that `kind` names (null for kinds without a
    // class), own fields included; the caller owns it.  With a substitution,
    // the copy for one rule instance (see the substitution constructor).
    AGGREGATEFUNCTION* newAggregateFunction(const TERM* substitution = nullptr) const;

    // Returns when t is an integer; otherwise prints the integer-check
    // message and ends the process with status 1.
    void verifyIsInt(const TERM& t) const;

    // The own ground set, else the interned one at setIndex, else null.
    const AGGREGATESET* getGroundSet() const;
    const char* getKeyword() const { return aggregateKeyword(kind); }

protected:
    int valueOf(const TERM& t) const
    {
        verifyIsInt(t);
        return t.getInteger();
    }
};

// A new function of the class that the record's kind names, with the class's
// initial values (null for kinds without a class).
AGGREGATEFUNCTION* newAggregateFunction(const AGGREGATEPRED& record);

// lowerBound true elements, upperBound true and undefined elements; any term counts.
class COUNTFUNCTION : public AGGREGATEFUNCTION {
public:
    explicit COUNTFUNCTION(const AGGREGATEPRED& record) : AGGREGATEFUNCTION(record) { initBounds(); }
    COUNTFUNCTION(const COUNTFUNCTION& other) = default;
    // A copy of any function (for one rule instance when a substitution is given).
    COUNTFUNCTION(const AGGREGATEFUNCTION& other, const TERM* substitution)
        : AGGREGATEFUNCTION(other, substitution)
    {}
    void initBounds() override { lowerBound = upperBound = 0; }
    void updateBounds(const TERM&) override { ++upperBound; }
    void updateBounds(const TERM&, bool isTrue) override { isTrue ? ++lowerBound : --upperBound; }
};

// lowerBound the sum of the true values, upperBound of true and undefined ones.
class SUMFUNCTION : public AGGREGATEFUNCTION {
public:
    explicit SUMFUNCTION(const AGGREGATEPRED& record) : AGGREGATEFUNCTION(record) { initBounds(); }
    SUMFUNCTION(const SUMFUNCTION& other) = default;
    // A copy of any function (for one rule instance when a substitution is given).
    SUMFUNCTION(const AGGREGATEFUNCTION& other, const TERM* substitution)
        : AGGREGATEFUNCTION(other, substitution)
    {}
    void initBounds() override { lowerBound = upperBound = 0; }
    void updateBounds(const TERM& t) override { upperBound += valueOf(t); }
    void updateBounds(const TERM& t, bool isTrue) override
    {
        if (isTrue)
            lowerBound += valueOf(t);
        else
            upperBound -= valueOf(t);
    }
};

// Products of the (never negative) values.  product gathers the true values
// while an undefined element of value 0 holds lowerBound at 0.
class TIMESFUNCTION : public AGGREGATEFUNCTION {
public:
    int64_t product = 1;

    explicit TIMESFUNCTION(const AGGREGATEPRED& record) : AGGREGATEFUNCTION(record) { initBounds(); }
    TIMESFUNCTION(const TIMESFUNCTION& other) = default;
    // A copy of any function (for one rule instance when a substitution is
    // given); the product is carried over from a TIMESFUNCTION.
    TIMESFUNCTION(const AGGREGATEFUNCTION& other, const TERM* substitution);
    void initBounds() override;
    void updateBounds(const TERM& t) override;
    void updateBounds(const TERM& t, bool isTrue) override;
    void finishBounds() override;
};

// minUndef: smallest value that may still hold (INT32_MIN: none seen yet;
// INT32_MAX after a recomputation found none); minTrue: smallest true value
// (INT32_MAX: none).  A value of 2147483647 can be reached by arithmetic, so
// whether some element is true is kept apart, in someTrue.
class MINFUNCTION : public AGGREGATEFUNCTION {
public:
    int minUndef = INT32_MIN;
    int minTrue = INT32_MAX;
    bool someTrue = false;

    explicit MINFUNCTION(const AGGREGATEPRED& record) : AGGREGATEFUNCTION(record) { initBounds(); }
    MINFUNCTION(const MINFUNCTION& other) = default;
    // A copy of any function (for one rule instance when a substitution is
    // given); the extremes are carried over from a MINFUNCTION.
    MINFUNCTION(const AGGREGATEFUNCTION& other, const TERM* substitution);
    void initBounds() override;
    void updateBounds(const TERM& t) override;
    void updateBounds(const TERM& t, bool isTrue) override;
    bool isUndefinedOnEmptySet() const override;
    bool mayBecomeEmpty() const override;
    int getMinUndef() const override { return minUndef; }
    int getMinTrue() const override { return minTrue; }
    void setMinUndef(int x) override { minUndef = x; }
    void setMinTrue(int x) override { minTrue = x; }

private:
    void settle();
};

// maxUndef: largest value that may still hold; maxTrue: largest true value
// (each INT32_MIN while there is none).
class MAXFUNCTION : public AGGREGATEFUNCTION {
public:
    int maxUndef = INT32_MIN;
    int maxTrue = INT32_MIN;

    explicit MAXFUNCTION(const AGGREGATEPRED& record) : AGGREGATEFUNCTION(record) { initBounds(); }
    MAXFUNCTION(const MAXFUNCTION& other) = default;
    // A copy of any function (for one rule instance when a substitution is
    // given); the extremes are carried over from a MAXFUNCTION.
    MAXFUNCTION(const AGGREGATEFUNCTION& other, const TERM* substitution);
    void initBounds() override;
    void updateBounds(const TERM& t) override;
    void updateBounds(const TERM& t, bool isTrue) override;
    bool isUndefinedOnEmptySet() const override;
    bool mayBecomeEmpty() const override;
    int getMaxUndef() const override { return maxUndef; }
    int getMaxTrue() const override { return maxTrue; }
    void setMaxUndef(int x) override { maxUndef = x; }
    void setMaxTrue(int x) override { maxTrue = x; }

private:
    void settle();
};

// The payload of an aggregate atom.  A guard test uses the integer range
// [lowerGuard + (lowerInclusive ? 0 : 1), upperGuard - (upperInclusive ? 0 : 1)].
//
// An aggregate written without an upper guard, such as #sum{V : a(V)} >= 2,
// has none: its value is bounded by nothing above, and sums and products of
// 32-bit values pass every integer.  hasUpperGuard() tells it apart; its
// upperGuard then holds 2147483647 (inclusive) only as a placeholder, which
// nothing that evaluates the aggregate reads.  A guard of 2147483647 that a
// program reaches by arithmetic is a guard like any other.
class AGGREGATEATOM {
public:
    std::unique_ptr<AGGREGATEFUNCTION> function; // owned; null when interned (functionIndex)
    uint32_t functionIndex = 0;                  // into aggregateFunctionByIndex
    TERM lowerGuard;
    bool lowerInclusive = true;
    TERM upperGuard;
    bool upperInclusive = true;
    bool assignment = false; // both guards the same variable: the aggregate assigns its value

    // False where no upper guard was written (see above).
    bool hasUpperGuard() const { return upperGuardWritten; }
    // The aggregate has no upper guard: upperGuard becomes the placeholder.
    void dropUpperGuard()
    {
        upperGuard = TERM::integer(INT32_MAX);
        upperInclusive = true;
        upperGuardWritten = false;
    }

    AGGREGATEATOM() = default;
    // Deep copy; the function is cloned by its kind.
    AGGREGATEATOM(const AGGREGATEATOM& other);
    // The instance under a substitution: guards become inclusive integer
    // guards (a strict lower guard L gives L+1, a strict upper U gives U-1;
    // an unbound guard variable stays, and so does a strict lower guard of
    // 2147483647), functionIndex 0, and the function copied for the
    // instance.
    AGGREGATEATOM(const AGGREGATEATOM& other, const TERM* substitution);
    AGGREGATEATOM& operator=(const AGGREGATEATOM& other);

    // The own function, else the interned one at functionIndex (null if none).
    AGGREGATEFUNCTION* getFunction() const;

    bool isGround() const;

private:
    bool upperGuardWritten = true;
};

// Atom order and hash of aggregate payloads (used by compare and ATOM_hasher).
int compareAggregateAtoms(const AGGREGATEATOM* a, const AGGREGATEATOM* b);
uint64_t hashAggregateAtom(uint32_t predicate, const AGGREGATEATOM* a);

// ---------------------------------------------------------------- interning

struct AGGREGATESET_hasher {
    uint64_t operator()(const AGGREGATESET& set) const;
};

// Orders two functions by what the elements true at grounding left in them:
// the bounds, then the extremes of #min and #max and the product of #times.
// 0 when the search starts both from the same state.
int compareGroundingState(const AGGREGATEFUNCTION& a, const AGGREGATEFUNCTION& b);

// A function as a key of aggregateFunctionTable: equal when kind, setIndex
// and the state the grounding left are equal.  Two instances may keep the
// same open elements over different true ones (#count{X : p(X,X)} and
// #count{X : p(X,1)} share an open p(1,1)), and each must keep what its own
// true elements add.  Owns its function.
struct AGGREGATEFUNCTIONPTR {
    std::unique_ptr<AGGREGATEFUNCTION> function;
    friend bool operator==(const AGGREGATEFUNCTIONPTR& a, const AGGREGATEFUNCTIONPTR& b)
    {
        return a.function->kind == b.function->kind && a.function->setIndex == b.function->setIndex &&
               compareGroundingState(*a.function, *b.function) == 0;
    }
};

struct AGGREGATEFUNCTIONPTR_hasher {
    uint64_t operator()(const AGGREGATEFUNCTIONPTR& p) const { return p.function->setIndex; }
};

extern std::unordered_map<AGGREGATESET, uint32_t, AGGREGATESET_hasher> aggregateSetTable;
extern std::vector<const AGGREGATESET*> aggregateSetByIndex;
extern std::unordered_map<AGGREGATEFUNCTIONPTR, uint32_t, AGGREGATEFUNCTIONPTR_hasher> aggregateFunctionTable;
extern std::vector<AGGREGATEFUNCTION*> aggregateFunctionByIndex;
extern uint32_t groundAggregateCount;

// Interns a ground set: (index, true) when new, (index, false) otherwise.
std::pair<uint32_t, bool> internAggregateSet(const AGGREGATESET& set);
// Interns a function by kind and setIndex (a clone is stored when it is new,
// and groundAggregateCount grows): (index, inserted).
std::pair<uint32_t, bool> internAggregateFunction(const AGGREGATEFUNCTION& function);

#endif
