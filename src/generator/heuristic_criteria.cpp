// The comparison criteria of the lookahead heuristic.
//
// A lookahead assumes a literal, propagates, and counts what happened: how
// many must-be-true atoms became true and how many atoms became
// must-be-true, with the same for atoms that only two or three rules can
// still support, rules satisfied, rules left with a decided head or body,
// atoms decided, and the same inside head cycles (PropagationCounts).  A criterion turns two such records into a signed preference;
// for a candidate whose two sides were both looked ahead, a combination
// first joins the two records (their sum by default), so that a literal
// whose both sides do much is preferred.  The first criterion of the list
// that separates two candidates decides.
//
// All arithmetic on counters is 32-bit with wrap-around, done on unsigned
// values so that overflow is defined.
#include "generator/heuristic_criteria.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <iterator>

#include "representation/search_interpretation.h"

HeuristicCounters::HeuristicCounters(const COST& zeroCost)
{
    if (zeroCost.levelCount() != 0) {
        lookaheadCost = std::make_unique<COST>(zeroCost);
        satisfiedWeight = std::make_unique<COST>(zeroCost);
    }
}

HeuristicCounters::HeuristicCounters(const HeuristicCounters& o)
{
    *this = o;
}

namespace {
void copyCost(std::unique_ptr<COST>& to, const std::unique_ptr<COST>& from)
{
    if (!from)
        to.reset();
    else if (to)
        to->weights.assign(from->weights.begin(), from->weights.end());
    else
        to = std::make_unique<COST>(*from);
}
} // namespace

void HeuristicCounters::copyCosts(const HeuristicCounters& o)
{
    if (this == &o)
        return;
    copyCost(lookaheadCost, o.lookaheadCost);
    copyCost(satisfiedWeight, o.satisfiedWeight);
}

HeuristicCounters HeuristicCounters::operator*(int n) const
{
    HeuristicCounters r(*this);
    for (auto field : propagationCountFields)
        r.*field = static_cast<int>(static_cast<std::uint32_t>(r.*field) * static_cast<std::uint32_t>(n));
    for (COST* c : {r.lookaheadCost.get(), r.satisfiedWeight.get()})
        if (c)
            for (auto& w : c->weights)
                w *= static_cast<std::uint32_t>(n);
    return r;
}

void HeuristicCounters::resetCosts()
{
    if (lookaheadCost)
        std::fill(lookaheadCost->weights.begin(), lookaheadCost->weights.end(), 0u);
    if (satisfiedWeight)
        std::fill(satisfiedWeight->weights.begin(), satisfiedWeight->weights.end(), 0u);
}

