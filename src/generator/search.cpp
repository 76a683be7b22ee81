// The backtracking search.
//
// After the initial propagation, each level of the search chooses a
// literal, tries it in a nested level (assign, propagate, recurse, undo),
// then asserts its complement at its own level and chooses again, until no
// candidate is left: the atoms still undefined are then made false, and the
// total interpretation is a candidate model.  Each branch point splits the
// remaining interpretations in two disjoint halves, so no interpretation is
// visited twice.
//
// The candidates come from the rules: an unsatisfied rule whose positive
// body is true offers the first open atom of its negative body (to be made
// false), or, when its whole body is true, the first open head atom (to be
// made true).  An atom is thus only chosen true where a rule supports it.
//
// When a branch fails on a conflict, the conflict is traced back to the
// levels whose choices it rests on (conflict_reasons.h), and the complement
// asserted after the branch rests on those levels.  When a whole level
// fails, the search goes back straight to the deepest level its failure
// rests on and asserts the complement of that level's choice there: the
// levels in between hold no answer set, since the conflict recurs under
// every choice they could make.  After an answer set, or where a failure's
// reason is not known, it goes back one level.  The answer sets and their
// order are those of the search that goes back one level at a time.
//
// A candidate the model checker rejects is not minimal: an unfounded set U
// holds one of its true atoms.  On the way back the levels re-check U
// until a level finds it founded.  The rejection rests on what keeps U
// unfounded: a true atom of U and, for each rule that could support U, the
// literal that blocks it, traced back to the choices these follow from like
// the literals of a conflict.  No answer set lies below those choices, so
// the search goes straight back to the deepest of them and goes on from
// there as before.  For  a v b v c.  a :- b.  b :- a.  c :- a.  with the
// choice a at level 1 and unrelated choices at levels 2 to 8, the candidate
// {a, b, c} fails on U = {a, b}: the disjunction is blocked by c, true
// since level 1, and the other two rules have a body atom in U.  The search
// leaves levels 8 to 2 at once and re-checks U where a is undone.
//
// The closing of a candidate makes the atoms left undefined false: where
// no rule offers a choice they form an unfounded set, which no answer set
// extending the interpretation holds, so their falsity rests on what
// blocks the rules that could support them (ClosingReason).  A conflict of
// the closing, and a rejection whose blocking literals the closing set,
// then rest on the choices behind those, not on every level: choices below
// them that play no part in the failure are not tried one by one.
//
// With weak constraints the search is branch and bound: every model found
// lowers the best cost, and propagation prunes interpretations that cannot
// beat it; a model whose cost equals the cost of the deterministic part is
// optimal, and from then on the models of that cost are enumerated.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <tuple>

#include "generator/model_generator.h"

using ostrel::generator::ClauseState;
using ostrel::generator::HeuristicPT;
using ostrel::generator::OldestEntry;
using ostrel::generator::positiveBodyHolds;
using ostrel::generator::Reason;
using ostrel::generator::ReasonKind;
using ostrel::generator::ReasonTrail;
using ostrel::generator::RuleState;

void MODEL_GENERATOR::Run()
{
    lastCandidateLevel = lastCheckLevel = 0;
    timers_[GeneratorTimer::Total].start();
    timers_[GeneratorTimer::FirstAnswerSet].start();
    stopCode_ = StopCode::None;
    GINTERPRET I(prog.atomCount, TV_UNDEFINED,
                 weak.initialCost().levelCount() == weak.costLevels() ? weak.initialCost() : weak.zeroCost());
    weak.setRunStartCost(I.currentCost);
    level = 0;
    core.InitDataStructures(I);
    initiallyInconsistent = !InitialPropagation(I);
    weak.setInitialCost(I.currentCost);
    lookahead.startSearch(I);
    if (!initiallyInconsistent) {
        level = 1;
        I.logging = true;
        Search(I);
        I.logging = false;
    }
    if (stats.answerSetsPrinted == 0)
        timers_[GeneratorTimer::FirstAnswerSet].stop();
    timers_[GeneratorTimer::Total].stop();
    core.endRun();
    unfoundedSetValid = false;
    unfoundedSetRules.clear();
    lookahead.endRun();
}

void MODEL_GENERATOR::FinishOptimisation()
{
    if (optimumKnown() || !bestModel_)
        return;
    weak.setOptimumKnown();
    if (opts.modelLimit == 1) {
        ReportBestModel();
    } else {
        weak.setInitialCost(opts.initialCost);
        Run();
    }
}

bool MODEL_GENERATOR::InitialPropagation(GINTERPRET& I)
{
    weak.startRun();
    for (std::uint32_t a = 0; a < prog.atomCount; ++a) {
        if (core.potentialSupport(a) != 0 || prog.isAggregate(a) || I.truth[a] != TV_UNDEFINED)
            continue;
        if (!lists.inSomeBody[a])
            core.setFalseUnqueued(a, I);
        else
            core.Propagate_Derive_False(a, I);
    }
    for (std::uint32_t r = 0; r < prog.rules.size(); ++r) {
        const RuleState& s = core.ruleState(r);
        if (s.undefinedHead + s.undefinedPositive + s.undefinedNegative - s.mustBeTruePositive <= 1 &&
            !core.Propagate_DeriveFromRule(r, I))
            return false;
    }
    if (!core.wellFoundedOnly()) {
        const auto& K = prog.constraints;
        for (std::uint32_t c = 0; c < K.size(); ++c) {
            const ClauseState& s = core.constraintState(c);
            std::uint32_t open = s.undefinedPositive + s.undefinedNegative;
            if (open >= 2)
                continue;
            if (open == 0)
                return false;
            core.Propagate_DeriveFromConstraint(c, I);
        }
        weak.InitialInferences(I);
    }
    return core.Propagate(I);
}

