// Substitutions and matching.
//
// The substitution holds one term per variable number, the null term for an
// unbound variable.  Matching p(X, f(Y)) against the candidate p(1, f(2)) binds
// X = 1 and Y = 2; every binding is pushed on a trail, so that a failed
// candidate, a failed function-term match or a backtrack over a literal undoes
// exactly the bindings made since a mark.  Ground arguments and arguments bound
// before the literal are compared by their packed values, never structurally:
// equal ground function terms share one table index.
//
// The earlier dialect's nesting limit ("-maxfuncnesting=") acts here, on what
// the joins read, where the current one refuses derived heads nested too
// deeply (HeadExceedsTermLimits): a candidate atom holding a function term
// nested as deeply as the limit or deeper takes part in no join.  With the
// limit 2 and
//     p(a).  p(f(a)).  p(f(g(a))).  q(X) :- p(X).
// q(a) and q(f(a)) are derived, and p(f(g(a))) (level 2) is passed over.  A
// recursive rule such as p(f(X)) :- p(X). still derives p(f(f(a))) once, but
// that atom is never read, so grounding ends.  A deep candidate is skipped and
// the candidates after it are still tried, so that the result does not
// depend on the order of the facts.
#include <algorithm>
#include <cassert>
#include <climits>

#include "grounding/grounding.h"
#include "grounding/join_state.h"

using namespace grounding;

namespace {
enum { TYPE_EDB = 1, TYPE_IDB = 2, TYPE_BUILTIN = 3, TYPE_AGGREGATE = 4, TYPE_QUERY = 5 };

// True when one of the candidate's arguments is a function term whose nesting
// level (1 for f(a), 2 for f(g(a))) is at least `limit`.
bool candidateTooDeep(const TermCode* arguments, uint32_t arity, unsigned limit)
{
    for (uint32_t i = 0; i < arity; ++i)
        if (codeKind(arguments[i]) == 4 &&
            complexAt(arguments[i] & 0x00ffffffffffffffull).getNestingLevel() >= limit)
            return true;
    return false;
}

// The small non-negative integers, whose table indices the grounder
// remembers and which stay in the table once interned.
constexpr int64_t rememberedIntegers = int64_t(1) << 16;

bool isRemembered(int64_t value)
{
    return value >= 0 && value < rememberedIntegers;
}
} // namespace

// The packed arguments of the literal's atom under the substitution; false
// when some argument is still unbound.
bool GROUNDING::groundCodes(const Clause& clause, const Literal& l, std::vector<TermCode>& out)
{
    out.resize(l.arity);
    const Argument* args = clause.args(l);
    for (uint32_t i = 0; i < l.arity; ++i) {
        const Argument& a = args[i];
        switch (a.form) {
        case ARG_GROUND:
            out[i] = termCode(a.term);
            break;
        case ARG_VARIABLE:
            if (isNull(substitution[a.variable]))
                return false;
            out[i] = termCode(substitution[a.variable]);
            break;
        default: {
            const uint32_t* v = clause.vars(a);
            for (uint32_t k = 0; k < a.varCount; ++k)
                if (isNull(substitution[v[k]]))
                    return false;
            out[i] = termCode(bindComplex(a.term, substitution.data()));
        }
        }
    }
    return true;
}

uint32_t GROUNDING::findAtom(const Clause& clause, const Literal& l)
{
    if (!groundCodes(clause, l, codes))
        return NO_ATOM;
    return store.find(l.predicate, codes.data());
}

uint32_t GROUNDING::internAtom(const Clause& clause, const Literal& l, bool& isNew)
{
    groundCodes(clause, l, codes);
    return store.intern(l.predicate, codes.data(), isNew);
}

// The representation's ground-atom number of a stored atom, interned on first use.
uint32_t GROUNDING::groundAtomIndex(uint32_t atom)
{
    uint32_t& g = store.groundIndex(atom);
    if (g == NO_ATOM) {
        uint32_t n = store.arityOf(atom);
        std::vector<TERM> args(n);
        const TermCode* c = store.argsOf(atom);
        for (uint32_t i = 0; i < n; ++i)
            args[i] = termFromCode(c[i]);
        ATOM a = makeAtom(store.predicateOf(atom), args.data(), n);
        g = internGroundAtom(a);
        if (storeAtomOfGround.size() <= g)
            storeAtomOfGround.resize(g + 1, NO_ATOM);
        storeAtomOfGround[g] = atom;
    }
    return g;
}

bool GROUNDING::matchTermInto(const TERM& pattern, const TERM& ground)
{
    switch (termKind(pattern)) {
    case 0: {
        uint32_t v = uint32_t(termPayload(pattern));
        if (isNull(substitution[v])) {
            bind(v, ground);
            return true;
        }
        return sameTerm(substitution[v], ground);
    }
    case 4:
        if (complexGround(complexOf(pattern)))
            return sameTerm(pattern, ground);
        return MatchComplexTerm(pattern, termCode(ground));
    default:
        return sameTerm(pattern, ground);
    }
}