namespace {

using U = std::uint32_t;

int wrap(U v)
{
    return static_cast<int>(v);
}
int add(int a, int b)
{
    return wrap(U(a) + U(b));
}
int sub(int a, int b)
{
    return wrap(U(a) - U(b));
}
int mul(int a, int b)
{
    return wrap(U(a) * U(b));
}
int neg(int a)
{
    return wrap(0u - U(a));
}

int D0(const HeuristicCounters& r)
{
    return sub(r.mustBeTrueMadeTrue, r.madeMustBeTrue);
}
int D1(const HeuristicCounters& r)
{
    return sub(r.mustBeTrueMadeTrueWithTwoSupports, r.madeMustBeTrueWithTwoSupports);
}
int D2(const HeuristicCounters& r)
{
    return sub(r.mustBeTrueMadeTrueWithThreeSupports, r.madeMustBeTrueWithThreeSupports);
}
int D7(const HeuristicCounters& r)
{
    return sub(r.satisfiedWithSideDecided, r.unsatisfiedWithSideDecided);
}
// Criterion 1000 + i orders as criterion i the other way round, 2000 + i
// as i again, and so on: the value of criterion i % 1000, negated once per
// full thousand.  Computed directly, so that a large number costs nothing.
int negatedPerThousand(CriterionNumber i, int value)
{
    return (i / 1000) % 2 == 1 ? neg(value) : value;
}

// Whether i below 1000 names a criterion: 0 to 16, 21, 29 to 31, 33, 34
// and 37, for records and for candidates alike.  A number of 1000 or more
// is tested by its remainder before that is compared, so that an invalid
// one is reported as given, not as the remainder.
bool namesCriterion(unsigned i)
{
    constexpr std::uint64_t named = 0x1FFFFull | 1ull << 21 | 7ull << 29 | 3ull << 33 | 1ull << 37;
    return i < 64 && ((named >> i) & 1) != 0;
}

// (k10 * 1000) / (k11 + 1), unsigned.
int R(const HeuristicCounters& r)
{
    U divisor = U(r.headCycleAtomsMadeTrue) + 1u;
    return divisor == 0 ? 0 : wrap(U(r.headCycleRulesSatisfiedByHead) * 1000u / divisor);
}

// The criteria of the default list (D0, D1, D2, 9, 10, 11, 15, 37): the
// comparison in v, or false for any other criterion.  Inlined where records
// are compared criterion after criterion.
inline __attribute__((always_inline)) bool
compareUsualCriterion(CriterionNumber i, const HeuristicCounters& a, const HeuristicCounters& b, int& v)
{
    switch (i) {
    case 0:
        v = sub(D0(a), D0(b));
        return true;
    case 2:
        v = sub(D1(a), D1(b));
        return true;
    case 4:
        v = sub(D2(a), D2(b));
        return true;
    case 9:
        v = sub(a.mustBeTrueMadeTrue, b.mustBeTrueMadeTrue);
        return true;
    case 10:
        v = sub(a.mustBeTrueMadeTrueWithTwoSupports, b.mustBeTrueMadeTrueWithTwoSupports);
        return true;
    case 11:
        v = sub(a.mustBeTrueMadeTrueWithThreeSupports, b.mustBeTrueMadeTrueWithThreeSupports);
        return true;
    case 15:
        v = sub(a.satisfiedWithSideDecided, b.satisfiedWithSideDecided);
        return true;
    case 37:
        v = sub(R(a), R(b));
        return true;
    default:
        return false;
    }
}
int weighted(int w0, int d0, int w1, int d1, int w2, int d2)
{
    return add(add(mul(w0, d0), mul(w1, d1)), mul(w2, d2));
}

// Cost records compared from the highest level down; 0 when either is
// missing or empty.
int compareCosts(const std::unique_ptr<COST>& a, const std::unique_ptr<COST>& b)
{
    if (!a || !b || a->slotCount() == 0 || b->slotCount() == 0)
        return 0;
    return compareCost(*a, *b);
}

const HeuristicCounters& zeroRecord()
{
    static const HeuristicCounters zero;
    return zero;
}

const HeuristicCounters& complementOf(const HeuristicItem& x)
{
    return x.complement ? *x.complement : zeroRecord();
}

const HeuristicCounters& complementOf(const CandidateView& x)
{
    return x.complement ? *x.complement : zeroRecord();
}

// Applies f to each counter and each cost level of a and b, giving a new
// record; cost records exist when the first record has them.
template <class IntF, class CostF>
HeuristicCounters fieldwise(const HeuristicCounters& a, const HeuristicCounters& b, IntF f, CostF g)
{
    HeuristicCounters r;
    for (auto field : propagationCountFields)
        r.*field = f(a.*field, b.*field);
    auto costs = [&](const std::unique_ptr<COST>& x, const std::unique_ptr<COST>& y,
                     std::unique_ptr<COST>& out) {
        if (!x)
            return;
        out = std::make_unique<COST>(*x);
        for (std::size_t l = 0; l < out->weights.size(); ++l) {
            U other = (y && l < y->weights.size()) ? y->weights[l] : 0u;
            out->weights[l] = g(x->weights[l], other);
        }
    };
    costs(a.lookaheadCost, b.lookaheadCost, r.lookaheadCost);
    costs(a.satisfiedWeight, b.satisfiedWeight, r.satisfiedWeight);
    return r;
}

// One counter of the record combinations 0 to 4 (which join field by field).
inline int combineField(unsigned c, int a, int b)
{
    switch (c) {
    case 0:
        return add(a, b);
    case 1:
        return mul(a, b);
    case 2:
        return add(add(a, b), mul(1024, mul(a, b)));
    case 3:
        return mul(add(a, 1), add(b, 1));
    default:
        return add(mul(2, a), b);
    }
}

// The two sides of a candidate joined under combination c.
inline int combineSides(unsigned c, int p, int q)
{
    switch (c) {
    case 0:
        return add(p, q);
    case 1:
        return mul(p, q);
    case 2:
        if (p >= 0 && q >= 0)
            return add(add(p, q), mul(1024, mul(p, q)));
        if (add(p, q) >= 0)
            return sub(add(p, q), mul(1024, mul(p, q)));
        return add(p, q);
    case 3:
        return mul(add(p, 1), add(q, 1));
    case 4:
        return add(mul(2, p), q);
    case 5:
        return std::min(p, q);
    case 6:
        return std::max(p, q);
    case 7:
        return add(mul(2, std::max(p, q)), mul(3, std::min(p, q)));
    case 8:
        return add(mul(3, std::max(p, q)), mul(4, std::min(p, q)));
    default:
        return 0;
    }
}

} // namespace