// The plain candidate search: scans the rules from the cursor, wrapping
// around once (but not past `end` rules in all), for an unsatisfied rule
// whose positive body is true.
//
// A new level scans from the first rule; the rules below the clean bound of
// the level above are skipped there, because a rule that offered nothing
// offers something deeper only once its positive body completes, which the
// propagation core logs.  For  a(1) v b(1). ... a(n) v b(n).  level k
// starts at rule k instead of walking past the k - 1 satisfied rules.
bool MODEL_GENERATOR::FindPlainCandidate(std::uint32_t& cursor, std::uint32_t& atom, bool& complement,
                                         const GINTERPRET& I, std::uint32_t end) const
{
    const auto& R = prog.rules;
    const std::uint32_t n = std::min<std::uint32_t>(R.size(), end);
    for (std::uint32_t k = 0; k < n; ++k) {
        const std::uint32_t r =
            cursor + k < R.size() ? cursor + k : cursor + k - static_cast<std::uint32_t>(R.size());
        const RuleState& s = core.ruleState(r);
        if (s.satisfied != 0 || (opts.negPTs ? s.undefinedPositive != 0 : !positiveBodyHolds(s)))
            continue;
        if (opts.negPTs && s.undefinedNegative != 0) {
            for (std::uint32_t i = R.neg[r]; i < R.start[r + 1]; ++i)
                if (I.truth[R.lits[i]] == TV_UNDEFINED) {
                    cursor = r;
                    atom = R.lits[i];
                    complement = true;
                    return true;
                }
            continue;
        }
        for (std::uint32_t i = R.start[r]; i < R.pos[r]; ++i)
            if (I.truth[R.lits[i]] == TV_UNDEFINED) {
                cursor = r;
                atom = R.lits[i];
                complement = false;
                return true;
            }
    }
    return false;
}

// The search as a loop over its own stack of levels.  A level opens (its
// checks, its first candidate), branches on its literal by entering a nested
// level, and when that level is over comes back, leaves the branch, asserts
// the other side and chooses again, until it has no candidate left.  The
// depth of the machine stack does not follow the depth of the search.
void MODEL_GENERATOR::Search(GINTERPRET& I)
{
    // The frames are reused within a run; they refer to the run's
    // interpretation, so a run starts with none.
    frames_.clear();
    verifying_ = false;
    failuresTraced_ = levelsSkipped_ = skippedBeforeWindow_ = 0;
    if (!opts.backjumping)
        core.stopKeepingReasons();
    core.logCompletedBodies(!opts.OH);
    std::size_t depth = 0; // frames in use; the top one is frames_[depth - 1]
    bool descend = true;   // a new level opens at `level`
    for (;;) {
        bool branch;
        if (descend) {
            SearchFrame& f = OpenFrame(depth++, I);
            branch = OpenLevel(f, I);
        } else {
            // The nested level of the top frame's branch is over; its
            // choice was made at level `depth` of the undo stack.
            if (unwinding())
                return;
            SearchFrame* f = &frames_[depth - 1];
            CloseBranch(*f, I);
            if (verifying_ && depth == verifyTarget_) {
                verifying_ = false;
                failure_ = verifyFailure_;
            }
            const std::uint32_t target = failure_.deepest();
            if (target < depth) {
                // The failure does not rest on this branch's choice.
                levelsSkipped_ += depth - target;
                if (opts.verifyBackjumps && !verifying_) {
                    verifying_ = true;
                    verifyTarget_ = target;
                    verifyFailure_ = failure_;
                    FailUnknown();
                } else {
                    // Every level down to the one whose choice it rests on
                    // fails too.
                    do {
                        if (--depth == 0)
                            return;
                        f = &frames_[depth - 1];
                        CloseBranch(*f, I);
                    } while (target < depth);
                }
            }
            branch = ContinueLevel(*f, I);
        }
        descend = false;
        while (branch) {
            SearchFrame& f = frames_[depth - 1];
            if (StartBranch(f, I)) {
                descend = true;
                break;
            }
            if (unwinding())
                return;
            branch = ContinueLevel(f, I);
        }
        if (descend)
            continue;
        // The top level is over: back to the branch of the level above.
        if (--depth == 0)
            return;
    }
}

std::uint32_t MODEL_GENERATOR::cleanRules(const SearchFrame& f) const
{
    std::uint32_t clean = f.scanClean;
    const auto& log = core.completedBodies();
    for (std::size_t i = f.scanLog; i < log.size(); ++i)
        clean = std::min(clean, log[i]);
    return clean;
}

MODEL_GENERATOR::SearchFrame& MODEL_GENERATOR::OpenFrame(std::size_t depth, GINTERPRET& I)
{
    if (depth == frames_.size())
        frames_.emplace_back(HeuristicPT(lookahead, I, level));
    SearchFrame& f = frames_[depth];
    f.pt.restart(level, depth == 0 ? nullptr : &frames_[depth - 1].pt);
    // The first scan of the level starts past the rules the level above
    // knows to offer nothing.
    f.cursor = depth == 0 ? 0 : cleanRules(frames_[depth - 1]);
    f.atom = 0;
    f.complement = false;
    f.literalFirst = true;
    f.consistentBranch = false;
    return f;
}

