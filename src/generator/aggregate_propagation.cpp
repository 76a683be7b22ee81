// Propagation over aggregates.
//
// Every ground aggregate function keeps the bounds [lower, upper] of its
// value over all completions of the interpretation.  When an element atom is
// decided the bounds move; an aggregate atom whose guards the bounds already
// rule out is false, one whose guards contain both bounds is true.  When an
// aggregate atom is false or must-be-true, element atoms are derived so that
// the value lands outside, or inside, the guards.
//
// For 2 <= #count{X : p(X)} <= 3 over four undefined elements, once one
// element is false (upper 3) and two are true (lower 2) the atom is true.
#include <algorithm>
#include <climits>

#include "generator/aggregate_propagation.h"

#include "generator/propagation.h"

namespace ostrel::generator {

namespace {
struct Guards {
    std::int64_t Lg, Ug, L, U;
};
Guards guardsOf(const GroundProgram::AggregateAtom& A)
{
    Guards g;
    g.Lg = A.lowerGuard;
    g.Ug = A.upperGuard;
    g.L = g.Lg + (A.lowerStrict ? 1 : 0);
    g.U = g.Ug - (A.upperStrict ? 1 : 0);
    return g;
}
std::int32_t wrap(std::int64_t v)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
}
} // namespace

AggregatePropagation::AggregatePropagation(const GroundProgram& program, const OccurrenceLists& lists,
                                           PropagationCore& core)
    : prog(program), lists(lists), core(core), aggregateState(program.functions.size(), AggregateState{})
{}

void AggregatePropagation::resetBounds()
{
    for (std::uint32_t f = 0; f < prog.functions.size(); ++f) {
        const auto& F = prog.functions[f];
        aggregateState[f] = {F.lower, F.upper, F.extraUndef, F.extraTrue};
    }
}

void AggregatePropagation::UpdateBounds(std::uint32_t f, std::int32_t v, bool becameTrue)
{
    AggregateState& s = aggregateState[f];
    switch (prog.functions[f].kind) {
    case AGG_COUNT:
        if (becameTrue)
            s.lower = wrap(std::int64_t(s.lower) + 1);
        else
            s.upper = wrap(std::int64_t(s.upper) - 1);
        break;
    case AGG_SUM:
        if (becameTrue)
            s.lower = wrap(std::int64_t(s.lower) + v);
        else
            s.upper = wrap(std::int64_t(s.upper) - v);
        break;
    case AGG_MAX:
        if (becameTrue && v > s.extraTrue)
            s.extraTrue = v;
        s.lower = s.extraTrue;
        s.upper = std::max(s.extraUndef, s.extraTrue);
        break;
    case AGG_MIN:
        if (becameTrue && (s.extraTrue == INT_MAX || v < s.extraTrue))
            s.extraTrue = v;
        s.lower = std::min(s.extraUndef, s.extraTrue);
        s.upper = s.extraTrue;
        break;
    case AGG_TIMES:
        // extraTrue is the product of the true values, extraUndef the
        // number of open elements of value 0: while one is open the value
        // can still be 0, so the lower bound stays 0.
        if (s.lower == 0 && s.upper == 0 && s.extraTrue == 0)
            break;
        if (becameTrue) {
            if (v == 0 && s.extraUndef > 0)
                --s.extraUndef;
            if (s.lower != 0)
                s.lower = wrap(std::int64_t(s.lower) * v);
            else
                s.extraTrue = wrap(std::int64_t(s.extraTrue) * v);
            if (s.extraTrue == 0)
                s.upper = 0;
        } else if (v == 0) {
            if (s.extraUndef > 0)
                --s.extraUndef;
            if (s.extraUndef == 0)
                s.lower = s.extraTrue;
        } else {
            s.upper = s.upper / v;
        }
        break;
    default:
        break;
    }
}

void AggregatePropagation::RecomputeMinUndef(std::uint32_t f, GINTERPRET& I)
{
    AggregateState& s = aggregateState[f];
    const auto& F = prog.functions[f];
    s.extraUndef = INT_MAX;
    bool undefFound = false, trueFound = false;
    for (std::uint32_t e = F.firstElement; e < F.endElement && !(undefFound && trueFound); ++e) {
        std::uint32_t atom = prog.elementAtom[e];
        if (!undefFound && I.truth[atom] == TV_UNDEFINED) {
            s.extraUndef = prog.elementValue[e];
            undefFound = true;
        } else if (!trueFound && I.isTrueOrMBT(atom)) {
            if (prog.elementValue[e] < s.extraTrue)
                s.extraTrue = prog.elementValue[e];
            trueFound = true;
        }
    }
}

