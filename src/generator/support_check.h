// The support check of cyclic head-cycle-free components: which atoms of
// such a component a rule can still derive from outside it, kept
// incrementally through the rule each founded atom rests on.
#pragma once

#include <cstdint>
#include <tuple>
#include <vector>

#include "generator/components.h"
#include "generator/conflict_reasons.h"
#include "generator/ground_program.h"
#include "generator/occurrence_lists.h"
#include "representation/search_interpretation.h"

namespace ostrel::generator {

class PropagationCore;

class SupportCheck {
public:
    // With `enabled` (--GUS, the default) every cyclic head-cycle-free
    // component is checked; the head and positive-body lists of the atoms
    // are then split (rules that can found an atom of the same component
    // first), which is why the lists are taken to write.
    SupportCheck(const SearchProgram& program, OccurrenceLists& lists, const GroundComponents& components,
                 PropagationCore& core, bool enabled);

    // Some component is checked.
    bool active() const { return supportCheckActive; }
    // Rule r has a head atom in a checked component.
    bool ruleHasCheckedHead(std::uint32_t r) const { return ruleHasCheckedHeadFlag[r] != 0; }
    // Components with changed support wait for a check until propagation
    // has run dry.  Inline: most calls meet a component queued already (or
    // an atom of none that is checked, whose slot reads as queued).
    void QueueComponentForSupportCheck(std::uint32_t atom)
    {
        const std::uint32_t c = queueSlot[atom];
        if (componentQueued[c] == 0)
            queueComponent(c);
    }
    bool RunQueuedSupportChecks(GINTERPRET& I);
    void ClearSupportCheckQueue();
    // How many components were ever queued for a check (a lookahead that
    // queued one is not remembered).
    std::uint64_t queueEvents() const { return supportQueueEvents; }
    // Rule r can no longer found the atoms of its head in checked
    // components, except `exceptHead` (the head atom that just became true,
    // UINT32_MAX for all).
    // Inline for a rule with one head atom, which most often founds nothing.
    void SupportLost(std::uint32_t r, std::uint32_t exceptHead)
    {
        const std::uint32_t first = prog.rules.start[r];
        if (prog.rules.pos[r] - first == 1) {
            const std::uint32_t h = prog.rules.lits[first];
            if (h != exceptHead && source[h] == r)
                SourceLost(h);
            return;
        }
        SupportLostFromHeads(r, exceptHead);
    }
    // The same for every head atom (a body literal became false), given
    // the rule's one head atom, or UINT32_MAX when it has several.
    void SupportLostFromAll(std::uint32_t r, std::uint32_t soleHead)
    {
        if (soleHead != UINT32_MAX) {
            if (source[soleHead] == r)
                SourceLost(soleHead);
            return;
        }
        SupportLostFromHeads(r, UINT32_MAX);
    }

    // The state a search level must restore exactly (checked builds).
    auto undoableState() const { return std::make_tuple(source, lostCount, lostProcessed); }

private:
    void queueComponent(std::uint32_t c);
    void SupportLostFromHeads(std::uint32_t r, std::uint32_t exceptHead);
    __attribute__((noinline)) void SourceLost(std::uint32_t h);
    __attribute__((noinline)) void sourceLostMakingRoom(std::uint32_t h);
    bool CheckComponentSupport(std::uint32_t c, GINTERPRET& I);
    bool FoundAndFalsify(std::uint32_t c, GINTERPRET& I);
    __attribute__((noinline)) bool foundsOtherShape(std::uint32_t r, std::uint32_t c, const GINTERPRET& I);
    __attribute__((noinline)) bool usedOutside(std::uint32_t r, std::uint32_t c, const GINTERPRET& I) const;
    Reason UnfoundedReason(std::uint32_t c, const std::vector<std::uint32_t>& unfounded, const GINTERPRET& I);
    void VerifySupportCheck(std::uint32_t c, const GINTERPRET& I) const;
    void VerifyRecursiveHead(std::uint32_t r, std::uint32_t c) const;
    void VerifyPendingCount(std::uint32_t r, std::uint32_t pending) const;
    [[noreturn]] void VerifySupportFailure(std::uint32_t c, std::uint32_t atom) const;

    const SearchProgram& prog;
    const OccurrenceLists& lists;
    const GroundComponents& components;
    PropagationCore& core;
    bool supportCheckActive = false;
    std::vector<unsigned char> componentCheckedFlag;               // cyclic and head-cycle-free
    std::vector<std::uint32_t> componentAtomStart, componentAtoms; // atoms of each component, ascending
    std::vector<std::uint32_t> positionInComponent;                // per atom
    std::vector<std::uint32_t> componentQueue;
    std::size_t componentQueueHead = 0;
    // Per component, and one slot more that stays set: the slot of every
    // atom outside the checked components (queueSlot, per atom).
    std::vector<unsigned char> componentQueued;
    std::vector<std::uint32_t> queueSlot;
    std::uint64_t supportQueueEvents = 0;
    std::vector<std::uint32_t> firstOtherHead, firstOtherPositive; // per atom: end of the front part
    // Per rule: checkedHead when it has a head atom in a checked component,
    // with severalHeadAtoms when its head has more than one atom.
    enum : unsigned char { checkedHead = 1, severalHeadAtoms = 2 };
    std::vector<unsigned char> ruleHasCheckedHeadFlag;
    // Per rule: its head atom in the component of one of its positive body
    // atoms (NO_SOURCE when there is none), and from recursiveBodyStart[r]
    // in recursiveBody the ordinary positive body atoms in that component.
    // A rule has at most one such component (a head atom depends on every
    // positive body atom, so two would reach each other) and, when the
    // component is checked, one head atom in it (two would make a head
    // cycle).  The walks of a check read these instead of the whole rule.
    std::vector<std::uint32_t> recursiveHead, recursiveBodyStart, recursiveBody;
    // Per rule, for the walks that count a rule's body atoms in a check:
    // its recursive body atom when it has one alone, SEVERAL_BODY_ATOMS when
    // it has more, and when it has none the atom count, the one slot of the
    // atom stamps past the atoms, never stamped.  The atom (or count) of a
    // rule with several head atoms has OTHER_HEAD_ATOMS added, so that the
    // walk over an atom's rules tests them with the one mark it reads.
    static constexpr std::uint32_t SEVERAL_BODY_ATOMS = UINT32_MAX, OTHER_HEAD_ATOMS = 1u << 31;
    std::vector<std::uint32_t> recursiveBodyAtom;
    // Incremental foundedness: the rule each founded atom of a checked
    // component rests on (NO_SOURCE when none), and per component the atoms
    // whose rule stopped founding them since its last check.
    static constexpr std::uint32_t NO_SOURCE = UINT32_MAX;
    std::vector<std::uint32_t> source;
    std::vector<std::vector<std::uint32_t>> lostAtoms;
    std::vector<std::uint32_t> lostCount, lostProcessed; // per component, undone with the search
    // Scratch of one check: the atoms of the check (the first checkCount of
    // checkAtoms) and the queue of founded atoms, one slot per atom each; the
    // rules waiting for atoms of the check (stamped), and the count of those
    // atoms for a rule with several recursive body atoms (supportPending).
    std::uint32_t checkStamp = 0;
    std::vector<std::uint32_t> atomStamp, ruleStamp, supportPending;
    std::vector<std::uint32_t> checkAtoms, supportQueue, unfoundedAtoms, reasonAtoms;
    std::uint32_t checkCount = 0;
};

} // namespace ostrel::generator
