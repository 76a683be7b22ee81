// Repetitions dropped in place, and the builders of the flat ground program.
// Repeated head atoms are dropped so that every head position counts once in
// the support bookkeeping (a rule "a v a :- b." supports a once, not twice).
#include "generator/ground_program.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <unordered_set>

#include "representation/aggregate.h"

namespace ostrel::generator {

namespace {
// Appends the atoms of one part, keeping the first of each.  The builders
// test with a hash set per part, not with the marks below, so that the
// checked build compares two independent ways of dropping repetitions.
void appendUnique(std::vector<std::uint32_t>& lits, const std::vector<std::uint32_t>& atoms)
{
    std::unordered_set<std::uint32_t> seen;
    seen.reserve(atoms.size());
    for (std::uint32_t a : atoms)
        if (seen.insert(a).second)
            lits.push_back(a);
}

// Drops, in place, the repeated atoms of every part of every clause of a
// flat list, keeping the first of each, and moves the offsets along.  Clause
// c has the parts [bounds[0][c], bounds[1][c]), ..., [bounds[P-1][c],
// bounds[0][c+1]): for rules the offsets start, pos and neg (head, positive
// and negative body), for constraints start and neg.
//
// An atom is kept when its mark is clear; the marks of the kept atoms are
// cleared again by walking the kept part, so each part costs time linear in
// its length whatever the size of the mark table (one byte per atom, all
// clear between parts).  Writing never overtakes reading, and each offset is
// read before it is overwritten (bounds[0][c+1] only in clause c+1).
template <std::size_t P>
void dropRepeatedAtoms(std::vector<std::uint32_t>& lits,
                       const std::array<std::vector<std::uint32_t>*, P>& bounds, std::uint32_t clauseCount,
                       std::vector<std::uint8_t>& marked)
{
    std::uint32_t write = 0;
    for (std::uint32_t c = 0; c < clauseCount; ++c)
        for (std::size_t part = 0; part < P; ++part) {
            const std::uint32_t from = (*bounds[part])[c];
            const std::uint32_t to = part + 1 < P ? (*bounds[part + 1])[c] : (*bounds[0])[c + 1];
            (*bounds[part])[c] = write;
            const std::uint32_t kept = write;
            for (std::uint32_t i = from; i < to; ++i) {
                const std::uint32_t a = lits[i];
                assert(a < marked.size());
                if (!marked[a]) {
                    marked[a] = 1;
                    lits[write++] = a;
                }
            }
            for (std::uint32_t i = kept; i < write; ++i)
                marked[lits[i]] = 0;
        }
    (*bounds[0])[clauseCount] = write;
    lits.resize(write);
}
} // namespace

void SearchProgram::dropRepetitions()
{
#ifdef OSTREL_CHECKED
    // The same program through the builders, to compare with below.
    SearchProgram built;
    for (std::uint32_t r = 0; r < rules.size(); ++r) {
        auto list = [](std::span<const std::uint32_t> part) {
            return std::vector<std::uint32_t>(part.begin(), part.end());
        };
        built.addRule(list(rules.head(r)), list(rules.positive(r)), list(rules.negative(r)));
    }
    for (std::uint32_t c = 0; c < constraints.size(); ++c)
        built.addConstraint({constraints.positive(c).begin(), constraints.positive(c).end()},
                            {constraints.negative(c).begin(), constraints.negative(c).end()});
    for (std::uint32_t w = 0; w < weakConstraints.size(); ++w)
        built.addWeakConstraint({weakConstraints.positive(w).begin(), weakConstraints.positive(w).end()},
                                {weakConstraints.negative(w).begin(), weakConstraints.negative(w).end()},
                                weakWeight[w], weakLevel[w]);
#endif
    std::vector<std::uint8_t> marked(atomCount, 0);
    dropRepeatedAtoms<3>(rules.lits, {&rules.start, &rules.pos, &rules.neg}, rules.size(), marked);
    for (GroundClauseList* clauses : {&constraints, &weakConstraints})
        dropRepeatedAtoms<2>(clauses->lits, {&clauses->start, &clauses->neg}, clauses->size(), marked);
#ifdef OSTREL_CHECKED
    if (built.rules.lits != rules.lits || built.rules.start != rules.start || built.rules.pos != rules.pos ||
        built.rules.neg != rules.neg || built.constraints.lits != constraints.lits ||
        built.constraints.start != constraints.start || built.constraints.neg != constraints.neg ||
        built.weakConstraints.lits != weakConstraints.lits ||
        built.weakConstraints.start != weakConstraints.start ||
        built.weakConstraints.neg != weakConstraints.neg) {
        std::fprintf(stderr, "repetitions dropped in place differ from the builders' program\n");
        std::abort();
    }
#endif
}

void SearchProgram::addRule(const std::vector<std::uint32_t>& head,
                            const std::vector<std::uint32_t>& positive,
                            const std::vector<std::uint32_t>& negative)
{
    appendUnique(rules.lits, head);
    rules.pos.push_back(static_cast<std::uint32_t>(rules.lits.size()));
    appendUnique(rules.lits, positive);
    rules.neg.push_back(static_cast<std::uint32_t>(rules.lits.size()));
    appendUnique(rules.lits, negative);
    rules.start.push_back(static_cast<std::uint32_t>(rules.lits.size()));
    rules.withBody.push_back(1);
}

namespace {
void addClause(GroundClauseList& clauses, const std::vector<std::uint32_t>& positive,
               const std::vector<std::uint32_t>& negative)
{
    appendUnique(clauses.lits, positive);
    clauses.neg.push_back(static_cast<std::uint32_t>(clauses.lits.size()));
    appendUnique(clauses.lits, negative);
    clauses.start.push_back(static_cast<std::uint32_t>(clauses.lits.size()));
}
} // namespace

void SearchProgram::addConstraint(const std::vector<std::uint32_t>& positive,
                                  const std::vector<std::uint32_t>& negative)
{
    addClause(constraints, positive, negative);
}

void SearchProgram::addWeakConstraint(const std::vector<std::uint32_t>& positive,
                                      const std::vector<std::uint32_t>& negative, std::uint32_t weight,
                                      std::uint32_t level)
{
    addClause(weakConstraints, positive, negative);
    weakWeight.push_back(weight);
    weakLevel.push_back(level);
}

std::uint32_t SearchProgram::addFunction(std::uint8_t kind,
                                         const std::vector<std::pair<std::int32_t, std::uint32_t>>& elements)
{
    Function f;
    f.kind = kind;
    f.firstElement = static_cast<std::uint32_t>(elementValue.size());
    for (auto [value, atom] : elements) {
        elementValue.push_back(value);
        elementAtom.push_back(atom);
    }
    f.endElement = static_cast<std::uint32_t>(elementValue.size());
    switch (kind) {
    case AGG_COUNT:
        f.upper = static_cast<std::int64_t>(elements.size());
        break;
    case AGG_SUM:
        for (auto& e : elements)
            f.upper += e.first;
        break;
    case AGG_TIMES: {
        f.lower = 0;
        f.upper = 1;
        f.extraTrue = 1;
        f.extraUndef = 0; // open elements of value 0
        for (auto& e : elements) {
            if (e.first > 0)
                // saturating where the grounder's product does
                f.upper = static_cast<std::int64_t>(std::min<__int128>(
                    static_cast<__int128>(f.upper) * e.first, AGGREGATEFUNCTION::saturated));
            else if (e.first == 0)
                ++f.extraUndef;
        }
        if (f.extraUndef == 0)
            f.lower = f.extraTrue;
        if (f.extraTrue == 0)
            f.upper = 0;
        break;
    }
    case AGG_MIN:
        f.lower = f.upper = f.extraUndef = INT_MIN;
        f.extraTrue = Function::noMinimum;
        for (auto& e : elements) {
            if (f.extraUndef == INT_MIN || e.first < f.extraUndef)
                f.extraUndef = e.first;
            f.lower = std::min(f.extraUndef, f.extraTrue);
            f.upper = f.extraTrue;
        }
        break;
    case AGG_MAX:
        f.lower = f.upper = f.extraUndef = f.extraTrue = INT_MIN;
        for (auto& e : elements) {
            if (e.first > f.extraUndef)
                f.extraUndef = e.first;
            f.lower = f.extraTrue;
            f.upper = std::max(f.extraUndef, f.extraTrue);
        }
        break;
    default:
        break;
    }
    functions.push_back(f);
    return static_cast<std::uint32_t>(functions.size() - 1);
}

void SearchProgram::addAggregateAtom(std::uint32_t atom, std::uint32_t function, std::int32_t lower,
                                     std::int32_t upper)
{
    if (aggregateOf.size() < atomCount)
        aggregateOf.resize(atomCount, -1);
    aggregateOf[atom] = static_cast<std::int32_t>(aggregateAtoms.size());
    aggregateAtoms.push_back({function, lower, upper, false, false});
}

} // namespace ostrel::generator