void AggregatePropagation::RecomputeMaxUndef(std::uint32_t f, GINTERPRET& I)
{
    AggregateState& s = aggregateState[f];
    const auto& F = prog.functions[f];
    s.extraUndef = INT_MIN;
    bool undefFound = false, trueFound = false;
    for (std::uint32_t e = F.endElement; e-- > F.firstElement && !(undefFound && trueFound);) {
        std::uint32_t atom = prog.elementAtom[e];
        if (!undefFound && I.truth[atom] == TV_UNDEFINED) {
            s.extraUndef = prog.elementValue[e];
            undefFound = true;
        } else if (!trueFound && I.isTrueOrMBT(atom)) {
            if (prog.elementValue[e] > s.extraTrue)
                s.extraTrue = prog.elementValue[e];
            trueFound = true;
        }
    }
}

bool AggregatePropagation::PropagateInAggregate(std::uint32_t e, GINTERPRET& I, bool becameTrue)
{
    if (core.wellFoundedOnly())
        return true;
    for (const std::uint32_t *it = lists.aggregateOccurrences.begin(e),
                             *itEnd = lists.aggregateOccurrences.end(e);
         it != itEnd; ++it) {
        std::uint32_t element = *it;
        std::uint32_t f = lists.elementFunction[element];
        std::int32_t v = prog.elementValue[element];
        AggregateState& s = aggregateState[f];
        core.undo().write(s.lower, s.lower);
        core.undo().write(s.upper, s.upper);
        core.undo().write(s.extraUndef, s.extraUndef);
        core.undo().write(s.extraTrue, s.extraTrue);
        std::uint8_t kind = prog.functions[f].kind;
        if (kind == AGG_MAX && v == s.extraUndef)
            RecomputeMaxUndef(f, I);
        else if (kind == AGG_MIN && v == s.extraUndef)
            RecomputeMinUndef(f, I);
        UpdateBounds(f, v, becameTrue);

        for (const std::uint32_t *at = lists.aggregateAtomsOf.begin(f),
                                 *atEnd = lists.aggregateAtomsOf.end(f);
             at != atEnd; ++at) {
            std::uint32_t A = *at;
            Guards g = guardsOf(prog.aggregateAtoms[static_cast<std::uint32_t>(prog.aggregateOf[A])]);
            std::int64_t lo = s.lower, up = s.upper;
            int code = I.truth[A];
            if (g.L > g.U || g.L > up || g.U < lo) {
                if (I.isTrueOrMBT(A))
                    return false;
                if (code == TV_UNDEFINED)
                    core.Propagate_Derive_False(A, I);
                PropagateFalseAggregate(A, I);
            } else if (g.L <= lo && up <= g.U) {
                if (code == TV_FALSE)
                    return false;
                if (code == TV_MUST_BE_TRUE)
                    core.Promote(A, I);
                else if (code == TV_UNDEFINED)
                    core.MakeTrue(A, I);
            } else if (code == TV_MUST_BE_TRUE) {
                PropagateMustBeTrueAggregate(A, I);
            } else if (code == TV_FALSE) {
                PropagateFalseAggregate(A, I);
            }
        }
    }
    return true;
}

