// The secure-plan check and its cache.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <vector>

#include "frontends/planning/ground_split.h"
#include "generator/model_generator.h"
#include "representation/ground_clauses.h"
#include "representation/search_interpretation.h"

namespace ostrel::planning {

// A plan: the true action atoms of an interpretation, in index order.
using PlanKey = std::vector<uint32_t>;

PlanKey planKey(const GINTERPRET* interpretation, const GroundPlanning& ground);

// The search a plan comes from, as the secure check reads it: the options
// it runs with, whose heuristic and model checker a nested search takes
// over, and the ground program it runs over, which the check program is
// made from.  The search keeps its program unchanged while it runs, so the
// check reads the clauses there rather than a copy of the ground program of
// its own.  (The generator has dropped the repeated atoms of each clause;
// the check program's answer sets are the same either way.)
struct PlanSearch {
    const GeneratorOptions& options;
    const ostrel::generator::SearchProgram& program;
};

// The number of check methods: 0 turns a violated constraint of a later
// state into a failure of the plan, 1 only forbids it while the plan has
// not failed.
constexpr int SECURE_CHECK_METHODS = 2;

class SecureCheck {
public:
    SecureCheck(const GroundPlanning& ground, const PlanningSettings& settings)
        : ground(ground), settings(settings)
    {}

    // Whether the plan of a total interpretation reaches the goal in every
    // course of events: the check program made from the ground rules and
    // constraints has no answer set.  Verdicts are cached per method.  The
    // nested search takes the heuristic and the model checker of `search`,
    // the options of the outer search.
    bool isPlanSecure(const GINTERPRET& interpretation, const GroundRuleList& rules,
                      const GroundClauseList& constraints, int method, const GeneratorOptions& search);

    unsigned planSecureCheckCount = 0; // every call
    unsigned planCacheHitCount = 0;    // calls answered from the cache

private:
    struct Cache {
        std::map<PlanKey, bool> planCacheByMethod;
        std::deque<PlanKey> planCacheOrder; // newest first
    };

    const GroundPlanning& ground;
    const PlanningSettings& settings;
    Cache caches[SECURE_CHECK_METHODS];
};

// The check program of one plan: rules and constraints only, in the flat
// form of the ground program, made from its rules and constraints.
struct CheckProgram {
    GroundRuleList groundRules;
    GroundClauseList groundConstraints;
    uint32_t groundAtomCount = 0; // the ground atoms of the run
};
CheckProgram buildCheckProgram(const GINTERPRET& interpretation, const PlanKey& plan, const GroundRuleList& rules,
                               const GroundClauseList& constraints, int method, const GroundPlanning& ground);

// Solves the check program with a generator of its own, without facts and
// without the callbacks of the outer search, with the heuristic and the
// model checker of `search`; true when it has no answer set.
bool runNestedGenerator(CheckProgram check, const GeneratorOptions& search);

} // namespace ostrel::planning
