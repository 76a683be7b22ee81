// Aggregate functions and aggregate atoms; see aggregate.h.
//
// Bounds of one aggregate move as its elements are decided.  For
// #sum{X : p(X)} over p(2) true and p(3) undefined the bounds are [2, 5]:
// the value is at least the sum of the true values and at most the sum of
// the true and undefined ones; p(3) becoming false gives [2, 2].  #times
// works the same way with products, except that an undefined element of
// value 0 keeps the lower bound at 0 until it is decided; #min and #max keep
// the extremes of the true and of the undefined elements.
#include "representation/aggregate.h"

#include <algorithm>
#include <iostream>

#include "representation/errors.h"

// Each table maps a stored value to its index, and the vector beside it maps the index back. The
// vectors hold plain pointers to what the tables own, so erasing a table entry would leave a
// dangling pointer and break the numbering.
std::unordered_map<AGGREGATESET, uint32_t, AGGREGATESET_hasher> aggregateSetTable;
std::vector<const AGGREGATESET*> aggregateSetByIndex;
std::unordered_map<AGGREGATEFUNCTIONPTR, uint32_t, AGGREGATEFUNCTIONPTR_hasher> aggregateFunctionTable;
std::vector<AGGREGATEFUNCTION*> aggregateFunctionByIndex;
uint32_t groundAggregateCount = 0;

const char* aggregateKeyword(uint32_t kind)
{
    // The array is indexed by kind, so its order must follow the numbering of the AGGREGATE_
    // constants. A kind above AGGREGATE_TIMES gives an empty string.
    static const char* const keywords[] = {"#any", "#avg", "#count", "#max", "#min", "#sum", "#times"};
    return kind <= AGGREGATE_TIMES ? keywords[kind] : "";
}

namespace {

int sign(int64_t difference)
{
    return difference < 0 ? -1 : difference > 0 ? 1 : 0;
}

// Product of two non-negative bounds, saturating at AGGREGATEFUNCTION::saturated.
int64_t saturatingProduct(int64_t a, int64_t b)
{
    const int64_t limit = AGGREGATEFUNCTION::saturated;
    // Zero is settled first, which keeps the division below from dividing by 0 and makes 0 times a
    // saturated bound 0.
    if (a == 0 || b == 0)
        return 0;
    // The test divides instead of multiplying, so the product is formed only when it fits. If the
    // limit were 100, then 30 and 4 would give 30 > 25 and return 100, while 20 and 5 would pass
    // and give 100 exactly.
    if (a >= limit || b >= limit || a > limit / b)
        return limit;
    return std::min(a * b, limit);
}

std::unique_ptr<AGGREGATESET> copyOf(const std::unique_ptr<AGGREGATESET>& set)
{
    return set ? std::make_unique<AGGREGATESET>(*set) : nullptr;
}

} // namespace

// ---------------------------------------------------------------- AGGREGATEPRED

AGGREGATEPRED::AGGREGATEPRED(const AGGREGATEPRED& other)
    : kind(other.kind), variables(other.variables), conjunction(other.conjunction),
      groundSet(copyOf(other.groundSet))
{}

AGGREGATEPRED& AGGREGATEPRED::operator=(const AGGREGATEPRED& other)
{
    if (this != &other) {
        kind = other.kind;
        variables = other.variables;
        conjunction = other.conjunction;
        groundSet = copyOf(other.groundSet);
    }
    return *this;
}

// ---------------------------------------------------------------- AGGREGATEFUNCTION

AGGREGATEFUNCTION::AGGREGATEFUNCTION(const AGGREGATEPRED& record)
    : variables(record.variables), conjunction(record.conjunction),
      groundSet(record.groundSet ? std::make_unique<AGGREGATESET>(*record.groundSet)
                                 : std::make_unique<AGGREGATESET>()),
      kind(record.kind)
{}

// setIndex is copied along with the owned set, so a copy of a function that refers to an interned
// set finds the same set through getGroundSet.
AGGREGATEFUNCTION::AGGREGATEFUNCTION(const AGGREGATEFUNCTION& other)
    : variables(other.variables), conjunction(other.conjunction), setIndex(other.setIndex),
      groundSet(copyOf(other.groundSet)), lowerBound(other.lowerBound), upperBound(other.upperBound),
      kind(other.kind)
{}