void AggregatePropagation::PropagateFalseAggregate(std::uint32_t A, GINTERPRET& I)
{
    if (core.wellFoundedOnly())
        return;
    const auto& atom = prog.aggregateAtoms[static_cast<std::uint32_t>(prog.aggregateOf[A])];
    const std::uint32_t f = atom.function;
    const auto& F = prog.functions[f];
    const Guards g = guardsOf(atom);
    const std::int64_t lo = aggregateState[f].lower, up = aggregateState[f].upper;
    auto undefined = [&](std::uint32_t e) { return I.truth[prog.elementAtom[e]] == TV_UNDEFINED; };

    switch (F.kind) {
    case AGG_COUNT:
        if (lo >= g.Lg && up == g.Ug + 1) {
            for (std::uint32_t e = F.firstElement; e < F.endElement; ++e)
                if (undefined(e))
                    core.Propagate_Derive_MustBeTrue(prog.elementAtom[e], I);
        } else if (g.Ug >= up && g.Lg == lo + 1) {
            for (std::uint32_t e = F.firstElement; e < F.endElement; ++e)
                if (undefined(e))
                    core.Propagate_Derive_False(prog.elementAtom[e], I);
        }
        break;
    case AGG_MAX:
        PropagateFalseMax(A, I);
        break;
    case AGG_MIN: {
        if (g.L <= lo && up <= g.U)
            break;
        if (g.L > g.U || up < g.L || g.U < lo)
            break;
        bool someTrue = false;
        for (std::uint32_t e = F.firstElement; e < F.endElement && !someTrue; ++e)
            someTrue = I.truth[prog.elementAtom[e]] > 3;
        if (!someTrue)
            break;
        if (lo >= g.Lg) {
            for (std::uint32_t e = F.firstElement; e < F.endElement; ++e) {
                std::int64_t w = prog.elementValue[e];
                if (w > g.Ug)
                    break;
                if (w >= g.Lg && undefined(e))
                    core.Propagate_Derive_False(prog.elementAtom[e], I);
            }
        } else if (up <= g.Ug) {
            std::int64_t single = -1;
            unsigned undefinedBelow = 0;
            bool trueBelow = false;
            for (std::uint32_t e = F.firstElement; e < F.endElement; ++e) {
                if (prog.elementValue[e] >= g.Lg)
                    continue;
                if (I.isTrueOrMBT(prog.elementAtom[e]))
                    trueBelow = true;
                else if (undefined(e)) {
                    ++undefinedBelow;
                    single = e;
                }
            }
            if (!trueBelow && undefinedBelow == 1)
                core.Propagate_Derive_MustBeTrue(prog.elementAtom[static_cast<std::uint32_t>(single)], I);
        }
        break;
    }
    case AGG_SUM:
        for (std::uint32_t e = F.endElement; e-- > F.firstElement;) {
            if (!undefined(e))
                continue;
            std::int64_t w = prog.elementValue[e];
            if (up <= g.Ug && lo + w >= g.Lg) {
                core.Propagate_Derive_False(prog.elementAtom[e], I);
                continue;
            }
            if (lo < g.Lg || up - w > g.Ug)
                break;
            core.Propagate_Derive_MustBeTrue(prog.elementAtom[e], I);
        }
        break;
    case AGG_TIMES:
        for (std::uint32_t e = F.endElement; e-- > F.firstElement;) {
            if (!undefined(e))
                continue;
            std::int64_t w = prog.elementValue[e];
            if (up <= g.Ug && lo * w >= g.Lg) {
                core.Propagate_Derive_False(prog.elementAtom[e], I);
                continue;
            }
            if (w < 1 || lo < g.Lg || up / w > g.Ug)
                break;
            core.Propagate_Derive_MustBeTrue(prog.elementAtom[e], I);
        }
        break;
    default:
        break;
    }
}

void AggregatePropagation::PropagateFalseMax(std::uint32_t A, GINTERPRET& I)
{
    const auto& atom = prog.aggregateAtoms[static_cast<std::uint32_t>(prog.aggregateOf[A])];
    const std::uint32_t f = atom.function;
    const auto& F = prog.functions[f];
    const Guards g = guardsOf(atom);
    const std::int64_t lo = aggregateState[f].lower, up = aggregateState[f].upper;

    bool someTrue = false;
    for (std::uint32_t e = F.firstElement; e < F.endElement && !someTrue; ++e)
        someTrue = I.truth[prog.elementAtom[e]] > 3;
    if (!someTrue)
        return;
    if (lo >= g.Lg) {
        std::int64_t remembered = -1;
        bool toStep3 = false;
        for (std::uint32_t e = F.endElement; e-- > F.firstElement;) {
            if (prog.elementValue[e] <= g.Ug)
                break;
            std::uint32_t a = prog.elementAtom[e];
            if (I.isTrueOrMBT(a)) {
                toStep3 = true;
                break;
            }
            if (I.truth[a] == TV_UNDEFINED) {
                if (remembered >= 0) {
                    toStep3 = true;
                    break;
                }
                remembered = e;
            }
        }
        if (!toStep3 && remembered >= 0) {
            core.Propagate_Derive_MustBeTrue(prog.elementAtom[static_cast<std::uint32_t>(remembered)], I);
            return;
        }
    }
    if (up > g.Ug)
        return;
    bool trueBelow = false;
    unsigned undefinedBelow = 0;
    for (std::uint32_t e = F.firstElement; e < F.endElement; ++e) {
        if (prog.elementValue[e] >= g.Lg)
            continue;
        std::uint32_t a = prog.elementAtom[e];
        if (I.isTrueOrMBT(a))
            trueBelow = true;
        else if (I.truth[a] == TV_UNDEFINED)
            ++undefinedBelow;
    }
    for (std::uint32_t e = F.endElement; e-- > F.firstElement;) {
        std::uint32_t a = prog.elementAtom[e];
        if (I.truth[a] != TV_UNDEFINED)
            continue;
        std::int64_t w = prog.elementValue[e];
        if (w >= g.Lg && w <= g.Ug) {
            core.Propagate_Derive_False(a, I);
        } else if (w < g.Lg) {
            if (!trueBelow && undefinedBelow == 1) {
                core.Propagate_Derive_MustBeTrue(a, I);
                return;
            }
        }
    }
}

