// The join over a clause body.
//
// The literals are visited in the order of the OrderedBody; a positive literal
// enumerates its candidates through its cursor and binds variables, built-ins
// test or compute, negative literals are tested, aggregates are grounded.
// When every literal is passed, the instance is handed to the clause's
// callback.  Backtracking is not chronological: for
//     p(X) :- q(X), r(Y), s(X).
// a failure of s(X) depends only on X, so the join goes straight back to q(X)
// and leaves the other candidates of r(Y) untried; and after an instance it
// goes back only to the latest literal that binds a variable whose value can
// give a different ground instance (here X: with r complete and all true, one
// value of Y is as good as any other).  A recursive rule is joined in several
// passes, one per literal that may be restricted to Delta.  The integers that
// built-ins intern for bindings the join gives up leave the table again when
// nothing kept them (matching.cpp), so that walking through a range costs
// no memory for the values rejected.
#include <iostream>

#include "grounding/grounding.h"
#include "grounding/join_state.h"

using namespace grounding;

namespace {
enum { TYPE_EDB = 1, TYPE_IDB = 2, TYPE_BUILTIN = 3, TYPE_AGGREGATE = 4, TYPE_QUERY = 5 };

// The variables of the literal at a position as backjumping sees them: for an
// aggregate its shared variables, otherwise every variable of its arguments.
template <class F>
void forEachVariable(const OrderedBody& body, uint32_t position, F f)
{
    uint32_t t = body.textualAt(position);
    const Literal& l = body.clause.body[t];
    if (l.kind == LIT_AGGREGATE) {
        for (uint32_t v : body.sharedVariables[t])
            f(v);
        return;
    }
    const uint32_t* v = body.clause.vars(l);
    for (uint32_t k = 0; k < l.varCount; ++k)
        f(v[k]);
}

bool needsCell(const Literal& l)
{
    if (l.kind == LIT_AGGREGATE)
        return false;
    if (!l.negated)
        return true;
    return l.kind == LIT_BUILTIN && !l.functional;
}

// A literal that offers alternatives when the join comes back to it.
bool isBackjumpTarget(const Literal& l)
{
    return l.kind == LIT_REGULAR || (l.kind == LIT_BUILTIN && l.builtinId == builtin_id::Int);
}
} // namespace