// Starts as a full copy and then replaces the conjunction by the instance of its first atom;
// further literals are not carried over. The aggregated variables, the set and the bounds stay as
// in the source. A null substitution makes this a plain copy.
AGGREGATEFUNCTION::AGGREGATEFUNCTION(const AGGREGATEFUNCTION& other, const TERM* substitution)
    : AGGREGATEFUNCTION(other)
{
    if (substitution == nullptr)
        return;
    conjunction.clear();
    if (!other.conjunction.empty())
        conjunction.add(TLITERAL<ATOM>(ATOM(other.conjunction[0].getAtom(), substitution), false));
}

// An owned set takes precedence over the interned one. The result is null when there is no owned
// set and setIndex lies outside the table, so callers have to test it.
const AGGREGATESET* AGGREGATEFUNCTION::getGroundSet() const
{
    if (groundSet)
        return groundSet.get();
    return setIndex < aggregateSetByIndex.size() ? aggregateSetByIndex[setIndex] : nullptr;
}

void AGGREGATEFUNCTION::verifyIsInt(const TERM& t) const
{
    if (t.isInteger())
        return;
    // Standard output is flushed first so that what was already printed appears before the error
    // message.
    std::cout.flush();
    std::cerr << "Error: free variables inside the " << getKeyword()
              << " aggregate must only be instantiated with integer values." << std::endl;
    exitImmediately(1);
}

// Clones into the subclass that matches `kind`, so the fields a subclass adds, such as the product
// of #times, survive the copy. The caller owns the result. Kinds without a class here, #any and
// #avg among them, give null.
AGGREGATEFUNCTION* AGGREGATEFUNCTION::newAggregateFunction(const TERM* substitution) const
{
    switch (kind) {
    case AGGREGATE_COUNT:
        return new COUNTFUNCTION(*this, substitution);
    case AGGREGATE_MAX:
        return new MAXFUNCTION(*this, substitution);
    case AGGREGATE_MIN:
        return new MINFUNCTION(*this, substitution);
    case AGGREGATE_SUM:
        return new SUMFUNCTION(*this, substitution);
    case AGGREGATE_TIMES:
        return new TIMESFUNCTION(*this, substitution);
    default:
        return nullptr;
    }
}

// Creates the function from a record instead of from another function; ownership and the null
// result are as in the member above.
AGGREGATEFUNCTION* newAggregateFunction(const AGGREGATEPRED& record)
{
    switch (record.kind) {
    case AGGREGATE_COUNT:
        return new COUNTFUNCTION(record);
    case AGGREGATE_MAX:
        return new MAXFUNCTION(record);
    case AGGREGATE_MIN:
        return new MINFUNCTION(record);
    case AGGREGATE_SUM:
        return new SUMFUNCTION(record);
    case AGGREGATE_TIMES:
        return new TIMESFUNCTION(record);
    default:
        return nullptr;
    }
}

// ---------------------------------------------------------------- #times

TIMESFUNCTION::TIMESFUNCTION(const AGGREGATEFUNCTION& other, const TERM* substitution)
    : AGGREGATEFUNCTION(other, substitution)
{
    // The base constructor copies just the base fields, so the running product has to be fetched
    // here. A source of another class leaves `product` at its default.
    if (auto* same = dynamic_cast<const TIMESFUNCTION*>(&other))
        product = same->product;
}

// 1 is the neutral value of a product. The lower bound waits at 0 until finishBounds, and
// meanwhile true elements are multiplied into `product`.
void TIMESFUNCTION::initBounds()
{
    lowerBound = 0;
    upperBound = 1;
    product = 1;
}

void TIMESFUNCTION::updateBounds(const TERM& t)
{
    int v = valueOf(t);
    // A zero is left out because it may still turn out false, and the upper bound must then be the
    // product of the others.
    if (v > 0)
        upperBound = saturatingProduct(upperBound, v);
}

// Take 2 true, with 3 and 0 undefined. Counting all three as possible gives an upper bound of 6,
// and 2 being true makes `product` 2; finishBounds leaves [0, 6] because of the 0. When 0 becomes
// false the lower bound rises to 2, and when 3 becomes false the upper bound drops to 6 / 3 = 2.
// Had 0 become true, the bounds would be [0, 0]. A true element does not raise the upper bound
// here, so it must have been counted by the other overload before.
void TIMESFUNCTION::updateBounds(const TERM& t, bool isTrue)
{
    int v = valueOf(t);
    if (lowerBound == 0 && upperBound == 0 && product == 0)
        return; // a true element of value 0 has settled the product at 0
    if (isTrue) {
        // A nonzero lower bound already carries the product of the true elements and is updated
        // directly. While it is 0, the product is gathered aside so that it is not lost.
        if (lowerBound != 0)
            lowerBound = saturatingProduct(lowerBound, v);
        else
            product = saturatingProduct(product, v);
        if (product == 0)
            upperBound = 0;
    } else if (v == 0) {
        // The 0 held the lower bound down, so the product gathered meanwhile now takes its place.
        // Handling 0 in this branch also keeps the division below from dividing by 0.
        lowerBound = product;
    } else if (upperBound != saturated) {
        // A saturated bound is not divided, because the exact product is no longer known and the
        // quotient could fall below the true maximum.
        upperBound /= v;
    }
}