void AggregatePropagation::PropagateMustBeTrueAggregate(std::uint32_t A, GINTERPRET& I)
{
    if (core.wellFoundedOnly() || I.truth[A] > 3)
        return;
    const auto& atom = prog.aggregateAtoms[static_cast<std::uint32_t>(prog.aggregateOf[A])];
    const std::uint32_t f = atom.function;
    const auto& F = prog.functions[f];
    const Guards g = guardsOf(atom);
    const std::int64_t lo = aggregateState[f].lower, up = aggregateState[f].upper;
    auto undefined = [&](std::uint32_t e) { return I.truth[prog.elementAtom[e]] == TV_UNDEFINED; };

    switch (F.kind) {
    case AGG_COUNT:
        if (lo == g.Ug) {
            for (std::uint32_t e = F.firstElement; e < F.endElement; ++e)
                if (undefined(e))
                    core.Propagate_Derive_False(prog.elementAtom[e], I);
        } else if (up == g.Lg) {
            for (std::uint32_t e = F.firstElement; e < F.endElement; ++e)
                if (undefined(e))
                    core.Propagate_Derive_MustBeTrue(prog.elementAtom[e], I);
        }
        break;
    case AGG_MAX:
        for (std::uint32_t e = F.endElement; e-- > F.firstElement;) {
            if (!undefined(e))
                continue;
            std::int64_t w = prog.elementValue[e];
            if (w > g.Ug) {
                core.Propagate_Derive_False(prog.elementAtom[e], I);
            } else if (w >= g.Lg) {
                unsigned inRange = 0;
                for (std::uint32_t x = F.firstElement; x < F.endElement; ++x) {
                    std::int64_t vx = prog.elementValue[x];
                    if (vx >= g.Lg && vx <= g.Ug && I.truth[prog.elementAtom[x]] != TV_FALSE)
                        ++inRange;
                }
                if (inRange == 1) {
                    core.Propagate_Derive_MustBeTrue(prog.elementAtom[e], I);
                    return;
                }
            }
        }
        break;
    case AGG_SUM:
        for (std::uint32_t e = F.endElement; e-- > F.firstElement;) {
            if (!undefined(e))
                continue;
            std::int64_t w = prog.elementValue[e];
            if (lo + w > g.Ug) {
                core.Propagate_Derive_False(prog.elementAtom[e], I);
                continue;
            }
            if (up - w >= g.Lg)
                break;
            core.Propagate_Derive_MustBeTrue(prog.elementAtom[e], I);
        }
        break;
    case AGG_TIMES:
        for (std::uint32_t e = F.endElement; e-- > F.firstElement;) {
            if (!undefined(e))
                continue;
            std::int64_t w = prog.elementValue[e];
            if (lo * w > g.Ug) {
                core.Propagate_Derive_False(prog.elementAtom[e], I);
                continue;
            }
            if (w < 1 || up / w >= g.Lg)
                break;
            core.Propagate_Derive_MustBeTrue(prog.elementAtom[e], I);
        }
        break;
    default:
        break;
    }
}

} // namespace ostrel::generator
