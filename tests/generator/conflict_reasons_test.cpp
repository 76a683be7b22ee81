// The levels a conflict rests on, traced through the reasons of a trail
// written by hand (the positions are those of the interpretation's trail,
// level marks included).
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "generator/conflict_reasons.h"

using FlatProgram = ostrel::generator::SearchProgram;
using ostrel::generator::LevelSet;
using ostrel::generator::OccurrenceLists;
using ostrel::generator::Reason;
using ostrel::generator::ReasonTrail;

namespace {

// Atoms 0..5 named a b c d e f.
enum : std::uint32_t { a, b, c, d, e, f };

std::vector<std::uint32_t> levelsOf(const LevelSet& s)
{
    std::vector<std::uint32_t> all;
    for (std::uint32_t k = 1; k <= s.prefix; ++k)
        all.push_back(k);
    all.insert(all.end(), s.levels.begin(), s.levels.end());
    return all;
}

} // namespace

TEST(ConflictReasons, ConflictsRestOnTheChoicesTheirDerivationsRead)
{
    // r0: a :- b.   r1: d :- e.   k0: :- a, c.   k1: :- d, c.
    FlatProgram p;
    p.atomCount = 6;
    p.addRule({a}, {b}, {});
    p.addRule({d}, {e}, {});
    p.addConstraint({a, c}, {});
    p.addConstraint({d, c}, {});
    OccurrenceLists lists(p);
    ReasonTrail trail(p, lists);

    // Level 1: choice b, a from r0.  Level 2: choice e, d from r1.
    // Level 3: choice c.
    trail.record(1, b, 1, Reason::choice());
    trail.record(2, a, 1, Reason::rule(0));
    trail.record(4, e, 2, Reason::choice());
    trail.record(5, d, 2, Reason::rule(1));
    trail.record(7, c, 3, Reason::choice());
    LevelSet out;
    trail.analyse(Reason::constraint(0), ReasonTrail::none, nullptr, 3, out);
    EXPECT_EQ(levelsOf(out), (std::vector<std::uint32_t>{1, 3})) << "level 2 took no part";
    trail.analyse(Reason::constraint(1), ReasonTrail::none, nullptr, 3, out);
    EXPECT_EQ(levelsOf(out), (std::vector<std::uint32_t>{2, 3}));

    // An unknown reason stands for every level up to its own; an unknown
    // conflict for every level up to the current one.
    trail.undoTo(7);
    trail.record(7, c, 3, Reason::unknown());
    trail.analyse(Reason::constraint(0), ReasonTrail::none, nullptr, 3, out);
    EXPECT_EQ(levelsOf(out), (std::vector<std::uint32_t>{1, 2, 3}));
    trail.analyse(Reason::unknown(), ReasonTrail::none, nullptr, 2, out);
    EXPECT_EQ(levelsOf(out), (std::vector<std::uint32_t>{1, 2}));

    // A literal proved by a failed branch rests on the levels given; cut
    // back, the atom's earlier entry is the one read.
    trail.undoTo(7);
    LevelSet proved;
    proved.levels = {2};
    trail.record(7, c, 3, trail.levelsReason(proved));
    trail.analyse(Reason::constraint(0), ReasonTrail::none, nullptr, 3, out);
    EXPECT_EQ(levelsOf(out), (std::vector<std::uint32_t>{1, 2}));
    trail.undoTo(4);
    trail.record(4, c, 2, Reason::choice());
    trail.analyse(Reason::constraint(0), ReasonTrail::none, nullptr, 2, out);
    EXPECT_EQ(levelsOf(out), (std::vector<std::uint32_t>{1, 2}));
}

TEST(ConflictReasons, AWideConflictOnATrailGrownSinceTheLastAnalysisMeetsEveryEntry)
{
    // k0: :- x0, ..., x63.   k1: :- x0, ..., x127.   xi chosen at level i+1.
    // Every atom of a conflict's reason waits to be traced at once: the
    // second analysis holds twice the entries the first one held.
    constexpr std::uint32_t n = 64;
    FlatProgram p;
    p.atomCount = 2 * n;
    std::vector<std::uint32_t> half, all;
    for (std::uint32_t x = 0; x < 2 * n; ++x)
        (x < n ? half : all).push_back(x);
    all.insert(all.begin(), half.begin(), half.end());
    p.addConstraint(half, {});
    p.addConstraint(all, {});
    OccurrenceLists lists(p);
    ReasonTrail trail(p, lists);

    std::vector<std::uint32_t> expected;
    for (std::uint32_t x = 0; x < n; ++x) {
        trail.record(x, x, x + 1, Reason::choice());
        expected.push_back(x + 1);
    }
    LevelSet out;
    trail.analyse(Reason::constraint(0), ReasonTrail::none, nullptr, n, out);
    EXPECT_EQ(levelsOf(out), expected);
    for (std::uint32_t x = n; x < 2 * n; ++x) {
        trail.record(x, x, x + 1, Reason::choice());
        expected.push_back(x + 1);
    }
    trail.analyse(Reason::constraint(1), ReasonTrail::none, nullptr, 2 * n, out);
    EXPECT_EQ(levelsOf(out), expected);
}

