// Why the search holds each literal, and which choices a conflict rests on.
//
// Every change of a truth code during the search is logged on the
// interpretation's trail; beside each entry this trail keeps its level and
// its reason: a choice of the search or of a lookahead, the rule, constraint,
// loss of support or aggregate it was derived from, the atoms an unfounded
// set (of the support check, or the atoms the closing of a candidate makes
// false) or the weak-constraint bound rests on, a set of levels proved by a
// failed branch or a failed lookahead, or unknown (a closing whose atoms
// are not shown unfounded).  A failure that a part reports itself rests on a list of
// atoms too: an unfounded set of the support check or of the model checker
// (what keeps the set unfounded).  The reason is a superset of what
// the derivation read: every atom of the rule that had a value before the
// entry.  A conflict is traced back through these reasons to the levels
// whose choices it rests on; an unknown reason at level k stands for every
// level up to k, so where a reason is not known the search backtracks one
// level at a time.
//
// A reason that is a set of levels keeps the set in a pool beside the
// trail, in the order of the changes it belongs to: the pool holds exactly
// the sets of the live entries (and of the changes put off, below), so that
// cutting the trail back cuts the pool back with it, and a long search keeps
// no more sets than its trail has entries.  A set is made only for a change
// whose reason is kept: one made for a change that records nothing would be
// released by no undo.
//
// For  a :- b.  :- a, c.  with the choice b at level 2 and the choice c at
// level 3, the conflict of the constraint rests on c (level 3) and on a,
// derived from the rule by b (level 2): both levels.  Had a been derived
// from a choice at level 1 instead, the conflict would rest on levels 1 and
// 3, and the search could skip level 2 on its way back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "generator/flat_stack.h"
#include "generator/ground_program.h"
#include "generator/occurrence_lists.h"

namespace ostrel::generator {

enum class ReasonKind : std::uint8_t {
    Unknown,    // rests on every level up to its own
    Choice,     // the choice of its level
    Rule,       // derived from rule `index`
    Constraint, // derived from constraint `index`
    Support,    // derived from the rules that can support atom `index`
    Levels,     // rests on a set of levels (the reason trail's pool)
    Atoms,      // rests on the entries of a list of atoms (the atom pool)
    Aggregate,  // derived from aggregate atom `index` and its function's elements
};

struct Reason {
    ReasonKind kind = ReasonKind::Unknown;
    std::uint32_t index = 0;
    static Reason unknown() { return {}; }
    static Reason choice() { return {ReasonKind::Choice, 0}; }
    static Reason rule(std::uint32_t r) { return {ReasonKind::Rule, r}; }
    static Reason constraint(std::uint32_t c) { return {ReasonKind::Constraint, c}; }
    static Reason support(std::uint32_t a) { return {ReasonKind::Support, a}; }
    static Reason aggregate(std::uint32_t atom) { return {ReasonKind::Aggregate, atom}; }
};

// A set of levels: every level from 1 to `prefix`, and `levels` above it
// (ascending).  Level 0 is what holds before any choice.
struct LevelSet {
    std::uint32_t prefix = 0;
    std::vector<std::uint32_t> levels;

    // Every level up to `level`.
    void setAll(std::uint32_t level)
    {
        prefix = level;
        levels.clear();
    }
    bool empty() const { return prefix == 0 && levels.empty(); }
    std::uint32_t deepest() const { return levels.empty() ? prefix : levels.back(); }
    // Drops the levels above `level`.
    void capTo(std::uint32_t level)
    {
        if (prefix > level)
            prefix = level;
        while (!levels.empty() && levels.back() > level)
            levels.pop_back();
    }
};

class ReasonTrail {
public:
    ReasonTrail(const SearchProgram& program, const OccurrenceLists& lists);