// Matches a function or list term with variables against a ground term.  On
// failure the caller undoes the bindings made since its mark.
bool GROUNDING::MatchComplexTerm(const TERM& pattern, TermCode groundCode)
{
    if (codeKind(groundCode) != 4)
        return false;
    const COMPLEX_TERM& p = complexOf(pattern);
    const COMPLEX_TERM& g = complexAt(groundCode & 0x00ffffffffffffffull);
    if (complexIsList(p) != complexIsList(g))
        return false;
    const std::vector<TERM>& pa = complexArgs(p);
    const std::vector<TERM>& ga = complexArgs(g);
    if (!complexIsList(p)) {
        if (complexFunctor(p) != complexFunctor(g))
            return false;
    } else if (complexHasBar(p)) {
        if (ga.empty())
            return false;
        if (!matchTermInto(pa[0], ga[0]))
            return false;
        std::vector<TERM> rest(ga.begin() + 1, ga.end());
        TERM tail = internGroundList(std::move(rest));
        return matchTermInto(pa.back(), tail);
    }
    if (pa.size() != ga.size())
        return false;
    for (size_t i = 0; i < pa.size(); ++i)
        if (!matchTermInto(pa[i], ga[i]))
            return false;
    return true;
}

// The earlier dialect's limit has a loop of its own, so that the loop without
// it tests nothing more per candidate; the join picks its loop once per body
// (InstantiateBody), the aggregates through MatchAtom.
bool GROUNDING::MatchAtom(const Clause& clause, const Literal& l, Cell& cell)
{
    return candidateNestingLimit == 0 ? MatchCandidates<false>(clause, l, cell)
                                      : MatchCandidates<true>(clause, l, cell);
}

template <bool limitNesting>
bool GROUNDING::MatchCandidates(const Clause& clause, const Literal& l, Cell& cell)
{
    if (cell.allBound) {
        // A literal whose arguments are all bound is answered by membership; it
        // binds nothing and offers no second answer.
        if (cell.answered)
            return false;
        cell.answered = true;
        bool holds = HoldsGroundAtom(clause, l, cell.deltaMode);
        if (limitNesting && holds &&
            candidateTooDeep(store.argsOf(matchedByMembership), l.arity, candidateNestingLimit))
            holds = false;
        if (holds)
            cell.matched = matchedByMembership;
        return holds;
    }
    const Argument* args = clause.args(l);
    const size_t mark = trail.size();
    while (cell.atom != NO_ATOM) {
        const uint32_t candidate = cell.atom;
        const TermCode* c = store.argsOf(candidate);
        if (limitNesting && candidateTooDeep(c, l.arity, candidateNestingLimit)) {
            advanceCell(cell, clause, l);
            continue;
        }
        bool ok = true;
        for (uint32_t i = 0; i < l.arity && ok; ++i) {
            if (!cell.freeArgument[i]) {
                ok = cell.expected[i] == c[i];
            } else if (args[i].form == ARG_VARIABLE) {
                const TERM& cur = substitution[args[i].variable];
                if (isNull(cur))
                    bind(args[i].variable, termFromCode(c[i]));
                else
                    ok = termCode(cur) == c[i];
            } else {
                ok = MatchComplexTerm(args[i].term, c[i]);
            }
        }
        advanceCell(cell, clause, l);
        if (ok) {
            cell.matched = candidate;
            return true;
        }
        undoTo(mark);
    }
    return false;
}

template bool GROUNDING::MatchCandidates<false>(const Clause&, const Literal&, Cell&);
template bool GROUNDING::MatchCandidates<true>(const Clause&, const Literal&, Cell&);

// Membership of a fully bound literal in the parts that its Delta mode reads.
bool GROUNDING::HoldsGroundAtom(const Clause& clause, const Literal& l, int deltaMode)
{
    uint32_t a = findAtom(clause, l);
    if (a == NO_ATOM)
        return false;
    matchedByMembership = a;
    uint8_t s = store.state(a);
    bool holds;
    if (l.predicateType == TYPE_EDB) {
        holds = s & IS_FACT;
    } else {
        switch (deltaMode) {
        case 0:
            holds = inPart(s, PART_I_TRUE) || inPart(s, PART_I_UNDEFINED);
            break;
        case 1:
            holds = s & (IN_DELTA_TRUE | IN_DELTA_UNDEFINED);
            break;
        case 2:
            holds = s & (IN_I_TRUE | IN_I_UNDEFINED | IN_DELTA_TRUE | IN_DELTA_UNDEFINED);
            break;
        default:
            holds = false;
        }
    }
    if (holds)
        return true;
    return false;
}