namespace grounding {

static void prepareBackjumps(BackjumpState& bj, const OrderedBody& body, int clauseKind,
                             const uint8_t* complete, const uint8_t* allTrue)
{
    const Clause& clause = body.clause;
    const uint32_t n = body.literalCount;
    for (uint32_t p = 0; p < n; ++p) {
        const Literal& l = body.at(p);
        if (!l.negated) {
            if (l.kind == LIT_AGGREGATE) {
                const Aggregate& g = clause.aggregates[l.aggregate];
                if (g.assignment && g.lowerIsVariable && bj.bindingPosition[g.lowerVariable] < 0)
                    bj.bindingPosition[g.lowerVariable] = int32_t(p);
            } else {
                const uint32_t* v = clause.vars(l);
                for (uint32_t k = 0; k < l.varCount; ++k)
                    if (bj.bindingPosition[v[k]] < 0)
                        bj.bindingPosition[v[k]] = int32_t(p);
            }
        }
        int32_t parent = -1;
        forEachVariable(body, p, [&](uint32_t v) {
            int32_t b = bj.bindingPosition[v];
            if (b != int32_t(p) && b > parent)
                parent = b;
        });
        bj.parentPosition[p] = parent;
        bool relevant;
        if (clauseKind == CLAUSE_WEAK) {
            relevant = true;
        } else {
            uint32_t pred =
                l.kind == LIT_AGGREGATE ? clause.aggregates[l.aggregate].innerPredicate : l.predicate;
            relevant = !(complete[pred] && allTrue[pred]);
        }
        if (relevant)
            forEachVariable(body, p, [&](uint32_t v) { bj.relevantVariables[v] = 1; });
    }
    for (uint32_t v = 0; v < bj.variableCount; ++v)
        if (bj.relevantVariables[v] && bj.bindingPosition[v] >= 0)
            bj.relevantPositions[bj.bindingPosition[v]] = 1;
    int32_t last = -1;
    for (uint32_t p = 0; p < n; ++p) {
        bj.previousRelevantPosition[p] = last;
        if (bj.relevantPositions[p])
            last = int32_t(p);
    }
    bj.lastRelevantPosition = last;
}

// The step table of a pass; reads the binding positions, so it follows
// prepareBackjumps.
static void prepareSteps(JoinSteps& steps, const OrderedBody& body, const BackjumpState& bj)
{
    const uint32_t n = body.literalCount;
    steps.literal.resize(n);
    steps.action.resize(n);
    steps.opensCell.resize(n);
    steps.backjumpTarget.resize(n);
    steps.touchedBegin.resize(n + 1);
    steps.boundBegin.resize(n + 1);
    steps.touched.clear();
    steps.bound.clear();
    for (uint32_t p = 0; p < n; ++p) {
        const Literal& l = body.at(p);
        steps.literal[p] = &l;
        steps.action[p] = l.kind == LIT_AGGREGATE ? StepAction::Aggregate
                          : l.kind == LIT_BUILTIN ? StepAction::Builtin
                          : l.negated             ? StepAction::Absent
                                                  : StepAction::Match;
        // A functional built-in reads no cursor: only an enumerating one
        // keeps its state there.
        steps.opensCell[p] = needsCell(l) && !(l.kind == LIT_BUILTIN && l.functional);
        steps.backjumpTarget[p] = isBackjumpTarget(l);
        steps.touchedBegin[p] = uint32_t(steps.touched.size());
        steps.boundBegin[p] = uint32_t(steps.bound.size());
        forEachVariable(body, p, [&](uint32_t v) {
            steps.touched.push_back(v);
            if (bj.bindingPosition[v] == int32_t(p))
                steps.bound.push_back(v);
        });
    }
    steps.touchedBegin[n] = uint32_t(steps.touched.size());
    steps.boundBegin[n] = uint32_t(steps.bound.size());
}

static void resetBackjumps(BackjumpState& bj, const std::vector<uint32_t>* relevant)
{
    if (relevant)
        for (uint32_t v : *relevant)
            bj.relevantVariables[v] = 1;
    std::fill(bj.bindingPosition.begin(), bj.bindingPosition.end(), -1);
    std::fill(bj.parentPosition.begin(), bj.parentPosition.end(), -1);
    std::fill(bj.previousRelevantPosition.begin(), bj.previousRelevantPosition.end(), -1);
    std::fill(bj.conflictVariables.begin(), bj.conflictVariables.end(), 0);
    std::fill(bj.relevantPositions.begin(), bj.relevantPositions.end(), 0);
    bj.lastRelevantPosition = -1;
}

} // namespace grounding

void GROUNDING::InstantiateBody(OrderedBody& body, int clauseKind, bool singlePass, Clause& clause,
                                bool& newAtoms, const std::vector<uint32_t>* relevant)
{
    // The join with the earlier dialect's nesting limit on candidates is a
    // copy of its own, so that the join without it tests nothing more per
    // candidate (matching.cpp).
    if (candidateNestingLimit == 0)
        InstantiateBodyWith<false>(body, clauseKind, singlePass, clause, newAtoms, relevant);
    else
        InstantiateBodyWith<true>(body, clauseKind, singlePass, clause, newAtoms, relevant);
}

