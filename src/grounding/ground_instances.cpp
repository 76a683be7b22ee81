// Ground instances and the hand-over to the model generator.
//
// Each substitution that satisfies a body becomes a ground instance.  Its
// ground body keeps only what the search still has to decide: for
//     a(X) :- e(X), b(X), not c(X).
// with e an EDB predicate, e(1) is left out (the join checked it), b(1) is left
// out when it is already true, and "not c(1)" is left out when c is complete
// and c(1) is not undefined.  A rule instance with nothing left in its body and
// one head atom derives a fact, which only enters the interpretation; any
// other instance is stored and makes its head atoms undefined.  After the last
// component the stored rules are simplified once more against the facts
// derived later than they were made.
#include <cassert>
#include <cstdlib>
#include <iostream>

#include "grounding/grounding.h"
#include "grounding/join_state.h"
#include "representation/cost.h"

using namespace grounding;

namespace {
enum { TYPE_EDB = 1, TYPE_IDB = 2, TYPE_BUILTIN = 3, TYPE_AGGREGATE = 4, TYPE_QUERY = 5 };
constexpr uint32_t HAS_BODY = 0x80000000u;

// A weight or level that no weak constraint can have: the message with the
// weak constraint as written, or, for one a front-end wrote, with the
// statement of the user's input it stands for and where that is:
//     Weight is too large (at most 2147483.647) in :~ p(_0). [_0:1]
//     go.plan: line 2: Weight is too large (at most 2147483.647) in actions: go(X) costs X.
void reportUnusableWeakConstraint(const std::string& message, const WEAKCONSTRAINT& source)
{
    if (source.origin.empty()) {
        std::cerr << message << " in ";
        printWeakConstraintText(std::cerr, source);
    } else {
        std::cerr << source.origin.position << ": " << message << " in " << source.origin.statement;
    }
    std::cerr << std::endl;
}
} // namespace

bool GROUNDING::HeadExceedsTermLimits(const Clause& clause)
{
    const unsigned maxNest = headNestingLimit, maxLen = settings.maxList;
    for (const Literal& h : clause.head) {
        const Argument* args = clause.args(h);
        for (uint32_t i = 0; i < h.arity; ++i) {
            const Argument& a = args[i];
            if (termKind(a.term) != 4)
                continue;
            const COMPLEX_TERM& c = complexOf(a.term);
            const std::vector<TERM>& elements = complexArgs(c);
            if (complexIsList(c) && complexHasBar(c) && !elements.empty() && termKind(elements.back()) == 0) {
                const TERM& tail = substitution[termPayload(elements.back())];
                if (termKind(tail) != 4 || !complexIsList(complexOf(tail)))
                    return true;
            }
            for (const TERM& e : elements)
                if (termKind(e) == 4 && !complexListsProperlyBound(e, substitution.data()))
                    return true;
        }
        if (maxNest == 0 && maxLen == 0)
            continue;
        for (uint32_t i = 0; i < h.arity; ++i) {
            const Argument& a = args[i];
            TERM v = a.term;
            if (a.form == ARG_VARIABLE)
                v = substitution[a.variable];
            else if (a.form == ARG_COMPLEX)
                v = bindComplex(a.term, substitution.data());
            if (termKind(v) != 4)
                continue;
            if (maxNest > 0 && complexNestingLevel(v) > maxNest)
                return true;
            const COMPLEX_TERM& c = complexOf(v);
            if (maxLen > 0 && complexIsList(c) && complexArgs(c).size() > maxLen)
                return true;
        }
    }
    return false;
}

bool GROUNDING::HeadAlreadyTrue(const Clause& clause)
{
    for (const Literal& h : clause.head) {
        uint32_t a = findAtom(clause, h);
        if (a != NO_ATOM && (store.state(a) & (IN_I_TRUE | IN_DELTA_TRUE | IN_NEW_TRUE)))
            return true;
    }
    return false;
}

void GROUNDING::addBodyLiteral(uint32_t groundAtom, bool negated)
{
    if (!negated) {
        for (uint32_t i = 0; i < groundPositiveCount; ++i)
            if (groundBody[i].atom == groundAtom)
                return;
        groundBody.insert(groundBody.begin() + groundPositiveCount, GroundLiteral{groundAtom, false});
        ++groundPositiveCount;
    } else {
        for (size_t i = groundPositiveCount; i < groundBody.size(); ++i)
            if (groundBody[i].atom == groundAtom)
                return;
        groundBody.push_back(GroundLiteral{groundAtom, true});
    }
}