int GreaterEqualHeuristic::compareByIndex(CriterionNumber i, const HeuristicCounters& a,
                                          const HeuristicCounters& b) const
{
    if (i >= 1000) {
        const auto remainder = static_cast<unsigned>(i % 1000);
        if (!namesCriterion(remainder))
            return invalidCriterion(i);
        return negatedPerThousand(i, compareByIndex(remainder, a, b));
    }
    if (int v; compareUsualCriterion(i, a, b, v))
        return v;
    switch (i) {
    case 1:
        return ((a.mustBeTrueMadeTrue == 0) != (b.mustBeTrueMadeTrue == 0)) ? 0 : compareByIndex(0, a, b);
    case 3:
        return ((a.mustBeTrueMadeTrue == 0) != (b.mustBeTrueMadeTrue == 0)) ? 0 : compareByIndex(2, a, b);
    case 5:
        return ((a.mustBeTrueMadeTrue == 0) != (b.mustBeTrueMadeTrue == 0)) ? 0 : compareByIndex(4, a, b);
    case 6:
        return sub(a.clausesSatisfied, b.clausesSatisfied);
    case 7:
        return neg(compareCosts(a.lookaheadCost, b.lookaheadCost));
    case 8:
        return compareCosts(a.satisfiedWeight, b.satisfiedWeight);
    case 12:
        for (unsigned j : {0u, 2u, 4u, 15u, 7u, 8u, 9u, 10u, 11u})
            if (int v = compareByIndex(j, a, b); v != 0)
                return v;
        return 1;
    case 13:
        return (a.mustBeTrueMadeTrue != 0 ? 1 : 0) - (b.mustBeTrueMadeTrue != 0 ? 1 : 0);
    case 14:
        return sub(weighted(1, D0(b), 2, D1(b), 1, D2(b)), weighted(1, D0(a), 2, D1(a), 1, D2(a)));
    case 16:
        return sub(D7(a), D7(b));
    case 21:
        return sub(a.atomsDecided, b.atomsDecided);
    case 29:
        return sub(weighted(1, D0(a), -24, D1(a), -4, D2(a)), weighted(1, D0(b), -24, D1(b), -4, D2(b)));
    case 30:
        return sub(weighted(1, D0(a), -8, D1(a), -2, D2(a)), weighted(1, D0(b), -8, D1(b), -2, D2(b)));
    case 31:
        return sub(weighted(1, D0(a), -3, D1(a), -1, D2(a)), weighted(1, D0(b), -3, D1(b), -1, D2(b)));
    case 33:
        return sub(weighted(4, D0(a), -5, D1(a), -2, D2(a)), weighted(4, D0(b), -5, D1(b), -2, D2(b)));
    case 34:
        return sub(weighted(9, D0(a), -7, D1(a), -3, D2(a)), weighted(9, D0(b), -7, D1(b), -3, D2(b)));
    default:
        return invalidCriterion(i);
    }
}

int GreaterEqualHeuristic::invalidCriterion(CriterionNumber i) const
{
    if (!invalid.seen && !invalid.quiet)
        std::cerr << i << ": Invalid heuristic comparison index." << std::endl;
    invalid.seen = true;
    return 0;
}

int GreaterEqualHeuristic::CombineHeuristics(unsigned c, int p, int q) const
{
    return combineSides(c, p, q);
}

HeuristicCounters GreaterEqualHeuristic::CombineHeuristics(unsigned c, const HeuristicItem& x) const
{
    return combine(c, x.counters, complementOf(x));
}