// Ends the initial pass. Without a 0 at the front of the set the lower bound becomes the product
// of the true elements; with one it stays at 0. A product of 0 closes the bounds at [0, 0].
void TIMESFUNCTION::finishBounds()
{
    const AGGREGATESET* set = getGroundSet();
    bool smallestIsZero =
        set && !set->empty() && set->begin()->first.isInteger() && set->begin()->first.getInteger() == 0;
    if (!smallestIsZero)
        lowerBound = product;
    if (product == 0)
        upperBound = 0;
}

// ---------------------------------------------------------------- #min

MINFUNCTION::MINFUNCTION(const AGGREGATEFUNCTION& other, const TERM* substitution)
    : AGGREGATEFUNCTION(other, substitution)
{
    if (auto* same = dynamic_cast<const MINFUNCTION*>(&other)) {
        minUndef = same->minUndef;
        minTrue = same->minTrue;
        someTrue = same->someTrue;
    }
}

// INT32_MIN in minUndef marks that no element has been seen, and INT32_MAX in minTrue that none is
// true. Both bounds stay at INT32_MIN until the first update, which isUndefinedOnEmptySet relies
// on.
void MINFUNCTION::initBounds()
{
    lowerBound = upperBound = INT32_MIN;
    minUndef = INT32_MIN;
    minTrue = INT32_MAX;
    someTrue = false;
}

// With 5 true and 2 undefined the bounds are [2, 5]: the minimum is 2 if the undefined element
// becomes true and 5 if not. With no true element the upper bound is INT32_MAX.
void MINFUNCTION::settle()
{
    lowerBound = std::min(minUndef, minTrue);
    upperBound = minTrue;
}

void MINFUNCTION::updateBounds(const TERM& t)
{
    int v = valueOf(t);
    // The marker needs its own test, since no value is smaller than INT32_MIN and the first
    // element would never be stored.
    if (minUndef == INT32_MIN || v < minUndef)
        minUndef = v;
    settle();
}

void MINFUNCTION::updateBounds(const TERM& t, bool isTrue)
{
    if (isTrue) {
        int v = valueOf(t);
        if (minTrue == INT32_MAX || v < minTrue)
            minTrue = v;
        // Kept as a flag because a true element of value INT32_MAX leaves minTrue looking as if
        // there were none.
        someTrue = true;
    }
    settle();
}

bool MINFUNCTION::isUndefinedOnEmptySet() const
{
    const AGGREGATESET* set = getGroundSet();
    return (!set || set->empty()) && lowerBound == INT32_MIN && upperBound == INT32_MIN;
}

// ---------------------------------------------------------------- #max

MAXFUNCTION::MAXFUNCTION(const AGGREGATEFUNCTION& other, const TERM* substitution)
    : AGGREGATEFUNCTION(other, substitution)
{
    if (auto* same = dynamic_cast<const MAXFUNCTION*>(&other)) {
        maxUndef = same->maxUndef;
        maxTrue = same->maxTrue;
    }
}

// For a maximum, INT32_MIN can stand for "none yet" in both fields: any larger value replaces it,
// so no separate test for the first element is needed.
void MAXFUNCTION::initBounds()
{
    lowerBound = upperBound = INT32_MIN;
    maxUndef = maxTrue = INT32_MIN;
}

// Mirrors #min with the bounds swapped: 2 true and 7 undefined give [2, 7], and 7 becoming true
// gives [7, 7].
void MAXFUNCTION::settle()
{
    lowerBound = maxTrue;
    upperBound = std::max(maxUndef, maxTrue);
}

void MAXFUNCTION::updateBounds(const TERM& t)
{
    int v = valueOf(t);
    if (v > maxUndef)
        maxUndef = v;
    settle();
}