TEST(ConflictReasons, MustBeTrueMadeTrueKeepsItsEarlierReasonAndLossOfSupportReadsEveryRule)
{
    // r0: a v b.   r1: a :- c.   k0: :- a, d.
    FlatProgram p;
    p.atomCount = 6;
    p.addRule({a, b}, {}, {});
    p.addRule({a}, {c}, {});
    p.addConstraint({a, d}, {});
    OccurrenceLists lists(p);
    ReasonTrail trail(p, lists);

    // a must-be-true for a reason not known at level 1, then true from r1
    // with c chosen at level 2; d chosen at level 3.
    trail.record(1, a, 1, Reason::unknown());
    trail.record(3, c, 2, Reason::choice());
    trail.record(4, a, 2, Reason::rule(1));
    trail.record(6, d, 3, Reason::choice());
    LevelSet out;
    trail.analyse(Reason::constraint(0), ReasonTrail::none, nullptr, 3, out);
    EXPECT_EQ(levelsOf(out), (std::vector<std::uint32_t>{1, 2, 3}));

    // b false for want of support rests on every rule with b in its head
    // (r0, through a) and on b itself.
    trail.clear();
    trail.record(1, c, 1, Reason::choice());
    trail.record(3, a, 2, Reason::choice());
    trail.record(4, b, 2, Reason::support(b));
    trail.analyse(Reason::support(b), ReasonTrail::none, nullptr, 2, out);
    EXPECT_EQ(levelsOf(out), (std::vector<std::uint32_t>{2}));

    // a false for want of support reads the body of r1, whose only head
    // atom it is, as well as r0: c at level 1 and b at level 2, not d.
    trail.clear();
    trail.record(1, c, 1, Reason::choice());
    trail.record(3, b, 2, Reason::choice());
    trail.record(5, d, 3, Reason::choice());
    trail.record(6, a, 3, Reason::support(a));
    trail.analyse(Reason::support(a), ReasonTrail::none, nullptr, 3, out);
    EXPECT_EQ(levelsOf(out), (std::vector<std::uint32_t>{1, 2}));
}

TEST(ConflictReasons, SharedAtomListsRestOnTheEntriesTheirAtomsHadAndGoWithTheTrail)
{
    FlatProgram p;
    p.atomCount = 6;
    OccurrenceLists lists(p);
    ReasonTrail trail(p, lists);

    // Choices a (level 1), b (level 2), c (level 3); then d and e made
    // false together at level 3, both resting on a and c (as the atoms of
    // an unfounded set rest on what blocks their rules).
    trail.record(1, a, 1, Reason::choice());
    trail.record(3, b, 2, Reason::choice());
    trail.record(5, c, 3, Reason::choice());
    const Reason shared = trail.atomsReason({a, c});
    trail.record(6, d, 3, shared);
    trail.record(7, e, 3, shared);
    LevelSet fromE;
    trail.analyse(Reason::choice(), e, nullptr, 3, fromE);
    EXPECT_EQ(levelsOf(fromE), (std::vector<std::uint32_t>{1, 3})) << "level 2 took no part";

    // Cut back to just after d: the list stays for d.
    trail.undoTo(7);
    trail.analyse(Reason::choice(), d, nullptr, 3, fromE);
    EXPECT_EQ(levelsOf(fromE), (std::vector<std::uint32_t>{1, 3}));

    // Cut back below the list: it goes, and a new list takes its place.
    trail.undoTo(5);
    trail.record(5, f, 3, Reason::choice());
    const Reason other = trail.atomsReason({b});
    EXPECT_EQ(other.index, shared.index);
    trail.record(6, d, 3, other);
    trail.analyse(Reason::choice(), d, nullptr, 3, fromE);
    EXPECT_EQ(levelsOf(fromE), (std::vector<std::uint32_t>{2}));
}