HeuristicCounters GreaterEqualHeuristic::combine(unsigned c, const HeuristicCounters& L,
                                                 const HeuristicCounters& C) const
{
    switch (c) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 4:
        return fieldwise(
            L, C, [c](int a, int b) { return combineField(c, a, b); },
            [c](U a, U b) { return U(combineField(c, int(a), int(b))); });
    case 5:
        return compareRecords(C, L) < 0 ? C : L;
    case 6:
        return compareRecords(C, L) >= 0 ? C : L;
    case 7:
    case 8: {
        const bool complementBetter = compareRecords(C, L) >= 0;
        const HeuristicCounters& better = complementBetter ? C : L;
        const HeuristicCounters& worse = complementBetter ? L : C;
        const int wb = c == 7 ? 2 : 3, ww = c == 7 ? 3 : 4;
        return fieldwise(
            better, worse, [&](int a, int b) { return add(mul(wb, a), mul(ww, b)); },
            [&](U a, U b) { return U(wb) * a + U(ww) * b; });
    }
    default:
        return HeuristicCounters();
    }
}

bool GreaterEqualHeuristic::exactlyOneHCHasNoMBTEliminated(unsigned c, const HeuristicItem& x,
                                                           const HeuristicItem& y) const
{
    HeuristicCounters X = CombineHeuristics(c, x), Y = CombineHeuristics(c, y);
    return (X.mustBeTrueMadeTrue != 0) != (Y.mustBeTrueMadeTrue != 0);
}

int GreaterEqualHeuristic::compareByIndex(CriterionNumber i, unsigned c, const HeuristicItem& x,
                                          const HeuristicItem& y) const
{
    return compareSides(i, c, x.counters, complementOf(x), y.counters, complementOf(y));
}

int GreaterEqualHeuristic::compareSides(CriterionNumber i, unsigned c, const HeuristicCounters& xl,
                                        const HeuristicCounters& xc, const HeuristicCounters& yl,
                                        const HeuristicCounters& yc) const
{
    if (i >= 1000) {
        const auto remainder = static_cast<unsigned>(i % 1000);
        if (!namesCriterion(remainder))
            return invalidCriterion(i);
        return negatedPerThousand(i, compareSides(remainder, c, xl, xc, yl, yc));
    }
    // One value per candidate: the difference of the two values.
    if (i != 7 && i != 8 && keyed(i, c))
        return sub(itemKey(i, c, xl, xc), itemKey(i, c, yl, yc));
    switch (i) {
    case 1:
    case 3:
    case 5: {
        const HeuristicCounters X = combine(c, xl, xc), Y = combine(c, yl, yc);
        return (X.mustBeTrueMadeTrue != 0) != (Y.mustBeTrueMadeTrue != 0)
                   ? 0
                   : compareSides(i - 1, c, xl, xc, yl, yc);
    }
    case 6:
    case 9:
    case 10:
    case 11:
    case 15:
    case 21:
        return compareByIndex(i, combine(c, xl, xc), combine(c, yl, yc));
    case 7:
    case 8:
        if (c <= 4) {
            // The joined cost records compared level by level from the top,
            // without building them.
            auto pick = [i](const HeuristicCounters& r) -> const COST* {
                return (i == 7 ? r.lookaheadCost : r.satisfiedWeight).get();
            };
            const COST *xL = pick(xl), *xR = pick(xc), *yL = pick(yl), *yR = pick(yc);
            if (!xL || !yL || xL->slotCount() == 0 || yL->slotCount() == 0)
                return 0;
            const std::size_t n = std::min(xL->weights.size(), yL->weights.size());
            for (std::size_t l = n; l-- > 0;) {
                const U a = U(combineField(c, int(xL->weights[l]),
                                           int(xR && l < xR->weights.size() ? xR->weights[l] : 0)));
                const U b = U(combineField(c, int(yL->weights[l]),
                                           int(yR && l < yR->weights.size() ? yR->weights[l] : 0)));
                if (a != b)
                    return (i == 7) == (a < b) ? 1 : -1;
            }
            return 0;
        }
        return compareByIndex(i, combine(c, xl, xc), combine(c, yl, yc));
    case 12:
    case 13:
        return compareByIndex(i, combine(c, xl, xc), combine(c, yl, yc));
    default:
        return invalidCriterion(i);
    }
}

int GreaterEqualHeuristic::compareRecords(const HeuristicCounters& a, const HeuristicCounters& b) const
{
    // The criteria of the default list are compared here, without a call
    // each; the others as compareByIndex compares them.
    for (const CriterionNumber i : criteria) {
        int v;
        if (!compareUsualCriterion(i, a, b, v))
            v = compareByIndex(i, a, b);
        if (v != 0)
            return v;
    }
    return 0;
}

