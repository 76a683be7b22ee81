// Printers; see text.h.
#include "representation/text.h"

bool satlike = false;
bool objectsUsed = false;
std::set<std::string, std::less<>> filterPredicates;
std::set<std::string, std::less<>> pfilterPredicates;

namespace {

void printArguments(std::ostream& out, std::span<const TERM> arguments)
{
    out << '(';
    for (size_t i = 0; i < arguments.size(); ++i) {
        if (i > 0)
            out << ',';
        arguments[i].printTo(out);
    }
    out << ')';
}

// A guard prints only as a variable or an integer.
void printGuard(std::ostream& out, TERM guard)
{
    if (guard.isVariable() || guard.isInteger())
        guard.printTo(out);
}

void printAggregate(std::ostream& out, const AGGREGATEATOM& aggregate)
{
    const AGGREGATEFUNCTION* function = aggregate.getFunction();
    printGuard(out, aggregate.lowerGuard);
    out << (aggregate.lowerInclusive ? " <= " : " < ");
    if (function) {
        out << function->getKeyword();
        const AGGREGATESET* set = function->getGroundSet();
        out << '{';
        if (set && !set->empty()) {
            bool first = true;
            for (const auto& [term, atom] : *set) {
                if (!first)
                    out << ',';
                first = false;
                out << '<';
                term.printTo(out);
                out << ':' << atom.getAtom() << '>';
            }
        } else {
            for (size_t i = 0; i < function->variables.size(); ++i) {
                if (i > 0)
                    out << ',';
                function->variables[i].printTo(out);
            }
            out << " : ";
            if (!function->conjunction.empty())
                out << function->conjunction[0].getAtom();
        }
        out << '}';
    }
    out << (aggregate.upperInclusive ? " <= " : " < ");
    printGuard(out, aggregate.upperGuard);
}

// Weight and level of a weak constraint: a variable as such, an integer
// weight as its whole part (stored value / 1000), an integer level as itself.
void printWeightAndLevel(std::ostream& out, TERM weight, TERM level)
{
    out << '[';
    if (weight.isInteger())
        out << uint32_t(weight.getInteger()) / 1000;
    else
        weight.printTo(out);
    out << ':';
    level.printTo(out);
    out << ']';
}

template <class L>
void printBody(std::ostream& out, const TCONJUNCTION<L>& body)
{
    bool first = true;
    for (const L& literal : body) {
        if (!first)
            out << ", ";
        first = false;
        out << literal;
    }
}

template <class A, class L>
void printRule(std::ostream& out, const TRULE<A, L>& rule)
{
    if (rule.head) {
        bool first = true;
        for (const A& atom : *rule.head) {
            if (!first)
                out << " v ";
            first = false;
            if constexpr (std::is_same_v<A, GATOM>)
                printGroundAtom(out, atom);
            else
                out << atom;
        }
    }
    if (rule.body) {
        out << " :- ";
        printBody(out, *rule.body);
    }
    out << '.';
}

template <class L>
void printWeakConstraint(std::ostream& out, const TWEAKCONSTRAINT<L>& constraint)
{
    out << ":~ ";
    printBody(out, constraint.getBody());
    out << ". ";
    printWeightAndLevel(out, constraint.weight, constraint.level);
}

template <class W>
void printWeakList(std::ostream& out, const std::vector<W>& list, const char* separator)
{
    for (size_t i = 0; i < list.size(); ++i) {
        if (i > 0)
            out << separator;
        printWeakConstraint(out, list[i]);
    }
}

} // namespace

std::ostream& operator<<(std::ostream& out, const ATOM& atom)
{
    if (atom.isAggregate()) {
        if (const AGGREGATEATOM* aggregate = atom.getAggregate())
            printAggregate(out, *aggregate);
        return out;
    }
    out << atom.getPredicateName();
    if (atom.hasArguments())
        printArguments(out, atom.getArguments());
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
            printArguments(out, arguments.subspan(1));
    } else {
        printArguments(out, arguments);
    }
    return out;
}

std::ostream& operator<<(std::ostream& out, GATOM atom)
{
    return out << atom.getAtom();
}

std::ostream& printGroundAtom(std::ostream& out, GATOM atom)
{
    if (satlike && !atom.isAggregate())
        return out << atom.getIndex();
    return out << atom.getAtom();
}

std::ostream& operator<<(std::ostream& out, const TLITERAL<ATOM>& literal)
{
    if (literal.isNegative())
        out << "not ";
    return out << literal.getAtom();
}

std::ostream& operator<<(std::ostream& out, const TLITERAL<GATOM>& literal)
{
    if (literal.isNegative())
        out << "not ";
    return printGroundAtom(out, literal.getAtom());
}