bool MODEL_GENERATOR::OpenLevel(SearchFrame& f, GINTERPRET& I)
{
    if (level > stats.maxRecursionLevel) {
        stats.maxRecursionLevel = level;
        if (opts.statsLevel > 1)
            stats.levelVisits.push_back(1);
    } else if (opts.statsLevel > 1 && level >= 1 && level - 1 < stats.levelVisits.size()) {
        ++stats.levelVisits[level - 1];
    }

    if (!ForwardPartialCheck(I)) {
        FailOnUnfoundedSet(I);
        return false;
    }

    // The first candidate: the front of the lookahead's cache, or the plain
    // scan over the rules.
    HeuristicPT& pt = f.pt;
    timers_[GeneratorTimer::Lookahead].start();
    bool found;
    if (opts.OH) {
        lookahead.ClearCandidateArrays();
        const bool consistent = pt.createPTs();
        if (criterionFailed()) {
            timers_[GeneratorTimer::Lookahead].stop();
            return false;
        }
        if (!consistent) {
            ++stats.pruningLookaheads;
            timers_[GeneratorTimer::Lookahead].stop();
            FailWithConflict();
            return false;
        }
        if (pt.empty()) {
            found = false;
        } else if (!lookahead.NextFromCache(pt, found) || criterionFailed()) {
            timers_[GeneratorTimer::Lookahead].stop();
            FailWithConflict();
            return false;
        }
    } else {
        // The rules below the cursor offer nothing: no wrap around.
        const std::uint32_t start = f.cursor;
        found = FindPlainCandidate(f.cursor, f.atom, f.complement, I, prog.rules.size() - start);
#ifdef OSTREL_CHECKED
        VerifyPlainScan(start, found, f, I);
#endif
        if (found)
            ++stats.choicePoints;
        f.scanClean = found ? f.cursor : prog.rules.size();
        f.scanLog = core.completedBodies().size();
    }
    timers_[GeneratorTimer::Lookahead].stop();
    if (!found)
        return CloseLevel(f, I, true);
    return true;
}

#ifdef OSTREL_CHECKED
// The scan from a clean bound finds what a scan from the first rule finds
// (checked while the program is small or the search shallow).
void MODEL_GENERATOR::VerifyPlainScan(std::uint32_t start, bool found, const SearchFrame& f,
                                      const GINTERPRET& I) const
{
    if (start == 0 || static_cast<std::size_t>(level) * prog.rules.size() > 20'000'000)
        return;
    std::uint32_t cursor = 0, atom = 0;
    bool complement = false;
    const bool fullFound = FindPlainCandidate(cursor, atom, complement, I);
    if (fullFound != found ||
        (found && (cursor != f.cursor || atom != f.atom || complement != f.complement))) {
        std::fprintf(stderr,
                     "plain scan from rule %u differs from the scan from the first rule at level %u\n", start,
                     level);
        std::abort();
    }
}
#endif

bool MODEL_GENERATOR::StartBranch(SearchFrame& f, GINTERPRET& I)
{
    f.literalFirst = true;
    if (opts.OH) {
        const HeuristicPT::Choice& front = f.pt.front();
        f.atom = front.atom;
        f.complement = front.negative;
        // The complement goes first when its lookahead looked better.
        if (f.pt.frontComplementFirst())
            f.literalFirst = false;
        if (criterionFailed())
            return false;
    }
    if (!weak.optimumKnown())
        f.before = I.currentCost;
#ifdef OSTREL_CHECKED
    // Every level of a small program; of a large one, the first levels.
    constexpr std::size_t snapshotBudget = 20'000'000;
    const std::size_t stateSize = prog.atomCount + prog.rules.size() + prog.constraints.size() + 1;
    f.snapshotTaken = static_cast<std::size_t>(level) * stateSize <= snapshotBudget;
    if (f.snapshotTaken) {
        f.snapshot = std::make_tuple(core.undoableState(), weak.undoableState(), aggregates.undoableState(),
                                     support.undoableState());
        f.truthBefore = I.truth;
        f.mbtBefore = I.mustBeTrueCount;
        f.costBefore = I.currentCost;
    }
#endif
    // The positive literal is true, the negative one false; the complement
    // of a positive literal is false, that of a negative one must-be-true.
    const int code =
        f.literalFirst ? (f.complement ? TV_FALSE : TV_TRUE) : (f.complement ? TV_MUST_BE_TRUE : TV_FALSE);
    f.branchLog = core.completedBodies().size();
    f.chosenLength = EnterLevel(f.atom, code, I);
    if (core.Propagate(I)) {
        if (!f.consistentBranch) {
            f.consistentBranch = true;
            ++stats.internalChoicePoints;
        }
        return true;
    }
    ++stats.inconsistentChoices;
    FailWithConflict();
    CloseBranch(f, I);
    return false;
}

void MODEL_GENERATOR::CloseBranch(SearchFrame& f, GINTERPRET& I)
{
    LeaveLevel(f.chosenLength, I);
    // What the branch logged is undone with it.
    core.truncateCompletedBodies(f.branchLog);
#ifdef OSTREL_CHECKED
    if (!f.snapshotTaken)
        return;
    if (f.snapshot != std::make_tuple(core.undoableState(), weak.undoableState(), aggregates.undoableState(),
                                      support.undoableState()) ||
        f.truthBefore != I.truth || f.mbtBefore != I.mustBeTrueCount || !(f.costBefore == I.currentCost))
        VerifyUndoFailure();
#endif
}

bool MODEL_GENERATOR::ContinueLevel(SearchFrame& f, GINTERPRET& I)
{
    // The complement rests on the levels the branch's failure rests on,
    // other than the branch's own.
    const std::uint32_t here = core.undo().depth();
    failure_.capTo(here);
    const bool complementKnown = !(failure_.prefix == here && failure_.levels.empty());
    if (stopCode_ == StopCode::NotMinimal) {
        if (opts.checks.modelCheck && core.chosenCount() != 0) {
            if (BacktrackingCheck(I)) {
                FailOnUnfoundedSet(I);
                return false;
            }
        } else {
            stopCode_ = StopCode::None;
        }
    }
    if (!weak.optimumKnown() && weak.bestCost()) {
        if (I.currentCost == *weak.bestCost()) {
            FailUnknown();
            return false;
        }
        if (compareCost(f.before, *weak.bestCost()) > 0)
            weak.InferFromBound(I);
    }
    // The other side, at this level: false after a positive literal,
    // must-be-true after a negative one (mirrored when the complement went
    // first).
    const std::uint32_t atom = f.atom;
    const bool otherIsFalse = (f.literalFirst != f.complement);
    const int code = I.truth[atom];
    if (code != TV_UNDEFINED) {
        bool agrees = otherIsFalse ? code == TV_FALSE : (code > 3 || code == TV_MUST_BE_TRUE);
        if (!agrees) {
            FailUnknown();
            return false;
        }
    } else {
        const Reason why = complementKnown ? core.levelsReason(failure_, I) : Reason::unknown();
        if (otherIsFalse)
            core.Propagate_Derive_False(atom, I, why);
        else
            core.Propagate_Derive_MustBeTrue(atom, I, why);
    }
    if (!core.Propagate(I)) {
        FailWithConflict();
        return false;
    }
    timers_[GeneratorTimer::Lookahead].start();
    bool consistent = true, found;
    if (opts.OH) {
        f.pt.dropFront();
        consistent = lookahead.NextFromCache(f.pt, found) && !criterionFailed();
    } else {
        const std::uint32_t from = f.cursor, clean = cleanRules(f);
        found = FindPlainCandidate(f.cursor, f.atom, f.complement, I);
        // Clean now: below the old bound when it lies under the scan's start,
        // else below the rule found (the scan passed every rule between).
        if (found) {
            f.scanClean = f.cursor >= from && clean < from ? clean : f.cursor;
            f.scanLog = core.completedBodies().size();
        }
    }
    timers_[GeneratorTimer::Lookahead].stop();
    if (!consistent) {
        FailWithConflict();
        return false;
    }
    if (!found)
        return CloseLevel(f, I, false);
    return true;
}

