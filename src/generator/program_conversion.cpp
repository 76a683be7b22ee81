// The generator's form of the grounder's ground program: the flat clauses
// taken over as they are (the generator drops their repetitions in place
// once it has built its dependency graph over them), the weights and levels
// of the weak constraints as plain integers, one function record per ground
// aggregate function with the bounds the grounder left, and the element
// values as plain integers.
#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <unordered_map>
#include <utility>

#include "generator/ground_program.h"
#include "representation/aggregate.h"
#include "representation/errors.h"
#include "representation/gatom.h"

using FlatProgram = ostrel::generator::SearchProgram;

namespace {

class Converter {
public:
    explicit Converter(FlatProgram& p) : p(p) {}

    bool failed = false; // an aggregate element with a non-integer value

    // Registers the aggregate atoms among body literals, in their order;
    // false once an element value was no integer.
    bool noteBody(std::span<const std::uint32_t> literals)
    {
        for (std::uint32_t a : literals) {
            noteAggregate(a);
            if (failed)
                return false;
        }
        return true;
    }

private:
    // Registers a ground aggregate atom and its function (once per function
    // index, or per owned function object).
    void noteAggregate(std::uint32_t a)
    {
        const ATOM& atom = groundAtomByIndex[a];
        if (!atom.isAggregate())
            return;
        if (p.aggregateOf.empty())
            p.aggregateOf.assign(p.atomCount, -1);
        if (p.aggregateOf[a] >= 0)
            return;
        const AGGREGATEATOM* aggregate = atom.getAggregate();
        const AGGREGATEFUNCTION* function = aggregate->getFunction();
        std::uint32_t f = functionFor(function);
        std::int32_t lower = aggregate->lowerGuard.isInteger() ? aggregate->lowerGuard.getInteger() : INT_MIN;
        std::int32_t upper = aggregate->upperGuard.isInteger() ? aggregate->upperGuard.getInteger() : INT_MAX;
        p.aggregateOf[a] = static_cast<std::int32_t>(p.aggregateAtoms.size());
        p.aggregateAtoms.push_back({f, lower, upper, !aggregate->lowerInclusive, !aggregate->upperInclusive,
                                    aggregate->hasUpperGuard()});
    }

    std::uint32_t functionFor(const AGGREGATEFUNCTION* function)
    {
        auto found = functions.find(function);
        if (found != functions.end())
            return found->second;
        FlatProgram::Function F;
        F.kind = function ? static_cast<std::uint8_t>(function->kind)
                          : static_cast<std::uint8_t>(ostrel::generator::AGG_COUNT);
        F.firstElement = static_cast<std::uint32_t>(p.elementValue.size());
        std::uint32_t zeros = 0;
        if (const AGGREGATESET* set = function ? function->getGroundSet() : nullptr) {
            for (const auto& [term, atom] : *set) {
                std::int32_t value = 0;
                if (F.kind != ostrel::generator::AGG_COUNT) {
                    if (!term.isInteger()) {
                        std::fprintf(
                            stderr,
                            "Error: free variables inside the %s aggregate must only be instantiated "
                            "with integer values.\n",
                            aggregateKeyword(F.kind));
                        failed = true;
                        break;
                    }
                    value = term.getInteger();
                }
                if (value == 0)
                    ++zeros;
                p.elementValue.push_back(value);
                p.elementAtom.push_back(atom.getIndex());
            }
        }
        F.endElement = static_cast<std::uint32_t>(p.elementValue.size());
        if (function) {
            F.lower = function->lowerBound;
            F.upper = function->upperBound;
            switch (F.kind) {
            case ostrel::generator::AGG_MIN:
                F.extraUndef = function->getMinUndef();
                F.extraTrue =
                    function->mayBecomeEmpty() ? FlatProgram::Function::noMinimum : function->getMinTrue();
                // The bounds as the search keeps them, where "no true
                // element" lies above every value (the grounder's bounds
                // stop at 2147483647, a value an element may have).
                if (F.extraUndef != INT_MIN) {
                    F.lower = std::min(F.extraUndef, F.extraTrue);
                    F.upper = F.extraTrue;
                }
                break;
            case ostrel::generator::AGG_MAX:
                F.extraUndef = function->getMaxUndef();
                F.extraTrue = function->getMaxTrue();
                break;
            case ostrel::generator::AGG_TIMES:
                if (auto* times = dynamic_cast<const TIMESFUNCTION*>(function))
                    F.extraTrue = times->product;
                F.extraUndef = static_cast<std::int32_t>(zeros);
                break;
            default:
                break;
            }
        }
        p.functions.push_back(F);
        std::uint32_t index = static_cast<std::uint32_t>(p.functions.size() - 1);
        functions.emplace(function, index);
        return index;
    }