int GreaterEqualHeuristic::compareItems(const HeuristicItem& x, const HeuristicItem& y) const
{
    for (std::size_t j = 0; j < criteria.size(); ++j) {
        unsigned c = j < combinations.size() ? combinations[j] : 0;
        if (int v = compareByIndex(criteria[j], c, x, y); v != 0)
            return v;
    }
    return 0;
}

namespace {
// Criteria 0, 2, 4, 16 and 37 join one value of the two records of a
// candidate; 14 and 29 to 34 weigh three joined values; the single-counter
// criteria join one counter field by field (combinations 0 to 4).
bool joinsOneValue(unsigned b)
{
    return b == 0 || b == 2 || b == 4 || b == 16 || b == 37;
}
bool weighsJoinedValues(unsigned b)
{
    return b == 14 || b == 29 || b == 30 || b == 31 || b == 33 || b == 34;
}
bool singleCounter(unsigned b)
{
    return b == 6 || b == 9 || b == 10 || b == 11 || b == 15 || b == 21;
}
} // namespace

bool GreaterEqualHeuristic::keyed(CriterionNumber i, unsigned c)
{
    const auto b = static_cast<unsigned>(i % 1000);
    return joinsOneValue(b) || weighsJoinedValues(b) || (singleCounter(b) && c <= 4);
}

// The value of one candidate under keyed criterion i: compareByIndex takes
// the difference of two candidates' values, and the cache keeps them.
int GreaterEqualHeuristic::itemKey(CriterionNumber i, unsigned c, const HeuristicItem& x) const
{
    return itemKey(i, c, x.counters, complementOf(x));
}

namespace {
// The value of keyed criterion i under combination c of a candidate with
// records L and C (inlined into the loops that compute many).
inline __attribute__((always_inline)) int keyedValue(CriterionNumber i, unsigned c,
                                                     const HeuristicCounters& L, const HeuristicCounters& C)
{
    const auto b = static_cast<unsigned>(i % 1000);
    auto weighedJoined = [&](int w0, int w1, int w2) {
        return weighted(w0, combineSides(c, D0(L), D0(C)), w1, combineSides(c, D1(L), D1(C)), w2,
                        combineSides(c, D2(L), D2(C)));
    };
    switch (b) {
    case 0:
        return combineSides(c, D0(L), D0(C));
    case 2:
        return combineSides(c, D1(L), D1(C));
    case 4:
        return combineSides(c, D2(L), D2(C));
    case 16:
        return combineSides(c, D7(L), D7(C));
    case 37:
        return combineSides(c, R(L), R(C));
    case 14:
        return weighedJoined(1, 2, 1);
    case 29:
        return weighedJoined(1, 24, 4);
    case 30:
        return weighedJoined(1, 8, 2);
    case 31:
        return weighedJoined(1, 3, 1);
    case 33:
        return weighedJoined(4, 5, 2);
    case 34:
        return weighedJoined(9, 7, 3);
    default: {
        using P = PropagationCounts;
        int P::*const field = b == 9    ? &P::mustBeTrueMadeTrue
                              : b == 10 ? &P::mustBeTrueMadeTrueWithTwoSupports
                              : b == 11 ? &P::mustBeTrueMadeTrueWithThreeSupports
                              : b == 15 ? &P::satisfiedWithSideDecided
                              : b == 21 ? &P::atomsDecided
                                        : &P::clausesSatisfied;
        return combineField(c, L.*field, C.*field);
    }
    }
}
} // namespace

int GreaterEqualHeuristic::itemKey(CriterionNumber i, unsigned c, const HeuristicCounters& L,
                                   const HeuristicCounters& C) const
{
    return keyedValue(i, c, L, C);
}