void GROUNDING::BuildGroundBody(Clause& clause, bool withDelta)
{
    groundBody.clear();
    groundPositiveCount = 0;
    for (uint32_t t = 0; t < clause.body.size(); ++t) {
        const Literal& l = clause.body[t];
        if (l.predicateType == TYPE_IDB || l.predicateType == TYPE_QUERY) {
            // A positive literal's atom is the candidate the join matched.
            uint32_t a = NO_ATOM;
            if (!l.negated && joinCells)
                a = joinCells[joinBody->positionOf(t)].matched;
            if (a == NO_ATOM) {
                bool isNew;
                a = internAtom(clause, l, isNew);
            }
            uint8_t s = store.state(a);
            if (!l.negated) {
                if ((s & IN_I_TRUE) || (withDelta && (s & IN_DELTA_TRUE)))
                    continue;
                addBodyLiteral(groundAtomIndex(a), false);
            } else {
                if (!complete[l.predicate]) {
                    addBodyLiteral(groundAtomIndex(a), true);
                } else if (allTrue[l.predicate]) {
                    continue;
                } else if ((s & IN_I_UNDEFINED) || (withDelta && (s & IN_DELTA_UNDEFINED))) {
                    addBodyLiteral(groundAtomIndex(a), true);
                }
            }
        } else if (l.kind == LIT_AGGREGATE) {
            if (aggregateLeftOut(clause, l))
                continue;
            Aggregate& g = clause.aggregates[l.aggregate];
            addBodyLiteral(internGroundAggregate(*g.working, substitution.data()), l.negated);
        }
    }
}

void GROUNDING::AddGroundRule(Clause& clause, bool& newAtoms)
{
    // The earlier dialect has no lists and limits the nesting of the atoms
    // that joins read instead of that of the heads (headNestingLimit 0).
    if (HeadExceedsTermLimits(clause))
        return;
    // The head atoms, each once; an instance with a true head atom is satisfied.
    headAtoms.clear();
    for (const Literal& h : clause.head) {
        bool isNew;
        uint32_t a = internAtom(clause, h, isNew);
        if (store.state(a) & (IN_I_TRUE | IN_DELTA_TRUE | IN_NEW_TRUE))
            return;
        if (std::find(headAtoms.begin(), headAtoms.end(), a) == headAtoms.end())
            headAtoms.push_back(a);
    }
    groundBody.clear();
    groundPositiveCount = 0;
    if (clause.hasBody)
        BuildGroundBody(clause, true);
    const bool single = clause.head.size() == 1;
    if (!single)
        for (uint32_t a : headAtoms)
            groundAtomIndex(a);
    if (groundBody.empty() && headAtoms.size() == 1) {
        // A derived fact: it only enters the interpretation.
        uint32_t a = headAtoms[0];
        uint32_t p = store.predicateOf(a);
        uint8_t& s = store.state(a);
        if (!(s & IN_NEW_UNDEFINED)) {
            newAtoms = true;
            ++newDeltaCount[p];
        } else {
            s &= uint8_t(~IN_NEW_UNDEFINED);
        }
        s |= IN_NEW_TRUE;
        store.parts(p).newTrue.push_back(a);
        if (!newListed[p]) {
            newListed[p] = 1;
            newTouched.push_back(p);
        }
        return;
    }
    ruleStart.push_back(ruleData.size());
    ruleData.push_back(uint32_t(headAtoms.size()) | (groundBody.empty() ? 0u : HAS_BODY));
    ruleData.push_back(groundPositiveCount);
    ruleData.push_back(uint32_t(groundBody.size() - groundPositiveCount));
    for (uint32_t a : headAtoms)
        ruleData.push_back(groundAtomIndex(a));
    for (const GroundLiteral& l : groundBody)
        ruleData.push_back(l.atom);
    for (uint32_t a : headAtoms) {
        uint8_t& s = store.state(a);
        if (s & (IN_I_UNDEFINED | IN_DELTA_UNDEFINED | IN_NEW_UNDEFINED))
            continue;
        uint32_t p = store.predicateOf(a);
        newAtoms = true;
        s |= IN_NEW_UNDEFINED;
        store.parts(p).newUndefined.push_back(a);
        allTrue[p] = 0;
        ++newDeltaCount[p];
        if (!newListed[p]) {
            newListed[p] = 1;
            newTouched.push_back(p);
        }
    }
}

void GROUNDING::AddGroundConstraint(Clause& clause)
{
    BuildGroundBody(clause, false);
    if (groundBody.empty()) {
        status = GroundingStatus::AlwaysViolated;
        if (printInstantiation) {
            std::cout << "% The following constraint will always be violated\n% ";
            printConstraintText(std::cout, *static_cast<const CONSTRAINT*>(clause.source));
            std::cout << "\n% so this program does not have any answer set.\n"
                         ":- not a_Constant_Never_Occurring_In_Regular_Programs.\n";
            ruleData.clear();
            ruleStart.clear();
            clearGroundRulesAndConstraints(out);
        }
        return;
    }
    appendGroundConstraint(out, groundBody.data(), groundBody.size());
    if (recordStages)
        recordGroundConstraintStage(out, instanceStage(clause));
}