// A default-negated literal fails when its atom is certainly true: an EDB
// fact, or true in I or in Delta.
bool GROUNDING::IsCertainlyTrue(const Clause& clause, const Literal& l)
{
    uint32_t a = findAtom(clause, l);
    if (a == NO_ATOM)
        return false;
    uint8_t s = store.state(a);
    if (l.predicateType == TYPE_EDB)
        return s & IS_FACT;
    return s & (IN_I_TRUE | IN_DELTA_TRUE);
}

// The term of an integer, interned as TERM::integer does; the interning of
// the small non-negative values is remembered, so that the arithmetic of a
// join looks each one up in the table once (and at the moment the general
// path would first intern it, which keeps the table's order).
TERM GROUNDING::integerTermOf(int64_t value)
{
    if (!isRemembered(value))
        return integerTerm(int(value));
    if (size_t(value) >= integerPayloads.size())
        integerPayloads.resize(size_t(value) + 1, UINT32_MAX);
    uint32_t& payload = integerPayloads[size_t(value)];
    if (payload == UINT32_MAX)
        payload = uint32_t(termPayload(integerTerm(int(value))));
    assert(payload == termPayload(integerTerm(int(value))));
    return makeTerm(TERM::INTEGER, payload);
}

// Gives back the integers interned since the mark, the table's size before
// the latest evaluation of the literal to which the join comes back for its
// next candidate or value: everything bound since is unbound by then, so
// those integers serve nothing the join still holds.  They must not serve
// anything kept either: an atom stored, a complex term interned, an instance
// emitted.  Whenever the count of those has grown since the last look, all
// integers interned so far are taken as kept: what was made since the last
// look can refer only to them, as nothing is given back in between.  For
//     p(X) :- #int(X), X < 3.
// under "#maxint=10000000." each value from 65536 on is interned by "#int",
// rejected by X < 3, and given back, so the table holds what atoms keep, not
// the whole range that the join walked through.
//
// The small non-negative integers stay, and with them whatever was interned
// before the newest of them: there are at most 65536 of them (about a
// megabyte of table), their indices are remembered above, and they are the
// values that programs come back to, a walk over #int(X) under a small
// "#maxint" once for every binding of an outer literal among them, which
// then finds each value instead of interning it anew.
void GROUNDING::releaseIntegersSince(uint32_t mark)
{
    uint32_t count = integerCount();
    if (count == mark)
        return;
    const uint64_t referrers = integerReferrers();
    if (referrers != referrersSeen) {
        referrersSeen = referrers;
        keptIntegers = count;
        return;
    }
    const uint32_t floor = std::max(mark, keptIntegers);
    while (count > floor && !isRemembered(integerValueAt(count - 1)))
        --count;
    forgetIntegersFrom(count);
}