// The level found no candidate: its interpretation is closed and the
// candidate model handled, and the level is over (false); or the closing
// opened a choice, and the level branches on it (true).
bool MODEL_GENERATOR::CloseLevel(SearchFrame& f, GINTERPRET& I, bool firstCandidate)
{
    for (;;) {
        const Closing closing = CloseInterpretation(I);
        if (closing != Closing::Reopened) {
            FailOnCandidate(I, closing == Closing::Total);
            return false;
        }
        timers_[GeneratorTimer::Lookahead].start();
        bool consistent = true, found;
        if (opts.OH) {
            consistent = lookahead.NextFromCache(f.pt, found) && !criterionFailed();
        } else {
            f.cursor = 0;
            found = FindPlainCandidate(f.cursor, f.atom, f.complement, I);
            if (found) {
                // The scan started at the first rule: every rule below the
                // one found offers nothing now.
                f.scanClean = f.cursor;
                f.scanLog = core.completedBodies().size();
                if (firstCandidate)
                    ++stats.choicePoints;
            }
        }
        timers_[GeneratorTimer::Lookahead].stop();
        if (!consistent) {
            FailWithConflict();
            return false;
        }
        if (found)
            return true;
        // No candidate: the choice the closing opened was settled on the
        // way, where a lookahead on one of its literals failed and its
        // complement was propagated (every literal that could have been
        // chosen then followed).  The closing goes on.
#ifdef OSTREL_CHECKED
        // Both searches offer a literal of a rule that offers a choice.
        if (OffersChoice(reopenedRule_, I)) {
            std::fprintf(stderr, "search check failed: the closing opened a choice that no candidate offers\n");
            std::abort();
        }
#endif
    }
}

// Every atom still undefined is made false, in index order, each followed
// by its propagation.  Must-be-true atoms are passed over rather than ending
// the closing at once: a must-be-true aggregate atom can still become true
// when its open elements turn false.
//
// Without open aggregate atoms, the atoms left undefined where no rule
// offers a candidate form an unfounded set: every rule that could support
// one of them waits on an undefined atom of its positive body.  An open
// aggregate atom is different: it needs no support, and turns true or false
// once its elements are decided.  The atoms that a rule could still support
// through it (its head atoms, and whatever rules with those atoms in the
// body could support in turn) are not unfounded, and are not made false
// while it is open; the others are.  Once the aggregate is decided, a rule
// whose positive body has become true while a head atom or a negated atom
// is still open offers a choice, which is the search's to make, not the
// closing's: the closing stops there (Reopened) and the level branches on
// it.  For
//     c v d.  p(1) v p(2) :- z.  z :- p(1).  z :- p(2).  z :- d.
//     r v w :- #count{X : p(X)} = 0.
// with c chosen, z, p(1) and p(2) are undefined and unfounded, and r and w
// wait on the count: making the loop false makes the count 0, and r and w
// are then both open; making r false next would lose the answer set {c, r}.
// A program without open aggregate atoms is closed in one pass in index
// order, as before.
MODEL_GENERATOR::Closing MODEL_GENERATOR::CloseInterpretation(GINTERPRET& I)
{
    // The rules whose positive body completes are read from the core's log;
    // the plain search keeps it on, the lookahead only needs it here.
    const bool logOwned = !core.loggingCompletedBodies();
    if (logOwned)
        core.logCompletedBodies(true);
    std::size_t checked = core.completedBodies().size();
    Closing result = Closing::Total;
    // Each pass makes false the undefined atoms that nothing could support;
    // a pass that finds none to spare closes the rest in index order.
    bool spareSupported = true;
    for (bool again = true; again && result == Closing::Total;) {
        const bool sparing = spareSupported && MarkPossiblySupported(I);
        bool progress = false;
        again = false;
        Reason why = Reason::unknown();
        for (std::uint32_t a = 0; a < prog.atomCount; ++a) {
            if (I.truth[a] != TV_UNDEFINED)
                continue;
            if (sparing && (possiblySupported_[a] || prog.isAggregate(a))) {
                again = true;
                continue;
            }
            if (!progress)
                why = ClosingReason(I, sparing);
            progress = true;
            core.Propagate_Derive_False(a, I, why);
            if (!core.Propagate(I)) {
                result = Closing::Inconsistent;
                break;
            }
            const auto& log = core.completedBodies();
            for (; checked < log.size(); ++checked)
                if (OffersChoice(log[checked], I)) {
                    reopenedRule_ = log[checked];
                    result = Closing::Reopened;
                    break;
                }
            if (result != Closing::Total)
                break;
        }
        if (sparing)
            ClearPossiblySupported();
        if (!progress)
            spareSupported = false;
    }
    if (logOwned)
        core.logCompletedBodies(false);
    return result;
}

