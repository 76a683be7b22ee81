// Printers; see text.h.
#include "representation/text.h"

#include <algorithm>
#include <climits>
#include <optional>
#include <vector>

namespace {

// The printers below take the prefix of variables, '_' for the plain
// operator<< forms.

void printArguments(std::ostream& out, std::span<const TERM> arguments, char prefix)
{
    out << '(';
    for (size_t i = 0; i < arguments.size(); ++i) {
        if (i > 0)
            out << ',';
        arguments[i].printTo(out, prefix);
    }
    out << ')';
}

// A guard prints only as a variable or an integer.
void printGuard(std::ostream& out, TERM guard, char prefix)
{
    if (guard.isVariable() || guard.isInteger())
        guard.printTo(out, prefix);
}

void printAtom(std::ostream& out, const ATOM& atom, char prefix);

// The keyword and the set of an aggregate: its ground set where it has one,
// else its variables and the atom of its conjunction.
void printAggregateFunction(std::ostream& out, const AGGREGATEFUNCTION& function, char prefix)
{
    out << function.getKeyword();
    const AGGREGATESET* set = function.getGroundSet();
    out << '{';
    if (set && !set->empty()) {
        bool first = true;
        for (const auto& [term, atom] : *set) {
            if (!first)
                out << ',';
            first = false;
            out << '<';
            term.printTo(out, prefix);
            out << ':';
            printAtom(out, atom.getAtom(), prefix);
            out << '>';
        }
    } else {
        for (size_t i = 0; i < function.variables.size(); ++i) {
            if (i > 0)
                out << ',';
            function.variables[i].printTo(out, prefix);
        }
        out << " : ";
        if (!function.conjunction.empty())
            printAtom(out, function.conjunction[0].getAtom(), prefix);
    }
    out << '}';
}

void printAggregate(std::ostream& out, const AGGREGATEATOM& aggregate, char prefix)
{
    printGuard(out, aggregate.lowerGuard, prefix);
    out << (aggregate.lowerInclusive ? " <= " : " < ");
    if (const AGGREGATEFUNCTION* function = aggregate.getFunction())
        printAggregateFunction(out, *function, prefix);
    out << (aggregate.upperInclusive ? " <= " : " < ");
    printGuard(out, aggregate.upperGuard, prefix);
}

void printAtom(std::ostream& out, const ATOM& atom, char prefix)
{
    if (atom.isAggregate()) {
        if (const AGGREGATEATOM* aggregate = atom.getAggregate())
            printAggregate(out, *aggregate, prefix);
        return;
    }
    out << atom.getPredicateName();
    if (atom.hasArguments())
        printArguments(out, atom.getArguments(), prefix);
}

void printLiteral(std::ostream& out, const TLITERAL<ATOM>& literal, char prefix)
{
    if (literal.isNegative())
        out << "not ";
    printAtom(out, literal.getAtom(), prefix);
}

void printLiteral(std::ostream& out, const TLITERAL<GATOM>& literal, char)
{
    if (literal.isNegative())
        out << "not ";
    out << literal.getAtom();
}

// Weight and level of a weak constraint: a variable as such, an integer
// weight as its whole part (stored value / 1000), an integer level as itself.
void printWeightAndLevel(std::ostream& out, TERM weight, TERM level, char prefix)
{
    out << '[';
    if (weight.isInteger())
        out << uint32_t(weight.getInteger()) / 1000;
    else
        weight.printTo(out, prefix);
    out << ':';
    level.printTo(out, prefix);
    out << ']';
}

template <class L>
void printBody(std::ostream& out, const TCONJUNCTION<L>& body, char prefix)
{
    bool first = true;
    for (const L& literal : body) {
        if (!first)
            out << ", ";
        first = false;
        printLiteral(out, literal, prefix);
    }
}

template <class A, class L>
void printRule(std::ostream& out, const TRULE<A, L>& rule, char prefix)
{
    if (rule.head) {
        bool first = true;
        for (const A& atom : *rule.head) {
            if (!first)
                out << " v ";
            first = false;
            if constexpr (std::is_same_v<A, GATOM>)
                out << atom;
            else
                printAtom(out, atom, prefix);
        }
    }
    if (rule.body) {
        out << " :- ";
        printBody(out, *rule.body, prefix);
    }
    out << '.';
}

template <class L>
void printConstraint(std::ostream& out, const TCONSTRAINT<L>& constraint, char prefix)
{
    out << ":- ";
    printBody(out, constraint.getBody(), prefix);
    out << '.';
}

template <class L>
void printWeakConstraint(std::ostream& out, const TWEAKCONSTRAINT<L>& constraint, char prefix)
{
    out << ":~ ";
    printBody(out, constraint.getBody(), prefix);
    out << ". ";
    printWeightAndLevel(out, constraint.weight, constraint.level, prefix);
}

template <class T, class Print>
void printSeparated(std::ostream& out, const std::vector<T>& list, const char* separator, Print print)
{
    for (size_t i = 0; i < list.size(); ++i) {
        if (i > 0)
            out << separator;
        print(list[i]);
    }
}

} // namespace

