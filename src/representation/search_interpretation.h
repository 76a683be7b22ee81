// The search interpretation of the model generator and the cost records of
// weak-constraint optimisation.  They live here, below every subsystem that
// reads them: the driver (cost bound, initial cost, the answer-set callbacks),
// the model checker (truth codes of a candidate) and the generator itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "representation/cost.h"

// Truth code of a ground atom.  Codes above 3 are true.
using TruthValue = int;
enum : int {
    TV_UNDEFINED = 0,
    TV_FALSE = 1,
    TV_MUST_BE_TRUE = 2,
    TV_TRUE_FROM_MBT = 4, // true, reached from must-be-true: a rule supports it
    TV_TRUE = 8,          // true, reached directly (chosen or derived)
};

// Compares two costs level by level from the highest level down; the first
// level whose sums differ decides.  Records of one program share their
// scale, and the levels outside it compare equal in every comparison the
// search makes (the driver's cost set-up gives a slot to the one level
// without weak constraints whose bound can decide one).  Records of
// different length compare over the slots both have.
inline int compareCost(const COST& a, const COST& b)
{
    std::size_t n = a.weights.size() < b.weights.size() ? a.weights.size() : b.weights.size();
    for (std::size_t i = n; i-- > 0;) {
        if (a.weights[i] != b.weights[i])
            return a.weights[i] > b.weights[i] ? 1 : -1;
    }
    return 0;
}

// The search interpretation: one truth code per ground atom, the number of
// must-be-true atoms, and the two undo trails of a search level.
struct GINTERPRET {
    std::vector<int> truth;
    unsigned mustBeTrueCount = 0;
    bool logging = false;
    std::vector<std::pair<int, int>> trail;               // (atom, old code); (-1, 0) marks a level
    std::vector<std::pair<int, std::uint64_t>> costTrail; // (slot, old sum); (-1, 0) marks a level
    COST currentCost;

    GINTERPRET() = default;
    GINTERPRET(std::size_t atoms, int code, unsigned costLevels = 0)
        : truth(atoms, code), currentCost(costLevels)
    {}
    GINTERPRET(std::size_t atoms, int code, const COST& cost) : truth(atoms, code), currentCost(cost) {}

    void setTruthValue(std::uint32_t atom, int code)
    {
        if (logging)
            trail.emplace_back(static_cast<int>(atom), truth[atom]);
        truth[atom] = code;
    }
    bool isTrue(std::uint32_t atom) const { return truth[atom] > 3; }
    bool isFalse(std::uint32_t atom) const { return truth[atom] == TV_FALSE; }
    bool isUndefined(std::uint32_t atom) const { return truth[atom] == TV_UNDEFINED; }
    bool isMustBeTrue(std::uint32_t atom) const { return truth[atom] == TV_MUST_BE_TRUE; }
    // true or must-be-true
    bool isTrueOrMBT(std::uint32_t atom) const { return truth[atom] > 3 || truth[atom] == TV_MUST_BE_TRUE; }

    // Reverts the truth codes and cost sums logged since the newest level
    // mark of each trail, and removes that mark.
    void undoTrails()
    {
        while (!trail.empty()) {
            auto [atom, old] = trail.back();
            trail.pop_back();
            if (atom < 0)
                break;
            if (truth[atom] == TV_MUST_BE_TRUE)
                --mustBeTrueCount;
            else if (old == TV_MUST_BE_TRUE)
                ++mustBeTrueCount;
            truth[atom] = old;
        }
        while (!costTrail.empty()) {
            auto [slot, old] = costTrail.back();
            costTrail.pop_back();
            if (slot < 0)
                break;
            currentCost[static_cast<std::uint32_t>(slot)] = old;
        }
    }
};
