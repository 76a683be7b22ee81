// Support check of cyclic head-cycle-free components.
//
// In a component where atoms depend positively on each other, the count of
// rules that can still support an atom does not prove that the atom can
// still be derived: in  a :- b. b :- a.  each rule supports the other atom
// and neither can ever fire.  An atom of such a component is founded when a
// rule can still derive it from outside: a rule without a false body
// literal, with no other head atom true or must-be-true, whose positive body
// atoms inside the component are founded themselves.  Every atom that is not
// founded is unfounded: an undefined one is made false, a true or
// must-be-true one makes the interpretation inconsistent.
//
// The check is incremental.  Each founded atom remembers the rule it rests
// on (its source).  When that rule stops being able to found it (a body
// literal became false, or another head atom true or must-be-true), the atom
// is noted as lost for its component.  When propagation has run dry and the
// component is due for a check, the lost atoms and every atom whose source
// rests on them lose their source; only these are founded again, from the
// atoms that kept theirs, with a counter per waiting rule of the body atoms
// still to be founded.  What is left is exactly the set of unfounded atoms
// that a fresh computation over the whole component finds, at a cost
// proportional to the rules of the atoms that lost their source.  Sources,
// and the lists of lost atoms, are undone with the search level.
//
// The first check of each component in a run finds all its atoms lost,
// which is the fresh computation.
#include "generator/support_check.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "generator/propagation.h"
#include "representation/errors.h"