// Why the atoms one pass of the closing makes false are false: they are
// the undefined atoms it does not spare, and together they form an
// unfounded set U when every rule with a head atom in U waits on a
// positive body atom in U or is blocked, by a false positive body atom, a
// true or must-be-true negative body atom, or a true or must-be-true head
// atom (outside U, as every atom of U is undefined).  No answer set that
// extends the interpretation then holds an atom of U, so their falsity
// rests on the blockers alone (of several in a rule, the one set at the
// lowest level), and a conflict of the closing rests on the choices these
// follow from instead of on every level.  Unknown when U is not proved
// unfounded so: an open aggregate atom among the atoms closed (its value
// follows from its elements, not from rules), or a rule that could still
// support U.  Called before the pass assigns anything.
//
// For  n v a.  n v c.  b :- d.  e v f :- c.  a :- b.  d v c :- b.  d :- e.
// :- not a.  with n chosen true at level 1 and unrelated choices x v y
// below it, a is must-be-true and its only way left is the loop b, d, e, c;
// U = {b, c, d, e, f} is unfounded, n v c blocked by n and the other rules
// waiting on U.  Making b false takes a's last support: the conflict rests
// on n alone, and the search goes straight back to level 1 instead of
// closing every combination of the choices below.
Reason MODEL_GENERATOR::ClosingReason(const GINTERPRET& I, bool sparing)
{
    if (!core.recordingReasons(I))
        return Reason::unknown();
    const auto& R = prog.rules;
    auto inU = [&](std::uint32_t a) {
        return I.truth[a] == TV_UNDEFINED && !(sparing && (possiblySupported_[a] || prog.isAggregate(a)));
    };
    closingBlockers_.clear();
    // A rule with several head atoms in U is looked at once.
    if (closingRuleStamp_.empty())
        closingRuleStamp_.assign(R.size(), 0);
    if (++closingStamp_ == 0) {
        std::fill(closingRuleStamp_.begin(), closingRuleStamp_.end(), 0);
        closingStamp_ = 1;
    }
    for (std::uint32_t a = 0; a < prog.atomCount; ++a) {
        if (!inU(a))
            continue;
        if (prog.isAggregate(a))
            return Reason::unknown();
        for (const std::uint32_t r : lists.of(a)[ostrel::generator::HeadList]) {
            if (closingRuleStamp_[r] == closingStamp_)
                continue;
            closingRuleStamp_[r] = closingStamp_;
            bool waits = false;
            for (std::uint32_t i = R.pos[r]; i < R.neg[r] && !waits; ++i)
                waits = inU(R.lits[i]);
            if (waits)
                continue;
            OldestEntry blocker;
            for (std::uint32_t i = R.start[r]; i < R.pos[r]; ++i)
                if (I.isTrueOrMBT(R.lits[i]))
                    blocker.offer(R.lits[i], core.levelOf(R.lits[i]));
            for (std::uint32_t i = R.pos[r]; i < R.neg[r]; ++i)
                if (I.truth[R.lits[i]] == TV_FALSE)
                    blocker.offer(R.lits[i], core.levelOf(R.lits[i]));
            for (std::uint32_t i = R.neg[r]; i < R.start[r + 1]; ++i)
                if (I.isTrueOrMBT(R.lits[i]))
                    blocker.offer(R.lits[i], core.levelOf(R.lits[i]));
            if (blocker.atom == ReasonTrail::none)
                return Reason::unknown();
            closingBlockers_.push_back(blocker.atom);
        }
    }
    std::sort(closingBlockers_.begin(), closingBlockers_.end());
    closingBlockers_.erase(std::unique(closingBlockers_.begin(), closingBlockers_.end()), closingBlockers_.end());
    return core.atomsReason(closingBlockers_);
}

// Marks the undefined atoms that a rule could still support through an
// open aggregate atom: a rule, not satisfied, whose undefined positive body
// atoms are all open aggregate atoms or marked atoms, could support its
// undefined head atoms.  False when no aggregate atom is open (nothing
// marked).
bool MODEL_GENERATOR::MarkPossiblySupported(const GINTERPRET& I)
{
    if (prog.aggregateAtoms.empty())
        return false;
    if (possiblySupported_.empty()) {
        possiblySupported_.assign(prog.atomCount, 0);
        waitingPositive_.assign(prog.rules.size(), 0);
        ruleSeen_.assign(prog.rules.size(), 0);
    }
    auto& queue = supportedQueue_;
    queue.clear();
    for (std::uint32_t f = 0; f + 1 < lists.aggregateAtomsOf.start.size(); ++f)
        for (const std::uint32_t *at = lists.aggregateAtomsOf.begin(f), *end = lists.aggregateAtomsOf.end(f);
             at != end; ++at)
            if (I.truth[*at] == TV_UNDEFINED && !possiblySupported_[*at]) {
                possiblySupported_[*at] = 1;
                queue.push_back(*at);
            }
    if (queue.empty())
        return false;
    const auto& R = prog.rules;
    for (std::size_t next = 0; next < queue.size(); ++next) {
        for (const std::uint32_t r : lists.of(queue[next])[ostrel::generator::PositiveBodyList]) {
            if (core.ruleState(r).satisfied != 0)
                continue;
            if (!ruleSeen_[r]) {
                ruleSeen_[r] = 1;
                seenRules_.push_back(r);
                std::uint32_t waiting = 0;
                for (std::uint32_t i = R.pos[r]; i < R.neg[r]; ++i)
                    waiting += I.truth[R.lits[i]] == TV_UNDEFINED;
                waitingPositive_[r] = waiting;
            }
            if (--waitingPositive_[r] != 0)
                continue;
            for (std::uint32_t i = R.start[r]; i < R.pos[r]; ++i) {
                const std::uint32_t h = R.lits[i];
                if (I.truth[h] == TV_UNDEFINED && !possiblySupported_[h]) {
                    possiblySupported_[h] = 1;
                    queue.push_back(h);
                }
            }
        }
    }
    return true;
}

