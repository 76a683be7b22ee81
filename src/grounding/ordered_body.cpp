// Body ordering: the order in which the join evaluates the literals of a
// clause body, and the semi-naive restriction of its literals to Delta.
//
// For  p(X,Z) :- q(X,Y), r(Y,Z), s(Z).  with 1000 atoms of q, 10 of r and 5 of
// s, the literals are first placed by their numbers of candidates (s, r, q).
// Under -OGo2 the order is then refined greedily: at every position the
// cheapest literal among the remaining ones is taken, where literals that are
// only tested (all arguments bound) come before literals that bind variables,
// and literals that bind variables are compared by an estimate built from the
// numbers of distinct values of their arguments.  Built-ins wait until their
// inputs are bound, aggregates until their shared variables are.
//
// In a recursive rule every positive literal over a predicate of the current
// component is a Delta candidate.  Pass k restricts the k-th candidate to the
// atoms of the previous iteration (Delta), the earlier candidates to the older
// atoms (I) and leaves the later ones on I and Delta, so that every new
// combination of atoms is met exactly once.
#include "grounding/ordered_body.h"

#include <algorithm>
#include <iostream>
#include <limits>
#include <set>

#include "representation/errors.h"

namespace grounding {

namespace {
constexpr uint32_t AGGREGATE_ESTIMATE = 0xffffffffu;
// The classes of literals that cannot be evaluated yet (see ClassifyLiteral).
constexpr int PENDING_BUILTIN_CLASS = 8;
constexpr int PENDING_AGGREGATE_CLASS = 10;
enum { TYPE_UNKNOWN = 0, TYPE_EDB = 1, TYPE_IDB = 2, TYPE_BUILTIN = 3, TYPE_AGGREGATE = 4, TYPE_QUERY = 5 };
} // namespace

void ensureStatistics(const Clause& clause, const Literal& l, PredicateStatistics& stats,
                      const GroundStore& store)
{
    if (stats.computed(l.predicate))
        return;
    std::vector<bool> counted(l.arity, false);
    const Argument* args = clause.args(l);
    for (uint32_t i = 0; i < l.arity; ++i)
        counted[i] = args[i].form != ARG_GROUND;
    stats.compute(l.predicate, counted, store);
}

OrderedBody::OrderedBody(const Clause& c, const OrderingContext& context, bool noDeltaFlag, int restrictFirst)
    : clause(c), ctx(context), noDelta(noDeltaFlag)
{
    literalCount = uint32_t(c.body.size());
    positiveCount = c.positiveCount;
    order.assign(literalCount, 0);
    deltaCandidate.assign(literalCount, 0);
    deltaModes.assign(literalCount, 0);
    positions.assign(literalCount, 0);
    sharedVariables.assign(literalCount, {});
    occurrences.assign(c.variableLimit, 0);
    firstOccurrence.assign(c.variableLimit, -1);
    const int ogo = ctx.OGo;
    const bool ogs = ctx.OGs;

    for (uint32_t i = 0; i < literalCount; ++i) {
        const Literal& l = c.body[i];
        if (l.kind == LIT_BUILTIN)
            builtinError = 1;
        if (l.kind == LIT_AGGREGATE)
            aggregateError = 1;
        // Aggregates range over complete predicates only, so they are never
        // restricted to Delta.
        if (!noDelta && !l.negated && l.kind == LIT_REGULAR && l.predicateType != TYPE_EDB &&
            !ctx.completeFlags[l.predicate]) {
            deltaCandidate[i] = 1;
            if (ogs && currentDelta < 0) {
                currentDelta = int32_t(i);
                deltaModes[i] = restrictFirst != 0 ? 1 : 2;
            } else {
                deltaModes[i] = 2;
            }
            lastDeltaCandidate = int32_t(i);
        }
        const uint32_t* occ = c.occurrences(l);
        for (uint32_t k = 0; k < l.occCount; ++k)
            ++occurrences[occ[k]];
        if (!l.negated && l.kind == LIT_REGULAR && l.arity > 0 && l.predicateType != TYPE_EDB &&
            !ctx.completeFlags[l.predicate])
            ctx.statistics->invalidate(l.predicate);
    }
    for (uint32_t v = 0; v < occurrences.size(); ++v)
        if (occurrences[v])
            maxVariable = int32_t(v);

    // Placement of the positive literals.
    std::vector<uint32_t> est(literalCount, 0);
    uint32_t frontCount = 0;
    for (uint32_t i = 0; i < positiveCount; ++i) {
        const Literal& l = c.body[i];
        uint32_t n = estimate(i);
        if (l.kind == LIT_REGULAR && n == 0) {
            empty = true;
            if (deltaModes[i] != 1 || currentDelta == lastDeltaCandidate) {
                exhausted = true;
                return;
            }
            est[i] = 0;
            if (ogo == 0) {
                order[i] = i;
                positions[i] = i;
            } else if (VariablesOccurLessThan(l, 2)) {
                uint32_t p = positiveCount - 1 - atBack;
                ++atBack;
                order[p] = i;
                positions[i] = p;
            } else {
                for (uint32_t j = frontCount; j > 0; --j) {
                    order[j] = order[j - 1];
                    positions[order[j]] = j;
                }
                order[0] = i;
                positions[i] = 0;
                ++frontCount;
            }
            if (int32_t(i) == currentDelta)
                deltaEstimate = 0;
            continue;
        }
        est[i] = n;
        place(i, n, est, frontCount);
        if (int32_t(i) == currentDelta)
            deltaEstimate = n;
    }
    for (uint32_t i = positiveCount; i < literalCount; ++i) {
        order[i] = i;
        positions[i] = i;
    }
    computeSharedVariables();
    if (!empty && ogo == 2)
        Reorder();
    computeFirstOccurrence();
}

void OrderedBody::place(uint32_t i, uint32_t n, std::vector<uint32_t>& est, uint32_t& frontCount)
{
    const int ogo = ctx.OGo;
    if (ogo == 0) {
        order[i - atBack] = i;
        positions[i] = i - atBack;
        return;
    }
    if (VariablesOccurLessThan(clause.body[i], 2)) {
        uint32_t p = positiveCount - 1 - atBack;
        ++atBack;
        order[p] = i;
        positions[i] = p;
        return;
    }
    uint32_t j = frontCount;
    while (j > 0) {
        uint32_t prev = order[j - 1];
        if (clause.body[prev].kind == LIT_BUILTIN || !(est[prev] > n))
            break;
        order[j] = prev;
        positions[prev] = j;
        --j;
    }
    order[j] = i;
    positions[i] = j;
    ++frontCount;
}

uint32_t OrderedBody::estimate(uint32_t i) const
{
    const Literal& l = clause.body[i];
    if (l.kind == LIT_AGGREGATE)
        return AGGREGATE_ESTIMATE;
    if (l.kind == LIT_BUILTIN)
        return 1;
    uint32_t a = ctx.atomCounts[l.predicate];
    if (l.predicateType == TYPE_EDB)
        return a;
    uint32_t d = ctx.deltaCounts ? ctx.deltaCounts[l.predicate] : 0;
    switch (deltaModes[i]) {
    case 1:
        return d;
    case 2:
        return a + d;
    default:
        return a;
    }
}

bool OrderedBody::isShared(uint32_t textual, uint32_t variable) const
{
    const auto& s = sharedVariables[textual];
    return std::find(s.begin(), s.end(), variable) != s.end();
}

bool OrderedBody::noFurtherPass() const
{
    return exhausted || currentDelta == lastDeltaCandidate || !ctx.OGs;
}

bool OrderedBody::VariablesOccurLessThan(const Literal& l, uint32_t n) const
{
    if (l.kind != LIT_REGULAR || l.arity == 0)
        return false;
    const Argument* args = clause.args(l);
    bool result = true;
    for (uint32_t i = 0; i < l.arity; ++i) {
        const Argument& a = args[i];
        if (a.form == ARG_VARIABLE) {
            if (!(occurrences[a.variable] < n))
                result = false;
        } else if (termKind(a.term) == 4) {
            const uint32_t* v = clause.vars(a);
            for (uint32_t k = 0; k < a.varCount; ++k)
                if (!(occurrences[v[k]] < n))
                    result = false;
        } else {
            result = false;
        }
    }
    return result;
}

bool OrderedBody::argumentBound(const Clause& clause, const Argument& a, const std::vector<uint8_t>& bound)
{
    if (a.form == ARG_GROUND)
        return true;
    if (a.form == ARG_VARIABLE)
        return bound[a.variable];
    const uint32_t* v = clause.vars(a);
    for (uint32_t k = 0; k < a.varCount; ++k)
        if (!bound[v[k]])
            return false;
    return true;
}

uint32_t OrderedBody::CountBoundArguments(const Literal& l, const std::vector<uint8_t>& bound) const
{
    if (l.kind == LIT_AGGREGATE || l.arity == 0)
        return 0;
    uint32_t n = 0;
    const Argument* args = clause.args(l);
    for (uint32_t i = 0; i < l.arity; ++i)
        if (argumentBound(clause, args[i], bound))
            ++n;
    return n;
}

bool OrderedBody::areFirstArgumentsBound(const Literal& l, const std::vector<uint8_t>& bound, int n) const
{
    if (n == 0)
        return true;
    if (l.arity == 0)
        return false;
    int k = n > 0 ? n : int(l.arity) + n;
    const Argument* args = clause.args(l);
    for (int i = 0; i < k && i < int(l.arity); ++i)
        if (!argumentBound(clause, args[i], bound))
            return false;
    return true;
}

bool OrderedBody::CanEvaluateAssignment(uint32_t textual, const std::vector<uint8_t>& bound) const
{
    const Aggregate& g = clause.aggregates[clause.body[textual].aggregate];
    const Argument* args = clause.args(g.inner);
    for (uint32_t i = 0; i < g.inner.arity; ++i)
        if (args[i].form == ARG_VARIABLE && isShared(textual, args[i].variable) && !bound[args[i].variable])
            return false;
    return ctx.completeFlags[g.innerPredicate] && ctx.allTrueFlags[g.innerPredicate];
}

bool OrderedBody::IsAggregateEvaluable(uint32_t textual, const std::vector<uint8_t>& bound) const
{
    uint32_t unbound = 0;
    for (uint32_t v : sharedVariables[textual])
        if (!bound[v])
            ++unbound;
    if (unbound == 0)
        return true;
    const Aggregate& g = clause.aggregates[clause.body[textual].aggregate];
    if (unbound == 1 && g.assignment)
        return CanEvaluateAssignment(textual, bound);
    return false;
}

// The classes of body literals by which Reorder picks the next literal,
// lowest first:
//    0  built-in that can be evaluated
//    1  positive literal, all arguments bound (a test)
//    2  negative literal, all arguments bound
//    3  positive literal that binds variables
//    4  aggregate that can be evaluated
//    5  "#int" that enumerates
//    6  literal whose variables occur nowhere else
//    7  "#rand" that can be evaluated
//    8  built-in whose inputs are not bound yet
//    9  negative literal with unbound variables
//   10  aggregate that cannot be evaluated yet
// The earlier dialect has no class 6, and no "#rand": it classifies such a
// literal like any other, and numbers the rest 0 to 8 in the same order,
// which picks the same literals and ends with the same errors (classes 8 and
// 10 here).
int OrderedBody::ClassifyLiteral(const Literal& l, const std::vector<uint8_t>& bound) const
{
    uint32_t textual = uint32_t(&l - clause.body.data());
    if (l.kind == LIT_AGGREGATE)
        return IsAggregateEvaluable(textual, bound) ? 4 : PENDING_AGGREGATE_CLASS;
    if (ctx.dialect == ostrel::Dialect::Current && VariablesOccurLessThan(l, 2))
        return 6;
    bool allBound = CountBoundArguments(l, bound) == l.arity;
    if (l.negated)
        return allBound ? 2 : 9;
    if (l.kind == LIT_REGULAR)
        return allBound ? 1 : 3;
    if (l.builtinId == builtin_id::Rand)
        return (allBound || areFirstArgumentsBound(l, bound, l.needToBeBound)) ? 7 : PENDING_BUILTIN_CLASS;
    if (allBound)
        return 0;
    if (l.builtinId == builtin_id::Int)
        return 5;
    return areFirstArgumentsBound(l, bound, l.needToBeBound) ? 0 : PENDING_BUILTIN_CLASS;
}

double OrderedBody::distinct(const Literal& l, uint32_t i)
{
    ensureStatistics(clause, l, *ctx.statistics, *ctx.store);
    return ctx.statistics->distinctValues(l.predicate, i);
}

void OrderedBody::InitDomains()
{
    uint32_t n = clause.variableLimit;
    occ_.assign(n, 0.0);
    maxDistinct_.assign(n, 0.0);
    for (uint32_t t = 0; t < literalCount; ++t) {
        const Literal& l = clause.body[t];
        if (l.kind == LIT_AGGREGATE)
            continue;
        const Argument* args = clause.args(l);
        for (uint32_t i = 0; i < l.arity; ++i) {
            if (args[i].form != ARG_VARIABLE)
                continue;
            uint32_t v = args[i].variable;
            occ_[v] += 1.0;
            if (!l.negated && l.kind == LIT_REGULAR)
                maxDistinct_[v] = std::max(maxDistinct_[v], distinct(l, i));
        }
    }
    domain_ = maxDistinct_;
}

double OrderedBody::EstimateCost(const Literal& l, uint32_t n, const std::vector<uint8_t>& bound)
{
    double cost = double(n);
    const Argument* args = clause.args(l);
    for (uint32_t i = 0; i < l.arity; ++i) {
        if (args[i].form != ARG_VARIABLE)
            continue;
        uint32_t v = args[i].variable;
        if (occ_[v] > 1)
            cost = cost * domain_[v] / (maxDistinct_[v] * maxDistinct_[v]);
        if (bound[v])
            cost = cost * distinct(l, i) / (maxDistinct_[v] * maxDistinct_[v]);
    }
    return cost;
}

void OrderedBody::UpdateDomains(const Literal& l)
{
    const Argument* args = clause.args(l);
    for (uint32_t i = 0; i < l.arity; ++i) {
        if (args[i].form != ARG_VARIABLE)
            continue;
        uint32_t v = args[i].variable;
        double x = l.kind == LIT_BUILTIN ? 1.0 : distinct(l, i);
        domain_[v] = x * domain_[v] / maxDistinct_[v];
    }
}

bool OrderedBody::Compare(uint32_t a, uint32_t b, int classA, int classB, const std::vector<uint8_t>& bound)
{
    if (!(classA == 3 && classB == 3))
        return classA <= classB;
    const Literal& la = clause.body[a];
    const Literal& lb = clause.body[b];
    uint32_t na = estimate(a), nb = estimate(b);
    double ca = EstimateCost(la, na, bound), cb = EstimateCost(lb, nb, bound);
    if (ca < cb)
        return true;
    if (ca == cb && na < nb)
        return true;
    if (ca == cb && na == nb &&
        la.arity - CountBoundArguments(la, bound) >= lb.arity - CountBoundArguments(lb, bound))
        return true;
    return false;
}

// The classes of the literals not placed yet, for long bodies.  A literal's
// class depends only on which of its variables are bound (an aggregate: the
// variables it shares with the clause), so it is kept and recomputed only
// when one of them becomes bound; every class has the positions of its
// literals in order.  The preferred literal is then the first of the lowest
// class, except for class 3, whose literals are compared by cost in position
// order as the full scan compares them: the same choice as classifying every
// literal at every step, without its square of the body's length.
struct OrderedBody::ClassIndex {
    std::vector<int> classOf;                         // per textual index; -1 once placed
    std::vector<std::set<uint32_t>> positionsByClass; // positions of the literals of each class
    std::vector<std::vector<uint32_t>> dependents;    // per variable: the literals whose class reads it

