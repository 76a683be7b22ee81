// What the planning front-end reads from the ground program: which ground
// atoms are fluents, actions and costs, the atoms "$abs" and "$goal", and,
// for programs that are not stratified, the rules of every plan step.
#pragma once

#include <cstdint>
#include <vector>

#include "frontends/planning/plan_types.h"
#include "representation/atomset.h"
#include "representation/ground_clauses.h"
#include "representation/rule.h"

namespace ostrel::planning {

// The time step of a ground fluent, action or cost atom: the integer value
// of its last argument; -1 when it has none.
int timeStep(uint32_t atom);

struct GroundPlanning {
    // One byte per ground atom, 1 for an atom of the kind.  Strongly
    // negated fluents count as fluents; "-a" of an action a is no action.
    std::vector<unsigned char> fluentAtoms, actionAtoms, costAtoms;
    uint32_t groundAtomCount = 0; // the size of the maps: the ground atoms of the run
    uint32_t absAtom = 0;         // "$abs": the plan has failed
    uint32_t goalAtom = 0;        // "$goal": the goal holds
    // Per ground constraint, the time it speaks about as the translation
    // knows it (First for the initial state); the constraints past its end
    // (":- $abs.") have none.
    std::vector<GroundStage> constraintStages;
    // Step s (0 .. length - 1): copies of the ground rules whose first head
    // atom is a fluent of time s + 1, in the grounder's order, and per rule
    // the later rules of the step whose bodies clash with its body on a
    // fluent of time s.
    std::vector<GroundRuleList> secureRulesByStep;
    std::vector<std::vector<std::vector<uint64_t>>> secureLinksByStep;
};

// Run once after grounding, with the ground-atom table frozen at
// `groundAtomCount` atoms: fills the atom maps, appends the constraint
// ":- $abs." to the ground constraints, and, when the ground program is not
// stratified, splits its rules by plan step and tests in secure and
// interactive mode whether every step is stratified under every choice of
// non-clashing rules; when it is not, it warns that the secure check may be
// unreliable.
GroundPlanning planPostGroundingHook(const PlanningProblem& problem, const PlanningSettings& settings,
                                     uint32_t groundAtomCount, const GroundRuleList& groundRules,
                                     GroundClauseList& groundConstraints);

// Whether every set of the rules of one step that holds no two linked rules
// (rules without links always present) is a stratified program.
bool muxStratificationSearch(const GroundRuleList& rules, const std::vector<std::vector<uint64_t>>& links);

} // namespace ostrel::planning