void MODEL_GENERATOR::ClearPossiblySupported()
{
    for (const std::uint32_t a : supportedQueue_)
        possiblySupported_[a] = 0;
    for (const std::uint32_t r : seenRules_)
        ruleSeen_[r] = 0;
    supportedQueue_.clear();
    seenRules_.clear();
}

// Whether rule r, unsatisfied with its whole positive body true, has an
// open literal that the candidate search would offer.
bool MODEL_GENERATOR::OffersChoice(std::uint32_t r, const GINTERPRET& I) const
{
    const RuleState& s = core.ruleState(r);
    if (s.satisfied != 0 || s.undefinedPositive != 0)
        return false;
    const auto& R = prog.rules;
    if (opts.negPTs && s.undefinedNegative != 0) {
        for (std::uint32_t i = R.neg[r]; i < R.start[r + 1]; ++i)
            if (I.truth[R.lits[i]] == TV_UNDEFINED)
                return true;
        return false;
    }
    for (std::uint32_t i = R.start[r]; i < R.pos[r]; ++i)
        if (I.truth[R.lits[i]] == TV_UNDEFINED)
            return true;
    return false;
}

void MODEL_GENERATOR::FailWithConflict()
{
    if (verifying_) {
        FailUnknown();
        return;
    }
    core.analyseConflict(failure_);
    // Fewer than one level skipped per 8 failures over a stretch of 4096:
    // the jumps do not pay for the reasons (keeping them and tracing the
    // failures costs a fifth to a quarter of the search; a skipped level
    // saves at least the branch it skips).
    if (++failuresTraced_ % failureWindow == 0) {
        if ((levelsSkipped_ - skippedBeforeWindow_) * 8 < failureWindow)
            core.stopKeepingReasons();
        skippedBeforeWindow_ = levelsSkipped_;
    }
}

std::size_t MODEL_GENERATOR::EnterLevel(std::uint32_t atom, int code, GINTERPRET& I)
{
    I.trail.emplace_back(-1, 0);
    I.costTrail.emplace_back(-1, 0);
    const std::size_t chosenLength = core.chosenCount();
    ++level;
    core.undo().enterLevel();
    core.assume(atom, code, I);
    if (code == TV_TRUE)
        core.choose(atom);
    return chosenLength;
}

void MODEL_GENERATOR::LeaveLevel(std::size_t chosenLength, GINTERPRET& I)
{
    --level;
    lookahead.beforeUndo(I);
    I.undoTrails();
    core.trailUndone(I);
    core.undo().leaveLevel();
    lookahead.afterUndo(I);
    core.unchooseDownTo(chosenLength);
}

// The level that found no candidate is over: the candidate model is
// handled; a rejection by the model checker rests on the unfounded set it
// found, a conflict of the closing on its reason, anything else (an answer
// set, must-be-true atoms left, the check callback) on every level.
void MODEL_GENERATOR::FailOnCandidate(GINTERPRET& I, bool closed)
{
    if (HandleCandidate(I, closed))
        FailOnUnfoundedSet(I);
    else if (!closed)
        FailWithConflict();
    else
        FailUnknown();
}

bool MODEL_GENERATOR::HandleCandidate(GINTERPRET& I, bool closed)
{
    ++stats.candidates;
    lastCandidateLevel = level;
    // A closing that failed, or left must-be-true atoms (an ordinary one
    // cannot become true any more), means no model.
    if (!closed || I.mustBeTrueCount != 0) {
        unfoundedSetValid = false;
        return false;
    }
    bool modelCheckFailed = false;
    const GeneratorChecks& checks = opts.checks;
    if (checks.modelCheck && core.chosenCount() != 0 && !(checks.supportCheck && checks.headCycleFree)) {
        ++stats.modelChecks;
        timers_[GeneratorTimer::ModelCheck].start();
        bool minimal = CallModelChecker(I);
        timers_[GeneratorTimer::ModelCheck].stop();
        if (!minimal) {
            modelCheckFailed = true;
            if (unfoundedSetValid)
                SetUnfoundedWitness(I);
            stopCode_ = StopCode::NotMinimal;
            unfoundedSetRules.clear();
        }
    }
    if (opts.checkCallback && stopCode_ != StopCode::NotMinimal) {
        timers_[GeneratorTimer::Callbacks].start();
        bool accepted = opts.checkCallback(this, groundInterpretationTrue, &I);
        timers_[GeneratorTimer::Callbacks].stop();
        if (!accepted) {
            stopCode_ = StopCode::NotMinimal;
            unfoundedSetValid = false;
        }
    }
    if (stopCode_ != StopCode::NotMinimal)
        ModelFound(I);
    if (!modelCheckFailed)
        unfoundedSetValid = false;
    return modelCheckFailed;
}

bool MODEL_GENERATOR::CallModelChecker(GINTERPRET& I)
{
    const ModelCheckerHooks& checker = opts.modelChecker;
    if (!checker.modelCheck)
        return true;
    I.logging = false;
    bool minimal =
        checker.modelCheck(I, rules, opts.checks.headCycleFree, depgraph_.get(), core.chosenMarks(),
                           opts.modelCheckMethod, unfoundedSet.data(), &unfoundedSetValid);
    I.logging = true;
    return minimal;
}

// The first atom of the last unfounded set that is true or must-be-true.
void MODEL_GENERATOR::SetUnfoundedWitness(const GINTERPRET& I)
{
    for (std::uint32_t a = 0; a < prog.atomCount; ++a)
        if (unfoundedSet[a] && I.isTrueOrMBT(a)) {
            unfoundedWitness = a;
            return;
        }
}

