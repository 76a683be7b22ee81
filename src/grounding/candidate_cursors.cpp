// Candidate cursors and the argument indices they read.
//
// For the body literal q(X, Y) with X already bound to 7, the cursor reads
// the chain of the key 7 in the index of q's first argument, part by part:
// the true atoms of I, then its undefined atoms, then (in a recursive rule)
// those of Delta, as the literal's Delta mode says.  Without a bound argument
// it reads the whole part.  Which argument is indexed is chosen by the number
// of distinct values seen at each bound position.
#include "grounding/grounding.h"
#include "grounding/join_state.h"

using namespace grounding;

namespace {
enum { TYPE_EDB = 1, TYPE_IDB = 2, TYPE_BUILTIN = 3, TYPE_AGGREGATE = 4, TYPE_QUERY = 5 };

// The first part a mode reads and the part after a given one (0: none).
int firstPartOf(int predicateType, int mode)
{
    // Facts live in a single part, so the mode does not matter here, and settleCell likewise asks
    // for no further part of an EDB literal.
    if (predicateType == TYPE_EDB)
        return PART_FACTS;
    switch (mode) {
    case 0:
        return PART_I_TRUE;
    case 1:
        return PART_DELTA_TRUE;
    case 2:
        return PART_I_TRUE;
    }
    // Any mode other than 0, 1 or 2 has no part to read; openCell then leaves the cell without a
    // candidate.
    return -1;
}
int nextPartOf(int mode, int part)
{
    if (mode == 0)
        return part == PART_I_TRUE ? PART_I_UNDEFINED : -1;
    if (mode == 1)
        return part == PART_DELTA_TRUE ? PART_DELTA_UNDEFINED : -1;
    if (mode == 2)
        return part >= PART_I_TRUE && part < PART_DELTA_UNDEFINED ? part + 1 : -1;
    return -1;
}
} // namespace

// Resets the cell, sorts the arguments into free and expected ones under the current substitution,
// and stands the cursor on the first candidate. The expected codes are a snapshot, so the cell
// must be opened again once earlier literals bind other values. For q(X, 3) with X unbound,
// freeArgument becomes 1, 0 and expected becomes 0 and the code of 3.
void GROUNDING::openCell(Cell& cell, const Clause& clause, const Literal& l, int deltaMode, int indexPosition)
{
    cell.active = true;
    cell.deltaMode = deltaMode;
    cell.indexPosition = indexPosition;
    cell.answered = false;
    cell.enumerationState = 0;
    cell.trailMark = trail.size();
    cell.list = nullptr;
    cell.chains = nullptr;
    cell.atom = NO_ATOM;
    cell.matched = NO_ATOM;
    cell.allBound = true;
    if (l.kind != LIT_REGULAR)
        return;
    // Every argument's entries are written below; a cell keeps its literal,
    // so the sizes are set once.
    if (cell.freeArgument.size() != l.arity) {
        cell.freeArgument.resize(l.arity);
        cell.expected.resize(l.arity);
    }
    const Argument* args = clause.args(l);
    for (uint32_t i = 0; i < l.arity; ++i) {
        const Argument& a = args[i];
        cell.freeArgument[i] = 0;
        cell.expected[i] = 0;
        if (a.form == ARG_GROUND) {
            cell.expected[i] = termCode(a.term);
        } else if (a.form == ARG_VARIABLE) {
            if (isNull(substitution[a.variable]))
                cell.freeArgument[i] = 1;
            else
                cell.expected[i] = termCode(substitution[a.variable]);
        } else {
            // A function term has a code only when every variable inside is bound. With X bound
            // and Y not, f(X, Y) is free as a whole, and the binding of X is not used to narrow
            // the candidates.
            bool unbound = false;
            const uint32_t* v = clause.vars(a);
            for (uint32_t k = 0; k < a.varCount && !unbound; ++k)
                unbound = isNull(substitution[v[k]]);
            if (unbound)
                cell.freeArgument[i] = 1;
            else
                cell.expected[i] = termCode(bindComplex(a.term, substitution.data()));
        }
        if (cell.freeArgument[i])
            cell.allBound = false;
    }
    // With no free argument, expected describes one complete atom and there is nothing to
    // enumerate. The atom stays NO_ATOM, and part, entry and pos keep their former values. A
    // literal of arity 0 also ends here.
    if (cell.allBound)
        return;
    // The position was chosen before the join ran. If its argument is free now, expected holds
    // only the filler 0 there, and following the chain of key 0 would miss candidates, so the cell
    // falls back to scanning.
    if (cell.indexPosition >= 0 && cell.freeArgument[cell.indexPosition])
        cell.indexPosition = -1;
    cell.part = firstPartOf(l.predicateType, deltaMode);
    if (cell.part < 0)
        return;
    openPart(cell, clause, l);
    settleCell(cell, clause, l);
}