namespace {
// How itemKeys computes the value of keyed criterion i under combination
// c: a criterion that joins one value of each record by combination 0 adds
// the two values.
KeyedOrder::Value summedValue(CriterionNumber i, unsigned c)
{
    using V = KeyedOrder::Value;
    if (c != 0)
        return V::ByCriterion;
    switch (i % 1000) {
    case 0:
        return V::MustBeTrueBalance;
    case 2:
        return V::MustBeTrueBalanceTwoSupports;
    case 4:
        return V::MustBeTrueBalanceThreeSupports;
    case 16:
        return V::SideDecidedBalance;
    case 37:
        return V::HeadCycleRatio;
    case 9:
        return V::MustBeTrueMadeTrue;
    case 10:
        return V::MustBeTrueMadeTrueWithTwoSupports;
    case 11:
        return V::MustBeTrueMadeTrueWithThreeSupports;
    case 15:
        return V::SatisfiedWithSideDecided;
    case 21:
        return V::AtomsDecided;
    case 6:
        return V::ClausesSatisfied;
    default:
        return V::ByCriterion;
    }
}

// Whether the order lays out the values of the default list (no cost
// records).
bool usualLayout(const KeyedOrder& order)
{
    using V = KeyedOrder::Value;
    static constexpr V usual[] = {V::MustBeTrueBalance,
                                  V::MustBeTrueBalanceTwoSupports,
                                  V::MustBeTrueBalanceThreeSupports,
                                  V::SatisfiedWithSideDecided,
                                  V::HeadCycleRatio,
                                  V::MustBeTrueMadeTrue,
                                  V::MustBeTrueMadeTrueWithTwoSupports,
                                  V::MustBeTrueMadeTrueWithThreeSupports};
    if (order.count != std::size(usual))
        return false;
    for (unsigned k = 0; k < order.count; ++k)
        if (order.value[k] != usual[k] || order.reversed[k])
            return false;
    return true;
}

} // namespace

std::uint32_t GreaterEqualHeuristic::keyedCriteria() const
{
    std::uint32_t mask = 0;
    for (std::size_t j = 0; j < criteria.size() && j < HeuristicItem::maxKeys; ++j)
        if (keyed(criteria[j], j < combinations.size() ? combinations[j] : 0))
            mask |= std::uint32_t{1} << j;
    return mask;
}

KeyedOrder GreaterEqualHeuristic::keyedOrder(std::uint32_t costSlots) const
{
    KeyedOrder order;
    if (criteria.size() > HeuristicItem::maxKeys)
        return order;
    for (std::size_t j = 0; j < criteria.size(); ++j) {
        const unsigned c = j < combinations.size() ? combinations[j] : 0;
        const auto b = static_cast<unsigned>(criteria[j] % 1000);
        if (keyed(criteria[j], c)) {
            // The cost criteria's values per level can fill the room before
            // the list ends: the order is then left incomplete, and the
            // candidates are compared from their records.
            if (order.count == HeuristicItem::maxKeys)
                return order;
            order.position[order.count] = static_cast<std::uint8_t>(j);
            order.reversed[order.count] = (criteria[j] / 1000) % 2 == 1;
            order.value[order.count] = summedValue(criteria[j], c);
            ++order.count;
        } else if ((b == 7 || b == 8) && costSlots != 0 && c <= 4 &&
                   order.count + costSlots <= HeuristicItem::maxKeys) {
            // The levels compared from the highest down, each a value.
            for (std::uint32_t slot = costSlots; slot-- > 0;) {
                order.position[order.count] = static_cast<std::uint8_t>(j);
                order.reversed[order.count] = (criteria[j] / 1000) % 2 == 1;
                order.value[order.count] = b == 7 ? KeyedOrder::Value::LookaheadCostAtLevel
                                                  : KeyedOrder::Value::SatisfiedWeightAtLevel;
                order.costSlot[order.count] = static_cast<std::uint8_t>(slot);
                order.ordered |= std::uint32_t{1} << order.count;
                ++order.count;
            }
        } else if (!((b == 7 || b == 8) && costSlots == 0)) {
            // Without cost records criteria 7 and 8 give 0 under every
            // combination; any other criterion needs the records.
            return order;
        }
    }
    order.complete = true;
    order.usual = usualLayout(order);
    return order;
}

