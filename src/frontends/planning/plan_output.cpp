// Plan output.  An answer set of the translated program is a trajectory:
// the states at the times 0 .. n and the actions executed between them.
// Outside secure mode it prints as
//     STATE 0: at(home)
//     ACTIONS: go(shop)
//     STATE 1: at(shop)
//     PLAN: go(shop)
// (the time argument left out), in secure mode as the plan line alone, and
// only once per plan.  Action costs print behind the action ("go(shop):2")
// and the plan's total behind the plan line ("  COST: 2").
#include <iomanip>
#include <ostream>
#include <unordered_map>

#include "frontends/planning/planning.h"
#include "representation/gatom.h"

namespace ostrel::planning {

namespace {

using AtomList = std::vector<const ATOM*>;

// The time step of an atom: the integer value of its last argument, -1 when
// it has none.
int timeOf(const ATOM& atom)
{
    if (atom.isAggregate() || atom.getArity() == 0)
        return -1;
    const TERM last = atom.getArgument(atom.getArity() - 1);
    return last.isInteger() ? last.getInteger() : -1;
}

// An atom without its last argument (the time).
void writeWithoutTime(std::ostream& out, const ATOM& atom)
{
    out << atom.getPredicateName();
    const uint32_t shown = atom.getArity() == 0 ? 0 : atom.getArity() - 1;
    if (shown == 0)
        return;
    out << '(';
    for (uint32_t i = 0; i < shown; ++i)
        out << (i ? "," : "") << atom.getArgument(i);
    out << ')';
}

// The cost and level of every executed action that has a cost atom.  A
// cost atom repeats the action's arguments (time included) and adds the
// level (with cost levels) and the cost; when several cost atoms name one
// action, the last one counts.
using ActionCosts = std::unordered_map<const ATOM*, std::pair<int, int>>;

ActionCosts costsOfActions(const AtomList& costAtoms, bool levels)
{
    ActionCosts costs;
    const uint32_t extra = levels ? 2 : 1;
    for (const ATOM* cost : costAtoms) {
        std::string_view name = cost->getPredicateName();
        if (name.size() < 7 || cost->getArity() < extra)
            continue;
        auto [action, known] = predicateNames.find(name.substr(7));
        const uint32_t arity = cost->getArity() - extra;
        if (!known || predicateNames.getArity(action) != arity)
            continue;
        std::optional<uint32_t> executed =
            groundAtomTable.find(ATOM::ofPredicate(action, cost->getArguments().first(arity)));
        if (!executed)
            continue;
        auto integer = [&](uint32_t i) {
            return cost->getArgument(i).isInteger() ? cost->getArgument(i).getInteger() : 0;
        };
        costs[&groundAtomByIndex[*executed]] = {integer(cost->getArity() - 1),
                                                levels ? integer(cost->getArity() - 2) : 0};
    }
    return costs;
}

void writeWeight(std::ostream& out, uint32_t weight)
{
    out << weight / 1000;
    if (weight % 1000 != 0)
        out << '.' << std::setw(3) << std::setfill('0') << weight % 1000 << std::setfill(' ');
}

// The literals joined by ", ", each without its time; with costs, every
// action with a cost other than 0 gets ":" and its cost (with cost levels
// "<cost:level>").
void printActions(std::ostream& out, const AtomList& atoms, const ActionCosts* costs, bool costLevelsUsed)
{
    for (std::size_t i = 0; i < atoms.size(); ++i) {
        if (i)
            out << ", ";
        writeWithoutTime(out, *atoms[i]);
        if (!costs)
            continue;
        auto found = costs->find(atoms[i]);
        if (found == costs->end() || found->second.first == 0)
            continue;
        const auto [cost, level] = found->second;
        if (costLevelsUsed)
            out << ":<" << cost << ':' << level << '>';
        else
            out << ':' << cost;
    }
}

} // namespace

bool PlanningSession::printPlan(const AtomsByPredicate* facts, const GINTERPRET* interpretation,
                                const PlanSearch* search, bool printedBefore, bool withCost)
{
    const bool secureMode = settings.secure();
    if (secureMode && !printedSecurePlans.insert(planKey(interpretation, ground)).second)
        return false;

    const int length = settings.planLength;
    std::vector<AtomList> fluents(static_cast<std::size_t>(length) + 1);
    std::vector<AtomList> actions(static_cast<std::size_t>(length));
    AtomList costs;
    auto inRange = [](int step, std::size_t size) {
        return step >= 0 && static_cast<std::size_t>(step) < size;
    };

    if (!secureMode && facts) {
        // The facts among the fluents, name by name, f before -f.
        for (uint32_t f : problem.fluentNames.indicesInNameOrder()) {
            const std::string name = problem.fluentNames.getName(f);
            for (const std::string& predicate : {name, "-" + name}) {
                auto [index, known] = predicateNames.find(predicate);
                if (!known)
                    continue;
                for (const ATOM& atom : (*facts)[index])
                    if (inRange(timeOf(atom), fluents.size()))
                        fluents[timeOf(atom)].push_back(&atom);
            }
        }
    }
    if (interpretation) {
        const uint32_t n = static_cast<uint32_t>(ground.actionAtoms.size());
        for (uint32_t a = 0; a < n; ++a) {
            if (!interpretation->isTrue(a))
                continue;
            const ATOM& atom = groundAtomByIndex[a];
            const int step = timeOf(atom);
            if (ground.actionAtoms[a]) {
                if (inRange(step, actions.size()))
                    actions[step].push_back(&atom);
            } else if (problem.costsUsed && ground.costAtoms[a]) {
                costs.push_back(&atom);
            } else if (!secureMode && ground.fluentAtoms[a] && inRange(step, fluents.size())) {
                fluents[step].push_back(&atom);
            }
        }
    }
    const ActionCosts actionCosts = costsOfActions(costs, problem.costLevelsUsed);
    const ActionCosts* costList = problem.costsUsed ? &actionCosts : nullptr;
    auto writeActions = [&](const AtomList& step) {
        if (step.empty())
            out << "(no action)";
        else
            printActions(out, step, costList, problem.costLevelsUsed);
    };

    if (!settings.silent && printedBefore)
        out << '\n';
    if (!secureMode)
        for (int i = 0; i <= length; ++i) {
            out << "STATE " << i << ": ";
            printActions(out, fluents[i], nullptr, false);
            out << '\n';
            if (i < length) {
                out << "ACTIONS: ";
                writeActions(actions[i]);
                out << '\n';
            }
        }

    if (interpretation && search && settings.FPsoundcheck >= 0 &&
        isPlanSecure(*interpretation, settings.FPsoundcheck, *search))
        out << "PLAN (secure): ";
    else if (interpretation && search && settings.FPcompletecheck >= 0 &&
             isPlanSecure(*interpretation, settings.FPcompletecheck, *search))
        out << "PLAN (security unknown): ";
    else
        out << "PLAN: ";
    for (int i = 0; i < length; ++i) {
        if (i)
            out << "; ";
        writeActions(actions[i]);
    }

    if (withCost) {
        out << "  COST: ";
        const COST cost = interpretation ? interpretation->currentCost : COST();
        if (problem.costLevelsUsed) {
            out << '<';
            cost.forEachLevel([this](uint32_t level, uint64_t weight) {
                if (level > 1)
                    out << ',';
                out << '[';
                writeWeight(out, uint32_t(weight));
                out << ':' << level << ']';
            });
            out << '>';
        } else if (cost.levelCount() == 0) {
            out << '0';
        } else {
            writeWeight(out, cost.atLevel(1));
        }
    }
    out << '\n';
    return true;
}

} // namespace ostrel::planning