void MAXFUNCTION::updateBounds(const TERM& t, bool isTrue)
{
    if (isTrue) {
        int v = valueOf(t);
        if (v > maxTrue)
            maxTrue = v;
    }
    settle();
}

// One true element is enough to keep the set from becoming empty, whatever happens to the
// undefined ones.
bool MINFUNCTION::mayBecomeEmpty() const
{
    return !someTrue;
}

bool MAXFUNCTION::mayBecomeEmpty() const
{
    return maxTrue == INT32_MIN;
}

bool MAXFUNCTION::isUndefinedOnEmptySet() const
{
    // An empty set alone is not enough: the bounds must also be untouched since initBounds,
    // because elements may have been counted without being in the set.
    const AGGREGATESET* set = getGroundSet();
    return (!set || set->empty()) && lowerBound == INT32_MIN && upperBound == INT32_MIN;
}

// ---------------------------------------------------------------- AGGREGATEATOM

AGGREGATEATOM::AGGREGATEATOM(const AGGREGATEATOM& other)
    : function(other.function ? other.function->newAggregateFunction() : nullptr),
      functionIndex(other.functionIndex), lowerGuard(other.lowerGuard), lowerInclusive(other.lowerInclusive),
      upperGuard(other.upperGuard), upperInclusive(other.upperInclusive), assignment(other.assignment),
      upperGuardWritten(other.upperGuardWritten)
{}

AGGREGATEATOM& AGGREGATEATOM::operator=(const AGGREGATEATOM& other)
{
    if (this != &other) {
        // The clone is made before any member changes, so an exception thrown while cloning leaves
        // this atom as it was.
        AGGREGATEATOM copy(other);
        function = std::move(copy.function);
        functionIndex = copy.functionIndex;
        lowerGuard = copy.lowerGuard;
        lowerInclusive = copy.lowerInclusive;
        upperGuard = copy.upperGuard;
        upperInclusive = copy.upperInclusive;
        assignment = copy.assignment;
        upperGuardWritten = copy.upperGuardWritten;
    }
    return *this;
}

namespace {

// One guard of an aggregate instance: the guard's value under the
// substitution, made inclusive (a strict guard moves by one towards the
// inside: +1 for the lower guard, -1 for the upper).  A guard that stays
// unbound, or whose value is not an integer, keeps its form, and so does a
// strict one that would leave the 32-bit integers (> 2147483647 is no
// >= 2147483648).
void instantiateGuard(TERM& guard, bool& inclusive, int towardsInside, const TERM* substitution)
{
    TERM value = guard;
    if (guard.isVariable()) {
        // A variable guard indexes the substitution by its number, so the substitution must not be
        // null and must be large enough to cover it.
        value = substitution[guard.payload];
        // An unbound guard keeps its strictness too, so a later instantiation can still make the
        // move by one.
        if (value.isNull())
            return;
    }
    if (inclusive) {
        guard = value;
        return;
    }
    if (!value.isInteger()) {
        guard = value;
        return;
    }
    // Computed in 64 bits so that the range test sees the real result. A strict lower guard X with
    // X = 3 gives 4 and becomes inclusive; a strict upper one gives 2.
    const int64_t moved = int64_t(value.getInteger()) + towardsInside;
    if (moved < INT32_MIN || moved > INT32_MAX) {
        guard = value;
        return;
    }
    guard = TERM::integer(int(moved));
    inclusive = true;
}

} // namespace

// functionIndex restarts at 0 because the instance owns its function and is not interned yet;
// getFunction ignores the index while `function` is set. The source is read through getFunction,
// so an interned source can be instantiated as well.
AGGREGATEATOM::AGGREGATEATOM(const AGGREGATEATOM& other, const TERM* substitution)
    : functionIndex(0), lowerGuard(other.lowerGuard), lowerInclusive(other.lowerInclusive),
      upperGuard(other.upperGuard), upperInclusive(other.upperInclusive), assignment(other.assignment),
      upperGuardWritten(other.upperGuardWritten)
{
    instantiateGuard(lowerGuard, lowerInclusive, +1, substitution);
    instantiateGuard(upperGuard, upperInclusive, -1, substitution);
    if (const AGGREGATEFUNCTION* source = other.getFunction())
        function.reset(source->newAggregateFunction(substitution));
}

AGGREGATEFUNCTION* AGGREGATEATOM::getFunction() const
{
    if (function)
        return function.get();
    return functionIndex < aggregateFunctionByIndex.size() ? aggregateFunctionByIndex[functionIndex]
                                                           : nullptr;
}

