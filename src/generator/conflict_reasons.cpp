// The reason trail and the analysis of conflicts (see conflict_reasons.h).
//
// The analysis is a walk over the entries a conflict rests on, each met
// once: a choice adds its level, an unknown reason every level up to its
// own, a set of levels its levels; a derived entry adds the entries of the
// atoms its rule (or constraint, or the rules that could support its atom,
// or its aggregate atom and that aggregate's elements, or its list of atoms)
// held before it, and the atom's own previous entry (a must-be-true atom
// made true keeps resting on what made it must-be-true).  Entries at or
// below the levels already covered by an unknown reason are not walked.
#include "generator/conflict_reasons.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace ostrel::generator {

ReasonTrail::ReasonTrail(const SearchProgram& program, const OccurrenceLists& lists)
    : prog(program), lists(lists), newestEntry(program.atomCount + 1, none)
{}

void ReasonTrail::clear()
{
    entries.clear();
    deferred.clear();
    pool.clear();
    poolBeforeDeferred = 0;
    atomPool.clear();
    atomLists.clear();
    std::fill(newestEntry.begin(), newestEntry.end(), none);
}

void ReasonTrail::padTo(std::size_t at)
{
#ifdef OSTREL_CHECKED
    if (entries.size() > at)
        undoMissed();
#endif
    entries.padTo(at, Entry{prog.atomCount, 0, none, Reason::unknown()});
}

Reason ReasonTrail::levelsReason(const LevelSet& set)
{
    const auto offset = static_cast<std::uint32_t>(pool.size());
    pool.push_back(set.prefix);
    pool.push_back(static_cast<std::uint32_t>(set.levels.size()));
    pool.insert(pool.end(), set.levels.begin(), set.levels.end());
    return {ReasonKind::Levels, offset};
}

Reason ReasonTrail::atomsReason(const std::vector<std::uint32_t>& atoms, std::uint32_t costPrefix)
{
    const auto offset = static_cast<std::uint32_t>(atomPool.size());
    atomLists.push_back(AtomList{entries.size(), offset});
    atomPool.push_back(static_cast<std::uint32_t>(atoms.size()));
    atomPool.push_back(costPrefix);
    atomPool.insert(atomPool.end(), atoms.begin(), atoms.end());
    return {ReasonKind::Atoms, offset};
}

Reason ReasonTrail::weakBoundReason(std::uint32_t weak, std::uint32_t costPrefix)
{
    const auto offset = static_cast<std::uint32_t>(atomPool.size());
    atomLists.push_back(AtomList{entries.size(), offset});
    atomPool.push_back(weak == none ? 0 : weakListFlag | 1);
    atomPool.push_back(costPrefix);
    if (weak != none)
        atomPool.push_back(weak);
    return {ReasonKind::Atoms, offset};
}