namespace ostrel::generator {

namespace {
constexpr std::uint32_t NONE = UINT32_MAX;
}

// Component lists, the split of the occurrence lists, and the components
// queued for their first check.
SupportCheck::SupportCheck(const SearchProgram& program, OccurrenceLists& writableLists,
                           const GroundComponents& components, PropagationCore& core, bool enabled)
    : prog(program), lists(writableLists), components(components), core(core)
{
    const std::uint32_t n = prog.atomCount;
    const auto& R = prog.rules;
    const std::uint32_t componentCount = static_cast<std::uint32_t>(components.componentCyclic.size());
    const auto& atomComponent = components.atomComponent;

    // Atoms of each component, ascending.
    componentAtomStart.assign(componentCount + 1, 0);
    for (std::uint32_t a = 0; a < n; ++a)
        if (atomComponent[a] != NONE)
            ++componentAtomStart[atomComponent[a] + 1];
    for (std::uint32_t c = 0; c < componentCount; ++c)
        componentAtomStart[c + 1] += componentAtomStart[c];
    componentAtoms.assign(componentAtomStart[componentCount], 0);
    positionInComponent.assign(n, 0);
    {
        std::vector<std::uint32_t> fill(componentAtomStart.begin(), componentAtomStart.end() - 1);
        for (std::uint32_t a = 0; a < n; ++a)
            if (atomComponent[a] != NONE) {
                positionInComponent[a] = fill[atomComponent[a]] - componentAtomStart[atomComponent[a]];
                componentAtoms[fill[atomComponent[a]]++] = a;
            }
    }
    // Whether rule r has a head atom other than a in a's component.
    auto otherHeadInComponent = [&](std::uint32_t r, std::uint32_t a) {
        for (std::uint32_t i = R.start[r]; i < R.pos[r]; ++i)
            if (R.lits[i] != a && components.sameComponent(R.lits[i], a))
                return true;
        return false;
    };

    supportCheckActive = false;
    componentCheckedFlag.assign(componentCount, 0);
    if (!enabled || !components.hasCyclicComponent)
        return;
    for (std::uint32_t c = 0; c < componentCount; ++c)
        componentCheckedFlag[c] = components.componentCyclic[c] && !components.componentHeadCycle[c];
    if (std::find(componentCheckedFlag.begin(), componentCheckedFlag.end(), 1) == componentCheckedFlag.end())
        return;
    supportCheckActive = true;

    // Rules that can found an atom of the same component come first in the
    // head and positive-body lists (most recent first, as if each were
    // inserted at the front), the others follow in program order.
    writableLists.putInFront(writableLists.headOccurrences, n, otherHeadInComponent, firstOtherHead);
    writableLists.putInFront(writableLists.positiveBodyOccurrences, n, otherHeadInComponent,
                             firstOtherPositive);

    ruleHasCheckedHeadFlag.assign(R.size(), 0);
    for (std::uint32_t r = 0; r < R.size(); ++r)
        for (std::uint32_t i = R.start[r]; i < R.pos[r]; ++i)
            if (atomComponent[R.lits[i]] != NONE && componentCheckedFlag[atomComponent[R.lits[i]]])
                ruleHasCheckedHeadFlag[r] = checkedHead | (R.pos[r] - R.start[r] > 1 ? severalHeadAtoms : 0);

    // The recursive head and body of each rule with a checked head atom:
    // the components of its positive body atoms are marked with the rule's
    // number, then its first head atom in a marked one is the head.
    recursiveHead.assign(R.size(), NO_SOURCE);
    recursiveBodyStart.assign(R.size() + 1, 0);
    recursiveBody.clear();
    {
        std::vector<std::uint32_t> componentMark(componentCount, NONE);
        for (std::uint32_t r = 0; r < R.size(); ++r) {
            recursiveBodyStart[r] = static_cast<std::uint32_t>(recursiveBody.size());
            if (!ruleHasCheckedHeadFlag[r])
                continue;
            for (std::uint32_t i = R.pos[r]; i < R.neg[r]; ++i)
                if (atomComponent[R.lits[i]] != NONE)
                    componentMark[atomComponent[R.lits[i]]] = r;
            for (std::uint32_t i = R.start[r]; i < R.pos[r]; ++i) {
                const std::uint32_t h = R.lits[i];
                if (atomComponent[h] != NONE && componentMark[atomComponent[h]] == r) {
                    recursiveHead[r] = h;
                    break;
                }
            }
            if (recursiveHead[r] == NO_SOURCE)
                continue;
            const std::uint32_t hc = atomComponent[recursiveHead[r]];
            for (std::uint32_t i = R.pos[r]; i < R.neg[r]; ++i)
                if (atomComponent[R.lits[i]] == hc && !prog.isAggregate(R.lits[i]))
                    recursiveBody.push_back(R.lits[i]);
        }
        recursiveBodyStart[R.size()] = static_cast<std::uint32_t>(recursiveBody.size());
    }
    if (n >= OTHER_HEAD_ATOMS - 1)
        internal_error("too many atoms for the support check's rule marks");
    recursiveBodyAtom.assign(R.size(), n);
    for (std::uint32_t r = 0; r < R.size(); ++r) {
        const std::uint32_t length = recursiveBodyStart[r + 1] - recursiveBodyStart[r];
        if (length == 1)
            recursiveBodyAtom[r] = recursiveBody[recursiveBodyStart[r]];
        else if (length > 1)
            recursiveBodyAtom[r] = SEVERAL_BODY_ATOMS;
        if (length <= 1 && (ruleHasCheckedHeadFlag[r] & severalHeadAtoms))
            recursiveBodyAtom[r] |= OTHER_HEAD_ATOMS;
    }

    // Every atom starts without a source, lost for its component's first
    // check; the end of a run restores these values.
    source.assign(n, NO_SOURCE);
    lostAtoms.assign(componentCount, {});
    lostCount.assign(componentCount, 0);
    lostProcessed.assign(componentCount, 0);
    for (std::uint32_t c = 0; c < componentCount; ++c) {
        if (!componentCheckedFlag[c])
            continue;
        for (std::uint32_t i = componentAtomStart[c]; i < componentAtomStart[c + 1]; ++i)
            if (!prog.isAggregate(componentAtoms[i]))
                lostAtoms[c].push_back(componentAtoms[i]);
        lostCount[c] = static_cast<std::uint32_t>(lostAtoms[c].size());
    }
    atomStamp.assign(n + 1, 0);
    checkAtoms.assign(n, 0);
    supportQueue.assign(n, 0);
    ruleStamp.assign(R.size(), 0);
    supportPending.assign(R.size(), 0);

    componentQueued.assign(componentCount + 1, 0);
    componentQueued[componentCount] = 1;
    queueSlot.assign(n, componentCount);
    for (std::uint32_t a = 0; a < n; ++a)
        if (atomComponent[a] != NONE && componentCheckedFlag[atomComponent[a]])
            queueSlot[a] = atomComponent[a];
    componentQueue.clear();
    componentQueueHead = 0;
    for (std::uint32_t c = 0; c < componentCount; ++c)
        if (componentCheckedFlag[c]) {
            componentQueued[c] = 1;
            componentQueue.push_back(c);
        }
}

void SupportCheck::queueComponent(std::uint32_t c)
{
    componentQueued[c] = 1;
    componentQueue.push_back(c);
    ++supportQueueEvents;
}

void SupportCheck::ClearSupportCheckQueue()
{
    for (std::size_t i = componentQueueHead; i < componentQueue.size(); ++i)
        componentQueued[componentQueue[i]] = 0;
    componentQueue.clear();
    componentQueueHead = 0;
}

bool SupportCheck::RunQueuedSupportChecks(GINTERPRET& I)
{
    while (componentQueueHead < componentQueue.size()) {
        const std::uint32_t c = componentQueue[componentQueueHead++];
        const bool ok = CheckComponentSupport(c, I);
        componentQueued[c] = 0;
        if (!ok)
            return false;
    }
    componentQueue.clear();
    componentQueueHead = 0;
    return true;
}

// Rule r can no longer found the atoms of its head in checked components,
// except `exceptHead` (the head atom that just became true, NONE for all).
void SupportCheck::SupportLostFromHeads(std::uint32_t r, std::uint32_t exceptHead)
{
    const auto& R = prog.rules;
    for (std::uint32_t i = R.start[r]; i < R.pos[r]; ++i) {
        const std::uint32_t h = R.lits[i];
        if (h != exceptHead && source[h] == r)
            SourceLost(h);
    }
}

// The rule atom h rests on can no longer found it: h is noted as lost for
// its component (an atom with a source is in a checked component, whose
// number its queue slot holds).
void SupportCheck::SourceLost(std::uint32_t h)
{
    const std::uint32_t c = queueSlot[h];
    std::vector<std::uint32_t>& list = lostAtoms[c];
    const std::uint32_t k = lostCount[c];
    UndoStack& undo = core.undo();
    // Usually the list has room and so has the undo stack for both writes;
    // the rest goes out of line, so that this path saves no registers.
    if (list.size() <= k || !undo.hasRoom(2)) [[unlikely]] {
        sourceLostMakingRoom(h);
        return;
    }
    undo.writeInRoom(source[h], NO_SOURCE);
    list[k] = h;
    undo.writeInRoom(lostCount[c], k + 1);
}

// Makes the room SourceLost's short path needs, then takes it.
void SupportCheck::sourceLostMakingRoom(std::uint32_t h)
{
    const std::uint32_t c = queueSlot[h];
    if (lostAtoms[c].size() <= lostCount[c])
        lostAtoms[c].resize(lostCount[c] + 1);
    core.undo().makeRoom(2);
    SourceLost(h);
}

bool SupportCheck::CheckComponentSupport(std::uint32_t c, GINTERPRET& I)
{
    if (++checkStamp == 0) {
        std::fill(atomStamp.begin(), atomStamp.end(), 0);
        std::fill(ruleStamp.begin(), ruleStamp.end(), 0);
        checkStamp = 1;
    }
    const std::uint32_t stamp = checkStamp;
    // Local pointers: the undo writes may alias any word, and would make
    // every loop read the arrays' bounds again.
    std::uint32_t* const atomStampOf = atomStamp.data();
    std::uint32_t* const sourceOf = source.data();
    const std::uint32_t* const headOf = recursiveHead.data();
    const std::uint32_t* const frontLength = firstOtherPositive.data();
    const AtomOccurrences positiveBodies = lists.positiveBodyOccurrences;
    UndoStack& undo = core.undo();

    // The atoms lost since the last check, and every atom whose source rests
    // on one of them.  Each enters once (stamped), so the buffer of one slot
    // per atom holds them.
    std::uint32_t* const checked = checkAtoms.data();
    std::uint32_t count = 0;
    const std::uint32_t processed = lostProcessed[c], lost = lostCount[c];
    const std::uint32_t* const lostOf = lostAtoms[c].data();
    for (std::uint32_t i = processed; i < lost; ++i) {
        const std::uint32_t h = lostOf[i];
        if (atomStampOf[h] != stamp) {
            atomStampOf[h] = stamp;
            checked[count++] = h;
        }
    }
    if (processed != lost)
        undo.write(lostProcessed[c], lost);
    if (count == 0)
        return true;
    // The loop below saves the source of an atom of c at most once (the
    // source cleared matches no rule again): room for them all, made here,
    // keeps the growth call out of the loop.
    undo.makeRoom(componentAtomStart[c + 1] - componentAtomStart[c]);
    // The next rule from `it` on that is the source of its recursive head;
    // most rules are not, and the loop that passes them keeps nothing but
    // the rule's number.
    auto nextSource = [&](const std::uint32_t* it, const std::uint32_t* frontEnd)
                          __attribute__((always_inline))
                              ->const std::uint32_t*
    {
        for (; it != frontEnd; ++it) {
#ifdef OSTREL_CHECKED
            VerifyRecursiveHead(*it, c);
#endif
            if (sourceOf[headOf[*it]] == *it)
                return it;
        }
        return frontEnd;
    };
    for (std::uint32_t k = 0; k < count; ++k) {
        const std::uint32_t b = checked[k];
        const std::uint32_t* const front = positiveBodies.begin(b);
        const std::uint32_t* const frontEnd = front + frontLength[b];
        for (const std::uint32_t* it = nextSource(front, frontEnd); it != frontEnd;
             it = nextSource(it + 1, frontEnd)) {
            const std::uint32_t h = headOf[*it];
            undo.writeInRoom(sourceOf[h], NO_SOURCE);
            atomStampOf[h] = stamp;
            checked[count++] = h;
        }
    }
    checkCount = count;
    return FoundAndFalsify(c, I);
}

// Founds what can be founded among the atoms of this check, then makes the
// rest false (or fails on a true or must-be-true one).
bool SupportCheck::FoundAndFalsify(std::uint32_t c, GINTERPRET& I)
{
    const std::uint32_t stamp = checkStamp;
    const int* const truth = I.truth.data();
    std::uint32_t* const atomStampOf = atomStamp.data();
    std::uint32_t* const ruleStampOf = ruleStamp.data();
    std::uint32_t* const pendingOf = supportPending.data();
    std::uint32_t* const sourceOf = source.data();
    const std::uint32_t* const headOf = recursiveHead.data();
    const std::uint32_t* const bodyAtomOf = recursiveBodyAtom.data();
    const std::uint32_t* const frontLength = firstOtherPositive.data();
    // The rule states do not move during a check; the undo writes may
    // alias any word, so the views are copied into locals.
    const RuleState* const ruleStates = core.ruleStates();
    const AtomOccurrences heads = lists.headOccurrences, positiveBodies = lists.positiveBodyOccurrences;
    UndoStack& undo = core.undo();

    // The positive body atoms of a rule in this check are the atoms of the
    // rule's recursive body stamped for it (the atoms of a check are
    // ordinary atoms of c).  A rule left waiting has its one head atom in c
    // (a component without head cycles) as its recursive head, the atom
    // whose rules are being walked, which is not false: only such atoms are
    // founded, and once none is left to found (most checks), the rest of
    // the walk would change nothing.
    // Each atom enters the queue once, when it gets its source.
    std::uint32_t* const queue = supportQueue.data();
    std::uint32_t queued = 0;
    const std::uint32_t* const checked = checkAtoms.data();
    const std::uint32_t* const checkedEnd = checked + checkCount;
    std::uint32_t unfoundedLeft = 0;
    // The rules of the usual shape, b their only head atom and at most one
    // recursive body atom, are passed over here up to the first that founds
    // b or has another shape; the loop makes no call, so that its pointers
    // stay in registers.  A rule can found b unless a body literal is false
    // or a head atom outside the component is true or must-be-true (it is
    // used there); a rule with b its only head atom has none outside (its
    // mark says so).  A rule waits (stamped) for its recursive body atoms in
    // the check; one with a single such atom waits for it alone, and keeps
    // no count.
    auto passWaiting = [&](const std::uint32_t* it, const std::uint32_t* itEnd) __attribute__((always_inline))
                           ->const std::uint32_t*
    {
        for (; it != itEnd; ++it) {
            const std::uint32_t r = *it;
            if (ruleStates[r].satisfied & 1)
                continue;
            const std::uint32_t bodyAtom = bodyAtomOf[r];
            if (bodyAtom >= OTHER_HEAD_ATOMS) [[unlikely]]
                return it;
#ifdef OSTREL_CHECKED
            VerifyPendingCount(r, atomStampOf[bodyAtom] == stamp);
#endif
            if (atomStampOf[bodyAtom] != stamp)
                return it;
            ruleStampOf[r] = stamp;
        }
        return itEnd;
    };
    for (const std::uint32_t* at = checked; at != checkedEnd; ++at) {
        if (truth[*at] == TV_FALSE)
            continue;
        ++unfoundedLeft;
        const std::uint32_t* it = heads.begin(*at);
        const std::uint32_t* const itEnd = heads.end(*at);
        for (;;) {
            it = passWaiting(it, itEnd);
            if (it == itEnd)
                break;
            const std::uint32_t r = *it;
            if (bodyAtomOf[r] < OTHER_HEAD_ATOMS || foundsOtherShape(r, c, I)) {
                const std::uint32_t b = *at;
                undo.write(sourceOf[b], r);
                queue[queued++] = b;
                --unfoundedLeft;
                break;
            }
            ++it;
        }
    }
    for (std::uint32_t q = 0; q < queued && unfoundedLeft != 0; ++q) {
        const std::uint32_t a = queue[q];
        const std::uint32_t* const front = positiveBodies.begin(a);
        const std::uint32_t* const frontEnd = front + frontLength[a];
        for (const std::uint32_t* it = front; it != frontEnd; ++it) {
            const std::uint32_t r = *it;
            if (ruleStampOf[r] != stamp || (bodyAtomOf[r] == SEVERAL_BODY_ATOMS && --pendingOf[r] != 0))
                continue;
            // The rule waited for a in c: its head atom in c is its
            // recursive head.
            const std::uint32_t h = headOf[r];
#ifdef OSTREL_CHECKED
            VerifyRecursiveHead(r, c);
#endif
            if (sourceOf[h] == NO_SOURCE && atomStampOf[h] == stamp) {
                undo.write(sourceOf[h], r);
                queue[queued++] = h;
                if (--unfoundedLeft == 0)
                    break;
            }
        }
    }
#ifdef OSTREL_CHECKED
    VerifySupportCheck(c, I);
#endif
    if (unfoundedLeft == 0)
        return true;

    // The rest is unfounded; falsified in the component's order.
    std::vector<std::uint32_t>& unfounded = unfoundedAtoms;
    unfounded.clear();
    for (const std::uint32_t* at = checked; at != checkedEnd; ++at)
        if (sourceOf[*at] == NO_SOURCE && truth[*at] != TV_FALSE)
            unfounded.push_back(*at);
    std::sort(unfounded.begin(), unfounded.end(), [&](std::uint32_t x, std::uint32_t y) {
        return positionInComponent[x] < positionInComponent[y];
    });
    const Reason why = UnfoundedReason(c, unfounded, I);
    for (const std::uint32_t b : unfounded) {
        if (I.isTrueOrMBT(b))
            return core.failOn(why, b);
        core.Propagate_Derive_False(b, I, why);
    }
    return true;
}

// Whether rule r, not blocked by a false body literal, founds its head atom
// in c now, for a rule with several head atoms or several recursive body
// atoms; one that waits for body atoms in the check is stamped (with the
// count of them when it has several).
bool SupportCheck::foundsOtherShape(std::uint32_t r, std::uint32_t c, const GINTERPRET& I)
{
    std::uint32_t bodyAtom = recursiveBodyAtom[r];
    if ((ruleHasCheckedHeadFlag[r] & severalHeadAtoms) && usedOutside(r, c, I))
        return false;
    const std::uint32_t stamp = checkStamp;
    if (bodyAtom != SEVERAL_BODY_ATOMS) {
        bodyAtom -= OTHER_HEAD_ATOMS;
#ifdef OSTREL_CHECKED
        VerifyPendingCount(r, atomStamp[bodyAtom] == stamp);
#endif
        if (atomStamp[bodyAtom] == stamp) {
            ruleStamp[r] = stamp;
            return false;
        }
        return true;
    }
    std::uint32_t pending = 0;
    for (std::uint32_t k = recursiveBodyStart[r]; k < recursiveBodyStart[r + 1]; ++k)
        pending += atomStamp[recursiveBody[k]] == stamp;
#ifdef OSTREL_CHECKED
    VerifyPendingCount(r, pending);
#endif
    if (pending != 0) {
        ruleStamp[r] = stamp;
        supportPending[r] = pending;
        return false;
    }
    return true;
}

// Rule r, with several head atoms and one of them in c, has a head atom
// outside c true or must-be-true.
bool SupportCheck::usedOutside(std::uint32_t r, std::uint32_t c, const GINTERPRET& I) const
{
    const RuleState& s = core.ruleState(r);
    if (!(s.satisfied & 2) && s.mustBeTrueHead == 0)
        return false;
    const auto& R = prog.rules;
    for (std::uint32_t i = R.start[r], end = R.pos[r]; i < end; ++i) {
        const std::uint32_t h = R.lits[i];
        if (components.atomComponent[h] != c && I.isTrueOrMBT(h))
            return true;
    }
    return false;
}

// What makes the unfounded atoms unfounded: for every rule with one of them
// in its head, either a positive body atom among them (nothing outside the
// set needed) or what blocks the rule, a false body literal or a true or
// must-be-true head atom outside the component; of several, the one set at
// the lowest level.  The unfounded atoms stay unfounded while these keep
// their values, so their falsity rests on these entries alone.
Reason SupportCheck::UnfoundedReason(std::uint32_t c, const std::vector<std::uint32_t>& unfounded,
                                     const GINTERPRET& I)
{
    if (!core.recordingReasons(I))
        return Reason::unknown();
    const auto& R = prog.rules;
    auto inC = [&](std::uint32_t a) { return components.atomComponent[a] == c; };
    reasonAtoms.clear();
    for (const std::uint32_t b : unfounded)
        for (const std::uint32_t *it = lists.headOccurrences.begin(b), *itEnd = lists.headOccurrences.end(b);
             it != itEnd; ++it) {
            const std::uint32_t r = *it;
            const RuleState& s = core.ruleState(r);
            OldestEntry blocker;
            auto consider = [&](std::uint32_t a) { blocker.offer(a, core.levelOf(a)); };
            if (s.satisfied & 1) {
                for (std::uint32_t i = R.pos[r]; i < R.neg[r]; ++i)
                    if (I.truth[R.lits[i]] == TV_FALSE)
                        consider(R.lits[i]);
                for (std::uint32_t i = R.neg[r]; i < R.start[r + 1]; ++i)
                    if (I.truth[R.lits[i]] != TV_FALSE && I.truth[R.lits[i]] != TV_UNDEFINED)
                        consider(R.lits[i]);
                if (blocker.atom == NONE)
                    return Reason::unknown();
            } else if ((s.satisfied & 2) || s.mustBeTrueHead != 0) {
                for (std::uint32_t i = R.start[r]; i < R.pos[r]; ++i)
                    if (!inC(R.lits[i]) && I.isTrueOrMBT(R.lits[i]))
                        consider(R.lits[i]);
            }
            if (blocker.atom != NONE)
                reasonAtoms.push_back(blocker.atom);
        }
    std::sort(reasonAtoms.begin(), reasonAtoms.end());
    reasonAtoms.erase(std::unique(reasonAtoms.begin(), reasonAtoms.end()), reasonAtoms.end());
    return core.atomsReason(reasonAtoms);
}

#ifdef OSTREL_CHECKED
// The founded atoms of component c computed afresh over all its rules must
// be exactly the atoms that have a source.
void SupportCheck::VerifySupportCheck(std::uint32_t c, const GINTERPRET& I) const
{
    const auto& R = prog.rules;
    auto inC = [&](std::uint32_t a) { return components.atomComponent[a] == c; };
    std::vector<unsigned char> founded(prog.atomCount, 0);
    std::vector<std::uint32_t> pending(R.size(), NONE), queue;
    for (std::uint32_t i = componentAtomStart[c]; i < componentAtomStart[c + 1]; ++i) {
        const std::uint32_t b = componentAtoms[i];
        if (I.truth[b] == TV_FALSE || prog.isAggregate(b))
            continue;
        for (const std::uint32_t *it = lists.headOccurrences.begin(b), *itEnd = lists.headOccurrences.end(b);
             it != itEnd; ++it) {
            const std::uint32_t r = *it;
            const RuleState& s = core.ruleState(r);
            bool can = !(s.satisfied & 1);
            if (can && ((s.satisfied & 2) || s.mustBeTrueHead != 0))
                for (std::uint32_t k = R.start[r]; k < R.pos[r]; ++k)
                    if (!inC(R.lits[k]) && I.isTrueOrMBT(R.lits[k]))
                        can = false;
            if (!can)
                continue;
            std::uint32_t p = 0;
            for (std::uint32_t k = R.pos[r]; k < R.neg[r]; ++k)
                if (inC(R.lits[k]) && !prog.isAggregate(R.lits[k]))
                    ++p;
            if (p == 0) {
                if (!founded[b]) {
                    founded[b] = 1;
                    queue.push_back(b);
                }
            } else {
                pending[r] = p;
            }
        }
    }
    for (std::size_t q = 0; q < queue.size(); ++q) {
        const std::uint32_t a = queue[q];
        const std::uint32_t* front = lists.positiveBodyOccurrences.begin(a);
        for (const std::uint32_t* it = front; it != front + firstOtherPositive[a]; ++it) {
            const std::uint32_t r = *it;
            if (pending[r] == NONE || --pending[r] != 0)
                continue;
            for (std::uint32_t k = R.start[r]; k < R.pos[r]; ++k)
                if (inC(R.lits[k])) {
                    if (!founded[R.lits[k]] && I.truth[R.lits[k]] != TV_FALSE) {
                        founded[R.lits[k]] = 1;
                        queue.push_back(R.lits[k]);
                    }
                    break;
                }
        }
    }
    for (std::uint32_t i = componentAtomStart[c]; i < componentAtomStart[c + 1]; ++i) {
        const std::uint32_t b = componentAtoms[i];
        if (I.truth[b] == TV_FALSE || prog.isAggregate(b))
            continue;
        if ((founded[b] != 0) != (source[b] != NO_SOURCE))
            VerifySupportFailure(c, b);
    }
}
#endif

#ifdef OSTREL_CHECKED
// Rule r, met through a positive body atom in component c, has its head
// atom in c as its recursive head.
void SupportCheck::VerifyRecursiveHead(std::uint32_t r, std::uint32_t c) const
{
    const auto& R = prog.rules;
    std::uint32_t first = NONE;
    for (std::uint32_t i = R.start[r]; i < R.pos[r] && first == NONE; ++i)
        if (components.atomComponent[R.lits[i]] == c)
            first = R.lits[i];
    if (first == NONE || recursiveHead[r] != first) {
        std::fprintf(stderr, "rule %u: recursive head %u, first head atom in component %u is %u\n", r,
                     recursiveHead[r], c, first);
        std::abort();
    }
    std::uint32_t k = recursiveBodyStart[r];
    for (std::uint32_t i = R.pos[r]; i < R.neg[r]; ++i)
        if (components.atomComponent[R.lits[i]] == c && !prog.isAggregate(R.lits[i]))
            if (k == recursiveBodyStart[r + 1] || recursiveBody[k++] != R.lits[i]) {
                std::fprintf(stderr, "rule %u: recursive body differs in component %u\n", r, c);
                std::abort();
            }
    if (k != recursiveBodyStart[r + 1]) {
        std::fprintf(stderr, "rule %u: recursive body too long in component %u\n", r, c);
        std::abort();
    }
}

// The count of rule r's recursive body atoms in this check, taken through
// its one body atom, is the count over its whole recursive body.
void SupportCheck::VerifyPendingCount(std::uint32_t r, std::uint32_t pending) const
{
    std::uint32_t counted = 0;
    for (std::uint32_t k = recursiveBodyStart[r]; k < recursiveBodyStart[r + 1]; ++k)
        counted += atomStamp[recursiveBody[k]] == checkStamp;
    if (counted != pending) {
        std::fprintf(stderr, "rule %u: %u recursive body atoms in the check, %u counted\n", r, counted,
                     pending);
        std::abort();
    }
}

void SupportCheck::VerifySupportFailure(std::uint32_t c, std::uint32_t atom) const
{
    std::fprintf(stderr, "support check of component %u disagrees with a fresh computation on atom %u\n", c,
                 atom);
    std::abort();
}
#endif

} // namespace ostrel::generator
