// Substitutions and matching.
//
// The substitution holds one term per variable number, the null term for an
// unbound variable.  Matching p(X, f(Y)) against the candidate p(1, f(2)) binds
// X = 1 and Y = 2; every binding is pushed on a trail, so that a failed
// candidate, a failed function-term match or a backtrack over a literal undoes
// exactly the bindings made since a mark.  Ground arguments and arguments bound
// before the literal are compared by their packed values, never structurally:
// equal ground function terms share one table index.
#include <algorithm>

#include "earlier-variant/candidate_nesting.h"
#include "grounding/grounding.h"
#include "grounding/join_state.h"

using namespace grounding;

namespace {
enum { TYPE_EDB = 1, TYPE_IDB = 2, TYPE_BUILTIN = 3, TYPE_AGGREGATE = 4, TYPE_QUERY = 5 };
}

void GROUNDING::bind(uint32_t variable, const TERM& value)
{
    substitution[variable] = value;
    trail.push_back(variable);
}

void GROUNDING::undoTo(size_t mark)
{
    while (trail.size() > mark) {
        substitution[trail.back()] = nullTerm();
        trail.pop_back();
    }
}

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

bool GROUNDING::MatchAtom(const Clause& clause, const Literal& l, Cell& cell)
{
    if (cell.allBound) {
        // A literal whose arguments are all bound is answered by membership; it
        // binds nothing and offers no second answer.
        if (cell.answered)
            return false;
        cell.answered = true;
        bool holds = HoldsGroundAtom(clause, l, cell.deltaMode);
        if (holds && NESTING_LIMIT_ON_CANDIDATES && settings.maxNesting != 0 &&
            candidateTooDeep(store.argsOf(matchedByMembership), l.arity, settings.maxNesting))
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
        if (NESTING_LIMIT_ON_CANDIDATES && settings.maxNesting != 0 &&
            candidateTooDeep(c, l.arity, settings.maxNesting)) {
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

bool GROUNDING::EvaluateBuiltin(const Clause& clause, const Literal& l, Cell* cell)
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
