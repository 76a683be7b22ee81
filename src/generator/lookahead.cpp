// Lookahead over possibly-true candidates: how each search level chooses
// its literal.
//
// A candidate is an open atom that a rule could still make true (a rule
// whose body is true and whose head holds the atom and some other open atom)
// or an open atom whose falsity a rule could use (it occurs under "not" in a
// rule whose positive body is true).  Each level scores the candidates by
// the nearly-unit rules and constraints they occur in, and looks ahead on
// those that score at least the average: it assumes the literal (and, by
// default, its complement), propagates, counts what propagation did, and
// undoes everything through the trails and the undo stack.  The best
// candidates by the comparison criteria stay in a small cache, best first,
// from which the level takes its choices.
//
// A lookahead that fails proves its complement at this level: the
// complement is asserted and propagated at once, which may make further
// lookaheads fail, or the whole level inconsistent.
#include "generator/lookahead.h"

#include <algorithm>
#include <cassert>
#include <cstdio>
#include <cstdlib>

#include "generator/propagation.h"
#include "generator/support_check.h"
#include "representation/errors.h"

namespace ostrel::generator {

LookaheadHeuristic::LookaheadHeuristic(const SearchProgram& program, const OccurrenceLists& lists,
                                       const GroundComponents& components, PropagationCore& core,
                                       const SupportCheck& support, AggregatePropagation& aggregates,
                                       const GeneratorOptions& options, SearchStatistics& statistics)
    : prog(program), lists(lists), components(components), core(core), support(support),
      aggregates(aggregates), opts(options),
      stats(statistics), positiveTried(program.atomCount, 0), negativeTried(program.atomCount, 0),
      positiveScore(program.atomCount, 0), negativeScore(program.atomCount, 0), touched(program.atomCount, 0),
      candidates(program, lists, components, core, options), order(program, lists, core, options),
      literalCounters(options.zeroCost()), complementCounters(options.zeroCost()),
      memo(program, lists, core, aggregates)
{}

// Records are kept only where a lookahead's propagation reads nothing but
// the neighbourhood of the atoms it touches, the state of aggregate
// functions and the outcome of its cost tests: not with more cost levels in
// use than costLevelsKept (each record keeps two sums per level), nor with
// cost levels none of which keeps a sum.
void LookaheadHeuristic::startSearch(const GINTERPRET& I)
{
    constexpr std::uint32_t costLevelsKept = 16;
    const std::uint32_t costSlots = opts.zeroCost().slotCount();
    memo.reset(I, opts.OH && opts.reuseLookaheads &&
                      (opts.costLevels == 0 ? prog.weakConstraints.size() == 0 : costSlots != 0) &&
                      costSlots <= costLevelsKept && I.currentCost.slotCount() == costSlots);
    notingAggregateReads = !prog.aggregateOf.empty();
    notingCostReads = memo.enabled() && opts.costLevels != 0;
    if (notingCostReads)
        memo.keepCosts(core.weakBound(), I);
    candidates.reset(I, opts.OH && opts.keepCandidates);
    keyedCriteria = comparator().keyedCriteria();
    mixedOrder = comparator().mixedOrder();
    keyedOrder = comparator().keyedOrder(costSlots);
    keyedOrder.relativeCosts = notingCostReads && costsOrderRelative(I);
    keptKeys.clear();
    keptKeyValues.clear();
    if (memo.enabled() && keyedOrder.complete && opts.complPT) {
        keptKeys.assignZeros(static_cast<std::size_t>(prog.atomCount) * 3);
        keptKeyValues.assignZeros(keptKeys.size() * keyedOrder.count);
    }
    orderCalls = orderLevels = orderFailures = orderEvaluated = orderEntries = 0;
    // The kept entries compare by their values alone and take their records
    // from the memo; the kept scores need only the kept candidate set.
    order.reset(candidates, opts.keepOrder && candidates.enabled(), !keptKeys.empty(), keyedOrder);
    if (notingCostReads && order.entriesKept()) {
        order.keepCosts(costSlots);
        madeCosts.assign(3 * 4 * std::size_t{costSlots}, 0);
    }
    levelCost = I.currentCost;
    zeroLevelCost = I.currentCost.zeroed();
    costEpoch = 0;
    candidates.logFlagChanges(order.flagLog());
    memo.logDrops(order.dropLog());
}

// Criterion 7 orders candidates by their costs cut to 32 bits, and under
// combinations 0 and 4 by the sum of their two sides' (twice the literal's
// under 4): where no such sum reaches 2^32, the costs less the search
// level's cost order them the same, whatever that cost is.  A cost is at
// most the cost the search starts from and every weak constraint's weight.
bool LookaheadHeuristic::costsOrderRelative(const GINTERPRET& I) const
{
    for (std::size_t j = 0; j < opts.criteria.size(); ++j)
        if (const unsigned c = j < opts.combinations.size() ? opts.combinations[j] : 0;
            opts.criteria[j] % 1000 == 7 && c != 0 && c != 4)
            return false;
    std::vector<std::uint64_t> most = I.currentCost.weights;
    for (std::uint32_t w = 0; w < prog.weakWeight.size(); ++w)
        if (const std::uint32_t slot = I.currentCost.slotOf(prog.weakLevel[w]); slot != COST::NO_SLOT)
            most[slot] += prog.weakWeight[w];
    for (const std::uint64_t m : most)
        if (m >= (std::uint64_t{1} << 32) / 3)
            return false;
    return true;
}

// --- candidate tests ----------------------------------------------------------

bool LookaheadHeuristic::isPositivePT(std::uint32_t a, const GINTERPRET& I) const
{
    return I.truth[a] == TV_UNDEFINED && positiveCandidateCondition(a);
}

bool LookaheadHeuristic::isNegativePT(std::uint32_t a, const GINTERPRET& I) const
{
    return opts.negPTs && I.truth[a] == TV_UNDEFINED && negativeCandidateCondition(a);
}

// Only the atoms marked since the last clear hold a tried mark or a score.
void LookaheadHeuristic::ClearCandidateArrays()
{
    for (const std::uint32_t a : touchedList) {
        positiveTried[a] = negativeTried[a] = 0;
        positiveScore[a] = negativeScore[a] = 0;
        touched[a] = 0;
    }
    touchedList.clear();
}

// --- one lookahead ------------------------------------------------------------

bool LookaheadHeuristic::Lookahead(std::uint32_t atom, bool assumeFalse, bool assumeTrue, GINTERPRET& I,
                                   const PropagationCounts* reused)
{
    HeuristicCounters& counters = core.counters();
    const std::uint32_t record = lookaheadRecord(atom, assumeFalse, assumeTrue);
    I.trail.emplace_back(-1, 0);
    I.costTrail.emplace_back(-1, 0);
    core.undo().enterLevel();
    core.lookaheadLevel(true);
    const std::size_t trailFrom = I.trail.size();
    const unsigned mustBeTrueBefore = I.mustBeTrueCount;
    const std::uint64_t queuedBefore = support.queueEvents();
    counters.reset();
    const bool remember = memo.enabled();
    if (remember) {
        core.logSupportChanges(true);
        if (notingAggregateReads)
            aggregates.startNotingReads();
        if (notingCostReads)
            core.weakBound().startNotingReads(I.currentCost);
    }
    // The reasons of the lookahead's assignments are read only when it
    // fails (or a part asks for them): until then they are put off.
    core.startDeferringReasons(I);
    core.assume(atom, assumeFalse ? TV_FALSE : assumeTrue ? TV_TRUE : TV_MUST_BE_TRUE, I);

    const bool consistent = core.Propagate(I);
    if (counters.lookaheadCost)
        counters.lookaheadCost->weights.assign(I.currentCost.weights.begin(), I.currentCost.weights.end());
#ifdef OSTREL_CHECKED
    if (reused && (!consistent || !(static_cast<const PropagationCounts&>(counters) == *reused)))
        VerifyLookaheadMemoFailure(atom);
#endif
    if (remember) {
        // (a lookahead whose aggregate steps read more than the bounds of
        // #count functions, or whose weak constraints' pass read every weak
        // constraint, is not kept)
        aggregates.stopNotingReads();
        WeakConstraintBound& weak = core.weakBound();
        if (notingCostReads)
            weak.stopNotingReads();
        if (consistent && !reused && support.queueEvents() == queuedBefore) {
            if (aggregates.readBoundsOnly() && !(notingCostReads && weak.costReads().everyConstraintRead)) {
                memo.RememberLookahead(record, counters, trailFrom, I, aggregates.functionReads());
                if (notingCostReads)
                    memo.RememberCosts(record, counters, weak.costReads());
            } else {
                memo.notKept();
            }
        }
        core.logSupportChanges(false);
    }
    // A failed lookahead proves the complement from the choices its
    // conflict rests on, other than the assumption itself.  Before the
    // first choice there is none to rest on (the proof is capped to the
    // search's depth below), and the walk over the reasons is skipped.
    if (!consistent && !deferFailures) {
        if (core.undo().depth() > 1) {
            core.writeDeferredReasons(I);
            core.analyseConflict(failure);
        } else {
            failure.setAll(0);
        }
    }

    undoTrails(I, trailFrom, mustBeTrueBefore);
    // Unless some were written, the reason trail is as the lookahead found it.
    core.stopDeferringReasons();
    if (core.deferredReasonsWritten())
        core.trailUndone(I);
    core.undo().leaveLevel();
    core.lookaheadLevel(false);
    if (consistent)
        return false;
    if (deferFailures)
        return true;
    failure.capTo(core.undo().depth());
    core.force(assumeFalse ? TV_MUST_BE_TRUE : TV_FALSE, atom, failure);
    return true;
}

// The interpretation's undo of a level, for a lookahead's: the truth codes
// go back newest first, and the must-be-true count, which the undo brings
// back to what it was, is set at once.
void LookaheadHeuristic::undoTrails(GINTERPRET& I, std::size_t trailFrom, unsigned mustBeTrueBefore)
{
    const std::pair<int, int>* const stop = I.trail.data() + trailFrom;
    const std::pair<int, int>* e = I.trail.data() + I.trail.size();
    int* const truth = I.truth.data();
#ifdef OSTREL_CHECKED
    unsigned mustBeTrue = I.mustBeTrueCount;
    while (e != stop) {
        const auto [atom, old] = *--e;
        if (truth[atom] == TV_MUST_BE_TRUE)
            --mustBeTrue;
        else if (old == TV_MUST_BE_TRUE)
            ++mustBeTrue;
        truth[atom] = old;
    }
#else
    // Eight entries a round once the odd ones are undone (an atom may have
    // several entries: newest first all the same).
    const std::size_t count = static_cast<std::size_t>(e - stop);
    if (count & 1) {
        --e;
        truth[e->first] = e->second;
    }
    if (count & 2) {
        e -= 2;
        truth[e[1].first] = e[1].second;
        truth[e[0].first] = e[0].second;
    }
    if (count & 4) {
        e -= 4;
        truth[e[3].first] = e[3].second;
        truth[e[2].first] = e[2].second;
        truth[e[1].first] = e[1].second;
        truth[e[0].first] = e[0].second;
    }
    while (e != stop) {
        e -= 8;
        truth[e[7].first] = e[7].second;
        truth[e[6].first] = e[6].second;
        truth[e[5].first] = e[5].second;
        truth[e[4].first] = e[4].second;
        truth[e[3].first] = e[3].second;
        truth[e[2].first] = e[2].second;
        truth[e[1].first] = e[1].second;
        truth[e[0].first] = e[0].second;
    }
#endif
#ifdef OSTREL_CHECKED
    if (mustBeTrue != mustBeTrueBefore) {
        std::fprintf(stderr, "must-be-true count after a lookahead differs from the count before it\n");
        std::abort();
    }
#endif
    I.trail.resize(trailFrom - 1);
    I.mustBeTrueCount = mustBeTrueBefore;
    while (true) {
        const auto [slot, old] = I.costTrail.back();
        I.costTrail.pop_back();
        if (slot < 0)
            break;
        I.currentCost[static_cast<std::uint32_t>(slot)] = old;
    }
}

// One side: its record from the memo where it holds one (copied straight
// to `to`: nothing reads the core's counters after a lookahead but that
// copy), looked ahead on otherwise.  The checked build looks ahead on a
// record found too, and compares.  (Inline: a side found in the memo
// takes no call.)
inline __attribute__((always_inline)) bool
LookaheadHeuristic::lookaheadSide(std::uint32_t atom, bool assumeFalse, bool assumeTrue, GINTERPRET& I,
                                  HeuristicCounters& to, std::uint32_t& version)
{
    ++stats.lookaheads;
    const PropagationCounts* reused = nullptr;
    if (memo.enabled()) {
        const std::uint32_t record = lookaheadRecord(atom, assumeFalse, assumeTrue);
        reused = memo.recorded(record, I);
        if (reused) {
            version = memo.version(record);
            // (a failed lookahead's complement, propagated within the
            // level, may have changed the level's cost since the level
            // began: the values kept beside the records follow it)
            if (notingCostReads)
                followLevelCost(I);
#ifndef OSTREL_CHECKED
            static_cast<PropagationCounts&>(to) = *reused;
            if (notingCostReads)
                memo.recordedCosts(record, I.currentCost, to);
            return true;
#endif
        }
    }
    if (Lookahead(atom, assumeFalse, assumeTrue, I, reused)) {
        ++stats.inconsistentLookaheads;
        return false;
    }
#ifdef OSTREL_CHECKED
    if (reused && notingCostReads)
        verifyRecordedCosts(lookaheadRecord(atom, assumeFalse, assumeTrue), I, core.counters());
#endif
    if (&to == &core.counters())
        return true;
    // Without cost levels no record holds costs: the counts alone are
    // copied.
    const HeuristicCounters& from = core.counters();
    if (opts.costLevels == 0) {
        assert(!from.lookaheadCost && !from.satisfiedWeight && !to.lookaheadCost && !to.satisfiedWeight);
        static_cast<PropagationCounts&>(to) = from;
    } else {
        to = from;
    }
    return true;
}

bool LookaheadHeuristic::LookaheadBothSides(std::uint32_t atom, bool negative, GINTERPRET& I,
                                            HeuristicCounters* first, HeuristicCounters* second)
{
    const std::size_t chosenLength = core.chosenCount();
    bool ok = true;
    firstVersion = secondVersion = 0;
    if (first)
        ok = lookaheadSide(atom, negative, !negative, I, *first, firstVersion);
    if (second && ok)
        ok = lookaheadSide(atom, !negative, false, I, *second, secondVersion);
    core.unchooseDownTo(chosenLength);
    return ok;
}

#ifdef OSTREL_CHECKED
void LookaheadHeuristic::VerifyLookaheadMemoFailure(std::uint32_t atom) const
{
    std::fprintf(stderr, "reused lookahead record of atom %u differs from a fresh lookahead\n", atom);
    std::abort();
}

void LookaheadHeuristic::verifyRecordedCosts(std::uint32_t record, const GINTERPRET& I,
                                             const HeuristicCounters& fresh) const
{
    HeuristicCounters kept(opts.zeroCost());
    memo.recordedCosts(record, I.currentCost, kept);
    if (!(*kept.lookaheadCost == *fresh.lookaheadCost) || !(*kept.satisfiedWeight == *fresh.satisfiedWeight))
        VerifyLookaheadMemoFailure(record / 3);
}
#endif

// --- the candidate cache of one level -------------------------------------------

HeuristicPT::HeuristicPT(LookaheadHeuristic& lookahead, GINTERPRET& interpretation, unsigned level)
    // A cache of capacity 0 (or less) keeps no entry beyond the one the
    // level chooses: like capacity 1, it looks ahead again for every choice.
    : lookahead(lookahead), interpretation(interpretation), cache(lookahead.working),
      capacity(std::max(lookahead.opts.ptCache, 1)), level(level)
{
    // The usual small cache is taken at once; a large one grows as filled.
    cache.reserve(static_cast<std::size_t>(std::min(capacity, 8)));
}

bool HeuristicPT::createPTs()
{
    cache.clear();
    if (!fillCache()) {
        first_ = end_ = base_;
        return false;
    }
    keepChoices();
    return true;
}

// The order of a choice's two sides is settled here, by a comparison that
// only records an invalid criterion: where it meets none, the comparison the
// search would make when it reaches the choice gives the same answer and
// reports nothing; where it meets one, the records are kept for that
// comparison.
void HeuristicPT::keepChoices()
{
    LookaheadHeuristic& g = lookahead;
    auto& choices = g.levelChoices;
    auto& deferred = g.deferredRecords;
    choices.resize(base_);
    deferred.erase(deferred.begin() + static_cast<std::ptrdiff_t>(deferredBase_), deferred.end());
    const bool compareSides = g.opts.canChooseComplPT && !g.opts.criteria.empty();
    for (const HeuristicItem& item : cache) {
        Choice& c = choices.emplace_back();
        c.atom = item.atom;
        c.negative = item.complementFlag;
        if (!compareSides || !item.complement)
            continue;
        InvalidCriterion met;
        met.quiet = true;
        const GreaterEqualHeuristic cmp(g.opts.criteria, g.opts.combinations, met);
        c.complementFirst = cmp.compareRecords(item.counters, *item.complement) < 0;
        if (met.seen) {
            c.deferred = static_cast<std::uint32_t>(deferred.size());
            deferred.emplace_back(item.counters, *item.complement);
        }
    }
    first_ = base_;
    end_ = choices.size();
    deferredEnd_ = deferred.size();
}

bool HeuristicPT::frontComplementFirst() const
{
    const Choice& c = front();
    if (c.deferred == CandidateOrder::none)
        return c.complementFirst;
    const auto& [literal, complement] = lookahead.deferredRecords[c.deferred];
    return lookahead.comparator().compareRecords(literal, complement) < 0;
}

bool HeuristicPT::fillCache()
{
    LookaheadHeuristic& g = lookahead;
    GINTERPRET& I = interpretation;
    // (the memo stops between levels only: see stopIfDue)
    g.memo.stopIfDue();
    const bool negPTs = g.opts.negPTs;
    const std::uint32_t n = g.prog.atomCount;
    size = 0;
    bool choicePointPending = true;
    auto nearlyUnitRule = [&](std::uint32_t r) { return nearlyUnit(g.core.ruleState(r)); };
    auto nearlyUnitConstraint = [&](std::uint32_t c) { return nearlyUnit(g.core.constraintState(c)); };
    // The atoms to visit, in atom order: the kept candidate set, caught up
    // with every change before it is read, or every atom.
    CandidateSet& kept = g.candidates;
    const bool useKept = kept.enabled();
    auto first = [&]() -> std::uint32_t { return useKept ? kept.next(0) : 0; };
    auto after = [&](std::uint32_t a) -> std::uint32_t { return useKept ? kept.next(a + 1) : a + 1; };
    auto positiveCandidate = [&](std::uint32_t a) {
        return useKept ? kept.positive(a) : g.positiveCandidateCondition(a);
    };
    auto negativeCandidate = [&](std::uint32_t a) {
        return useKept ? kept.negative(a) : g.isNegativePT(a, I);
    };
    unsigned consistent = 0, inconsistent = 0;
    g.followLevelCost(I);
    // The lookaheads of a round from atom `from` on, for the candidates
    // whose score (scoreOf) reaches the threshold.  A failed lookahead
    // propagates its complement at once, which may add candidates further
    // on or remove them: the kept set catches up after each candidate.
    auto scanFrom = [&](std::uint32_t from, std::uint32_t threshold, auto&& scoreOf) {
        for (std::uint32_t k = useKept ? kept.next(from) : from; k < n; k = after(k)) {
            if (I.truth[k] != TV_UNDEFINED)
                continue;
            if (!g.positiveTried[k] && scoreOf(k) >= threshold && positiveCandidate(k)) {
                if (choicePointPending) {
                    choicePointPending = false;
                    ++g.stats.choicePoints;
                }
                if (!HandlePT(k, false, consistent, inconsistent))
                    return false;
                if (useKept)
                    kept.sync(I);
            }
            if (negPTs && !g.negativeTried[k] && scoreOf(k) >= threshold && negativeCandidate(k)) {
                if (choicePointPending) {
                    choicePointPending = false;
                    ++g.stats.choicePoints;
                }
                if (!HandlePT(k, true, consistent, inconsistent))
                    return false;
                if (useKept)
                    kept.sync(I);
            }
        }
        return true;
    };
    // The first round's scores from the kept order, for a next round that
    // adds to them (every candidate of the level held them).
    auto scoresFromOrder = [&] {
        for (std::uint32_t a = 0; a < n; ++a)
            if (const std::uint32_t p = g.order.positiveScore(a), q = g.order.negativeScore(a); p + q != 0) {
                g.touch(a);
                g.positiveScore[a] = p;
                g.negativeScore[a] = q;
            }
    };
    // With the kept order, the first round needs no pass over every
    // candidate: a level whose threshold is 0 takes its cache from the
    // order, one with a higher threshold looks ahead on the candidates
    // whose kept score reaches it, in atom order, as the round would.
    bool firstRoundDone = false;
    if (useKept && g.order.enabled()) {
        if (g.order.entriesKept() && !g.memo.enabled())
            g.stopKeptEntries();
        // The entries do not pay where most levels taken from them fail a
        // lookahead (each is scanned anyway after the kept evaluation),
        // where they are evaluated again at every level, or where few levels
        // take them (keeping them follows every record the memo drops): they
        // stop, and the kept scores with them (alone, those cost about what
        // they save there), except with weak constraints, where the scores
        // alone save a few hundredths on vertex covers.
        ++g.orderCalls;
        if (g.order.entriesKept() && ((g.orderCalls >= 64 && g.orderLevels * 16 < g.orderCalls) ||
                                      (g.orderLevels >= 16 && (g.orderFailures * 2 > g.orderLevels ||
                                                               g.orderEvaluated > g.orderEntries))))
            g.stopKeptEntries(!g.notingCostReads);
    }
    if (useKept && g.order.enabled()) {
        kept.sync(I);
        if (g.order.entriesKept())
            g.memo.catchUp(I);
        g.order.catchUp(kept);
        // Where the threshold differs from the kept evaluation's, the
        // cheaper of the two: looking ahead on the candidates that reach it,
        // or moving the kept evaluation to it (the candidates between the
        // two thresholds are evaluated again).  (A threshold of 0 also takes
        // the atoms a failed lookahead makes candidates, which no kept score
        // lists: from the order, or by the scan.)
        const std::uint32_t threshold = g.order.threshold(level);
        bool fromOrder = false;
        if (g.order.entriesKept()) {
            const std::uint32_t keptAt = g.order.keptThreshold();
            const std::size_t reaching = g.order.countBetween(threshold, UINT32_MAX),
                              between = g.order.countBetween(std::min(threshold, keptAt),
                                                             std::max(threshold, keptAt));
            if (threshold != keptAt && (threshold == 0 || between < reaching))
                g.order.rekey(threshold);
            fromOrder = threshold == g.order.keptThreshold();
        }
        if (fromOrder) {
            ++g.orderLevels;
            if (createPTsInOrder())
                return true;
            ++g.orderFailures;
            // The scan's first round, at the kept evaluation's threshold
            // and scores: before the atom whose lookahead failed, the kept
            // outcomes are what the scan finds.
            const std::uint32_t from = takeKeptPrefix(choicePointPending, consistent);
            if (!scanFrom(from, threshold, [&](std::uint32_t k) { return g.order.score(k); }))
                return false;
            if (consistent != 0 || inconsistent == 0) {
                exhausted = cache.empty();
                return true;
            }
            scoresFromOrder();
            firstRoundDone = true;
        } else if (threshold > 0) {
#ifdef OSTREL_CHECKED
            g.order.verifyScores(kept);
#endif
            g.order.reaching(threshold, g.reachingAtoms);
            for (const std::uint32_t k : g.reachingAtoms) {
                for (const bool negative : {false, true}) {
                    if (I.truth[k] != TV_UNDEFINED || (negative ? g.negativeTried[k] || !kept.negative(k)
                                                                : g.positiveTried[k] || !kept.positive(k)))
                        continue;
                    if (choicePointPending) {
                        choicePointPending = false;
                        ++g.stats.choicePoints;
                    }
                    if (!HandlePT(k, negative, consistent, inconsistent))
                        return false;
                    kept.sync(I);
                }
            }
            if (consistent != 0 || inconsistent == 0) {
                exhausted = cache.empty();
                return true;
            }
            // Every lookahead failed: the next round adds to the first
            // round's scores.
            scoresFromOrder();
            firstRoundDone = true;
        }
    }
    do {
        // (continue goes to the round's condition: the first round is done)
        if (firstRoundDone) {
            firstRoundDone = false;
            continue;
        }
        consistent = inconsistent = 0;
        if (useKept)
            kept.sync(I);
        // Scores: how many rules and constraints each candidate would bring
        // down to one open literal.
        std::uint32_t scored = 0, total = 0;
        for (std::uint32_t i = first(); i < n; i = after(i)) {
            if (I.truth[i] != TV_UNDEFINED)
                continue;
            if (!g.positiveTried[i] && positiveCandidate(i)) {
                std::uint32_t add = 0;
                for (const std::uint32_t *it = g.lists.positiveBodyOccurrences.begin(i),
                                         *itEnd = g.lists.positiveBodyOccurrences.end(i);
                     it != itEnd; ++it)
                    add += nearlyUnitRule(*it);
                for (const std::uint32_t *it = g.lists.positiveConstraintOccurrences.begin(i),
                                         *itEnd = g.lists.positiveConstraintOccurrences.end(i);
                     it != itEnd; ++it)
                    add += nearlyUnitConstraint(*it);
                g.touch(i);
                g.positiveScore[i] += add;
                total += g.positiveScore[i] + g.negativeScore[i];
                ++scored;
            }
            if (negPTs && !g.negativeTried[i] && negativeCandidate(i)) {
                std::uint32_t add = 0;
                for (const std::uint32_t *it = g.lists.headOccurrences.begin(i),
                                         *itEnd = g.lists.headOccurrences.end(i);
                     it != itEnd; ++it)
                    add += nearlyUnitRule(*it);
                for (const std::uint32_t *it = g.lists.negativeBodyOccurrences.begin(i),
                                         *itEnd = g.lists.negativeBodyOccurrences.end(i);
                     it != itEnd; ++it)
                    add += nearlyUnitRule(*it);
                for (const std::uint32_t *it = g.lists.negativeConstraintOccurrences.begin(i),
                                         *itEnd = g.lists.negativeConstraintOccurrences.end(i);
                     it != itEnd; ++it)
                    add += nearlyUnitConstraint(*it);
                g.touch(i);
                g.negativeScore[i] += add;
                total += g.negativeScore[i] + g.positiveScore[i];
                ++scored;
            }
        }
        const std::uint32_t threshold = averageScore(total, scored, level);
        if (!scanFrom(0, threshold, [&](std::uint32_t k) { return g.positiveScore[k] + g.negativeScore[k]; }))
            return false;
    } while (consistent == 0 && inconsistent > 0);
    exhausted = cache.empty();
    return true;
}

// A cache item with the values a kept entry holds: its records, with
// their costs where the order keeps them (less the search level's cost
// where its values are taken so).  The cache compares values from the
// costs themselves.
void HeuristicPT::fillFromEntry(HeuristicItem& item, std::uint32_t slot)
{
    const LookaheadHeuristic& g = lookahead;
    const COST& base = g.costBase(interpretation);
    const CandidateOrder::Entry& e = g.order.entry(slot);
    item.atom = e.atom;
    item.complementFlag = e.negative;
    item.keys = e.keys;
    item.known = 0;
    const std::uint32_t n = g.order.costSlots();
    if (n == 0) {
        item.counters.reset();
        static_cast<PropagationCounts&>(item.counters) = e.literal;
        static_cast<PropagationCounts&>(item.complement.emplace(HeuristicCounters())) = e.complement;
        return;
    }
    item.counters = g.literalCounters;
    static_cast<PropagationCounts&>(item.counters) = e.literal;
    HeuristicCounters& complement = item.complement.emplace(g.literalCounters);
    static_cast<PropagationCounts&>(complement) = e.complement;
    const std::uint64_t* costs = g.order.entryCosts(slot);
    for (HeuristicCounters* r : {&item.counters, &complement}) {
        for (std::uint32_t i = 0; i < n; ++i)
            r->lookaheadCost->weights[i] = base[i] + costs[i];
        std::copy_n(costs + n, n, r->satisfiedWeight->weights.begin());
        costs += 2 * n;
    }
    if (g.keyedOrder.relativeCosts)
        g.comparator().itemKeys(g.keyedOrder, item.counters, complement, item.keys);
}

void LookaheadHeuristic::packCosts(const HeuristicCounters& literal, const HeuristicCounters& complement,
                                   const COST& base, std::uint64_t* out) const
{
    const std::uint32_t n = order.costSlots();
    for (const HeuristicCounters* r : {&literal, &complement}) {
        for (std::uint32_t i = 0; i < n; ++i)
            out[i] = r->lookaheadCost->weights[i] - base[i];
        std::copy_n(r->satisfiedWeight->weights.begin(), n, out + n);
        out += 2 * n;
    }
}

// Criterion 7 compares the records' costs, which include the search
// level's: where that changed since the last level, the values kept beside
// the records are out of date, and every kept entry is evaluated again
// unless the entries' values are taken relative to that cost.
void LookaheadHeuristic::followLevelCost(const GINTERPRET& I)
{
    if (!notingCostReads || I.currentCost == levelCost)
        return;
    levelCost.weights.assign(I.currentCost.weights.begin(), I.currentCost.weights.end());
    ++costEpoch;
    if (!keyedOrder.relativeCosts)
        order.queueEvery();
}

// The level from the kept order: the atoms something changed for are
// evaluated again, lowest first, and the cache takes the first entries of
// the order.  Nothing is forced here: when a lookahead fails, the atoms
// still queued wait and the level is scanned from its start, which finds
// the same failure at the same place (the lookaheads done so far are in
// the memo and counted once, by the scan).
bool HeuristicPT::createPTsInOrder()
{
    LookaheadHeuristic& g = lookahead;
    CandidateOrder& order = g.order;
    const unsigned lookaheads = g.stats.lookaheads, failed = g.stats.inconsistentLookaheads;
    g.deferFailures = true;
    std::size_t evaluated = 0;
    while (!order.queueEmpty()) {
        const std::uint32_t a = order.popQueue();
        ++evaluated;
        if (!evaluateInOrder(a)) {
            g.deferFailures = false;
            order.keepQueued(a);
            failedAt_ = a;
            g.stats.lookaheads = lookaheads;
            g.stats.inconsistentLookaheads = failed;
            return false;
        }
    }
    g.deferFailures = false;
    // The records of the entries kept as they were would have been asked
    // for again and found (about one entry per atom evaluated).
    if (order.ordered().size() > evaluated)
        g.memo.creditHits(order.ordered().size());
    g.orderEvaluated += evaluated;
    g.orderEntries += order.ordered().size();
#ifdef OSTREL_CHECKED
    verifyOrder(g.prog.atomCount);
#endif
    size = 0;
    for (const std::uint32_t slot : order.ordered()) {
        if (size == capacity)
            break;
        fillFromEntry(cache.insert(cache.size()), slot);
        ++size;
    }
    if (!order.ordered().empty())
        ++g.stats.choicePoints;
    exhausted = cache.empty();
    return true;
}

// The atoms before the one whose kept evaluation failed were all evaluated
// at this level or kept outcomes nothing changed for, and every lookahead
// on them succeeded: the scan would look ahead on the same literals, find
// the same counts and fill the cache with the best of their entries.  Here
// the lookaheads whose records the memo holds are counted and credited as
// found, the others are made again (they propagate, and may be kept anew,
// in the scan's order), and the cache takes the entries from the order,
// best first.  The scan goes on from the failed atom.
std::uint32_t HeuristicPT::takeKeptPrefix(bool& choicePointPending, unsigned& consistent)
{
    constexpr std::uint32_t none = CandidateOrder::none;
    LookaheadHeuristic& g = lookahead;
    GINTERPRET& I = interpretation;
    const CandidateOrder& order = g.order;
    CandidateSet& kept = g.candidates;
    LookaheadMemo& memo = g.memo;
    memo.catchUp(I);
#ifdef OSTREL_CHECKED
    verifyOrder(failedAt_);
    // A lookahead made again gives the counts of the entry (the level has
    // not changed since the kept evaluation made it).
    auto sameCounts = [&](std::uint32_t slot, const HeuristicCounters* literal,
                          const HeuristicCounters* complement) {
        const CandidateOrder::Entry& e = order.entry(slot);
        if ((literal && !(e.literal == *literal)) || (complement && !(e.complement == *complement))) {
            std::fprintf(stderr, "lookahead of atom %u made again differs from its kept entry\n", e.atom);
            std::abort();
        }
    };
#endif
    // (the propagation gives what it gave the kept evaluation)
    auto failedAgain = [] { internal_error("kept lookahead failed when made again"); };
    // The lookaheads of each call the scan makes: credited when the memo
    // holds their records, made again otherwise.
    std::uint64_t credited = 0;
    auto valid = [&](std::uint32_t record) { return memo.valid(record); };
    std::uint64_t entries = 0;
    unsigned visits = 0;
    // The scan's call on an atom and one side of it: both its literal's
    // and its complement's lookaheads (records 3a+1 or 3a+2, and 3a).
    auto visitBothSides = [&](std::uint32_t a, bool negative, [[maybe_unused]] std::uint32_t slot) {
        g.touch(a);
        (negative ? g.negativeTried : g.positiveTried)[a] = 1;
        if (valid(a * 3 + (negative ? 2 : 1)) && valid(a * 3)) {
            credited += 2;
        } else {
            if (!g.LookaheadBothSides(a, negative, I, &g.literalCounters, &g.complementCounters))
                failedAgain();
#ifdef OSTREL_CHECKED
            sameCounts(slot, &g.literalCounters, &g.complementCounters);
#endif
        }
        ++visits;
        ++entries;
    };
    for (std::uint32_t a = kept.next(0); a < failedAt_; a = kept.next(a + 1)) {
        const CandidateOrder::Outcome& o = order.outcome(a);
        const std::uint32_t c = o.target;
        if (o.positiveVisit)
            visitBothSides(a, false, o.slot[0]);
        if (c != none) {
            g.touch(c);
            g.positiveTried[c] = 1;
            if (g.core.potentialSupport(c) != 1) {
                if (valid(c * 3)) {
                    ++credited;
                } else {
                    if (!g.LookaheadBothSides(c, false, I, nullptr, &g.literalCounters))
                        failedAgain();
#ifdef OSTREL_CHECKED
                    sameCounts(o.slot[1], nullptr, &g.literalCounters);
#endif
                }
                ++visits;
            }
            ++entries;
        }
        if (o.slot[2] != none)
            visitBothSides(a, true, o.slot[2]);
    }
    if (visits == 0)
        return failedAt_;
    if (choicePointPending) {
        choicePointPending = false;
        ++g.stats.choicePoints;
    }
    g.stats.lookaheads += static_cast<unsigned>(credited);
    memo.creditHits(credited);
    consistent += visits;
    // The scan inserts in atom order, a candidate before the entries it
    // equals: the order's best entries before the failed atom, best first.
    const std::uint32_t end = 3 * failedAt_;
    for (const std::uint32_t slot : order.ordered()) {
        if (entries == 0 || size == capacity)
            break;
        const CandidateOrder::Entry& e = order.entry(slot);
        if (e.position >= end)
            continue;
        --entries;
        fillFromEntry(cache.insert(cache.size()), slot);
        ++size;
    }
    return failedAt_;
}

// As the scan at the atom's place, for the kept evaluation's threshold:
// when the atom reaches it, its positive literal unless an earlier atom
// brought it along, with the head atom it brings along unless that one was
// looked ahead on or brought along before, and its negative literal.  An atom whose answer to "looked
// ahead on or brought along" changes queues the later atoms that read it.
bool HeuristicPT::evaluateInOrder(std::uint32_t a)
{
    constexpr std::uint32_t none = CandidateOrder::none;
    LookaheadHeuristic& g = lookahead;
    GINTERPRET& I = interpretation;
    CandidateOrder& order = g.order;
    const CandidateOrder::Outcome before = order.outcome(a);
    CandidateOrder::Outcome now;
    CandidateOrder::Entry* const made = g.madeEntries;
    const CandidateOrder::Entry* entries[3] = {nullptr, nullptr, nullptr};
    unsigned sameValues = 0;
    bool stable = true;
    std::uint32_t borrowed = none;
    // (with cost records, each entry's: kept beside the order's)
    const std::size_t costStride = 4 * std::size_t{order.costSlots()};
    auto sameCosts = [&](unsigned k, std::uint32_t slot) {
        return costStride == 0 ||
               std::equal(g.madeCosts.begin() + static_cast<std::ptrdiff_t>(k * costStride),
                          g.madeCosts.begin() + static_cast<std::ptrdiff_t>((k + 1) * costStride),
                          order.entryCosts(slot));
    };
    // An entry whose records equal those of the entry it replaces takes
    // that entry's values.
    auto keep = [&](unsigned k, std::uint32_t atom, bool negative, const HeuristicCounters& literal,
                    const HeuristicCounters& complement, const KeyedOrder::Keys* keys) {
        CandidateOrder::Entry& e = made[k];
        e.position = 3 * a + k;
        e.atom = atom;
        e.negative = negative;
        entries[k] = &e;
        // (values taken relative to the level's cost: not those kept beside
        // the records, which the cache compares)
        const COST* const base = &g.costBase(I);
        if (g.keyedOrder.relativeCosts)
            keys = nullptr;
        if (costStride != 0)
            g.packCosts(literal, complement, g.costBase(I), g.madeCosts.data() + k * costStride);
        if (const std::uint32_t slot = before.slot[k];
            !keys && slot != none && order.entry(slot).literal == literal &&
            order.entry(slot).complement == complement && sameCosts(k, slot)) {
            // Only the atom may differ: setOutcome reads nothing else of
            // the entry, whose records and values stay those of the slot.
            sameValues |= 1u << k;
#ifdef OSTREL_CHECKED
            e.literal = literal;
            e.complement = complement;
            e.keys = order.entry(slot).keys;
            KeyedOrder::Keys fresh{};
            g.comparator().itemKeys(g.keyedOrder, literal, complement, fresh, base);
            for (unsigned i = 0; i < g.keyedOrder.count; ++i)
                if (fresh[i] != e.keys[i]) {
                    std::fprintf(stderr, "kept values of an entry of atom %u differ from its records\n",
                                 atom);
                    std::abort();
                }
#endif
            return;
        }
        e.literal = literal;
        e.complement = complement;
        if (keys)
            e.keys = *keys;
        else
            g.comparator().itemKeys(g.keyedOrder, literal, complement, e.keys, base);
    };
    auto kept = [&](std::uint32_t atom, unsigned side) { return g.memo.valid(atom * 3 + side); };
    if (I.truth[a] == TV_UNDEFINED) {
        const bool reaches = order.score(a) >= order.keptThreshold();
        if (reaches && g.candidates.positive(a) && !triedBefore(a, 3 * a)) {
            now.positiveVisit = true;
            if (!g.LookaheadBothSides(a, false, I, &g.literalCounters, &g.complementCounters))
                return false;
            keep(0, a, false, g.literalCounters, g.complementCounters,
                 g.keysFromMemo(static_cast<std::size_t>(a) * 2, a, g.firstVersion, g.secondVersion,
                                g.literalCounters, g.complementCounters));
            stable = kept(a, 1) && kept(a, 0);
            const std::uint32_t c = g.broughtAlong(a, I);
            if (c != none && !triedBefore(c, 3 * a + 1)) {
                now.target = c;
                if (g.core.potentialSupport(c) != 1) {
                    if (!g.LookaheadBothSides(c, false, I, nullptr, &g.literalCounters))
                        return false;
                    keep(1, c, false, g.complementCounters, g.literalCounters, nullptr);
                    stable = stable && kept(c, 0);
                    borrowed = c;
                } else {
                    keep(1, c, false, g.complementCounters, g.literalCounters,
                         g.keysFromMemo(2 * static_cast<std::size_t>(g.prog.atomCount) + c, a,
                                        g.secondVersion, g.firstVersion, g.complementCounters,
                                        g.literalCounters));
                }
            }
        }
        if (reaches && g.candidates.negative(a)) {
            if (!g.LookaheadBothSides(a, true, I, &g.literalCounters, &g.complementCounters))
                return false;
            keep(2, a, true, g.literalCounters, g.complementCounters,
                 g.keysFromMemo(static_cast<std::size_t>(a) * 2 + 1, a, g.firstVersion, g.secondVersion,
                                g.literalCounters, g.complementCounters));
            stable = stable && kept(a, 0) && kept(a, 2);
        }
    }
    order.setOutcome(a, now, entries, sameValues, stable, borrowed);
    if (costStride != 0)
        for (unsigned k = 0; k < 3; ++k)
            if (entries[k] && !((sameValues >> k) & 1))
                order.setEntryCosts(a, k, g.madeCosts.data() + k * costStride);
    if (before.positiveVisit != now.positiveVisit)
        queueSharingHead(a, a);
    if (before.target != now.target)
        for (const std::uint32_t x : {before.target, now.target})
            if (x != none) {
                if (x > a)
                    order.push(x);
                queueSharingHead(x, a);
            }
    return true;
}

// Reads the outcomes of atoms before the position, which are final when
// the atoms are evaluated lowest first.
bool HeuristicPT::triedBefore(std::uint32_t x, std::uint32_t position) const
{
    const LookaheadHeuristic& g = lookahead;
    const CandidateOrder& order = g.order;
    if (3 * x < position && order.outcome(x).positiveVisit)
        return true;
    // An atom brings along only an atom sharing a head with it, so the
    // atoms targeting x are those the walk below would find.
    const std::uint32_t bringers = order.bringerCount(x);
    if (bringers == 0)
        return false;
    if (bringers == 1)
        return 3 * order.bringerXor(x) + 1 < position;
    const auto& R = g.prog.rules;
    for (const std::uint32_t *it = g.lists.headOccurrences.begin(x), *itEnd = g.lists.headOccurrences.end(x);
         it != itEnd; ++it)
        for (std::uint32_t i = R.start[*it]; i < R.pos[*it]; ++i) {
            const std::uint32_t s = R.lits[i];
            if (s != x && 3 * s + 1 < position && order.outcome(s).target == x)
                return true;
        }
    return false;
}

void HeuristicPT::queueSharingHead(std::uint32_t x, std::uint32_t after)
{
    LookaheadHeuristic& g = lookahead;
    const auto& R = g.prog.rules;
    for (const std::uint32_t *it = g.lists.headOccurrences.begin(x), *itEnd = g.lists.headOccurrences.end(x);
         it != itEnd; ++it)
        for (std::uint32_t i = R.start[*it]; i < R.pos[*it]; ++i)
            if (R.lits[i] > after && R.lits[i] != x)
                g.order.push(R.lits[i]);
}

#ifdef OSTREL_CHECKED
// The kept outcomes are what the level's scan finds, and every entry kept
// as stable rests on records the memo still holds, equal to the entry's.
void HeuristicPT::verifyOrder(std::uint32_t upTo)
{
    constexpr std::uint32_t none = CandidateOrder::none;
    LookaheadHeuristic& g = lookahead;
    const GINTERPRET& I = interpretation;
    const CandidateOrder& order = g.order;
    const std::uint32_t n = g.prog.atomCount;
    if (g.orderVerified > 50'000'000)
        return;
    g.orderVerified += n;
    order.verifyScores(g.candidates);
    order.verifyBringers();
    std::vector<unsigned char> tried(n, 0);
    auto fail = [&](std::uint32_t a, const char* what) {
        std::fprintf(stderr, "kept candidate order differs from a scan at atom %u: %s\n", a, what);
        std::abort();
    };
    auto sameRecord = [&](const PropagationCounts& kept, std::uint32_t record) {
        const PropagationCounts* m = g.memo.peek(record);
        return m && *m == kept;
    };
    for (std::uint32_t a = 0; a < upTo; ++a) {
        bool positive = false, negative = false;
        std::uint32_t target = none;
        if (I.truth[a] == TV_UNDEFINED) {
            const bool reaches = order.score(a) >= order.keptThreshold();
            if (reaches && g.candidates.positive(a) && !tried[a]) {
                positive = true;
                tried[a] = 1;
                const std::uint32_t c = g.broughtAlong(a, I);
                if (c != none && !tried[c]) {
                    tried[c] = 1;
                    target = c;
                }
            }
            negative = reaches && g.candidates.negative(a);
        }
        const CandidateOrder::Outcome& o = order.outcome(a);
        if (o.positiveVisit != positive || o.target != target || (o.slot[0] != none) != positive ||
            (o.slot[1] != none) != (target != none) || (o.slot[2] != none) != negative)
            fail(a, "visits");
        if (!order.stable(a))
            continue;
        if (positive && !(sameRecord(order.entry(o.slot[0]).literal, a * 3 + 1) &&
                          sameRecord(order.entry(o.slot[0]).complement, a * 3)))
            fail(a, "positive records");
        if (target != none) {
            const CandidateOrder::Entry& e = order.entry(o.slot[1]);
            const bool own = g.core.potentialSupport(target) != 1;
            if (!sameRecord(e.literal, a * 3) || !sameRecord(e.complement, own ? target * 3 : a * 3 + 1))
                fail(a, "records of the atom brought along");
        }
        if (negative && !(sameRecord(order.entry(o.slot[2]).literal, a * 3) &&
                          sameRecord(order.entry(o.slot[2]).complement, a * 3 + 2)))
            fail(a, "negative records");
    }
}
#endif

bool HeuristicPT::HandlePT(std::uint32_t atom, bool negative, unsigned& consistent, unsigned& inconsistent)
{
    LookaheadHeuristic& g = lookahead;
    GINTERPRET& I = interpretation;
    const bool complPT = g.opts.complPT;
    g.touch(atom);
    (negative ? g.negativeTried : g.positiveTried)[atom] = 1;
    if (!g.LookaheadBothSides(atom, negative, I, &g.literalCounters,
                              complPT ? &g.complementCounters : nullptr)) {
        ++inconsistent;
        return g.core.PropagateForced(I);
    }
    ++consistent;
    insertIntoCache(atom, negative, &g.literalCounters, complPT ? &g.complementCounters : nullptr,
                    g.keysFromMemo(static_cast<std::size_t>(atom) * 2 + negative, atom, g.firstVersion,
                                   g.secondVersion, g.literalCounters, g.complementCounters));

    // The one rule that can still support a positive candidate, with a true
    // body and one other open head atom c: assuming the candidate false
    // makes c true, so c joins the cache with that lookahead as its record.
    if (!complPT || negative)
        return true;
    const std::uint32_t c = g.broughtAlong(atom, I);
    if (c == CandidateOrder::none || g.positiveTried[c])
        return true;
    g.touch(c);
    g.positiveTried[c] = 1;
    if (g.core.potentialSupport(c) != 1) {
        if (g.LookaheadBothSides(c, false, I, nullptr, &g.literalCounters)) {
            ++consistent;
        } else {
            ++inconsistent;
            if (!g.core.PropagateForced(I))
                return false;
        }
        insertIntoCache(c, false, &g.complementCounters, &g.literalCounters);
        return true;
    }
    // c's records are the atom's two, swapped.
    insertIntoCache(c, false, &g.complementCounters, &g.literalCounters,
                    g.keysFromMemo(2 * static_cast<std::size_t>(g.prog.atomCount) + c, atom, g.secondVersion,
                                   g.firstVersion, g.complementCounters, g.literalCounters));
    return true;
}

std::uint32_t LookaheadHeuristic::broughtAlong(std::uint32_t atom, const GINTERPRET& I) const
{
    if (core.potentialSupport(atom) != 1)
        return CandidateOrder::none;
    const auto& R = prog.rules;
    std::int64_t found = -1;
    for (const std::uint32_t *it = lists.headOccurrences.begin(atom),
                             *itEnd = lists.headOccurrences.end(atom);
         it != itEnd; ++it) {
        const RuleState& s = core.ruleState(*it);
        if (s.supportedHead != 0 ? R.lits[R.start[*it] + s.supportedHead - 1] == atom : s.satisfied == 0) {
            found = *it;
            break;
        }
    }
    if (found < 0)
        return CandidateOrder::none;
    const std::uint32_t r = static_cast<std::uint32_t>(found);
    const RuleState& s = core.ruleState(r);
    if (s.undefinedHead != 2 || s.undefinedPositive != 0 || s.undefinedNegative != 0)
        return CandidateOrder::none;
    for (std::uint32_t i = R.start[r]; i < R.pos[r]; ++i)
        if (R.lits[i] != atom && I.truth[R.lits[i]] == TV_UNDEFINED)
            return R.lits[i];
    return CandidateOrder::none;
}

// The values of a candidate whose two records both came from the memo:
// kept beside the records' versions (and the atom they belong to),
// computed again when either record was kept anew.  `slot`: atom * 2 +
// negative for a candidate's own lookaheads, 2 * atoms + atom for a head
// atom that joins the cache with another atom's lookaheads.  Null where
// there are none to keep.  The values given stay until the next call.
const KeyedOrder::Keys* LookaheadHeuristic::keptKeysOf(std::size_t slot, std::uint32_t source,
                                                       std::uint32_t literalVersion,
                                                       std::uint32_t complementVersion,
                                                       const HeuristicCounters& literal,
                                                       const HeuristicCounters& complement)
{
    if (keptKeys.empty() || !memo.enabled())
        return nullptr;
    KeptKeys& k = keptKeys[slot];
    int* kept = keptKeyValues.data() + slot * keyedOrder.count;
    if (k.source != source || k.literalVersion != literalVersion ||
        k.complementVersion != complementVersion || k.costEpoch != costEpoch) {
        comparator().itemKeys(keyedOrder, literal, complement, keysGiven);
        std::copy_n(keysGiven.begin(), keyedOrder.count, kept);
        k.source = source;
        k.literalVersion = literalVersion;
        k.complementVersion = complementVersion;
        k.costEpoch = costEpoch;
    } else {
        std::copy_n(kept, keyedOrder.count, keysGiven.begin());
    }
#ifdef OSTREL_CHECKED
    KeyedOrder::Keys fresh{};
    comparator().itemKeys(keyedOrder, literal, complement, fresh);
    for (unsigned i = 0; i < keyedOrder.count; ++i)
        if (fresh[i] != keysGiven[i]) {
            std::fprintf(stderr, "kept values of a candidate of atom %u differ from its records\n", source);
            std::abort();
        }
#endif
    return &keysGiven;
}

void HeuristicPT::insertIntoCache(std::uint32_t atom, bool negative, const HeuristicCounters* literal,
                                  const HeuristicCounters* complementRecord,
                                  const KeyedOrder::Keys* knownKeys)
{
    LookaheadHeuristic& g = lookahead;
    const GreaterEqualHeuristic cmp = g.comparator();
    // Fills an entry from the candidate's records and values, reusing the
    // entry's cost records.
    auto fill = [&](HeuristicItem& to, const KeyedOrder::Keys& keys, std::uint32_t known) {
        to.atom = atom;
        to.complementFlag = negative;
        to.counters = *literal;
        to.keys = keys;
        to.known = known;
        if (!complementRecord)
            to.complement.reset();
        else
            to.complement.emplace(*complementRecord);
    };
    // The entry the candidate goes before (the first it is not worse than),
    // or none when it is worse than the last: an entry when the cache has
    // room, nothing otherwise.  A full cache drops its last entry: its slot
    // moves to the candidate's place.
    auto place = [&](auto&& compare, const KeyedOrder::Keys& keys, const std::uint32_t& known) {
        if (cache.empty() || compare(cache.back()) < 0) {
            if (size < capacity) {
                fill(cache.insert(cache.size()), keys, known);
                ++size;
            }
            return;
        }
        std::size_t at = 0;
        while (at < cache.size() && compare(cache[at]) < 0)
            ++at;
        if (size != capacity) {
            ++size;
            fill(cache.insert(at), keys, known);
        } else {
            fill(cache.replaceLastAt(at), keys, known);
        }
    };

    if (complementRecord && g.keyedOrder.complete) {
        // Every criterion compares kept values: the candidate's values are
        // computed once, and its records are copied only into the entry it
        // takes.
        KeyedOrder::Keys computed;
        if (!knownKeys)
            cmp.itemKeys(g.keyedOrder, *literal, *complementRecord, computed);
        const KeyedOrder::Keys& keys = knownKeys ? *knownKeys : computed;
        auto compare = [&](const HeuristicItem& y) {
            const int v = g.keyedOrder.compare(keys, y.keys);
#ifdef OSTREL_CHECKED
            HeuristicItem x;
            x.counters = *literal;
            x.complement.emplace(*complementRecord);
            if (v != cmp.compareItems(x, y)) {
                std::fprintf(stderr,
                             "comparison of candidates %u and %u by kept values differs from the full one\n",
                             atom, y.atom);
                std::abort();
            }
#endif
            return v;
        };
        // The entries' values are in the order's layout, which the
        // criterion-by-criterion comparison does not read.
        const std::uint32_t none = 0;
        place(compare, keys, none);
        return;
    }

    // The candidate is compared through its records where the lookahead
    // left them, with its keyed values computed once; the entry it takes
    // keeps them, so that later comparisons read them instead of joining
    // the records of both sides again.
    KeyedOrder::Keys keys;
    if (complementRecord)
        cmp.itemKeys(g.mixedOrder.keys, *literal, *complementRecord, keys);
    std::uint32_t known = 0;
    const CandidateView x{atom, literal, complementRecord, &keys, &known};
    auto compare = [&](const HeuristicItem& y) {
        return complementRecord ? cmp.compareMixed(g.mixedOrder, x, view(y))
                                : cmp.compareRecords(*literal, y.counters);
    };
    place(compare, keys, known);
}

bool HeuristicPT::stillCandidate(const Choice& choice) const
{
    return choice.negative ? lookahead.isNegativePT(choice.atom, interpretation)
                           : lookahead.isPositivePT(choice.atom, interpretation);
}

void HeuristicPT::getFirstRealPT()
{
    while (first_ < end_ && !stillCandidate(front()))
        ++first_;
}

bool LookaheadHeuristic::NextFromCache(HeuristicPT& pt, bool& found)
{
    pt.getFirstRealPT();
    while (pt.empty()) {
        ClearCandidateArrays();
        if (!pt.createPTs()) {
            ++stats.pruningLookaheads;
            return false;
        }
        if (pt.empty()) {
            found = false;
            return true;
        }
        pt.getFirstRealPT();
    }
    // The level branches next: the kept set catches up now, so that what a
    // branch changes is told apart from what this level changed.
    if (candidates.enabled())
        candidates.sync(pt.interpretation);
    found = true;
    return true;
}

} // namespace ostrel::generator
