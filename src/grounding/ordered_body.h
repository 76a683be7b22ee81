// The evaluation order of one clause body.
#pragma once

#include <cstdint>
#include <ostream>
#include <vector>

#include "grounding/argument_index.h"
#include "grounding/clause_form.h"

namespace grounding {

// What the ordering reads of the grounder: the atoms, their statistics, the
// per-predicate flags and counts, and the grounder's settings.
struct OrderingContext {
    int OGo = 2;                 // 0 textual order, 1 simple, 2 advanced reordering
    bool OGs = true;             // further passes with the next Delta literal
    bool statsGrounding = false; // print every order chosen
    const GroundStore* store = nullptr;
    PredicateStatistics* statistics = nullptr;
    const uint32_t* atomCounts = nullptr;
    const uint32_t* deltaCounts = nullptr; // null for constraints
    const uint8_t* completeFlags = nullptr;
    const uint8_t* allTrueFlags = nullptr;
};

// Makes sure the statistics of the literal's predicate are computed, counting
// the positions at which the literal has a variable or a function term with
// variables.
void ensureStatistics(const Clause& clause, const Literal& l, PredicateStatistics& stats,
                      const GroundStore& store);

class OrderedBody {
public:
    OrderedBody(const Clause& clause, const OrderingContext& context, bool noDelta, int restrictFirst);

    const Clause& clause;
    OrderingContext ctx;
    std::vector<uint32_t> order; // position -> textual index
    bool noDelta;
    std::vector<uint8_t> deltaCandidate;
    std::vector<uint32_t> deltaModes; // per textual index
    std::vector<uint32_t> positions;  // textual index -> position
    int32_t currentDelta = -1;
    int32_t lastDeltaCandidate = -1;
    uint32_t positiveCount = 0;
    uint32_t literalCount = 0;
    int32_t maxVariable = 0;
    std::vector<uint32_t> occurrences;
    uint32_t current = 0;
    uint32_t deltaEstimate = 0;
    uint32_t atBack = 0;
    std::vector<int32_t> firstOccurrence;
    bool empty = false;
    bool exhausted = false;
    int aggregateError = 0;
    int builtinError = 0;
    std::vector<std::vector<uint32_t>> sharedVariables; // per textual index, aggregates only

    const Literal& at(uint32_t position) const { return clause.body[order[position]]; }
    uint32_t textualAt(uint32_t position) const { return order[position]; }
    uint32_t positionOf(uint32_t textual) const { return positions[textual]; }
    uint32_t modeAt(uint32_t position) const { return deltaModes[order[position]]; }
    bool isShared(uint32_t textual, uint32_t variable) const;
    bool noFurtherPass() const;

    void NextDeltaLiteral();
    void Print(std::ostream& out) const;

    // Exposed for the join and the index choice.
    uint32_t estimate(uint32_t textual) const;
    static bool argumentBound(const Clause& clause, const Argument& a, const std::vector<uint8_t>& bound);
    uint32_t CountBoundArguments(const Literal& l, const std::vector<uint8_t>& bound) const;
    bool areFirstArgumentsBound(const Literal& l, const std::vector<uint8_t>& bound, int n) const;

private:
    void place(uint32_t textual, uint32_t n, std::vector<uint32_t>& est, uint32_t& frontCount);
    bool VariablesOccurLessThan(const Literal& l, uint32_t n) const;
    int ClassifyLiteral(const Literal& l, const std::vector<uint8_t>& bound) const;
    bool IsAggregateEvaluable(uint32_t textual, const std::vector<uint8_t>& bound) const;
    bool CanEvaluateAssignment(uint32_t textual, const std::vector<uint8_t>& bound) const;
    bool Compare(uint32_t a, uint32_t b, int classA, int classB, const std::vector<uint8_t>& bound);
    double EstimateCost(const Literal& l, uint32_t n, const std::vector<uint8_t>& bound);
    void InitDomains();
    void UpdateDomains(const Literal& l);
    double distinct(const Literal& l, uint32_t i);
    void Reorder();
    struct ClassIndex;
    uint32_t preferredByScan(uint32_t a, const std::vector<uint8_t>& bound, int& bestClass);
    void buildClassIndex(ClassIndex& index, const std::vector<uint8_t>& bound);
    uint32_t preferredByIndex(ClassIndex& index, const std::vector<uint8_t>& bound, int& bestClass);
    void computeSharedVariables();
    void computeFirstOccurrence();
    void moveTo(uint32_t from, uint32_t to);

    std::vector<double> occ_, maxDistinct_, domain_;
};

} // namespace grounding
