// The generator's form of the grounder's ground program: the flat clauses
// taken over as they are (the generator drops their repetitions in place
// once it has built its dependency graph over them), the weights and levels
// of the weak constraints as plain integers, one function record per ground
// aggregate function with the bounds the grounder left, and the element
// values as plain integers.
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <unordered_map>
#include <utility>

#include "generator/ground_program.h"
#include "representation/aggregate.h"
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
        p.aggregateAtoms.push_back({f, lower, upper, !aggregate->lowerInclusive, !aggregate->upperInclusive});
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
                F.extraTrue = function->getMinTrue();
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

// A #min or #max atom that occurs only negated holds over an empty set, so
// that its negation fails there as a positive occurrence would.
void markAggregatesHoldingWhenEmpty(FlatProgram& p)
{
    if (p.aggregateAtoms.empty())
        return;
    std::vector<std::uint8_t> occurs(p.aggregateAtoms.size(), 0); // 1 positive, 2 negated
    auto note = [&](const std::vector<std::uint32_t>& lits, std::uint32_t from, std::uint32_t to,
                    std::uint8_t how) {
        for (std::uint32_t i = from; i < to; ++i)
            if (p.isAggregate(lits[i]))
                occurs[static_cast<std::uint32_t>(p.aggregateOf[lits[i]])] |= how;
    };
    for (std::uint32_t r = 0; r < p.rules.size(); ++r) {
        note(p.rules.lits, p.rules.pos[r], p.rules.neg[r], 1);
        note(p.rules.lits, p.rules.neg[r], p.rules.start[r + 1], 2);
    }
    for (const GroundClauseList* k : {&p.constraints, &p.weakConstraints})
        for (std::uint32_t c = 0; c < k->size(); ++c) {
            note(k->lits, k->start[c], k->neg[c], 1);
            note(k->lits, k->neg[c], k->start[c + 1], 2);
        }
    for (std::uint32_t i = 0; i < p.aggregateAtoms.size(); ++i) {
        const std::uint8_t kind = p.functions[p.aggregateAtoms[i].function].kind;
        p.aggregateAtoms[i].holdsWhenEmpty =
            occurs[i] == 2 && (kind == ostrel::generator::AGG_MIN || kind == ostrel::generator::AGG_MAX);
    }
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
    markAggregatesHoldingWhenEmpty(p);
    return true;
}