std::ostream& operator<<(std::ostream& out, const ATOM& atom)
{
    printAtom(out, atom, '_');
    return out;
}

std::ostream& ATOM::printWithoutObjectID(std::ostream& out) const
{
    out << getPredicateName();
    if (!hasArguments())
        return out;
    std::span<const TERM> arguments = getArguments();
    if (occursComplementary()) {
        if (arguments.size() > 1)
            printArguments(out, arguments.subspan(1), '_');
    } else {
        printArguments(out, arguments, '_');
    }
    return out;
}

std::ostream& operator<<(std::ostream& out, GATOM atom)
{
    return out << atom.getAtom();
}

std::ostream& printGroundAtom(std::ostream& out, GATOM atom, const OutputSettings& settings)
{
    if (settings.satlike && !atom.isAggregate())
        return out << atom.getIndex();
    return out << atom.getAtom();
}

std::ostream& operator<<(std::ostream& out, const TLITERAL<ATOM>& literal)
{
    printLiteral(out, literal, '_');
    return out;
}

std::ostream& operator<<(std::ostream& out, const TLITERAL<GATOM>& literal)
{
    printLiteral(out, literal, '_');
    return out;
}

std::ostream& operator<<(std::ostream& out, const TCONJUNCTION<TLITERAL<ATOM>>& body)
{
    printBody(out, body, '_');
    return out;
}

std::ostream& operator<<(std::ostream& out, const TCONJUNCTION<TLITERAL<GATOM>>& body)
{
    printBody(out, body, '_');
    return out;
}

std::ostream& operator<<(std::ostream& out, const TRULE<ATOM, TLITERAL<ATOM>>& rule)
{
    printRule(out, rule, '_');
    return out;
}

std::ostream& operator<<(std::ostream& out, const TRULE<GATOM, TLITERAL<GATOM>>& rule)
{
    printRule(out, rule, '_');
    return out;
}

std::ostream& operator<<(std::ostream& out, const TCONSTRAINT<TLITERAL<ATOM>>& constraint)
{
    printConstraint(out, constraint, '_');
    return out;
}

std::ostream& operator<<(std::ostream& out, const TCONSTRAINT<TLITERAL<GATOM>>& constraint)
{
    printConstraint(out, constraint, '_');
    return out;
}

std::ostream& operator<<(std::ostream& out, const TWEAKCONSTRAINT<TLITERAL<ATOM>>& constraint)
{
    printWeakConstraint(out, constraint, '_');
    return out;
}

std::ostream& operator<<(std::ostream& out, const TWEAKCONSTRAINT<TLITERAL<GATOM>>& constraint)
{
    printWeakConstraint(out, constraint, '_');
    return out;
}

void print_list(std::ostream& out, const std::vector<TWEAKCONSTRAINT<TLITERAL<ATOM>>>& list,
                const char* separator)
{
    printSeparated(out, list, separator, [&](const WEAKCONSTRAINT& w) { printWeakConstraint(out, w, '_'); });
}

void print_list(std::ostream& out, const std::vector<TWEAKCONSTRAINT<TLITERAL<GATOM>>>& list,
                const char* separator)
{
    printSeparated(out, list, separator, [&](const GWEAKCONSTRAINT& w) { printWeakConstraint(out, w, '_'); });
}