    // Empties the trail (the start and the end of a run).
    void clear();
    // The change of `atom` just logged at position `at` of the
    // interpretation's trail, at `level`; positions before `at` not recorded
    // (level marks) count as no change.
    void record(std::size_t at, std::uint32_t atom, std::uint32_t level, Reason why)
    {
        // Usually the entry goes right after the last one; after a level
        // mark the positions between are filled out of line.
        if (!entries.holds(at)) [[unlikely]]
            padTo(at);
        entries.push_back(Entry{atom, level, newestEntry[atom], why});
        newestEntry[atom] = static_cast<std::uint32_t>(at);
    }
    // The same, put off.  From startDeferring on, every change logged on
    // the interpretation's trail keeps only its reason here (the changes
    // follow each other from position `at`), until writeDeferred records
    // them, in order, as record would have.  A lookahead's changes are read
    // only when it fails, so most never need their entries.
    void startDeferring(std::size_t at)
    {
        deferred.clear();
        deferredFrom = at;
        poolBeforeDeferred = pool.size();
    }
    void defer(Reason why) { deferred.push_back(why); }
    // Whether record(at, ...) and defer() store without growing anything
    // (the caller's fast path; otherwise the general one makes room).
    bool roomToRecord(std::size_t at) const { return entries.holds(at) && !entries.full(); }
    bool roomToDefer() const { return !deferred.full(); }
    // record and defer where the room is known to be there.
    void recordInRoom(std::size_t at, std::uint32_t atom, std::uint32_t level, Reason why)
    {
        if (!roomToRecord(at))
            __builtin_unreachable();
        record(at, atom, level, why);
    }
    void deferInRoom(Reason why)
    {
        if (!roomToDefer())
            __builtin_unreachable();
        deferred.push_back(why);
    }
    // `trail` is the interpretation's trail (pairs of atom and old code),
    // `level` the level of every change put off.
    void writeDeferred(const std::pair<int, int>* trail, std::uint32_t level)
    {
        for (std::size_t k = 0; k < deferred.size(); ++k) {
            const std::size_t at = deferredFrom + k;
            record(at, static_cast<std::uint32_t>(trail[at].first), level, deferred[k]);
        }
        deferredFrom += deferred.size();
        deferred.clear();
        poolBeforeDeferred = pool.size();
    }
    bool anyDeferred() const { return !deferred.empty(); }
    std::size_t deferredEnd() const { return deferredFrom + deferred.size(); }
    // Forgets the changes put off and not written (they were undone), and
    // the sets of levels made for them (after startDeferring only).
    void dropDeferred()
    {
        deferred.clear();
        if (pool.size() > poolBeforeDeferred)
            pool.resize(poolBeforeDeferred);
    }
    // A reason that rests on the levels of `set`, for the change recorded
    // or put off next (kept until that change is undone).
    Reason levelsReason(const LevelSet& set);
    // A reason that rests on the entries the atoms have now, shared by
    // every assignment that follows until the trail is cut back to its
    // present size; with `costPrefix`, also on the first `costPrefix` weak
    // constraints that became violated (the cost so far).
    Reason atomsReason(const std::vector<std::uint32_t>& atoms, std::uint32_t costPrefix = none);
    // The same resting on the literals of weak constraint `weak` (none for
    // no constraint) and the first `costPrefix` violated weak constraints.
    Reason weakBoundReason(std::uint32_t weak, std::uint32_t costPrefix);
    // The weak constraints in the order they became violated, and the size
    // of the interpretation's trail at each violation (kept by the weak
    // constraint bound, undone with the search).
    void setViolatedWeak(const std::vector<std::uint32_t>* constraints,
                         const std::vector<std::uint32_t>* trailAt)
    {
        violatedWeak = constraints;
        violatedAt = trailAt;
    }
    // The level of the atom's newest entry (0 when it has none).
    std::uint32_t levelOf(std::uint32_t atom) const
    {
        const std::uint32_t j = newestEntry[atom];
        return j == none ? 0 : entries[j].level;
    }
    // The interpretation's trail was cut back to `trailSize` entries.
    void undoTo(std::size_t trailSize)
    {
        if (entries.size() > trailSize) {
            std::uint32_t* const newest = newestEntry.data();
            for (std::size_t j = entries.size(); j > trailSize;) {
                const Entry& e = entries[--j];
                newest[e.atom] = e.prior;
                if (e.why.kind == ReasonKind::Levels) [[unlikely]]
                    pool.resize(e.why.index);
            }
            entries.truncate(trailSize);
        }
        while (!atomLists.empty() && atomLists.back().trailSize >= entries.size()) {
            atomPool.resize(atomLists.back().offset);
            atomLists.pop_back();
        }
#ifdef OSTREL_CHECKED
        verifyPool();
#endif
    }
    std::size_t size() const { return entries.size(); }