void GROUNDING::openPart(Cell& cell, const Clause& clause, const Literal& l)
{
    const INDEX_TYPE* index = cell.indexPosition >= 0 ? indices[l.predicate].get() : nullptr;
    if (index) {
        uint8_t state = index->states[cell.indexPosition];
        bool built = cell.part == PART_FACTS         ? state == BUILT_ON_FACTS
                     : cell.part <= PART_I_UNDEFINED ? state >= BUILT_ON_I
                                                     : state == BUILT_ON_I_AND_DELTA;
        if (built && index->hasPart(cell.part)) {
            // A type 1 index holds facts only and keeps its chains under part 0, whatever the
            // value of PART_FACTS.
            int part = index->type == 1 ? 0 : cell.part;
            cell.chains = &index->chains(part, cell.indexPosition);
            cell.list = nullptr;
            // The chain fixes the indexed argument alone. Neither it nor the scan below compares
            // the other expected codes, so what the cursor yields are candidates, not matches.
            cell.entry = cell.chains->first(cell.expected[cell.indexPosition]);
            return;
        }
    }
    // No usable index: scan the whole part.
    cell.chains = nullptr;
    cell.list = &store.parts(l.predicate).part(cell.part);
    cell.pos = 0;
}

// Moves the cursor to a candidate that belongs to its part, opening the next
// parts of its mode as the current one runs out.
void GROUNDING::settleCell(Cell& cell, const Clause& clause, const Literal& l)
{
    for (;;) {
        uint32_t a = NO_ATOM;
        if (cell.chains) {
            while (cell.entry != KeyedChains::END) {
                uint32_t x = cell.chains->atomAt(cell.entry);
                // Lists and chains can still hold an atom whose state has changed since it was
                // entered. The state decides, so such an atom is skipped here. On success entry or
                // pos stays on the atom, which is why advanceCell steps before it searches.
                if (inPart(store.state(x), cell.part)) {
                    a = x;
                    break;
                }
                cell.entry = cell.chains->next(cell.entry);
            }
        } else if (cell.list) {
            const std::vector<uint32_t>& list = *cell.list;
            while (cell.pos < list.size()) {
                uint32_t x = list[cell.pos];
                if (inPart(store.state(x), cell.part)) {
                    a = x;
                    break;
                }
                ++cell.pos;
            }
        }
        if (a != NO_ATOM) {
            cell.atom = a;
            return;
        }
        int next = l.predicateType == TYPE_EDB ? -1 : nextPartOf(cell.deltaMode, cell.part);
        if (next < 0) {
            cell.atom = NO_ATOM;
            return;
        }
        cell.part = next;
        openPart(cell, clause, l);
    }
}

// Needs a cell that stands on a candidate, because the step is taken before anything is checked.
void GROUNDING::advanceCell(Cell& cell, const Clause& clause, const Literal& l)
{
    if (cell.chains)
        cell.entry = cell.chains->next(cell.entry);
    else
        ++cell.pos;
    settleCell(cell, clause, l);
}

int GROUNDING::ChooseIndexPosition(const Clause& clause, const Literal& l, uint32_t position,
                                   const std::vector<int32_t>& firstOccurrence, bool notComplete,
                                   bool innerAtom)
{
    if (l.arity == 0)
        return -1;
    const Argument* args = clause.args(l);
    const int32_t p = int32_t(position);
    // A variable counts as bound when it first occurs before the literal.  For
    // the inner atom of an aggregate, whose own variables occur in no body
    // literal, "no occurrence" must not count as bound when the index is used.
    auto boundBefore = [&](uint32_t v, bool strict) {
        // A variable that first occurs in the literal itself is not bound: at position 2, a first
        // occurrence of 1 counts and one of 2 does not. With no occurrence f is -1, which passes
        // the loose test and fails the strict one.
        int32_t f = v < firstOccurrence.size() ? firstOccurrence[v] : -1;
        return strict ? (f >= 0 && f < p) : f < p;
    };
    auto argBound = [&](const Argument& a, bool strict) {
        if (a.form == ARG_GROUND)
            return true;
        if (a.form == ARG_VARIABLE)
            return boundBefore(a.variable, strict);
        const uint32_t* v = clause.vars(a);
        for (uint32_t k = 0; k < a.varCount; ++k)
            if (!boundBefore(v[k], strict))
                return false;
        return true;
    };
    bool allBound = true;
    int best = -1;
    double bestValue = -1.0;
    for (uint32_t i = 0; i < l.arity; ++i) {
        bool looksBound = argBound(args[i], false);
        bool reallyBound = innerAtom ? argBound(args[i], true) : looksBound;
        if (!reallyBound)
            allBound = false;
        if (!looksBound)
            continue;
        // The statistics must exist before distinctValues is asked. They are ensured for an
        // argument that merely looks bound, even if the strict test then rules it out as an index.
        ensureStatistics(clause, l, statistics, store);
        if (!reallyBound)
            continue;
        double v = statistics.distinctValues(l.predicate, i);
        // More distinct values mean shorter chains on average. The comparison is strict, so the
        // leftmost wins a tie: counts 3, 40, 40 give position 1. Starting at -1 lets a position
        // with count 0 still be chosen.
        if (v > bestValue) {
            bestValue = v;
            best = int(i);
        }
    }
    (void)notComplete;
    // A fully bound literal needs no index, since openCell opens no cursor for it.
    if (allBound)
        return -1;
    return best;
}

