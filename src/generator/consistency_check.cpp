// Checked builds only: recounts every counter of the search state from the
// interpretation and compares it with the value propagation maintained
// incrementally.  Called after each successful propagation; the search also
// compares the whole state before a branch with the state after its undo.
#include <cstdio>
#include <cstdlib>

#include "generator/model_generator.h"

namespace {
[[noreturn]] void fail(const char* what, std::uint32_t index)
{
    std::fprintf(stderr, "search state check failed: %s %u\n", what, index);
    std::abort();
}
} // namespace

#ifdef OSTREL_CHECKED
void MODEL_GENERATOR::VerifySupportFailure(std::uint32_t c, std::uint32_t atom) const
{
    std::fprintf(stderr, "support check of component %u disagrees with a fresh computation on atom %u\n", c,
                 atom);
    std::abort();
}
#endif

void MODEL_GENERATOR::VerifyUndoFailure() const
{
    fail("undo did not restore the state of level", level);
}

void MODEL_GENERATOR::VerifyCounters(const GINTERPRET& I) const
{
    const auto& R = prog.rules;
    std::vector<std::int32_t> support(prog.atomCount, 0);
    unsigned mbt = 0;
    for (std::uint32_t a = 0; a < prog.atomCount; ++a)
        if (I.truth[a] == TV_MUST_BE_TRUE)
            ++mbt;
    if (mbt != I.mustBeTrueCount)
        fail("must-be-true count", mbt);

    for (std::uint32_t r = 0; r < R.size(); ++r) {
        const RuleState& s = ruleState[r];
        std::uint32_t uH = 0, mH = 0, uP = 0, mP = 0, uN = 0, trueHeads = 0;
        bool falseBody = false;
        for (std::uint32_t i = R.start[r]; i < R.pos[r]; ++i) {
            int c = I.truth[R.lits[i]];
            if (c == TV_UNDEFINED || c == TV_MUST_BE_TRUE)
                ++uH;
            if (c == TV_MUST_BE_TRUE)
                ++mH;
            if (c > 3)
                ++trueHeads;
        }
        for (std::uint32_t i = R.pos[r]; i < R.neg[r]; ++i) {
            int c = I.truth[R.lits[i]];
            if (c == TV_UNDEFINED || c == TV_MUST_BE_TRUE)
                ++uP;
            if (c == TV_MUST_BE_TRUE)
                ++mP;
            if (c == TV_FALSE)
                falseBody = true;
        }
        for (std::uint32_t i = R.neg[r]; i < R.start[r + 1]; ++i) {
            int c = I.truth[R.lits[i]];
            if (c == TV_UNDEFINED)
                ++uN;
            else if (c != TV_FALSE)
                falseBody = true;
        }
        std::uint32_t satisfied = (falseBody ? 1u : 0u) | (trueHeads ? 2u : 0u);
        if (satisfied != s.satisfied)
            fail("rule satisfied flag", r);
        if (s.satisfied == 0 || s.satisfied == 2) {
            if (uP != s.undefinedPositive || uN != s.undefinedNegative)
                fail("rule body counts", r);
        }
        if (s.satisfied == 0) {
            if (uH != s.undefinedHead || mH != s.mustBeTrueHead || mP != s.mustBeTruePositive)
                fail("rule head or must-be-true counts", r);
            if (uH == 0 && uP == mP && uN == 0)
                fail("violated rule left unsatisfied", r);
        }
        if (s.supportedHead != 0 && (s.satisfied != 2 || trueHeads != 1))
            fail("rule supports an atom without being satisfied by it alone", r);
        for (std::uint32_t i = R.start[r]; i < R.pos[r]; ++i) {
            if (s.supportedHead != 0) {
                if (i - R.start[r] + 1 == s.supportedHead)
                    ++support[R.lits[i]];
            } else if (s.satisfied == 0) {
                ++support[R.lits[i]];
            }
        }
    }
    for (std::uint32_t a = 0; a < prog.atomCount; ++a)
        if (support[a] != potentialSupport[a])
            fail("potential support of atom", a);

    auto checkClauses = [&](const GroundProgram::Clauses& K, const std::vector<ClauseState>& state, bool weak,
                            COST* cost) {
        for (std::uint32_t c = 0; c < K.size(); ++c) {
            std::uint32_t uP = 0, uN = 0;
            bool falseLit = false;
            for (std::uint32_t i = K.start[c]; i < K.neg[c]; ++i) {
                int code = I.truth[K.lits[i]];
                if (code == TV_UNDEFINED)
                    ++uP;
                else if (code == TV_FALSE)
                    falseLit = true;
            }
            for (std::uint32_t i = K.neg[c]; i < K.start[c + 1]; ++i) {
                int code = I.truth[K.lits[i]];
                if (code == TV_UNDEFINED)
                    ++uN;
                else if (code != TV_FALSE)
                    falseLit = true;
            }
            if (state[c].satisfied != (falseLit ? 1u : 0u))
                fail(weak ? "weak constraint satisfied flag" : "constraint satisfied flag", c);
            if (state[c].satisfied == 0) {
                if (uP != state[c].undefinedPositive || uN != state[c].undefinedNegative)
                    fail(weak ? "weak constraint counts" : "constraint counts", c);
                if (!weak && uP + uN == 0)
                    fail("violated constraint", c);
                if (weak && uP + uN == 0 && cost) {
                    std::uint32_t lvl = prog.weakLevel[c];
                    if (lvl >= 1 && lvl <= cost->levelCount())
                        (*cost)[lvl - 1] -= prog.weakWeight[c];
                }
            }
        }
    };
    checkClauses(prog.constraints, constraintState, false, nullptr);
    COST rest = I.currentCost;
    checkClauses(prog.weakConstraints, weakState, true, &rest);
    if (runStartCost.levelCount() == rest.levelCount() && !(rest == runStartCost))
        fail("cost of the violated weak constraints at level", level);

    // #count and #sum bounds follow from the element codes alone.
    for (std::uint32_t f = 0; f < prog.functions.size(); ++f) {
        const auto& F = prog.functions[f];
        if ((F.kind != ostrel::generator::AGG_COUNT && F.kind != ostrel::generator::AGG_SUM) ||
            aggregateAtomsOf.empty(f))
            continue;
        std::int64_t lo = F.lower, up = F.upper;
        for (std::uint32_t e = F.firstElement; e < F.endElement; ++e) {
            int code = I.truth[prog.elementAtom[e]];
            std::int64_t w = F.kind == ostrel::generator::AGG_COUNT ? 1 : prog.elementValue[e];
            if (code > 3 || code == TV_MUST_BE_TRUE)
                lo += w;
            else if (code == TV_FALSE)
                up -= w;
        }
        if (static_cast<std::int32_t>(lo) != aggregateState[f].lower ||
            static_cast<std::int32_t>(up) != aggregateState[f].upper)
            fail("aggregate bounds of function", f);
    }
}