// Forward partial check: once a candidate was rejected and a level on the
// way back passed its check, the partial interpretation is checked again a
// third of the way from that level down to the level of the last candidate.
// False when it is not minimal (stopCode is then NotMinimal).
bool MODEL_GENERATOR::ForwardPartialCheck(GINTERPRET& I)
{
    if (!opts.checks.modelCheck || !opts.OPf || core.chosenCount() == 0 || !components_.hasHeadCycle)
        return true;
    const unsigned b = lastCheckLevel, c = lastCandidateLevel;
    if (b == 0)
        return true;
    const unsigned t = b + (c - b) / 3;
    if (t <= b || level != t)
        return true;
    ++stats.forwardChecks;
    timers_[GeneratorTimer::PartialCheck].start();
    bool minimal = CallModelChecker(I);
    timers_[GeneratorTimer::PartialCheck].stop();
    if (minimal)
        return true;
    ++stats.forwardChecksFailed;
    stopCode_ = StopCode::NotMinimal;
    unfoundedSetRules.clear();
    SetUnfoundedWitness(I);
    return false;
}

// After a rejected candidate, on the way back: the level stays rejected
// (true) while the last unfounded set is still unfounded here, or while its
// partial interpretation fails the check; otherwise the search goes on at
// this level (false, stopCode cleared).
bool MODEL_GENERATOR::BacktrackingCheck(GINTERPRET& I)
{
    timers_[GeneratorTimer::PartialCheck].start();
    ++stats.backtrackingChecks;
    if (unfoundedSetValid && opts.modelChecker.checkUnfoundedSet && opts.modelChecker.recheckUnfoundedSet) {
        std::int64_t witness = -1;
        if (unfoundedWitness < prog.atomCount && unfoundedSet[unfoundedWitness] &&
            I.isTrueOrMBT(unfoundedWitness))
            witness = unfoundedWitness;
        for (std::uint32_t a = unfoundedWitness + 1; witness < 0 && a < prog.atomCount; ++a)
            if (unfoundedSet[a] && I.isTrueOrMBT(a))
                witness = a;
        if (witness >= 0) {
            unfoundedWitness = static_cast<unsigned>(witness);
            timers_[GeneratorTimer::QuickCheck].start();
            bool stillUnfounded =
                unfoundedSetRules.empty()
                    ? opts.modelChecker.checkUnfoundedSet(unfoundedSet.data(), I, rules, &unfoundedSetRules)
                    : opts.modelChecker.recheckUnfoundedSet(unfoundedSet.data(), I, rules, unfoundedSetRules);
            timers_[GeneratorTimer::QuickCheck].stop();
            if (stillUnfounded) {
                ++stats.quickChecks;
                timers_[GeneratorTimer::PartialCheck].stop();
                return true;
            }
        }
    }
    bool minimal = CallModelChecker(I);
    unfoundedSetRules.clear();
    timers_[GeneratorTimer::PartialCheck].stop();
    if (!minimal)
        return true;
    lastCheckLevel = level;
    stopCode_ = StopCode::None;
    return false;
}

// The level fails on the last unfounded set (the rejection of a candidate
// or of a partial interpretation): with the reason of the set where one is
// known, else on every level up to this one.
void MODEL_GENERATOR::FailOnUnfoundedSet(const GINTERPRET& I)
{
    std::uint32_t witness = 0;
    const Reason why = verifying_ ? Reason::unknown() : UnfoundedSetReason(I, witness);
    if (why.kind == ReasonKind::Unknown) {
        FailUnknown();
        return;
    }
    core.failOn(why, witness);
    FailWithConflict();
}

// What the last unfounded set U rests on: a witness, an atom of U true or
// must-be-true (the one set at the lowest level; the failure rests on its
// entry, returned in `witness`), and for each rule with a head atom in U, a
// positive body atom in U (nothing needed) or a literal that blocks it (the
// one set at the lowest level).  Every answer set that holds these entries
// has U unfounded and the witness true, which no answer set can: so none
// lies below the levels they follow from, though the partial check of a
// level between may pass (the blocking literals the closing of the
// candidate made false are still open there).  Unknown where U could not
// be proved unfounded so: no valid set, no quick checks, a rule that
// supports U (the checker's set is unfounded in its own terms), or no
// reasons kept.
Reason MODEL_GENERATOR::UnfoundedSetReason(const GINTERPRET& I, std::uint32_t& witness)
{
    const ModelCheckerHooks& checker = opts.modelChecker;
    if (!unfoundedSetValid || rules == nullptr || !core.recordingReasons(I) || core.chosenCount() == 0 ||
        !checker.checkUnfoundedSet || !checker.recheckUnfoundedSet || !checker.unfoundedSetBlockers)
        return Reason::unknown();
    const unsigned char* U = unfoundedSet.data();
    // The members of U (a sparse set of bytes 0 or 1), the witness among
    // them, and, when the quick check has not collected them yet, the rules
    // with a head atom in U: the list the first quick check collects, found
    // through the index of heads instead of a pass over every rule.
    if (headRuleStart_.empty())
        IndexRuleHeads();
    const bool collect = unfoundedSetRules.empty();
    candidateRules_.clear();
    OldestEntry oldestWitness;
    for (const unsigned char *at = U, *end = U + prog.atomCount;
         (at = static_cast<const unsigned char*>(std::memchr(at, 1, end - at))) != nullptr; ++at) {
        const auto a = static_cast<std::uint32_t>(at - U);
        if (I.isTrueOrMBT(a))
            oldestWitness.offer(a, core.levelOf(a));
        if (collect)
            candidateRules_.insert(candidateRules_.end(), headRules_.begin() + headRuleStart_[a],
                                   headRules_.begin() + headRuleStart_[a + 1]);
    }
    if (oldestWitness.atom == ReasonTrail::none)
        return Reason::unknown();
    if (collect) {
        std::sort(candidateRules_.begin(), candidateRules_.end());
        candidateRules_.erase(std::unique(candidateRules_.begin(), candidateRules_.end()),
                              candidateRules_.end());
    }
    const std::vector<std::uint32_t>& listed = collect ? candidateRules_ : unfoundedSetRules;
    if (!checker.unfoundedSetBlockers(U, I, rules, listed, blockerAtoms_, blockerEnds_))
        return Reason::unknown();
    if (collect) {
#ifdef OSTREL_CHECKED
        std::vector<std::uint32_t> scanned;
        if (!checker.checkUnfoundedSet(U, I, rules, &scanned) || scanned != candidateRules_)
            VerifyUnfoundedRulesFailure();
#endif
        unfoundedSetRules.swap(candidateRules_);
    }
    reasonAtoms_.clear();
    std::uint32_t from = 0;
    for (const std::uint32_t end : blockerEnds_) {
        if (from != end) {
            OldestEntry blocker;
            for (std::uint32_t k = from; k < end; ++k)
                blocker.offer(blockerAtoms_[k], core.levelOf(blockerAtoms_[k]));
            reasonAtoms_.push_back(blocker.atom);
        }
        from = end;
    }
    std::sort(reasonAtoms_.begin(), reasonAtoms_.end());
    reasonAtoms_.erase(std::unique(reasonAtoms_.begin(), reasonAtoms_.end()), reasonAtoms_.end());
    witness = oldestWitness.atom;
    return core.atomsReason(reasonAtoms_);
}