GroundStage GROUNDING::instanceStage(const Clause& clause) const
{
    switch (clause.stage.kind) {
    case ClauseStage::Kind::Later:
        return GroundStage::Later;
    case ClauseStage::Kind::OfVariable: {
        const TERM& value = substitution[clause.stage.variable];
        if (termKind(value) != 2 || integerValue(value) < 0)
            return GroundStage::Unknown;
        return integerValue(value) == 0 ? GroundStage::First : GroundStage::Later;
    }
    case ClauseStage::Kind::Unknown:
        break;
    }
    return GroundStage::Unknown;
}

void GROUNDING::AddGroundWeakConstraint(Clause& clause)
{
    BuildGroundBody(clause, false);
    const WEAKCONSTRAINT& source = *static_cast<const WEAKCONSTRAINT*>(clause.source);
    TERM weight = clause.weight;
    if (termKind(weight) == 0) {
        const TERM& v = substitution[termPayload(weight)];
        int64_t scaled = termKind(v) == 2 ? int64_t(integerValue(v)) * 1000 : -1;
        if (scaled > WEIGHT_LIMIT_SCALED) {
            reportUnusableWeakConstraint(weightLimitMessage(), source);
            status = GroundingStatus::InvalidWeight;
            return;
        }
        if (termKind(v) != 2 || integerValue(v) < 0) {
            reportUnusableWeakConstraint("Weight must be a non-negative integer", source);
            status = GroundingStatus::InvalidWeight;
            return;
        }
        weight = integerTerm(int(scaled));
    }
    TERM level = clause.level;
    if (termKind(level) == 0) {
        const TERM& v = substitution[termPayload(level)];
        if (termKind(v) == 2 && integerValue(v) > int64_t(COST_LEVEL_LIMIT)) {
            reportUnusableWeakConstraint(levelLimitMessage(), source);
            status = GroundingStatus::InvalidWeight;
            return;
        }
        if (termKind(v) != 2 || integerValue(v) <= 0) {
            reportUnusableWeakConstraint("Level must be a positive integer", source);
            status = GroundingStatus::InvalidWeight;
            return;
        }
        level = v;
    }
    if (integerValue(weight) != 0)
        appendGroundWeakConstraint(out, groundBody.empty(), groundBody.data(), groundBody.size(), weight,
                                   level);
    raiseMaxLevel(out, unsigned(integerValue(level)));
}

// The atoms of the previous iteration become the new Delta; the lists of
// NewDelta start empty.
void GROUNDING::swapDeltas()
{
    for (uint32_t p : newTouched) {
        PredicateParts& parts = store.parts(p);
        parts.deltaTrue.swap(parts.newTrue);
        parts.newTrue.clear();
        parts.deltaUndefined.clear();
        for (uint32_t a : parts.newUndefined)
            if (store.state(a) & IN_NEW_UNDEFINED)
                parts.deltaUndefined.push_back(a);
        parts.newUndefined.clear();
        for (uint32_t a : parts.deltaTrue)
            store.state(a) = uint8_t((store.state(a) & ~IN_NEW_TRUE) | IN_DELTA_TRUE);
        for (uint32_t a : parts.deltaUndefined)
            store.state(a) = uint8_t((store.state(a) & ~IN_NEW_UNDEFINED) | IN_DELTA_UNDEFINED);
        if (statistics.tracked(p)) {
            for (uint32_t a : parts.deltaTrue)
                statistics.noteAtom(p, store, a);
            for (uint32_t a : parts.deltaUndefined)
                statistics.noteAtom(p, store, a);
        }
        newListed[p] = 0;
    }
    deltaTouched.swap(newTouched);
    newTouched.clear();
    deltaCount.swap(newDeltaCount);
}