// Looks at the guards and the atoms of the conjunction. The aggregated variables and the ground
// set do not count, so an aggregate with an empty conjunction is ground once its guards are.
bool AGGREGATEATOM::isGround() const
{
    if (!lowerGuard.isGround() || !upperGuard.isGround())
        return false;
    if (const AGGREGATEFUNCTION* f = getFunction())
        for (const TLITERAL<ATOM>& literal : f->conjunction)
            if (!literal.getAtom().isGround())
                return false;
    return true;
}

// ---------------------------------------------------------------- order and hash

// Aggregate atoms of one predicate compare by their guards, then by what
// they aggregate: the conjunction's variables and first atom, then the
// ground set and what the true elements left in the function.  Where two
// aggregates differ in a way that has no natural direction (one conjunction
// empty, different variable lists, different bounds) the tie is broken
// deterministically, so
// that the order is a strict weak ordering and never says "greater" both ways.
int compareAggregateAtoms(const AGGREGATEATOM* a, const AGGREGATEATOM* b)
{
    if (a == nullptr || b == nullptr)
        return a == b ? 0 : a == nullptr ? -1 : 1;
    if (a->lowerInclusive != b->lowerInclusive)
        return a->lowerInclusive ? 1 : -1;
    if (int c = compare(a->lowerGuard, b->lowerGuard))
        return c;
    if (a->upperInclusive != b->upperInclusive)
        return a->upperInclusive ? 1 : -1;
    if (int c = compare(a->upperGuard, b->upperGuard))
        return c;
    // (a written guard of 2147483647 before none at all)
    if (a->hasUpperGuard() != b->hasUpperGuard())
        return a->hasUpperGuard() ? -1 : 1;
    if (a->assignment != b->assignment)
        return a->assignment ? 1 : -1;

    const AGGREGATEFUNCTION* fa = a->getFunction();
    const AGGREGATEFUNCTION* fb = b->getFunction();
    if (fa == nullptr || fb == nullptr)
        return fa == fb ? 0 : fa == nullptr ? -1 : 1;

    if (fa->conjunction.empty() != fb->conjunction.empty())
        return fa->conjunction.empty() ? -1 : 1;
    if (!fa->conjunction.empty()) {
        // Lengths are compared first, so the loop below can index both lists with one counter.
        if (fa->variables.size() != fb->variables.size())
            return fa->variables.size() < fb->variables.size() ? -1 : 1;
        for (size_t i = 0; i < fa->variables.size(); ++i)
            if (int c = compare(fa->variables[i], fb->variables[i]))
                return c;
        if (int c = compare(fa->conjunction[0].getAtom(), fb->conjunction[0].getAtom()))
            return c;
    }

    const AGGREGATESET* sa = fa->getGroundSet();
    const AGGREGATESET* sb = fb->getGroundSet();
    if ((sa == nullptr) != (sb == nullptr))
        return sa ? 1 : -1;
    if (sa) {
        // Equal sizes let the loop below advance both iterators while testing only one for the
        // end.
        if (sa->size() != sb->size())
            return sa->size() < sb->size() ? -1 : 1;
        for (auto x = sa->begin(), y = sb->begin(); x != sa->end(); ++x, ++y) {
            if (int c = compare(x->first, y->first))
                return c;
            // Here the higher atom index sorts first. Widening to 64 bits keeps the difference of
            // two unsigned indexes from wrapping.
            if (x->second != y->second)
                return sign(int64_t(y->second.getIndex()) - int64_t(x->second.getIndex()));
        }
    }
    return compareGroundingState(*fa, *fb);
}

// Separates aggregates that agree in guards, conjunction and set but were left in different states
// by their true elements. The switch reads the kind of `a` alone, so both functions are expected
// to be of one kind.
int compareGroundingState(const AGGREGATEFUNCTION& a, const AGGREGATEFUNCTION& b)
{
    if (int c = sign(a.lowerBound - b.lowerBound))
        return c;
    if (int c = sign(a.upperBound - b.upperBound))
        return c;
    switch (a.kind) {
    case AGGREGATE_MIN:
        // (a true element of 2147483647 leaves minTrue as none does)
        if (a.mayBecomeEmpty() != b.mayBecomeEmpty())
            return a.mayBecomeEmpty() ? 1 : -1;
        // The difference is taken in 64 bits, since INT32_MIN and INT32_MAX both occur here as
        // markers and their difference does not fit in 32.
        if (int c = sign(int64_t(a.getMinTrue()) - b.getMinTrue()))
            return c;
        return sign(int64_t(a.getMinUndef()) - b.getMinUndef());
    case AGGREGATE_MAX:
        if (int c = sign(int64_t(a.getMaxTrue()) - b.getMaxTrue()))
            return c;
        return sign(int64_t(a.getMaxUndef()) - b.getMaxUndef());
    case AGGREGATE_TIMES: {
        auto* x = dynamic_cast<const TIMESFUNCTION*>(&a);
        auto* y = dynamic_cast<const TIMESFUNCTION*>(&b);
        return x && y ? sign(x->product - y->product) : 0;
    }
    default:
        return 0;
    }
}

