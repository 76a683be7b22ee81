// Working state of the join over one clause body: the candidate cursor of
// every body position and the bookkeeping of the non-chronological
// backtracking.  Private to the grounder.
#pragma once

#include <cstdint>
#include <vector>

#include "grounding/argument_index.h"
#include "grounding/clause_form.h"
#include "grounding/ground_store.h"

namespace grounding {

// The cursor of one body literal over its candidate atoms.  It reads a part of
// the store (the facts, the true or undefined atoms of I or of Delta), either
// in full or through the chain of one key of an argument index, and moves on
// to the next part of its Delta mode when a part is exhausted.  A literal whose
// arguments are all bound when the cursor is made is answered by one
// membership test instead.
struct Cell {
    bool active = false;
    int part = 0;
    int deltaMode = 0;
    int indexPosition = -1;
    bool allBound = false;
    bool answered = false;
    int32_t enumerationState = 0; // the enumeration of "#int"
    // Scan of a part.
    const std::vector<uint32_t>* list = nullptr;
    size_t pos = 0;
    // Chain of an index key.
    const KeyedChains* chains = nullptr;
    uint32_t entry = KeyedChains::END;
    uint32_t atom = NO_ATOM;    // current candidate; NO_ATOM: exhausted
    uint32_t matched = NO_ATOM; // the candidate of the last successful match
    size_t trailMark = 0;       // the trail before this literal bound anything
    // Per argument: free (bound by matching) or the expected packed value.
    std::vector<uint8_t> freeArgument;
    std::vector<TermCode> expected;
};

// What a step at each position of the evaluation order does, fixed for a
// pass once the order and the binding positions are known, so that a step
// reads it instead of deciding again from the literal.  For
//     :- q(X, Y), q(Z, Y), X < Z.
// position 1 touches Z and Y and binds Z only; position 2 touches X and Z,
// binds nothing and, being a functional built-in, needs no cursor.
enum class StepAction : uint8_t {
    Match,     // a positive regular literal: enumerate its candidates
    Absent,    // a negative regular literal: its atom must not be certainly true
    Builtin,   // a built-in, tested or computed
    Aggregate, // an aggregate, grounded
};

struct JoinSteps {
    std::vector<const Literal*> literal;
    std::vector<StepAction> action;
    std::vector<uint8_t> opensCell;      // a cursor is opened on entry
    std::vector<uint8_t> backjumpTarget; // offers alternatives when the join comes back
    // Flat lists per position (begin offsets, one more than the positions):
    // the variables the backjumping sees at the position, and those of them
    // whose binding position it is.
    std::vector<uint32_t> touchedBegin, touched;
    std::vector<uint32_t> boundBegin, bound;
};

// Non-chronological backtracking over the positions of the evaluation order.
struct BackjumpState {
    uint32_t literalCount = 0;
    uint32_t variableCount = 0;
    std::vector<int32_t> bindingPosition;
    std::vector<int32_t> parentPosition;
    std::vector<int32_t> previousRelevantPosition;
    std::vector<uint8_t> relevantVariables;
    std::vector<uint8_t> relevantPositions;
    std::vector<uint8_t> conflictVariables;
    int32_t lastRelevantPosition = -1;

    // The largest binding position of a conflict variable below `limit`, -1 none.
    int32_t largestConflictBelow(int32_t limit) const
    {
        int32_t best = -1;
        for (uint32_t v = 0; v < variableCount; ++v)
            if (conflictVariables[v] && bindingPosition[v] < limit && bindingPosition[v] > best)
                best = bindingPosition[v];
        return best;
    }
};

} // namespace grounding