    void move(uint32_t textual, uint32_t from, uint32_t to)
    {
        std::set<uint32_t>& positions = positionsByClass[classOf[textual]];
        positions.erase(from);
        positions.insert(to);
    }
};

namespace {
// Shorter bodies are scanned whole at every step, which costs less than
// keeping the classes.
constexpr uint32_t CLASS_INDEX_MINIMUM = 32;
constexpr int CLASS_COUNT = 11;
constexpr int BINDING_CLASS = 3;
} // namespace

uint32_t OrderedBody::preferredByScan(uint32_t a, const std::vector<uint8_t>& bound, int& bestClass)
{
    uint32_t best = a;
    bestClass = ClassifyLiteral(at(a), bound);
    for (uint32_t i = a + 1; i < literalCount; ++i) {
        int ci = ClassifyLiteral(at(i), bound);
        if (!Compare(order[best], order[i], bestClass, ci, bound)) {
            best = i;
            bestClass = ci;
        }
    }
    return best;
}

void OrderedBody::buildClassIndex(ClassIndex& index, const std::vector<uint8_t>& bound)
{
    index.classOf.assign(literalCount, -1);
    index.positionsByClass.assign(CLASS_COUNT, {});
    index.dependents.assign(clause.variableLimit, {});
    for (uint32_t p = 0; p < literalCount; ++p) {
        const uint32_t t = order[p];
        const Literal& l = clause.body[t];
        const int c = ClassifyLiteral(l, bound);
        index.classOf[t] = c;
        index.positionsByClass[c].insert(p);
        if (l.kind == LIT_AGGREGATE) {
            for (uint32_t v : sharedVariables[t])
                index.dependents[v].push_back(t);
        } else {
            const uint32_t* v = clause.vars(l);
            for (uint32_t k = 0; k < l.varCount; ++k)
                index.dependents[v[k]].push_back(t);
        }
    }
}

uint32_t OrderedBody::preferredByIndex(ClassIndex& index, const std::vector<uint8_t>& bound, int& bestClass)
{
    int c = 0;
    while (index.positionsByClass[c].empty())
        ++c;
    bestClass = c;
    const std::set<uint32_t>& candidates = index.positionsByClass[c];
    auto it = candidates.begin();
    uint32_t best = *it;
    if (c == BINDING_CLASS)
        for (++it; it != candidates.end(); ++it)
            if (!Compare(order[best], order[*it], c, c, bound))
                best = *it;
    return best;
}

void OrderedBody::Reorder()
{
    if (builtinError == 0 && aggregateError == 0 && literalCount - atBack <= 1)
        return;
    std::vector<uint8_t> bound(clause.variableLimit, 0);
    InitDomains();
    const bool indexed = literalCount >= CLASS_INDEX_MINIMUM;
    ClassIndex index;
    if (indexed)
        buildClassIndex(index, bound);
    std::vector<uint32_t> newlyBound;
    for (uint32_t a = 0; a < literalCount; ++a) {
        int bestClass = 0;
        uint32_t best = 0;
        if (indexed) {
            best = preferredByIndex(index, bound, bestClass);
#ifdef OSTREL_CHECKED
            int scannedClass = 0;
            if (preferredByScan(a, bound, scannedClass) != best || scannedClass != bestClass)
                internal_error("body order index");
#endif
        } else {
            best = preferredByScan(a, bound, bestClass);
        }
        const Literal& l = at(best);
        if (bestClass == PENDING_AGGREGATE_CLASS) {
            const Aggregate& g = clause.aggregates[l.aggregate];
            if (ctx.completeFlags[g.innerPredicate] && ctx.allTrueFlags[g.innerPredicate]) {
                std::cerr << "Cyclic assignment dependency for _" << g.lowerVariable << " in "
                          << (l.negated ? "not " : "");
                printAtom(std::cerr, *l.atom);
                std::cerr << "\n";
                aggregateError = 2;
            }
            return;
        }
        if (bestClass == PENDING_BUILTIN_CLASS) {
            std::cerr << "Cyclic dependency among aggregates and builtins \n";
            builtinError = 2;
            return;
        }
        if (indexed) {
            index.positionsByClass[bestClass].erase(best);
            index.classOf[order[best]] = -1;
            if (best != a)
                index.move(order[a], a, best);
        }
        std::swap(order[a], order[best]);
        positions[order[a]] = a;
        positions[order[best]] = best;
        newlyBound.clear();
        auto bind = [&](uint32_t v) {
            if (indexed && !bound[v])
                newlyBound.push_back(v);
            bound[v] = 1;
        };
        if (l.kind == LIT_AGGREGATE) {
            const Aggregate& g = clause.aggregates[l.aggregate];
            ensureStatistics(clause, g.inner, *ctx.statistics, *ctx.store);
            if (!l.negated && g.assignment && g.lowerIsVariable)
                bind(g.lowerVariable);
        } else if (!l.negated && l.arity > 0) {
            UpdateDomains(l);
            const uint32_t* v = clause.vars(l);
            for (uint32_t k = 0; k < l.varCount; ++k)
                bind(v[k]);
        }
        for (uint32_t v : newlyBound)
            for (uint32_t t : index.dependents[v]) {
                if (index.classOf[t] < 0)
                    continue;
                const int c = ClassifyLiteral(clause.body[t], bound);
                if (c == index.classOf[t])
                    continue;
                index.positionsByClass[index.classOf[t]].erase(positions[t]);
                index.classOf[t] = c;
                index.positionsByClass[c].insert(positions[t]);
            }
    }
    if (!empty && ctx.statsGrounding)
        Print(std::cerr);
}

void OrderedBody::computeSharedVariables()
{
    for (uint32_t i = 0; i < literalCount; ++i) {
        auto& s = sharedVariables[i];
        s.clear();
        const Literal& l = clause.body[i];
        if (l.kind != LIT_AGGREGATE)
            continue;
        const Aggregate& g = clause.aggregates[l.aggregate];
        auto add = [&s](uint32_t v) {
            if (std::find(s.begin(), s.end(), v) == s.end())
                s.push_back(v);
        };
        if (g.lowerIsVariable)
            add(g.lowerVariable);
        if (g.upperIsVariable && !g.assignment)
            add(g.upperVariable);
        const uint32_t* v = clause.vars(g.inner);
        for (uint32_t k = 0; k < g.inner.varCount; ++k)
            if (std::find(g.localVariables.begin(), g.localVariables.end(), v[k]) == g.localVariables.end())
                add(v[k]);
    }
}

void OrderedBody::computeFirstOccurrence()
{
    std::fill(firstOccurrence.begin(), firstOccurrence.end(), -1);
    for (uint32_t p = 0; p < literalCount; ++p) {
        const Literal& l = at(p);
        if (l.kind == LIT_AGGREGATE) {
            const Aggregate& g = clause.aggregates[l.aggregate];
            if (g.assignment && g.lowerIsVariable && firstOccurrence[g.lowerVariable] < 0)
                firstOccurrence[g.lowerVariable] = int32_t(p);
            continue;
        }
        const uint32_t* v = clause.vars(l);
        for (uint32_t k = 0; k < l.varCount; ++k)
            if (firstOccurrence[v[k]] < 0)
                firstOccurrence[v[k]] = int32_t(p);
    }
}

void OrderedBody::moveTo(uint32_t from, uint32_t to)
{
    uint32_t t = order[from];
    if (from > to) {
        for (uint32_t j = from; j > to; --j) {
            order[j] = order[j - 1];
            positions[order[j]] = j;
        }
    } else {
        for (uint32_t j = from; j < to; ++j) {
            order[j] = order[j + 1];
            positions[order[j]] = j;
        }
    }
    order[to] = t;
    positions[t] = to;
}

void OrderedBody::NextDeltaLiteral()
{
    const int ogo = ctx.OGo;
    empty = false;
    uint32_t d = uint32_t(currentDelta);
    deltaModes[d] = 0;
    uint32_t b = estimate(d);
    if (b == 0) {
        empty = exhausted = true;
        return;
    }
    uint32_t backStart = positiveCount - atBack;
    auto est = [this](uint32_t position) { return estimate(order[position]); };
    if (ogo != 0 && positions[d] < backStart) {
        uint32_t p = positions[d];
        if (b < deltaEstimate) {
            uint32_t q = p;
            while (q > 0 && at(q - 1).kind != LIT_BUILTIN && est(q - 1) > b)
                --q;
            moveTo(p, q);
        } else if (b > deltaEstimate) {
            uint32_t q = p;
            while (q + 1 < backStart && at(q + 1).kind != LIT_AGGREGATE && est(q + 1) < b)
                ++q;
            moveTo(p, q);
        }
    }
    uint32_t next = d + 1;
    while (next < literalCount && !deltaCandidate[next])
        ++next;
    currentDelta = int32_t(next);
    deltaModes[next] = 1;
    uint32_t h = estimate(next);
    if (h == 0) {
        empty = true;
        if (int32_t(next) == lastDeltaCandidate)
            return;
        if (ogo != 0 && positions[next] < backStart)
            moveTo(positions[next], 0);
    } else if (ogo != 0 && positions[next] < backStart) {
        uint32_t p = positions[next];
        uint32_t q = p;
        while (q > 0 && at(q - 1).kind != LIT_BUILTIN && est(q - 1) > h)
            --q;
        moveTo(p, q);
    }
    deltaEstimate = h;
    current = 0;
    if (!empty && ogo == 2)
        Reorder();
    computeSharedVariables();
    computeFirstOccurrence();
}

void OrderedBody::Print(std::ostream& out) const
{
    out << "               Ordered Body:\n               ";
    for (uint32_t p = 0; p < literalCount; ++p) {
        if (p)
            out << ", ";
        const Literal& l = at(p);
        if (l.negated)
            out << "not ";
        printAtom(out, *l.atom);
    }
    out << "\n";
}

} // namespace grounding