// A comparison, an integer operation or "#int" of a plain built-in
// (clause_form.h) evaluated on the substitution: 1 holds, 0 fails, -1 when
// the operands are not what this path handles (a comparison of non-integers,
// an output that is not a variable); the substitution and the cell are
// untouched then.  The results are those of the built-ins' own evaluation
// (arithmetic_builtins.cpp): integers compare by value, an arithmetic
// built-in reads integer operands with at most the last one unbound, and
// computes that one within the limits; "#int"(L, U, X) gives L, L+1, ..., U
// on successive calls with the same cell.
int GROUNDING::evaluatePlainBuiltin(const Clause& clause, const Literal& l, Cell* cell)
{
    const Argument* args = clause.args(l);
    if (l.plainBuiltin == PLAIN_COMPARISON) {
        const TERM a = args[0].form == ARG_VARIABLE ? substitution[args[0].variable] : args[0].term;
        const TERM b = args[1].form == ARG_VARIABLE ? substitution[args[1].variable] : args[1].term;
        if (termKind(a) != TERM::INTEGER || termKind(b) != TERM::INTEGER)
            return -1;
        const int x = integerValue(a), y = integerValue(b);
        switch (l.builtinId) {
        case builtin_id::Equality:
            return x == y;
        case builtin_id::Inequality:
            return x != y;
        case builtin_id::Less:
            return x < y;
        case builtin_id::Greater:
            return x > y;
        case builtin_id::LessOrEqual:
            return x <= y;
        default:
            return x >= y;
        }
    }
    const uint32_t n = l.arity;
    int64_t value[3] = {0, 0, 0};
    bool outputMode = false;
    for (uint32_t i = 0; i < n; ++i) {
        const TERM t = args[i].form == ARG_VARIABLE ? substitution[args[i].variable] : args[i].term;
        if (isNull(t)) {
            if (i + 1 != n)
                return 0;
            if (args[i].form != ARG_VARIABLE)
                return -1;
            outputMode = true;
            continue;
        }
        if (termKind(t) != TERM::INTEGER)
            return 0;
        value[i] = integerValue(t);
    }
    if (l.plainBuiltin == PLAIN_ENUMERATION) {
        if (value[0] > value[1])
            return 0;
        int32_t unused = 0;
        int32_t& given = cell ? cell->enumerationState : unused; // values given so far
        if (!outputMode) {
            if (given != 0)
                return 0;
            given = 1;
            return value[0] <= value[2] && value[2] <= value[1];
        }
        const int64_t next = value[0] + int64_t(uint32_t(given));
        if (next > value[1])
            return 0;
        given = int32_t(uint32_t(given) + 1);
        bind(args[2].variable, integerTermOf(next));
        return 1;
    }
    const int limit = settings.maxInt;
    int64_t result;
    switch (l.builtinId) {
    case builtin_id::Prec:
        if (outputMode && value[0] < 1)
            return 0;
        result = value[0] - 1;
        break;
    case builtin_id::Succ:
        if (outputMode && limit >= 0 && value[0] >= limit)
            return 0;
        result = value[0] + 1;
        break;
    case builtin_id::Mod:
        if (value[1] == 0)
            return 0;
        result = value[0] % value[1];
        break;
    case builtin_id::AbsDiff: {
        const int64_t d = value[0] - value[1];
        result = d < 0 ? -d : d;
        break;
    }
    case builtin_id::Add:
        result = value[0] + value[1];
        if (outputMode && limit >= 0 && result > limit)
            return 0;
        break;
    case builtin_id::Mult:
        result = value[0] * value[1];
        if (outputMode && ((limit >= 0 && result > limit) || result > 999999999))
            return 0;
        break;
    case builtin_id::Subt:
        result = value[0] - value[1];
        if (outputMode && result < 0)
            return 0;
        break;
    default: // builtin_id::Div
        if (value[1] == 0)
            return 0;
        result = value[0] / value[1];
        break;
    }
    if (!outputMode)
        return value[n - 1] == result;
    if (result < INT32_MIN || result > INT32_MAX)
        return 0;
    bind(args[n - 1].variable, integerTermOf(result));
    return 1;
}

bool GROUNDING::EvaluateBuiltin(const Clause& clause, const Literal& l, Cell* cell)
{
    if (l.plainBuiltin != PLAIN_NONE) {
#ifdef OSTREL_CHECKED
        const size_t mark = trail.size();
        const int32_t stateBefore = cell ? cell->enumerationState : 0;
#endif
        const int verdict = evaluatePlainBuiltin(clause, l, cell);
        if (verdict >= 0) {
#ifdef OSTREL_CHECKED
            // The built-in's object must agree: same verdict, same binding,
            // the enumeration at the same place.
            const bool bound = trail.size() > mark;
            const uint32_t variable = bound ? trail.back() : 0;
            const TERM value = bound ? substitution[variable] : nullTerm();
            const int32_t stateAfter = cell ? cell->enumerationState : 0;
            undoTo(mark);
            if (cell)
                cell->enumerationState = stateBefore;
            const bool general = evaluateBuiltinObject(clause, l, cell);
            assert(general == (verdict == 1));
            assert(trail.size() == mark + (bound ? 1 : 0));
            assert(!bound || (trail.back() == variable && sameTerm(substitution[variable], value)));
            assert(!cell || cell->enumerationState == stateAfter);
            (void)general;
            (void)value;
            (void)stateAfter;
#endif
            return verdict == 1;
        }
    }
    return evaluateBuiltinObject(clause, l, cell);
}

// The general path: the built-in's object evaluates the literal's atom.  Kept
// out of line, so that the plain path above does not pay for its frame.
[[gnu::noinline]] bool GROUNDING::evaluateBuiltinObject(const Clause& clause, const Literal& l, Cell* cell)
{
    const uint32_t* vars = clause.vars(l);
    // Remember which variables are unbound, to put the outputs on the trail.
    uint32_t unbound[16];
    uint32_t unboundCount = 0;
    std::vector<uint32_t> more;
    for (uint32_t k = 0; k < l.varCount; ++k) {
        if (!isNull(substitution[vars[k]]))
            continue;
        if (unboundCount < 16)
            unbound[unboundCount++] = vars[k];
        else
            more.push_back(vars[k]);
    }
    int32_t* state = (!l.functional && cell) ? &cell->enumerationState : nullptr;
    bool result = builtinEvaluate(l.builtin, *l.atom, substitution.data(), settings.maxInt, state);
    for (uint32_t k = 0; k < unboundCount; ++k)
        if (!isNull(substitution[unbound[k]]))
            trail.push_back(unbound[k]);
    for (uint32_t v : more)
        if (!isNull(substitution[v]))
            trail.push_back(v);
    return result;
}