void print_list(std::ostream& out, const RULES& rules, const char* separator, const OutputSettings& settings)
{
    printSeparated(out, rules, separator, [&](const RULE& r) { printRule(out, r, settings.variablePrefix); });
}

void print_list(std::ostream& out, const CONSTRAINTS& constraints, const char* separator,
                const OutputSettings& settings)
{
    printSeparated(out, constraints, separator,
                   [&](const CONSTRAINT& c) { printConstraint(out, c, settings.variablePrefix); });
}

void print_list(std::ostream& out, const WEAKCONSTRAINTS& weakConstraints, const char* separator,
                const OutputSettings& settings)
{
    printSeparated(out, weakConstraints, separator,
                   [&](const WEAKCONSTRAINT& w) { printWeakConstraint(out, w, settings.variablePrefix); });
}

void print_list(std::ostream& out, const TLITERAL<GATOM>* first, const TLITERAL<GATOM>* last,
                const char* separator)
{
    for (const TLITERAL<GATOM>* it = first; it != last; ++it) {
        if (it != first)
            out << separator;
        out << *it;
    }
}

namespace {
// A ground aggregate literal as the search solves it, in a form that means
// what the program means: read with each set <value:atom>,... standing for
// its elements, the listing has the program's answer sets.  The grounder
// folds the elements that are already true into the function and keeps only
// the open ones in the set, so the literal prints over (some of) the open
// elements:
//
// - #count and #sum: what the true elements add is taken out of both
//   guards, the lower one clamped at 0.  For  a(5). a(2) v na(2).
//   a(8) v na(8). h :- #count{V : a(V)} = 2.  the rule prints as
//   h :- 1 <= #count{<2:a(2)>,<8:a(8)>} <= 1.
// - #times: both guards divided by the product of the true values, the
//   lower one rounded up and the upper one down (values are never negative,
//   and a true 0 settles the literal at grounding).
// - #min and #max without a true element: the guards as they are; where no
//   open element holds, the aggregate has no value, in the listing as in the
//   program.
// - #max with a true element inside the guards: it holds exactly while no
//   open element above the upper guard holds, a #count of those equal to 0
//   (a #max over them would have no value when none holds):
//   k :- #max{V : a(V)} <= 7.  beside a(5) prints as
//   k :- 0 <= #count{<8:a(8)>} <= 0.
// - #max whose true elements lie below the guards: it holds exactly while
//   an open element inside the guards holds and none above them, a #sum
//   that weighs the elements inside by 1 and those above by one more than
//   the number inside, with the guards 1 and the number inside (a #count of
//   the elements inside, at least 1, when none lies above).
// - #min: the mirror of #max, below the lower guard for above the upper.
// The negation of a literal stays in front of the printed aggregate, which
// has a value wherever the original one does.  An upper guard that was not
// written is not printed.
struct ResidualAggregate {
    const char* keyword = "";
    int64_t lower = 0;
    std::optional<int64_t> upper; // none: no upper guard
    // The printed elements, each with the weight printed in place of its
    // value unless ownValues.
    std::vector<std::pair<const AGGREGATESET::value_type*, int64_t>> elements;
    bool ownValues = true;
};

// Where the true extreme of a #min or #max lies against its guards.
enum class TrueExtreme {
    Inside, // the literal holds while no open element passes the guards
    Short,  // below a #max's lower guard, above a #min's upper one
    Past    // past the guards: the literal never holds
};

// #min and #max with a true element.  inside tells the open values within
// the guards, past those beyond them on the side away from a short extreme
// (above a #max's upper guard, below a #min's lower one).
template <class Inside, class Past>
void extremeWithTrueElement(const AGGREGATESET& set, TrueExtreme extreme, Inside inside, Past past,
                            ResidualAggregate& form)
{
    std::vector<const AGGREGATESET::value_type*> within, beyond;
    for (const auto& element : set) {
        const int64_t value = element.first.getInteger();
        if (past(value))
            beyond.push_back(&element);
        else if (inside(value))
            within.push_back(&element);
    }
    form.keyword = aggregateKeyword(AGGREGATE_COUNT);
    form.lower = 0;
    form.upper = std::nullopt;
    auto take = [&](const std::vector<const AGGREGATESET::value_type*>& elements) {
        for (const auto* element : elements)
            form.elements.push_back({element, 0});
    };
    auto takeAll = [&] {
        for (const auto& element : set)
            form.elements.push_back({&element, 0});
    };
    if (extreme == TrueExtreme::Inside) {
        // 0 open elements past the guards; with none there, always true.
        if (beyond.empty()) {
            takeAll();
            return;
        }
        form.upper = 0;
        take(beyond);
        return;
    }
    form.lower = 1;
    if (extreme == TrueExtreme::Past || within.empty()) {
        // No open element can bring the value into the guards: never true.
        form.upper = 0;
        takeAll();
        return;
    }
    if (beyond.empty()) {
        take(within);
        return;
    }
    const int64_t weightBeyond = int64_t(within.size()) + 1;
    form.keyword = aggregateKeyword(AGGREGATE_SUM);
    form.ownValues = false;
    form.upper = int64_t(within.size());
    for (const auto& element : set) {
        const int64_t value = element.first.getInteger();
        if (past(value))
            form.elements.push_back({&element, weightBeyond});
        else if (inside(value))
            form.elements.push_back({&element, 1});
    }
}

// False where the atom has no ground set or a guard is no integer: it then
// prints as it stands.
bool residualAggregate(const AGGREGATEATOM& aggregate, ResidualAggregate& form)
{
    const AGGREGATEFUNCTION* function = aggregate.getFunction();
    const AGGREGATESET* set = function ? function->getGroundSet() : nullptr;
    if (!set || set->empty() || !aggregate.lowerGuard.isInteger() || !aggregate.upperGuard.isInteger())
        return false;
    const int64_t L = int64_t(aggregate.lowerGuard.getInteger()) + (aggregate.lowerInclusive ? 0 : 1);
    const bool bounded = aggregate.hasUpperGuard();
    const int64_t U = int64_t(aggregate.upperGuard.getInteger()) - (aggregate.upperInclusive ? 0 : 1);
    form.keyword = function->getKeyword();
    form.lower = L;
    if (bounded)
        form.upper = U;
    auto allElements = [&] {
        for (const auto& element : *set)
            form.elements.push_back({&element, 0});
    };
    switch (function->kind) {
    case AGGREGATE_COUNT:
    case AGGREGATE_SUM: {
        const int64_t done = function->lowerBound; // the count or the sum of the true elements
        form.lower = std::max<int64_t>(0, L - done);
        if (bounded)
            form.upper = U - done;
        allElements();
        return true;
    }
    case AGGREGATE_TIMES: {
        const int64_t done = static_cast<const TIMESFUNCTION*>(function)->product;
        if (done <= 0)
            return false; // a true 0 decides the literal at grounding
        form.lower = L <= 0 ? 0 : (L + done - 1) / done;
        if (bounded)
            form.upper = U < 0 ? -1 : U / done;
        allElements();
        return true;
    }
    case AGGREGATE_MAX:
    case AGGREGATE_MIN: {
        if (function->mayBecomeEmpty()) {
            allElements();
            return true;
        }
        const bool isMax = function->kind == AGGREGATE_MAX;
        auto inside = [&](int64_t v) { return L <= v && (!bounded || v <= U); };
        auto past = [&](int64_t v) { return isMax ? bounded && v > U : v < L; };
        const int64_t value = isMax ? function->getMaxTrue() : function->getMinTrue();
        const TrueExtreme extreme = inside(value)                       ? TrueExtreme::Inside
                                    : (isMax ? value < L : bounded && value > U) ? TrueExtreme::Short
                                                                                 : TrueExtreme::Past;
        extremeWithTrueElement(*set, extreme, inside, past, form);
        return true;
    }
    default:
        return false;
    }
}

void printResidualAggregate(std::ostream& out, const ResidualAggregate& form)
{
    out << form.lower << " <= " << form.keyword << '{';
    bool first = true;
    for (const auto& [element, weight] : form.elements) {
        if (!first)
            out << ',';
        first = false;
        out << '<';
        if (form.ownValues)
            element->first.printTo(out, '_');
        else
            out << weight;
        out << ':';
        printAtom(out, element->second.getAtom(), '_');
        out << '>';
    }
    out << '}';
    if (form.upper)
        out << " <= " << *form.upper;
}

void printGroundLiteral(std::ostream& out, uint32_t a, bool negated, const OutputSettings& settings)
{
    const GATOM atom(a);
    if (negated)
        out << "not ";
    if (atom.isAggregate())
        if (const AGGREGATEATOM* aggregate = atom.getAtom().getAggregate()) {
            ResidualAggregate form;
            if (residualAggregate(*aggregate, form)) {
                printResidualAggregate(out, form);
                return;
            }
        }
    printGroundAtom(out, atom, settings);
}

// The literals of a flat ground body, joined by ", ".
void printFlatBody(std::ostream& out, std::span<const uint32_t> positive, std::span<const uint32_t> negative,
                   const OutputSettings& settings)
{
    bool first = true;
    for (uint32_t a : positive) {
        if (!first)
            out << ", ";
        first = false;
        printGroundLiteral(out, a, false, settings);
    }
    for (uint32_t a : negative) {
        if (!first)
            out << ", ";
        first = false;
        printGroundLiteral(out, a, true, settings);
    }
}
} // namespace

