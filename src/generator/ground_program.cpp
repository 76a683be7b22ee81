// Repetitions dropped in place, and the builders of the flat ground program.
// Repeated head atoms are dropped so that every head position counts once in
// the support bookkeeping (a rule "a v a :- b." supports a once, not twice).
#include "generator/ground_program.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <span>

#include "representation/aggregate.h"

namespace ostrel::generator {

namespace {
void appendUnique(std::vector<std::uint32_t>& lits, std::size_t from, const std::vector<std::uint32_t>& atoms)
{
    for (std::uint32_t a : atoms) {
        if (std::find(lits.begin() + static_cast<std::ptrdiff_t>(from), lits.end(), a) == lits.end())
            lits.push_back(a);
    }
}
} // namespace

namespace {
// Moves the distinct atoms of lits[from, to) to lits[write, ...), keeping
// the first of each; returns the new end.  Safe in place as write <= from.
std::uint32_t compactUnique(std::vector<std::uint32_t>& lits, std::uint32_t from, std::uint32_t to,
                            std::uint32_t write)
{
    const std::uint32_t first = write;
    for (std::uint32_t i = from; i < to; ++i) {
        const std::uint32_t a = lits[i];
        if (std::find(lits.begin() + first, lits.begin() + write, a) == lits.begin() + write)
            lits[write++] = a;
    }
    return write;
}

void dropRepeatedLiterals(GroundClauseList& clauses)
{
    std::uint32_t write = 0, from = 0;
    for (std::uint32_t c = 0; c < clauses.size(); ++c) {
        const std::uint32_t neg = clauses.neg[c], end = clauses.start[c + 1];
        clauses.start[c] = write;
        write = compactUnique(clauses.lits, from, neg, write);
        clauses.neg[c] = write;
        write = compactUnique(clauses.lits, neg, end, write);
        from = end;
    }
    clauses.start[clauses.size()] = write;
    clauses.lits.resize(write);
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
    std::uint32_t write = 0, from = 0;
    for (std::uint32_t r = 0; r < rules.size(); ++r) {
        const std::uint32_t pos = rules.pos[r], neg = rules.neg[r], end = rules.start[r + 1];
        rules.start[r] = write;
        write = compactUnique(rules.lits, from, pos, write);
        rules.pos[r] = write;
        write = compactUnique(rules.lits, pos, neg, write);
        rules.neg[r] = write;
        write = compactUnique(rules.lits, neg, end, write);
        from = end;
    }
    rules.start[rules.size()] = write;
    rules.lits.resize(write);
    dropRepeatedLiterals(constraints);
    dropRepeatedLiterals(weakConstraints);
#ifdef OSTREL_CHECKED
    if (built.rules.lits != rules.lits || built.rules.start != rules.start || built.rules.pos != rules.pos ||
        built.rules.neg != rules.neg || built.constraints.lits != constraints.lits ||
        built.constraints.start != constraints.start || built.constraints.neg != constraints.neg ||
        built.weakConstraints.lits != weakConstraints.lits || built.weakConstraints.start != weakConstraints.start ||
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
    std::size_t headStart = rules.lits.size();
    appendUnique(rules.lits, headStart, head);
    rules.pos.push_back(static_cast<std::uint32_t>(rules.lits.size()));
    appendUnique(rules.lits, rules.lits.size(), positive);
    rules.neg.push_back(static_cast<std::uint32_t>(rules.lits.size()));
    appendUnique(rules.lits, rules.lits.size(), negative);
    rules.start.push_back(static_cast<std::uint32_t>(rules.lits.size()));
    rules.withBody.push_back(1);
}

namespace {
void addClause(GroundClauseList& clauses, const std::vector<std::uint32_t>& positive,
               const std::vector<std::uint32_t>& negative)
{
    appendUnique(clauses.lits, clauses.lits.size(), positive);
    clauses.neg.push_back(static_cast<std::uint32_t>(clauses.lits.size()));
    appendUnique(clauses.lits, clauses.lits.size(), negative);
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
        f.extraTrue = INT_MAX;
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