template <bool limitNesting>
void GROUNDING::InstantiateBodyWith(OrderedBody& body, int clauseKind, bool singlePass, Clause& clause,
                                    bool& newAtoms, const std::vector<uint32_t>* relevant)
{
    const uint32_t n = body.literalCount;
    BackjumpState bj;
    bj.literalCount = n;
    bj.variableCount = clause.variableLimit;
    bj.bindingPosition.assign(bj.variableCount, -1);
    bj.parentPosition.assign(n, -1);
    bj.previousRelevantPosition.assign(n, -1);
    bj.relevantVariables.assign(bj.variableCount, 0);
    bj.relevantPositions.assign(n, 0);
    bj.conflictVariables.assign(bj.variableCount, 0);
    if (relevant)
        for (uint32_t v : *relevant)
            bj.relevantVariables[v] = 1;

    std::vector<Cell> cells(n);
    std::vector<int32_t> indexPositions;
    std::vector<size_t> marks(n, 0);
    if (integerMarks.size() < n)
        integerMarks.resize(n);
    keepIntegersSoFar();
    const size_t baseMark = trail.size();

    JoinSteps steps;
    auto addConflicts = [&](uint32_t p) {
        for (uint32_t k = steps.touchedBegin[p]; k < steps.touchedBegin[p + 1]; ++k)
            bj.conflictVariables[steps.touched[k]] = 1;
    };
    auto releaseBoundAt = [&](uint32_t p) {
        for (uint32_t k = steps.boundBegin[p]; k < steps.boundBegin[p + 1]; ++k)
            bj.conflictVariables[steps.bound[k]] = 0;
    };
    auto enter = [&](uint32_t p) {
        marks[p] = trail.size();
        if (steps.opensCell[p])
            openCell(cells[p], clause, *steps.literal[p], int(body.modeAt(p)), indexPositions[p]);
        else
            cells[p].active = false;
    };
    // Undoes everything from the current position down to the target; the
    // target keeps its cursor, already on its next candidate.  The integers
    // interned since the target's latest evaluation (or, when the join goes
    // back past the first position, the first one's) were computed for
    // bindings now undone, and go unless something kept them.
    auto backtrackTo = [&](uint32_t& cur, int32_t target) {
        for (int32_t p = int32_t(cur); p >= target && p >= 0; --p) {
            if (steps.action[p] == StepAction::Aggregate)
                resetAggregateFunction(*clause.aggregates[steps.literal[p]->aggregate].function);
            undoTo(marks[p]);
            if (p > target)
                cells[p].active = false;
        }
        cur = target < 0 ? 0 : uint32_t(target);
        releaseIntegersSince(integerMarks[cur]);
    };
    auto passSetup = [&]() {
        PrepareBodyIndices(body, indexPositions);
        prepareBackjumps(bj, body, clauseKind, complete.data(), allTrue.data());
        prepareSteps(steps, body, bj);
    };

    passSetup();
    joinCells = cells.data();
    joinBody = &body;
    struct Detach {
        GROUNDING* g;
        ~Detach()
        {
            g->joinCells = nullptr;
            g->joinBody = nullptr;
        }
    } detach{this};
    uint32_t cur = 0;
    int32_t limit = -1;
    bool fresh = true;
    bool finished = false;
    if (n > 0)
        enter(0);

    for (;;) {
        bool passOver = false;
        if (n == 0) {
            // A clause without body literals cannot reach here; treat it as one instance.
            passOver = true;
        }
        while (!passOver && !finished) {
            const Literal& l = *steps.literal[cur];
            const StepAction action = steps.action[cur];
            integerMarks[cur] = integerCount();
            bool ok;
            bool aggregateFailure = false;
            if (action == StepAction::Aggregate) {
                ok = MatchAggregate(clause, l, indexPositions[cur]) && !EvaluateAggregateGuards(clause, l);
                if (ok && status == GroundingStatus::AggregateError) {
                    undoTo(baseMark);
                    return;
                }
                if (status == GroundingStatus::AggregateError) {
                    undoTo(baseMark);
                    return;
                }
                aggregateFailure = !ok;
            } else if (action == StepAction::Builtin) {
                size_t mark = trail.size();
                ok = EvaluateBuiltin(clause, l, cells[cur].active ? &cells[cur] : nullptr);
                if (l.negated) {
                    if (ok)
                        undoTo(mark);
                    ok = !ok;
                }
            } else if (action == StepAction::Match) {
                ok = MatchCandidates<limitNesting>(clause, l, cells[cur]);
            } else {
                ok = !IsCertainlyTrue(clause, l);
            }

            if (ok) {
                // Forward step.
                releaseBoundAt(cur);
                ++cur;
                if (cur < n) {
                    enter(cur);
                    fresh = true;
                    continue;
                }
                // Emission.
                ++emittedInstances;
                switch (clauseKind) {
                case CLAUSE_RULE:
                    AddGroundRule(clause, newAtoms);
                    break;
                case CLAUSE_CONSTRAINT:
                    AddGroundConstraint(clause);
                    break;
                default:
                    AddGroundWeakConstraint(clause);
                    break;
                }
                if (status == GroundingStatus::AlwaysViolated || status == GroundingStatus::InvalidWeight) {
                    undoTo(baseMark);
                    return;
                }
                cur = n - 1;
                int32_t target = bj.lastRelevantPosition;
                limit = target;
                while (target != -1) {
                    if (steps.backjumpTarget[target]) {
                        limit = bj.previousRelevantPosition[target];
                        break;
                    }
                    addConflicts(uint32_t(target));
                    limit = bj.previousRelevantPosition[target];
                    target = std::max(limit, bj.largestConflictBelow(target));
                }
                if (target == -1)
                    finished = true;
                backtrackTo(cur, target);
                fresh = false;
                continue;
            }

            // Failure of the literal at cur.
            const int32_t p = int32_t(cur);
            int32_t target;
            if (aggregateFailure) {
                addConflicts(cur);
                target = bj.parentPosition[p];
                while (target != -1 && !steps.backjumpTarget[target]) {
                    addConflicts(uint32_t(target));
                    target = bj.largestConflictBelow(target);
                }
                if (target == -1)
                    finished = true;
                backtrackTo(cur, target);
                fresh = false;
                continue;
            }
            if (p == 0) {
                target = -1;
            } else {
                addConflicts(cur);
                if (fresh) {
                    target = bj.parentPosition[p];
                    while (target != -1 && !steps.backjumpTarget[target]) {
                        addConflicts(uint32_t(target));
                        target = bj.largestConflictBelow(target);
                    }
                } else {
                    target = std::max(limit, bj.largestConflictBelow(p));
                    while (target != -1) {
                        if (steps.backjumpTarget[target]) {
                            if (target == limit)
                                limit = bj.previousRelevantPosition[target];
                            break;
                        }
                        addConflicts(uint32_t(target));
                        if (target == limit)
                            limit = bj.previousRelevantPosition[target];
                        target = std::max(limit, bj.largestConflictBelow(target));
                    }
                }
            }
            backtrackTo(cur, target);
            fresh = false;
            if (target == -1)
                passOver = true;
        }
        if (finished)
            break;
        // End of a pass.
        if (clauseKind != CLAUSE_RULE || singlePass || body.exhausted ||
            body.currentDelta == body.lastDeltaCandidate || !settings.OGs)
            break;
        body.NextDeltaLiteral();
        bool stop = false;
        while (body.empty) {
            if (body.exhausted || body.currentDelta == body.lastDeltaCandidate || !settings.OGs) {
                stop = true;
                break;
            }
            body.NextDeltaLiteral();
        }
        if (stop)
            break;
        if (body.aggregateError == 2) {
            status = GroundingStatus::AggregateError;
            break;
        }
        if (body.builtinError == 2) {
            status = GroundingStatus::BuiltinError;
            break;
        }
        resetBackjumps(bj, relevant);
        passSetup();
        limit = -1;
        cur = 0;
        fresh = true;
        enter(0);
    }
    undoTo(baseMark);
    for (uint32_t p = 0; p < n; ++p) {
        const Literal& l = body.at(p);
        if (l.kind == LIT_AGGREGATE)
            resetAggregateFunction(*clause.aggregates[l.aggregate].function);
    }
}