void print_list(std::ostream& out, const GroundRuleList& rules, const char* separator,
                const OutputSettings& settings)
{
    for (uint32_t r = 0; r < rules.size(); ++r) {
        if (r > 0)
            out << separator;
        bool first = true;
        for (uint32_t a : rules.head(r)) {
            if (!first)
                out << " v ";
            first = false;
            printGroundAtom(out, GATOM(a), settings);
        }
        if (rules.withBody[r]) {
            out << " :- ";
            printFlatBody(out, rules.positive(r), rules.negative(r), settings);
        }
        out << '.';
    }
}

void print_list(std::ostream& out, const GroundClauseList& constraints, const char* separator,
                const OutputSettings& settings)
{
    for (uint32_t c = 0; c < constraints.size(); ++c) {
        if (c > 0)
            out << separator;
        out << ":- ";
        printFlatBody(out, constraints.positive(c), constraints.negative(c), settings);
        out << '.';
    }
}

void print_list(std::ostream& out, const GroundWeakConstraintList& weakConstraints, const char* separator,
                const OutputSettings& settings)
{
    for (uint32_t w = 0; w < weakConstraints.size(); ++w) {
        if (w > 0)
            out << separator;
        out << ":~ ";
        printFlatBody(out, weakConstraints.positive(w), weakConstraints.negative(w), settings);
        out << ". ";
        printWeightAndLevel(out, weakConstraints.weight[w], weakConstraints.level[w], '_');
    }
}