    // The levels a conflict rests on: the atoms of its reason (every one
    // of `extra`'s entries, and `levels` when the conflict is a set of
    // levels), traced back to choices; `current` is the level where the
    // conflict arose, for an unknown reason.
    void analyse(Reason conflict, std::uint32_t extraAtom, const LevelSet* levels, std::uint32_t current,
                 LevelSet& out);

    static constexpr std::uint32_t none = UINT32_MAX;
    static constexpr std::uint32_t weakListFlag = 0x80000000u;

private:
    struct Entry {
        // For a level mark, the spare atom after the last one (whose newest
        // entry stays none), so that the undo writes back every entry alike.
        std::uint32_t atom;
        std::uint32_t level;
        std::uint32_t prior; // the atom's previous entry, or none
        Reason why;
    };
    // Fills the positions before `at` not recorded with no change.
    void padTo(std::size_t at);
#ifdef OSTREL_CHECKED
    [[noreturn]] void undoMissed() const;
    // The pool holds the sets of the live entries and of the changes put
    // off, in their order, and nothing else (checked at every cut of the
    // trail: a set that no change kept would be left over there).
    void verifyPool() const;
#endif

    const SearchProgram& prog;
    const OccurrenceLists& lists;
    FlatStack<Entry> entries;
    FlatStack<Reason> deferred;
    std::size_t deferredFrom = 0;           // the trail position of deferred[0]
    std::vector<std::uint32_t> newestEntry; // per atom (and the spare one), or none
    // Sets of levels: prefix, count, then the levels; the pool's size when
    // the changes now put off began (the start of the deferring or the last
    // write).
    std::vector<std::uint32_t> pool;
    std::size_t poolBeforeDeferred = 0;
    // Lists of atoms: count, cost prefix (or none), then the atoms (or,
    // with the count's top bit, one weak constraint whose literals are the
    // atoms); each list goes when the trail is cut back to the size it had
    // when the list was made.
    std::vector<std::uint32_t> atomPool;
    struct AtomList {
        std::size_t trailSize;
        std::uint32_t offset;
    };
    std::vector<AtomList> atomLists;
    const std::vector<std::uint32_t>* violatedWeak = nullptr;
    const std::vector<std::uint32_t>* violatedAt = nullptr;
    // The analysis: entries met (by stamp) and still to trace (a stack as
    // long as the trail at least).
    std::vector<std::uint32_t> seen, levelSeen;
    std::uint32_t stamp = 0;
    std::vector<std::uint32_t> pending;
};

// Of several atoms, any one of which a reason may rest on, the one whose
// present value was set at the lowest level (the first offered on a tie),
// so that the reason reaches back as little as it can.
struct OldestEntry {
    std::uint32_t atom = ReasonTrail::none;
    std::uint32_t level = ReasonTrail::none;

    void offer(std::uint32_t a, std::uint32_t levelOfA)
    {
        if (atom == ReasonTrail::none || levelOfA < level) {
            atom = a;
            level = levelOfA;
        }
    }
};

} // namespace ostrel::generator