// (An aggregate without an upper guard hashes as one whose upper guard is
// 2147483647; the order tells them apart.)
uint64_t hashAggregateAtom(uint32_t predicate, const AGGREGATEATOM* a)
{
    using ostrel_hash::combine;
    auto word = [](TERM t) { return uint64_t(uint32_t(t.kind)) << 32 | t.payload; };
    uint64_t h = combine(0xa66e6a7eULL, predicate);
    if (a == nullptr)
        return ostrel_hash::mix(h);
    // What is hashed from here on is also compared by compareAggregateAtoms, so atoms that compare
    // equal hash equal. Anything added to the hash must be added to the order as well.
    h = combine(h, word(a->lowerGuard));
    h = combine(h, word(a->upperGuard));
    h = combine(h, uint64_t(a->lowerInclusive) | uint64_t(a->upperInclusive) << 1 |
                       uint64_t(a->assignment) << 2);
    if (const AGGREGATEFUNCTION* f = a->getFunction()) {
        h = combine(h, f->conjunction.empty());
        if (!f->conjunction.empty()) {
            for (TERM v : f->variables)
                h = combine(h, word(v));
            h = combine(h, ATOM_hasher()(f->conjunction[0].getAtom()));
        }
        // The set is hashed by content, not by setIndex, so an owned set and an equal interned one
        // give the same hash.
        if (const AGGREGATESET* set = f->getGroundSet()) {
            h = combine(h, set->size() + 1);
            for (const auto& [term, atom] : *set)
                h = combine(combine(h, word(term)), atom.getIndex());
        }
        // The upper bound and the fields of #min, #max and #times are left out; atoms that differ
        // just there collide and are told apart by the comparison.
        h = combine(h, uint64_t(f->lowerBound));
    }
    return ostrel_hash::mix(h);
}

// ---------------------------------------------------------------- interning

uint64_t AGGREGATESET_hasher::operator()(const AGGREGATESET& set) const
{
    uint64_t h = set.size();
    for (const auto& [term, atom] : set)
        h = ostrel_hash::combine(ostrel_hash::combine(h, uint64_t(uint32_t(term.kind)) << 32 | term.payload),
                                 atom.getIndex());
    return ostrel_hash::mix(h);
}

std::pair<uint32_t, bool> internAggregateSet(const AGGREGATESET& set)
{
    // The next free index is offered with the set. If an equal set is already stored, emplace
    // changes nothing and the old index comes back with false.
    auto [it, inserted] = aggregateSetTable.emplace(set, uint32_t(aggregateSetByIndex.size()));
    if (inserted)
        aggregateSetByIndex.push_back(&it->first); // map nodes never move
    return {it->second, inserted};
}

std::pair<uint32_t, bool> internAggregateFunction(const AGGREGATEFUNCTION& function)
{
    // The key is a clone, so the table does not depend on the lifetime of the caller's function.
    // When an equal function is found, the clone is destroyed on return.
    AGGREGATEFUNCTIONPTR key{std::unique_ptr<AGGREGATEFUNCTION>(function.newAggregateFunction())};
    if (!key.function)
        internal_error("aggregate function kind");
    auto found = aggregateFunctionTable.find(key);
    if (found != aggregateFunctionTable.end())
        return {found->second, false};
    // The pointer is taken before the key is moved into the table. Moving a unique_ptr does not
    // move the object, so the pointer stays valid.
    AGGREGATEFUNCTION* stored = key.function.get();
    // The index is the size before the push below, so it is the position at which the function is
    // stored.
    uint32_t index = uint32_t(aggregateFunctionByIndex.size());
    aggregateFunctionTable.emplace(std::move(key), index);
    aggregateFunctionByIndex.push_back(stored);
    groundAggregateCount = uint32_t(aggregateFunctionByIndex.size());
    return {index, true};
}