namespace {
// Writes the atoms of a per-predicate split (VATOMSET or AtomsByPredicate)
// fit for output; see VATOMSET::printCensored.
template <class PerPredicate>
bool printAtomsCensored(std::ostream& out, const PerPredicate& sets, bool printedBefore,
                        const OutputSettings& settings)
{
    const auto& filterPredicates = settings.filterPredicates;
    const auto& pfilterPredicates = settings.pfilterPredicates;
    const bool filtering = !filterPredicates.empty() || !pfilterPredicates.empty();
    uint32_t predicate = 0;
    for (auto set = sets.begin(); set != sets.end(); ++set, ++predicate) {
        if (set->empty() || predicateNames.isInternal(predicate))
            continue;
        if (filtering) {
            std::string_view name = predicateNames.getNameView(predicate);
            bool negated = name.starts_with('-');
            std::string_view positive = negated ? name.substr(1) : name;
            bool shown =
                filterPredicates.count(positive) != 0 || (!negated && pfilterPredicates.count(name) != 0);
            if (!shown)
                continue;
        }
        for (const ATOM& atom : *set) {
            if (printedBefore)
                out << ", ";
            if (settings.objectsUsed)
                atom.printWithoutObjectID(out);
            else
                out << atom;
            printedBefore = true;
        }
    }
    return printedBefore;
}
} // namespace

bool VATOMSET::printCensored(std::ostream& out, bool printedBefore, const OutputSettings& settings) const
{
    return printAtomsCensored(out, *this, printedBefore, settings);
}

bool AtomsByPredicate::printCensored(std::ostream& out, bool printedBefore,
                                     const OutputSettings& settings) const
{
    return printAtomsCensored(out, *this, printedBefore, settings);
}
