// The lookahead's candidate atoms, kept from one search level to the next.
//
// An atom is a positive candidate while it is open and a rule that could
// still make it true offers it (an unsatisfied rule with the atom in its
// head whose body holds), a negative one while it is open and occurs under
// "not" in an unsatisfied rule whose positive body is true.  Both conditions
// read only the atom's truth code and the counters of the rules it occurs
// in, so a change of the set follows from the atoms whose code changed (the
// interpretation's trail) and the rules whose counters changed (the undo
// stack).  The set catches up with those logs when the lookahead reads it,
// and a search level that is undone reports what it reverts first.  Members
// are kept in a two-level bit set, so a level visits them in atom order
// without passing over the decided atoms.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "generator/components.h"
#include "generator/generator_options.h"
#include "generator/ground_program.h"
#include "generator/occurrence_lists.h"
#include "representation/search_interpretation.h"

namespace ostrel::generator {

class PropagationCore;

class CandidateSet {
public:
    static constexpr std::uint32_t none = UINT32_MAX;

    CandidateSet(const SearchProgram& program, const OccurrenceLists& lists,
                 const GroundComponents& components, const PropagationCore& core,
                 const GeneratorOptions& options);

    // The two conditions, evaluated on the current state (an open atom is a
    // candidate when one holds).
    bool positiveCondition(std::uint32_t atom) const;
    bool negativeCondition(std::uint32_t atom) const;

    // At the start of a search: every atom evaluated on I; kept only when
    // `enabled`.  At the end of a run: everything released.
    void reset(const GINTERPRET& I, bool enabled);
    void release();
    bool enabled() const { return enabled_; }

    // Catches up with the changes the trail and the undo stack logged since
    // the last call.
    void sync(const GINTERPRET& I);
    // Just before the search undoes its innermost level.
    void beforeUndo(const GINTERPRET& I);

    // The first member at or after `atom`, or `none`.  Exact after sync.
    std::uint32_t next(std::uint32_t atom) const;
    bool positive(std::uint32_t atom) const { return (flags_[atom] & positiveFlag) != 0; }
    // Every atom whose flags change from now on is appended to `log` (null:
    // none).
    void logFlagChanges(std::vector<std::uint32_t>* log) { flagLog_ = log; }
    bool negative(std::uint32_t atom) const { return (flags_[atom] & negativeFlag) != 0; }

private:
    static constexpr unsigned char positiveFlag = 1, negativeFlag = 2;
    void markAtom(std::uint32_t atom);
    void markRule(std::uint32_t rule);
    void markTrail(const GINTERPRET& I, std::size_t from, std::size_t to);
    void markUndo(std::size_t from, std::size_t to);
    // The atom's flags on the current state.
    unsigned char flagsOf(std::uint32_t atom, const GINTERPRET& I) const;
    // Sets the atom's flags from the current state; a change is logged in
    // changes_ when `log`.
    void evaluate(std::uint32_t atom, const GINTERPRET& I, bool log);
    void setFlags(std::uint32_t atom, unsigned char flags);
#ifdef OSTREL_CHECKED
    // Compares every atom with a fresh evaluation (while the program is
    // small or few checks have run).
    void verify(const GINTERPRET& I);
    std::uint64_t verifiedAtoms = 0;
#endif

    const SearchProgram& prog;
    const OccurrenceLists& lists;
    const GroundComponents& components;
    const PropagationCore& core;
    const GeneratorOptions& opts;
    bool enabled_ = false;
    std::vector<unsigned char> flags_;
    std::vector<std::uint32_t>* flagLog_ = nullptr;
    // Bit a of words_: atom a is a member; bit w of summary_: word w is not 0.
    std::vector<std::uint64_t> words_, summary_;
    // Atoms to evaluate again at the next sync, each once (stamp), and the
    // rules already read in this sync.
    std::vector<std::uint32_t> pending_;
    std::vector<std::uint32_t> atomStamp_, ruleStamp_;
    std::uint32_t stampNow_ = 1;
    std::size_t trailSeen_ = 0, undoSeen_ = 0;
    // Every change of the flags since the start (atom, old flags), and per
    // sync the heights it read from and where its changes begin: undoing a
    // level reverts the changes of the syncs that read only that level's
    // entries.
    std::vector<std::pair<std::uint32_t, unsigned char>> changes_;
    // The atoms each sync took from `pending_`: a sync undone hands them
    // back.
    std::vector<std::uint32_t> pendingTaken_;
    struct SyncRecord {
        std::size_t trailFrom, undoFrom, changesFrom, pendingFrom;
    };
    std::vector<SyncRecord> syncs_;
};

} // namespace ostrel::generator