TEST(ConflictReasons, DeferredChangesAreWrittenAsRecordedOnesAndDroppedWithoutATrace)
{
    // r0: a :- b.   r1: d :- a, e.   k0: :- d, c.
    FlatProgram p;
    p.atomCount = 6;
    p.addRule({a}, {b}, {});
    p.addRule({d}, {a, e}, {});
    p.addConstraint({d, c}, {});
    OccurrenceLists lists(p);
    // The interpretation's trail: level marks at 0, 2 and 4.
    const std::vector<std::pair<int, int>> log = {{-1, 0}, {b, 0}, {-1, 0}, {c, 0},
                                                  {-1, 0}, {e, 0}, {a, 0},  {d, 0}};

    // Level 1: choice b.  Level 2: choice c.  Level 3 (a lookahead):
    // choice e, a from r0, d from r1; its entries written in two batches,
    // as when a part reads them midway.
    ReasonTrail recorded(p, lists), deferred(p, lists);
    for (ReasonTrail* t : {&recorded, &deferred}) {
        t->record(1, b, 1, Reason::choice());
        t->record(3, c, 2, Reason::choice());
    }
    recorded.record(5, e, 3, Reason::choice());
    recorded.record(6, a, 3, Reason::rule(0));
    recorded.record(7, d, 3, Reason::rule(1));
    deferred.startDeferring(5);
    deferred.defer(Reason::choice());
    deferred.writeDeferred(log.data(), 3);
    EXPECT_EQ(deferred.levelOf(e), 3u);
    EXPECT_EQ(deferred.levelOf(a), 0u) << "not logged yet";
    deferred.defer(Reason::rule(0));
    deferred.defer(Reason::rule(1));
    EXPECT_EQ(deferred.deferredEnd(), 8u);
    deferred.writeDeferred(log.data(), 3);
    EXPECT_FALSE(deferred.anyDeferred());
    EXPECT_EQ(deferred.size(), recorded.size());
    LevelSet fromRecorded, fromDeferred;
    recorded.analyse(Reason::constraint(0), ReasonTrail::none, nullptr, 3, fromRecorded);
    deferred.analyse(Reason::constraint(0), ReasonTrail::none, nullptr, 3, fromDeferred);
    EXPECT_EQ(levelsOf(fromDeferred), levelsOf(fromRecorded));
    EXPECT_EQ(levelsOf(fromDeferred), (std::vector<std::uint32_t>{1, 2, 3}));

    // A lookahead that ends without writing leaves the trail as it was.
    ReasonTrail untouched(p, lists);
    untouched.record(1, b, 1, Reason::choice());
    untouched.startDeferring(3);
    untouched.defer(Reason::choice());
    untouched.dropDeferred();
    EXPECT_EQ(untouched.size(), 2u);
    EXPECT_EQ(untouched.levelOf(c), 0u);
    EXPECT_EQ(untouched.levelOf(b), 1u);
}

TEST(ConflictReasons, SetsOfLevelsGoWithTheChangesTheyWereMadeFor)
{
    // k0: :- a, c.
    FlatProgram p;
    p.atomCount = 6;
    p.addConstraint({a, c}, {});
    OccurrenceLists lists(p);
    ReasonTrail trail(p, lists);
    const std::vector<std::pair<int, int>> log = {{-1, 0}, {a, 0}, {-1, 0}, {c, 0}, {-1, 0}, {d, 0}};
    LevelSet proved;
    proved.levels = {1};

    // Level 1: choice a.  Level 2: c proved by a failed branch on level 1.
    trail.record(1, a, 1, Reason::choice());
    const Reason first = trail.levelsReason(proved);
    trail.record(3, c, 2, first);
    LevelSet out;
    trail.analyse(Reason::constraint(0), ReasonTrail::none, nullptr, 2, out);
    EXPECT_EQ(levelsOf(out), (std::vector<std::uint32_t>{1}));

    // A lookahead at level 3 whose proved change is put off and dropped:
    // its set goes with it, and the next set takes its place.
    trail.startDeferring(5);
    const Reason dropped = trail.levelsReason(proved);
    trail.defer(dropped);
    trail.dropDeferred();
    EXPECT_EQ(trail.levelsReason(proved).index, dropped.index);
    trail.dropDeferred();

    // Written, the change keeps its set until the trail is cut back below it.
    trail.startDeferring(5);
    const Reason written = trail.levelsReason(proved);
    EXPECT_EQ(written.index, dropped.index);
    trail.defer(written);
    trail.writeDeferred(log.data(), 3);
    trail.dropDeferred();
    EXPECT_EQ(trail.levelOf(d), 3u);
    trail.undoTo(4);
    EXPECT_EQ(trail.levelsReason(proved).index, written.index);

    // Cut back below level 2, the first set goes too.
    trail.undoTo(2);
    EXPECT_EQ(trail.levelsReason(proved).index, first.index);
}