void ReasonTrail::analyse(Reason conflict, std::uint32_t extraAtom, const LevelSet* levels,
                          std::uint32_t current, LevelSet& out)
{
    out.prefix = 0;
    out.levels.clear();
    if (conflict.kind == ReasonKind::Unknown) {
        out.prefix = current;
        return;
    }
    if (seen.size() < entries.size())
        seen.resize(entries.size(), 0);
    if (levelSeen.size() <= current)
        levelSeen.resize(current + 1, 0);
    if (++stamp == 0) {
        std::fill(seen.begin(), seen.end(), 0);
        std::fill(levelSeen.begin(), levelSeen.end(), 0);
        stamp = 1;
    }
    // Each entry is met once: the entries still to trace fit a stack as
    // long as the trail, kept in a local pointer (a vector's end, stored
    // back at every push and pop, costs two instructions each).
    if (pending.size() < entries.size())
        pending.resize(entries.size());
    std::uint32_t costSeen = 0;
    // The entries do not change during the walk: read through plain
    // pointers, with the steps per atom inlined (the walk meets every atom
    // of every rule and constraint it passes).
    const Entry* const E = entries.size() != 0 ? &entries[0] : nullptr;
    const std::uint32_t* const newest = newestEntry.data();
    std::uint32_t* const seenAt = seen.data();
    const std::uint32_t now = stamp;
    // out.prefix, kept in a local that the stores of the walk cannot alias
    // (every change is made to both).
    std::uint32_t prefix = 0;
    std::uint32_t* const pendingBase = pending.data();
    std::uint32_t* pendingTop = pendingBase;
    // A level the conflict rests on, once, unless the prefix holds it.
    std::uint32_t* const levelSeenAt = levelSeen.data();
    auto addLevel = [&](std::uint32_t level) __attribute__((always_inline))
    {
        if (level <= prefix || levelSeenAt[level] == now)
            return;
        levelSeenAt[level] = now;
        out.levels.push_back(level);
    };
    auto meet = [&](std::uint32_t j) __attribute__((always_inline))
    {
        if (j == none || seenAt[j] == now || E[j].level <= prefix)
            return;
        seenAt[j] = now;
        *pendingTop++ = j;
    };
    // The newest entry of the atom before position `before`.  `none` lies
    // above every position, so the usual case, an entry before `before`,
    // ends the loop at its first comparison.
    auto meetBefore = [&](std::uint32_t atom, std::size_t before) __attribute__((always_inline))
    {
        std::uint32_t j = newest[atom];
        while (j >= before && j != none)
            j = E[j].prior;
        meet(j);
    };
    // The program's arrays, read through locals rather than through the
    // program on every entry.
    const std::uint32_t* const ruleStart = prog.rules.start.data();
    const std::uint32_t* const rulePositive = prog.rules.pos.data();
    const std::uint32_t* const ruleLits = prog.rules.lits.data();
    const std::uint32_t* const constraintStart = prog.constraints.start.data();
    const std::uint32_t* const constraintLits = prog.constraints.lits.data();
    const AtomOccurrences heads = lists.headOccurrences;
    auto atomsOf = [&](Reason why, std::size_t before) __attribute__((always_inline))
    {
        switch (why.kind) {
        case ReasonKind::Rule:
            for (const std::uint32_t *p = ruleLits + ruleStart[why.index],
                                     *pEnd = ruleLits + ruleStart[why.index + 1];
                 p != pEnd; ++p)
                meetBefore(*p, before);
            break;
        case ReasonKind::Constraint:
            for (const std::uint32_t *p = constraintLits + constraintStart[why.index],
                                     *pEnd = constraintLits + constraintStart[why.index + 1];
                 p != pEnd; ++p)
                meetBefore(*p, before);
            break;
        case ReasonKind::Support: {
            meetBefore(why.index, before);
            // The atom itself is met above: a rule with it as its only
            // head atom starts at its body.
            for (const std::uint32_t *it = heads.begin(why.index), *itEnd = heads.end(why.index); it != itEnd;
                 ++it) {
                const std::uint32_t first = ruleStart[*it], positive = rulePositive[*it];
                for (const std::uint32_t *p = ruleLits + (positive - first == 1 ? positive : first),
                                         *pEnd = ruleLits + ruleStart[*it + 1];
                     p != pEnd; ++p)
                    meetBefore(*p, before);
            }
            break;
        }
        case ReasonKind::Aggregate: {
            meetBefore(why.index, before);
            const auto& A = prog.aggregateAtoms[static_cast<std::uint32_t>(prog.aggregateOf[why.index])];
            const auto& F = prog.functions[A.function];
            for (std::uint32_t e = F.firstElement; e < F.endElement; ++e)
                meetBefore(prog.elementAtom[e], before);
            break;
        }
        case ReasonKind::Atoms: {
            const std::uint32_t count = atomPool[why.index], costPrefix = atomPool[why.index + 1];
            const auto& K = prog.weakConstraints;
            if (count & weakListFlag) {
                const std::uint32_t w = atomPool[why.index + 2];
                for (std::uint32_t i = K.start[w]; i < K.start[w + 1]; ++i)
                    meetBefore(K.lits[i], before);
            } else {
                for (std::uint32_t k = 0; k < count; ++k)
                    meetBefore(atomPool[why.index + 2 + k], before);
            }
            // Each violated weak constraint rests on the entries its
            // literals had when it became violated: met once per analysis.
            if (costPrefix != none && costPrefix > costSeen) {
                for (std::uint32_t k = costSeen; k < costPrefix; ++k) {
                    const std::uint32_t w = (*violatedWeak)[k];
                    for (std::uint32_t i = K.start[w]; i < K.start[w + 1]; ++i)
                        meetBefore(K.lits[i], (*violatedAt)[k]);
                }
                costSeen = costPrefix;
            }
            break;
        }
        default:
            break;
        }
    };

    if (conflict.kind == ReasonKind::Levels && levels) {
        out.prefix = prefix = levels->prefix;
        for (std::uint32_t level : levels->levels)
            addLevel(level);
    } else {
        atomsOf(conflict, entries.size());
    }
    if (extraAtom != none)
        meetBefore(extraAtom, entries.size());
    while (pendingTop != pendingBase) {
        const std::uint32_t j = *--pendingTop;
        const Entry& e = E[j];
        if (e.level <= prefix)
            continue;
        switch (e.why.kind) {
        case ReasonKind::Choice:
            addLevel(e.level);
            break;
        case ReasonKind::Unknown:
            out.prefix = prefix = e.level;
            break;
        case ReasonKind::Levels: {
            // The set's prefix first: its levels are read against it.
            const std::uint32_t* const set = pool.data() + e.why.index;
            out.prefix = prefix = std::max(prefix, set[0]);
            for (std::uint32_t k = 0, count = set[1]; k < count; ++k)
                addLevel(set[2 + k]);
            break;
        }
        // Each kind named: one dispatch takes the entry to its kind's
        // walk, the kind known there.
        case ReasonKind::Rule:
            atomsOf(Reason::rule(e.why.index), j);
            meet(e.prior);
            break;
        case ReasonKind::Constraint:
            atomsOf(Reason::constraint(e.why.index), j);
            meet(e.prior);
            break;
        case ReasonKind::Support:
            atomsOf(Reason::support(e.why.index), j);
            meet(e.prior);
            break;
        default:
            atomsOf(e.why, j);
            meet(e.prior);
            break;
        }
    }
    // Levels met before the prefix grew past them go.
    out.levels.erase(std::remove_if(out.levels.begin(), out.levels.end(),
                                    [&](std::uint32_t level) { return level <= out.prefix; }),
                     out.levels.end());
    std::sort(out.levels.begin(), out.levels.end());
}

#ifdef OSTREL_CHECKED
void ReasonTrail::undoMissed() const
{
    std::fprintf(stderr, "reason trail check failed: the trail was cut back without its reasons\n");
    std::abort();
}

void ReasonTrail::verifyPool() const
{
    std::size_t end = 0;
    bool tiled = true;
    auto follow = [&](Reason why) {
        if (why.kind != ReasonKind::Levels)
            return;
        if (why.index != end || end + 2 > pool.size()) {
            tiled = false;
            return;
        }
        end += 2 + pool[end + 1];
    };
    for (std::size_t j = 0; j < entries.size() && tiled; ++j)
        follow(entries[j].why);
    for (std::size_t k = 0; k < deferred.size() && tiled; ++k)
        follow(deferred[k]);
    if (!tiled || end != pool.size()) {
        std::fprintf(stderr,
                     "reason trail check failed: the pool holds %zu values, not the sets of the live "
                     "reasons alone\n",
                     pool.size());
        std::abort();
    }
}
#endif

} // namespace ostrel::generator