    FlatProgram& p;
    std::unordered_map<const AGGREGATEFUNCTION*, std::uint32_t> functions;
};

// A #min or #max over a set that turns out empty has no value: an instance
// with the aggregate does not fire there, negated or not.  The search gives
// every atom one value, so an aggregate atom stands for one polarity of its
// occurrences: over an empty set it is false where it occurs positively, and
// true where it occurs only negated, so that its negation is false too.  An
// atom with occurrences of both kinds, over a set that may still turn out
// empty, gets a second atom for its negated occurrences: the same function
// and guards, another value over the empty set.  For
//   a(5) v b.   s :- #max{V : a(V)} > 0.   :- not #max{V : a(V)} > 0.
// the rule reads the first atom and the constraint the second: in {b} both
// are decided over the empty set, false and true, and neither fires.
void splitAggregatesByPolarity(FlatProgram& p)
{
    if (p.aggregateAtoms.empty())
        return;
    enum : std::uint8_t { Positive = 1, Negated = 2 };
    std::vector<std::uint8_t> occurs(p.aggregateAtoms.size(), 0);
    auto note = [&](const std::vector<std::uint32_t>& lits, std::uint32_t from, std::uint32_t to,
                    std::uint8_t how) {
        for (std::uint32_t i = from; i < to; ++i)
            if (p.isAggregate(lits[i]))
                occurs[static_cast<std::uint32_t>(p.aggregateOf[lits[i]])] |= how;
    };
    for (std::uint32_t r = 0; r < p.rules.size(); ++r) {
        note(p.rules.lits, p.rules.pos[r], p.rules.neg[r], Positive);
        note(p.rules.lits, p.rules.neg[r], p.rules.start[r + 1], Negated);
    }
    for (const GroundClauseList* k : {&p.constraints, &p.weakConstraints})
        for (std::uint32_t c = 0; c < k->size(); ++c) {
            note(k->lits, k->start[c], k->neg[c], Positive);
            note(k->lits, k->neg[c], k->start[c + 1], Negated);
        }

    // The second atoms, by aggregate atom (0: none).  A set with an element
    // true from the start is never empty: one atom serves both polarities.
    std::vector<std::uint32_t> negatedAtom(p.aggregateAtoms.size(), 0);
    std::vector<std::uint32_t> shared; // the atoms that get a second one
    for (std::uint32_t a = 0; a < p.atomCount; ++a) {
        if (!p.isAggregate(a))
            continue;
        const std::uint32_t i = static_cast<std::uint32_t>(p.aggregateOf[a]);
        const auto& F = p.functions[p.aggregateAtoms[i].function];
        const bool minOrMax = F.kind == ostrel::generator::AGG_MIN || F.kind == ostrel::generator::AGG_MAX;
        if (!minOrMax)
            continue;
        const bool mayBeEmpty =
            F.kind == ostrel::generator::AGG_MAX ? F.extraTrue == INT_MIN : F.extraTrue == F.noMinimum;
        if (occurs[i] == (Positive | Negated) && mayBeEmpty)
            shared.push_back(a);
        else
            p.aggregateAtoms[i].holdsWhenEmpty = occurs[i] == Negated;
    }
    if (shared.empty())
        return;
    for (std::uint32_t a : shared) {
        const std::uint32_t i = static_cast<std::uint32_t>(p.aggregateOf[a]);
        // (the ground-atom table gives the second atom its text)
        const std::uint32_t second = groundAtomTable.addUnlisted(a);
        if (second != p.atomCount)
            internal_error("aggregate polarity");
        ++p.atomCount;
        negatedAtom[i] = second;
        p.aggregateOf.push_back(static_cast<std::int32_t>(p.aggregateAtoms.size()));
        FlatProgram::AggregateAtom copy = p.aggregateAtoms[i];
        copy.holdsWhenEmpty = true;
        p.aggregateAtoms.push_back(copy);
    }
    auto rename = [&](std::vector<std::uint32_t>& lits, std::uint32_t from, std::uint32_t to) {
        for (std::uint32_t k = from; k < to; ++k)
            if (p.isAggregate(lits[k])) {
                const std::uint32_t i = static_cast<std::uint32_t>(p.aggregateOf[lits[k]]);
                if (i < negatedAtom.size() && negatedAtom[i] != 0)
                    lits[k] = negatedAtom[i];
            }
    };
    for (std::uint32_t r = 0; r < p.rules.size(); ++r)
        rename(p.rules.lits, p.rules.neg[r], p.rules.start[r + 1]);
    for (GroundClauseList* k : {&p.constraints, &p.weakConstraints})
        for (std::uint32_t c = 0; c < k->size(); ++c)
            rename(k->lits, k->neg[c], k->start[c + 1]);
}

} // namespace

bool convertGroundProgram(::GroundProgram& ground, FlatProgram& p)
{
    p = FlatProgram();
    p.atomCount = ground.groundAtomCount;
    p.rules = std::exchange(ground.groundRules, GroundRuleList());
    p.constraints = std::exchange(ground.groundConstraints, GroundClauseList());
    GroundWeakConstraintList weak = std::exchange(ground.groundWeakConstraints, GroundWeakConstraintList());
    p.weakWeight.reserve(weak.size());
    p.weakLevel.reserve(weak.size());
    for (std::uint32_t w = 0; w < weak.size(); ++w) {
        p.weakWeight.push_back(weak.weight[w].isInteger() ? static_cast<std::uint32_t>(weak.weight[w].getInteger())
                                                          : 0);
        p.weakLevel.push_back(weak.level[w].isInteger() ? static_cast<std::uint32_t>(weak.level[w].getInteger())
                                                        : 1);
    }
    p.weakConstraints = std::move(static_cast<GroundClauseList&>(weak));

    // The aggregates in the order their atoms first occur in a body: rule
    // by rule (positive literals, then negative ones), then the
    // constraints, then the weak constraints.
    Converter c(p);
    const GroundRuleList& rules = p.rules;
    for (std::uint32_t r = 0; r < rules.size(); ++r)
        if (!c.noteBody(rules.positive(r)) || !c.noteBody(rules.negative(r)))
            return false;
    for (const GroundClauseList* clauses : {&p.constraints, &p.weakConstraints})
        for (std::uint32_t k = 0; k < clauses->size(); ++k)
            if (!c.noteBody(clauses->positive(k)) || !c.noteBody(clauses->negative(k)))
                return false;
    splitAggregatesByPolarity(p);
    return true;
}