void GreaterEqualHeuristic::itemKeys(const KeyedOrder& order, const HeuristicCounters& L,
                                     const HeuristicCounters& C, KeyedOrder::Keys& out,
                                     const COST* base) const
{
    using V = KeyedOrder::Value;
    if (order.usual) {
        out[0] = add(D0(L), D0(C));
        out[1] = add(D1(L), D1(C));
        out[2] = add(D2(L), D2(C));
        out[3] = add(L.satisfiedWithSideDecided, C.satisfiedWithSideDecided);
        out[4] = add(R(L), R(C));
        out[5] = add(L.mustBeTrueMadeTrue, C.mustBeTrueMadeTrue);
        out[6] = add(L.mustBeTrueMadeTrueWithTwoSupports, C.mustBeTrueMadeTrueWithTwoSupports);
        out[7] = add(L.mustBeTrueMadeTrueWithThreeSupports, C.mustBeTrueMadeTrueWithThreeSupports);
#ifdef OSTREL_CHECKED
        KeyedOrder general = order;
        general.usual = false;
        KeyedOrder::Keys values{};
        itemKeys(general, L, C, values);
        if (KeyedOrder::compare(values, out, order.count) != 0) {
            std::fprintf(stderr, "values of the default list differ from those computed one by one\n");
            std::abort();
        }
#endif
        return;
    }
    for (unsigned k = 0; k < order.count; ++k) {
        int v;
        switch (order.value[k]) {
        case V::MustBeTrueBalance:
            v = add(D0(L), D0(C));
            break;
        case V::MustBeTrueBalanceTwoSupports:
            v = add(D1(L), D1(C));
            break;
        case V::MustBeTrueBalanceThreeSupports:
            v = add(D2(L), D2(C));
            break;
        case V::SideDecidedBalance:
            v = add(D7(L), D7(C));
            break;
        case V::HeadCycleRatio:
            v = add(R(L), R(C));
            break;
        case V::MustBeTrueMadeTrue:
            v = add(L.mustBeTrueMadeTrue, C.mustBeTrueMadeTrue);
            break;
        case V::MustBeTrueMadeTrueWithTwoSupports:
            v = add(L.mustBeTrueMadeTrueWithTwoSupports, C.mustBeTrueMadeTrueWithTwoSupports);
            break;
        case V::MustBeTrueMadeTrueWithThreeSupports:
            v = add(L.mustBeTrueMadeTrueWithThreeSupports, C.mustBeTrueMadeTrueWithThreeSupports);
            break;
        case V::SatisfiedWithSideDecided:
            v = add(L.satisfiedWithSideDecided, C.satisfiedWithSideDecided);
            break;
        case V::AtomsDecided:
            v = add(L.atomsDecided, C.atomsDecided);
            break;
        case V::ClausesSatisfied:
            v = add(L.clausesSatisfied, C.clausesSatisfied);
            break;
        case V::LookaheadCostAtLevel:
        case V::SatisfiedWeightAtLevel:
            out[k] = costValue(order, k, L, C, order.relativeCosts ? base : nullptr);
            continue;
        default: {
            const unsigned j = order.position[k];
            v = keyedValue(criteria[j], j < combinations.size() ? combinations[j] : 0, L, C);
            break;
        }
        }
        out[k] = order.reversed[k] ? neg(v) : v;
    }
}

// The joined sums of the two records at the value's level, as criteria 7
// and 8 compare them (the sums cut to 32 bits), made greater the better:
// a lower cost is better, a greater satisfied weight is; an odd thousand
// turns the order round.  With `base`, the costs less the base's sums.
int GreaterEqualHeuristic::costValue(const KeyedOrder& order, unsigned k, const HeuristicCounters& L,
                                     const HeuristicCounters& C, const COST* base) const
{
    const bool cost = order.value[k] == KeyedOrder::Value::LookaheadCostAtLevel;
    const std::uint32_t slot = order.costSlot[k];
    const std::uint64_t less = cost && base && slot < base->weights.size() ? base->weights[slot] : 0;
    auto sum = [&](const HeuristicCounters& r) {
        const COST* c = (cost ? r.lookaheadCost : r.satisfiedWeight).get();
        return c && slot < c->weights.size() ? int(c->weights[slot] - less) : 0;
    };
    const unsigned j = order.position[k];
    const U joined = U(combineField(j < combinations.size() ? combinations[j] : 0, sum(L), sum(C)));
    const U better = cost ? ~joined : joined;
    return static_cast<int>(order.reversed[k] ? ~better : better);
}