std::ostream& operator<<(std::ostream& out, const TCONJUNCTION<TLITERAL<ATOM>>& body)
{
    printBody(out, body);
    return out;
}

std::ostream& operator<<(std::ostream& out, const TCONJUNCTION<TLITERAL<GATOM>>& body)
{
    printBody(out, body);
    return out;
}

std::ostream& operator<<(std::ostream& out, const TRULE<ATOM, TLITERAL<ATOM>>& rule)
{
    printRule(out, rule);
    return out;
}

std::ostream& operator<<(std::ostream& out, const TRULE<GATOM, TLITERAL<GATOM>>& rule)
{
    printRule(out, rule);
    return out;
}

std::ostream& operator<<(std::ostream& out, const TCONSTRAINT<TLITERAL<ATOM>>& constraint)
{
    out << ":- ";
    printBody(out, constraint.getBody());
    return out << '.';
}

std::ostream& operator<<(std::ostream& out, const TCONSTRAINT<TLITERAL<GATOM>>& constraint)
{
    out << ":- ";
    printBody(out, constraint.getBody());
    return out << '.';
}

std::ostream& operator<<(std::ostream& out, const TWEAKCONSTRAINT<TLITERAL<ATOM>>& constraint)
{
    printWeakConstraint(out, constraint);
    return out;
}

std::ostream& operator<<(std::ostream& out, const TWEAKCONSTRAINT<TLITERAL<GATOM>>& constraint)
{
    printWeakConstraint(out, constraint);
    return out;
}

void print_list(std::ostream& out, const std::vector<TWEAKCONSTRAINT<TLITERAL<ATOM>>>& list,
                const char* separator)
{
    printWeakList(out, list, separator);
}

void print_list(std::ostream& out, const std::vector<TWEAKCONSTRAINT<TLITERAL<GATOM>>>& list,
                const char* separator)
{
    printWeakList(out, list, separator);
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
// The literals of a flat ground body, joined by ", ".
void printFlatBody(std::ostream& out, std::span<const uint32_t> positive, std::span<const uint32_t> negative)
{
    bool first = true;
    for (uint32_t a : positive) {
        if (!first)
            out << ", ";
        first = false;
        printGroundAtom(out, GATOM(a));
    }
    for (uint32_t a : negative) {
        if (!first)
            out << ", ";
        first = false;
        out << "not ";
        printGroundAtom(out, GATOM(a));
    }
}
} // namespace

void print_list(std::ostream& out, const GroundRuleList& rules, const char* separator)
{
    for (uint32_t r = 0; r < rules.size(); ++r) {
        if (r > 0)
            out << separator;
        bool first = true;
        for (uint32_t a : rules.head(r)) {
            if (!first)
                out << " v ";
            first = false;
            printGroundAtom(out, GATOM(a));
        }
        if (rules.withBody[r]) {
            out << " :- ";
            printFlatBody(out, rules.positive(r), rules.negative(r));
        }
        out << '.';
    }
}

void print_list(std::ostream& out, const GroundClauseList& constraints, const char* separator)
{
    for (uint32_t c = 0; c < constraints.size(); ++c) {
        if (c > 0)
            out << separator;
        out << ":- ";
        printFlatBody(out, constraints.positive(c), constraints.negative(c));
        out << '.';
    }
}

void print_list(std::ostream& out, const GroundWeakConstraintList& weakConstraints, const char* separator)
{
    for (uint32_t w = 0; w < weakConstraints.size(); ++w) {
        if (w > 0)
            out << separator;
        out << ":~ ";
        printFlatBody(out, weakConstraints.positive(w), weakConstraints.negative(w));
        out << ". ";
        printWeightAndLevel(out, weakConstraints.weight[w], weakConstraints.level[w]);
    }
}

namespace {
// Writes the atoms of a per-predicate split (VATOMSET or AtomsByPredicate)
// fit for output; see VATOMSET::printCensored.
template <class PerPredicate>
bool printAtomsCensored(std::ostream& out, const PerPredicate& sets, bool printedBefore)
{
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
            if (objectsUsed)
                atom.printWithoutObjectID(out);
            else
                out << atom;
            printedBefore = true;
        }
    }
    return printedBefore;
}
} // namespace

bool VATOMSET::printCensored(std::ostream& out, bool printedBefore) const
{
    return printAtomsCensored(out, *this, printedBefore);
}

bool AtomsByPredicate::printCensored(std::ostream& out, bool printedBefore) const
{
    return printAtomsCensored(out, *this, printedBefore);
}