// Fills argument k of the predicate's index, creating the index on first use. The state of each
// argument records what has been inserted, so repeated requests from other literals insert nothing
// twice.
void GROUNDING::CreateIndex(const Literal& l, uint32_t k, bool notComplete)
{
    const uint32_t p = l.predicate;
    std::unique_ptr<INDEX_TYPE>& slot = indices[p];
    const PredicateParts& parts = store.parts(p);
    if (l.predicateType == TYPE_EDB) {
        if (!slot)
            slot = std::make_unique<INDEX_TYPE>(1, p, l.arity);
        if (slot->states[k] == NOT_BUILT) {
            for (uint32_t a : parts.facts)
                slot->insert(k, store.argsOf(a)[k], a, PART_FACTS);
            slot->states[k] = BUILT_ON_FACTS;
        }
        return;
    }
    if (l.predicateType != TYPE_IDB)
        return;
    auto addI = [&]() {
        for (uint32_t a : parts.iTrue)
            slot->insert(k, store.argsOf(a)[k], a, PART_I_TRUE);
        for (uint32_t a : parts.iUndefined)
            if (store.state(a) & IN_I_UNDEFINED)
                slot->insert(k, store.argsOf(a)[k], a, PART_I_UNDEFINED);
    };
    auto addDelta = [&]() {
        for (uint32_t a : parts.deltaTrue)
            slot->insert(k, store.argsOf(a)[k], a, PART_DELTA_TRUE);
        for (uint32_t a : parts.deltaUndefined)
            if (store.state(a) & IN_DELTA_UNDEFINED)
                slot->insert(k, store.argsOf(a)[k], a, PART_DELTA_UNDEFINED);
    };
    if (!notComplete) {
        if (!slot)
            slot = std::make_unique<INDEX_TYPE>(2, p, l.arity);
        if (slot->states[k] == NOT_BUILT) {
            addI();
            slot->states[k] = BUILT_ON_I;
        }
        return;
    }
    // The predicate enters deltaIndexed exactly when its index becomes type 3, either new or
    // raised from type 2, and therefore once.
    if (!slot) {
        slot = std::make_unique<INDEX_TYPE>(3, p, l.arity);
        deltaIndexed.push_back(p);
    } else if (slot->type == 2) {
        slot->type = 3;
        deltaIndexed.push_back(p);
    }
    if (slot->states[k] == NOT_BUILT) {
        addI();
        addDelta();
        slot->states[k] = BUILT_ON_I_AND_DELTA;
    } else if (slot->states[k] == BUILT_ON_I) {
        addDelta();
        slot->states[k] = BUILT_ON_I_AND_DELTA;
    }
}

// Needs the body in its final order, because positions are compared with firstOccurrence. A
// literal left at -1 is read without an index.
void GROUNDING::PrepareBodyIndices(OrderedBody& body, std::vector<int32_t>& indexPositions)
{
    const Clause& clause = body.clause;
    indexPositions.assign(body.literalCount, -1);
    for (uint32_t p = 0; p < body.literalCount; ++p) {
        const Literal& l = body.at(p);
        if (l.kind == LIT_AGGREGATE) {
            const Literal& inner = clause.aggregates[l.aggregate].inner;
            if (inner.kind != LIT_REGULAR)
                continue;
            int k = ChooseIndexPosition(clause, inner, p, body.firstOccurrence, false, true);
            if (k >= 0)
                CreateIndex(inner, uint32_t(k), false);
            indexPositions[p] = k;
            continue;
        }
        if (l.arity == 0 || l.kind == LIT_BUILTIN || l.negated)
            continue;
        bool notComplete = l.predicateType == TYPE_EDB ? false : !complete[l.predicate];
        int k = ChooseIndexPosition(clause, l, p, body.firstOccurrence, notComplete, false);
        if (k >= 0)
            CreateIndex(l, uint32_t(k), notComplete);
        indexPositions[p] = k;
    }
}