int GreaterEqualHeuristic::compareKeyed(const CandidateView& x, const CandidateView& y,
                                        std::uint32_t keyedMask) const
{
    const HeuristicCounters &xl = *x.literal, &xc = complementOf(x);
    const HeuristicCounters &yl = *y.literal, &yc = complementOf(y);
    auto key = [&](const CandidateView& z, const HeuristicCounters& zl, const HeuristicCounters& zc,
                   std::size_t j, unsigned c) {
        if (((*z.known >> j) & 1) == 0) {
            (*z.keys)[j] = itemKey(criteria[j], c, zl, zc);
            *z.known |= std::uint32_t{1} << j;
        }
        return (*z.keys)[j];
    };
    int result = 0;
    for (std::size_t j = 0; j < criteria.size(); ++j) {
        const unsigned c = j < combinations.size() ? combinations[j] : 0;
        int v;
        if (j < HeuristicItem::maxKeys && ((keyedMask >> j) & 1) != 0) {
            v = sub(key(x, xl, xc, j, c), key(y, yl, yc, j, c));
            if (criteria[j] >= 1000)
                v = negatedPerThousand(criteria[j], v);
        } else if (const auto b = static_cast<unsigned>(criteria[j] % 1000);
                   (b == 7 || b == 8) && c <= 4 &&
                   !(b == 7 ? xl.lookaheadCost && yl.lookaheadCost
                            : xl.satisfiedWeight && yl.satisfiedWeight)) {
            // The cost criteria compare nothing without cost records.
            v = 0;
        } else {
            v = compareSides(criteria[j], c, xl, xc, yl, yc);
        }
        if (v != 0) {
            result = v;
            break;
        }
    }
#ifdef OSTREL_CHECKED
    HeuristicItem X, Y;
    X.counters = xl;
    Y.counters = yl;
    if (x.complement)
        X.complement.emplace(*x.complement);
    if (y.complement)
        Y.complement.emplace(*y.complement);
    if (result != compareItems(X, Y)) {
        std::fprintf(stderr, "keyed comparison of candidates %u and %u differs from the full one\n", x.atom,
                     y.atom);
        std::abort();
    }
#endif
    return result;
}

MixedOrder GreaterEqualHeuristic::mixedOrder() const
{
    MixedOrder order;
    for (std::size_t j = 0; j < criteria.size(); ++j) {
        const unsigned c = j < combinations.size() ? combinations[j] : 0;
        if (j < HeuristicItem::maxKeys && keyed(criteria[j], c)) {
            KeyedOrder& k = order.keys;
            k.position[k.count] = static_cast<std::uint8_t>(j);
            k.reversed[k.count] = (criteria[j] / 1000) % 2 == 1;
            k.value[k.count] = summedValue(criteria[j], c);
            ++k.count;
            if (order.runs.empty() || order.runs.back().keyed == 0)
                order.runs.emplace_back();
            ++order.runs.back().keyed;
        } else {
            MixedOrder::Run run;
            run.criterion = criteria[j];
            run.combination = c;
            order.runs.push_back(run);
        }
    }
    order.keys.usual = usualLayout(order.keys);
    return order;
}

int GreaterEqualHeuristic::compareMixed(const MixedOrder& order, const CandidateView& x,
                                        const CandidateView& y) const
{
    int result = 0;
    unsigned kept = 0; // the kept values compared so far
    for (const MixedOrder::Run& run : order.runs) {
        if (run.keyed != 0) {
            result = KeyedOrder::compareRange(*x.keys, *y.keys, kept, kept + run.keyed);
            kept += run.keyed;
        } else {
            const HeuristicCounters &xl = *x.literal, &yl = *y.literal;
            const auto b = static_cast<unsigned>(run.criterion % 1000);
            if ((b == 7 || b == 8) && run.combination <= 4 &&
                !(b == 7 ? xl.lookaheadCost && yl.lookaheadCost : xl.satisfiedWeight && yl.satisfiedWeight))
                result = 0; // the cost criteria compare nothing without cost records
            else
                result =
                    compareSides(run.criterion, run.combination, xl, complementOf(x), yl, complementOf(y));
        }
        if (result != 0)
            break;
    }
#ifdef OSTREL_CHECKED
    HeuristicItem X, Y;
    X.counters = *x.literal;
    Y.counters = *y.literal;
    if (x.complement)
        X.complement.emplace(*x.complement);
    if (y.complement)
        Y.complement.emplace(*y.complement);
    for (const CandidateView* z : {&x, &y}) {
        KeyedOrder::Keys fresh{};
        itemKeys(order.keys, *z->literal, complementOf(*z), fresh);
        for (unsigned k = 0; k < order.keys.count; ++k)
            if (fresh[k] != (*z->keys)[k]) {
                std::fprintf(stderr, "kept values of candidate %u differ from its records\n", z->atom);
                std::abort();
            }
    }
    if (result != compareItems(X, Y)) {
        std::fprintf(stderr, "comparison of candidates %u and %u by kept values differs from the full one\n",
                     x.atom, y.atom);
        std::abort();
    }
#endif
    return result;
}