void MODEL_GENERATOR::IndexRuleHeads()
{
    headRuleStart_.assign(prog.atomCount + 1, 0);
    for (std::uint32_t r = 0; r < rules->size(); ++r)
        for (const std::uint32_t h : rules->head(r))
            ++headRuleStart_[h + 1];
    for (std::uint32_t a = 0; a < prog.atomCount; ++a)
        headRuleStart_[a + 1] += headRuleStart_[a];
    headRules_.assign(headRuleStart_[prog.atomCount], 0);
    std::vector<std::uint32_t> fill(headRuleStart_.begin(), headRuleStart_.end() - 1);
    for (std::uint32_t r = 0; r < rules->size(); ++r)
        for (const std::uint32_t h : rules->head(r))
            headRules_[fill[h]++] = r;
}

void MODEL_GENERATOR::ModelFound(GINTERPRET& I)
{
    if (verifying_)
        VerifyBackjumpFailure();
    weak.modelFound(I.currentCost);
    if (weak.costLevels() != 0 || opts.hasWeakConstraints) {
        if (!bestModel_)
            bestModel_ = std::make_unique<GINTERPRET>();
        bestModel_->truth = I.truth;
        bestModel_->mustBeTrueCount = I.mustBeTrueCount;
        bestModel_->currentCost = I.currentCost;
    }
    if (weak.optimumKnown()) {
        ++stats.answerSetsComputed;
    } else if (weak.costLevels() == 0 || I.currentCost == weak.initialCost()) {
        weak.setOptimumKnown();
        ++stats.answerSetsComputed;
    }
    if (!opts.answerSetCallback)
        return;
    AnswerSetReply reply = AnswerSetReply::Continue;
    timers_[GeneratorTimer::Callbacks].start();
    if (!opts.hasWeakConstraints)
        reply = opts.answerSetCallback(this, groundInterpretationTrue, &I);
    else if (weak.optimumKnown() || opts.traceCosts || opts.costBoundGiven)
        reply = opts.answerSetCallback(this, groundInterpretationTrue, bestModel_.get());
    timers_[GeneratorTimer::Callbacks].stop();
    TakeReply(reply);
}

void MODEL_GENERATOR::TakeReply(AnswerSetReply reply)
{
    if (reply == AnswerSetReply::Printed || reply == AnswerSetReply::PrintedAndStop) {
        if (++stats.answerSetsPrinted == 1)
            timers_[GeneratorTimer::FirstAnswerSet].stop();
        if (opts.modelLimit != 0 && static_cast<unsigned>(opts.modelLimit) == stats.answerSetsPrinted)
            stopCode_ = StopCode::Stop;
    }
    if (reply == AnswerSetReply::Stop || reply == AnswerSetReply::PrintedAndStop)
        stopCode_ = StopCode::Stop;
}

void MODEL_GENERATOR::ReportBestModel()
{
    if (!opts.answerSetCallback)
        return;
    const bool noneYet = stats.answerSetsPrinted == 0;
    timers_[GeneratorTimer::Total].start();
    if (noneYet)
        timers_[GeneratorTimer::FirstAnswerSet].start();
    timers_[GeneratorTimer::Callbacks].start();
    const AnswerSetReply reply = opts.answerSetCallback(this, groundInterpretationTrue, bestModel_.get());
    timers_[GeneratorTimer::Callbacks].stop();
    TakeReply(reply);
    if (noneYet && stats.answerSetsPrinted == 0)
        timers_[GeneratorTimer::FirstAnswerSet].stop();
    timers_[GeneratorTimer::Total].stop();
}

bool MODEL_GENERATOR::ComputeWellFounded(bool wf, GINTERPRET& result)
{
    core.setWellFoundedOnly(wf);
    GINTERPRET I(prog.atomCount, TV_UNDEFINED, weak.zeroCost());
    weak.setRunStartCost(I.currentCost);
    level = 0;
    core.InitDataStructures(I);
    initiallyInconsistent = !InitialPropagation(I);
    core.endRun();
    result = std::move(I);
    return !initiallyInconsistent;
}

void MODEL_GENERATOR::VerifyBackjumpFailure() const
{
    std::fprintf(stderr, "search check failed: a jump back to level %u would have skipped an answer set\n",
                 verifyTarget_);
    std::abort();
}

#ifdef OSTREL_CHECKED
void MODEL_GENERATOR::VerifyUnfoundedRulesFailure() const
{
    std::fprintf(stderr, "search check failed: the rules with a head atom in the unfounded set differ from a "
                         "pass over every rule\n");
    std::abort();
}
#endif

void MODEL_GENERATOR::VerifyUndoFailure() const
{
    std::fprintf(stderr, "search state check failed: undo did not restore the state of level %u\n", level);
    std::abort();
}