void GROUNDING::MergeNewAtoms()
{
    auto indexInsert = [this](uint32_t p, uint32_t a, int part) {
        INDEX_TYPE* index = indices[p].get();
        if (!index)
            return;
        const TermCode* args = store.argsOf(a);
        for (uint32_t k = 0; k < index->arity; ++k)
            if (index->states[k] != NOT_BUILT)
                index->insert(k, args[k], a, part);
    };
    for (uint32_t p : deltaTouched) {
        PredicateParts& parts = store.parts(p);
        for (uint32_t a : parts.deltaTrue) {
            ++atomCount[p];
            deltaCount[p] = 0;
            uint8_t& s = store.state(a);
            s &= uint8_t(~(IN_I_UNDEFINED | IN_DELTA_TRUE));
            if (!(s & IN_I_TRUE)) {
                s |= IN_I_TRUE;
                parts.iTrue.push_back(a);
                indexInsert(p, a, PART_I_TRUE);
            }
        }
    }
    for (uint32_t p : deltaTouched) {
        PredicateParts& parts = store.parts(p);
        for (uint32_t a : parts.deltaUndefined) {
            ++atomCount[p];
            deltaCount[p] = 0;
            uint8_t& s = store.state(a);
            s &= uint8_t(~IN_DELTA_UNDEFINED);
            if (!(s & (IN_I_UNDEFINED | IN_I_TRUE))) {
                s |= IN_I_UNDEFINED;
                parts.iUndefined.push_back(a);
                indexInsert(p, a, PART_I_UNDEFINED);
            }
        }
    }
    // Delta is now contained in I; nothing reads it before the next swap.
    for (uint32_t p : deltaTouched) {
        store.parts(p).deltaTrue.clear();
        store.parts(p).deltaUndefined.clear();
    }
    deltaTouched.clear();
}

void GROUNDING::endOfIteration()
{
    for (uint32_t p : deltaIndexed)
        if (indices[p])
            indices[p]->clearDeltaParts();
    statistics.invalidateIncomplete(complete);
}

void GROUNDING::simplifyGroundRules()
{
    for (uint32_t p = 0; p < predicates; ++p) {
        PredicateParts& parts = store.parts(p);
        for (uint32_t a : parts.iUndefined)
            store.state(a) &= uint8_t(~IN_I_UNDEFINED);
        parts.iUndefined.clear();
    }
    auto isTrue = [this](uint32_t g) {
        if (g >= storeAtomOfGround.size() || storeAtomOfGround[g] == NO_ATOM)
            return false;
        return (store.state(storeAtomOfGround[g]) & IN_I_TRUE) != 0;
    };
    size_t i = 0;
    while (i < ruleStart.size()) {
        uint32_t* r = ruleData.data() + ruleStart[i];
        const uint32_t headCount = r[0] & ~HAS_BODY, pos = r[1], neg = r[2];
        uint32_t* head = r + 3;
        uint32_t* positive = head + headCount;
        uint32_t* negative = positive + pos;
        bool drop = false;
        for (uint32_t k = 0; k < headCount && !drop; ++k)
            drop = isTrue(head[k]);
        for (uint32_t k = 0; k < neg && !drop; ++k)
            drop = isTrue(negative[k]);
        if (drop) {
            ruleStart[i] = ruleStart.back();
            ruleStart.pop_back();
            continue;
        }
        for (uint32_t k = 0; k < headCount; ++k) {
            uint32_t a = storeAtomOfGround[head[k]];
            uint8_t& s = store.state(a);
            if (!(s & IN_I_UNDEFINED)) {
                s |= IN_I_UNDEFINED;
                store.parts(store.predicateOf(a)).iUndefined.push_back(a);
            }
        }
        uint32_t kept = 0;
        for (uint32_t k = 0; k < pos; ++k)
            if (!isTrue(positive[k]))
                positive[kept++] = positive[k];
        if (kept != pos) {
            for (uint32_t k = 0; k < neg; ++k)
                positive[kept + k] = negative[k];
            r[1] = kept;
        }
        ++i;
    }
    for (uint32_t p = 0; p < predicates; ++p)
        store.sortAtoms(store.parts(p).iUndefined);
    statistics.dropTracking();
}

void GROUNDING::handOverInterpretation()
{
    clearInterpretation(out);
    std::vector<TERM> args;
    std::vector<uint32_t> undefined;
    // Each predicate's list is in atom order already (completeComponent sorts
    // it by the store's order, which is the atom order), so its atoms are
    // appended to a vector reserved to the final length; the checked build
    // compares each atom with the one before.
    auto handOver = [&](bool truePart, uint32_t p, const std::vector<uint32_t>& atoms) {
        if (atoms.empty())
            return;
        SortedAtoms& list = interpretationAtoms(out, truePart, p);
        list.reserve(atoms.size());
        for (uint32_t a : atoms) {
            assert(store.predicateOf(a) == p);
            uint32_t n = store.arityOf(a);
            args.resize(n);
            const TermCode* c = store.argsOf(a);
            for (uint32_t i = 0; i < n; ++i)
                args[i] = termFromCode(c[i]);
            list.append(makeAtom(p, args.data(), n));
        }
    };
    for (uint32_t p = 0; p < predicates; ++p) {
        const PredicateParts& parts = store.parts(p);
        handOver(true, p, parts.iTrue);
        undefined.clear();
        for (uint32_t a : parts.iUndefined)
            if (store.state(a) & IN_I_UNDEFINED)
                undefined.push_back(a);
        handOver(false, p, undefined);
    }
}
