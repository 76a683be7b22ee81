// The post-grounding split of a planning program.
//
// The secure check (secure_check.cpp) solves the ground program once more
// with the plan's actions fixed.  That is only sound when the rules of each
// step, which decide the state at time s + 1 from the state at time s, have
// one stratification whatever the state at time s is.  Rules whose bodies
// need opposite values of a fluent of time s never apply together, so the
// test asks that every set of pairwise compatible rules of a step be
// stratified.  With inertia for both signs of f,
//     f(1) :- f(0), not -f(1).        -f(1) :- -f(0), not f(1).
// the two rules form a cycle through negation, but they need f(0) and -f(0),
// so they never apply together: the step is "mux-stratified".
//
// Rule i of a step is linked to every later rule j whose body clashes with
// its own on a fluent of time s: "f" against "not f", or "f" against "-f".
// The search branches on every linked rule (left out, or taken with its
// links excluded) and tests the stratification of each resulting set; it is
// exponential in the number of linked rules, and runs only when the whole
// step is not stratified anyway.
#include "frontends/planning/ground_split.h"

#include <iostream>
#include <string_view>
#include <unordered_map>

#include "representation/gatom.h"
#include "representation/ground_clauses.h"
#include "rewriting/ground_graph.h"

namespace ostrel::planning {

int timeStep(uint32_t atom)
{
    const ATOM& a = groundAtomByIndex[atom];
    if (a.isAggregate() || a.getArity() == 0)
        return -1;
    const TERM last = a.getArgument(a.getArity() - 1);
    return last.isInteger() ? last.getInteger() : -1;
}

namespace {

enum class AtomKind : unsigned char { Other, Fluent, Action, Cost };

// The kind of every predicate, looked up once per predicate.
std::vector<AtomKind> predicateKinds(const PlanningProblem& problem)
{
    std::vector<AtomKind> kinds(predicateNames.size(), AtomKind::Other);
    for (uint32_t p = 0; p < predicateNames.size(); ++p) {
        std::string_view name = predicateNames.getNameView(p);
        std::string_view unsigned_ = name.starts_with('-') ? name.substr(1) : name;
        if (problem.isFluent(unsigned_))
            kinds[p] = AtomKind::Fluent;
        else if (problem.isAction(name))
            kinds[p] = AtomKind::Action;
        else if (problem.costsUsed && name.starts_with("$costs_"))
            kinds[p] = AtomKind::Cost;
    }
    return kinds;
}

// Whether no component of the ground graph with negations and head pairs as
// links holds a rule's "not" literal together with its head atom.
bool stratified(const GRULES& rules)
{
    if (rules.empty())
        return true;
    const GroundGraph graph(flatRules(rules), {.negationAndDisjunction = true});
    for (uint32_t c = 0; c < graph.componentCount(); ++c)
        if (graph.negativeEdgeInside(c))
            return false;
    return true;
}

// The strongly negated twin of a ground atom (p(..) for -p(..) and the other
// way round), when it is a ground atom.
std::optional<uint32_t> twinOf(uint32_t atom)
{
    const ATOM& a = groundAtomByIndex[atom];
    std::string_view name = a.getPredicateName();
    const std::string twin = name.starts_with('-') ? std::string(name.substr(1)) : "-" + std::string(name);
    auto [predicate, known] = predicateNames.find(twin);
    if (!known || predicateNames.getArity(predicate) != a.getArity())
        return std::nullopt;
    return groundAtomTable.find(ATOM::ofPredicate(predicate, a.getArguments()));
}

// The links of the rules of step s.  Rule i is linked to a later rule j once
// per literal of i on a fluent of time s that clashes with j: a positive
// literal with "not" of its atom or with its twin, a negative literal with
// its atom.  Occurrence lists per atom keep this linear in the size of the
// step, plus the links themselves.
std::vector<std::vector<uint64_t>> stepLinks(const GRULES& rules, int s, const GroundPlanning& ground)
{
    std::unordered_map<uint32_t, std::vector<uint64_t>> positiveIn, negativeIn;
    for (uint64_t j = 0; j < rules.size(); ++j)
        for (const GLITERAL& literal : *rules[j].getBody()) {
            auto& lists = literal.isNegative() ? negativeIn : positiveIn;
            auto& list = lists[literal.getAtom().getIndex()];
            if (list.empty() || list.back() != j)
                list.push_back(j);
        }
    auto laterIn = [](const std::unordered_map<uint32_t, std::vector<uint64_t>>& lists, uint32_t atom,
                      uint64_t after, std::vector<uint64_t>& out) {
        auto found = lists.find(atom);
        if (found == lists.end())
            return;
        for (uint64_t j : found->second)
            if (j > after)
                out.push_back(j);
    };

    std::vector<std::vector<uint64_t>> links(rules.size());
    std::vector<uint64_t> clashing;
    for (uint64_t i = 0; i < rules.size(); ++i) {
        std::vector<std::pair<uint64_t, std::size_t>> entries; // (rule, literal position)
        std::size_t position = 0;
        for (const GLITERAL& literal : *rules[i].getBody()) {
            const uint32_t atom = literal.getAtom().getIndex();
            ++position;
            if (!ground.fluentAtoms[atom] || timeStep(atom) != s)
                continue;
            clashing.clear();
            if (literal.isNegative()) {
                laterIn(positiveIn, atom, i, clashing);
            } else {
                laterIn(negativeIn, atom, i, clashing);
                if (auto twin = twinOf(atom))
                    laterIn(positiveIn, *twin, i, clashing);
            }
            std::sort(clashing.begin(), clashing.end());
            clashing.erase(std::unique(clashing.begin(), clashing.end()), clashing.end());
            for (uint64_t j : clashing)
                entries.emplace_back(j, position);
        }
        std::sort(entries.begin(), entries.end());
        for (const auto& [j, literal] : entries)
            links[i].push_back(j);
    }
    return links;
}

} // namespace

bool muxStratificationSearch(const GRULES& rules, const std::vector<std::vector<uint64_t>>& links)
{
    // Depth-first over the linked rules, with an explicit stack.  A frame
    // stands for a position d and remembers what to undo when it is left.
    struct Frame {
        uint64_t d;
        std::size_t chosenSize;
        std::size_t exclusionsSize;
        int phase; // 0 entered, 1 rule d left out tried, 2 rule d taken tried
    };
    const uint64_t n = rules.size();
    std::vector<uint64_t> chosen;
    std::vector<uint32_t> excluded(n, 0);
    std::vector<uint64_t> exclusions; // what was added to `excluded`, in order
    std::vector<Frame> stack{{0, 0, 0, 0}};
    auto leave = [&](const Frame& frame) {
        chosen.resize(frame.chosenSize);
        while (exclusions.size() > frame.exclusionsSize) {
            --excluded[exclusions.back()];
            exclusions.pop_back();
        }
        stack.pop_back();
    };
    GRULES subset;
    while (!stack.empty()) {
        Frame& frame = stack.back();
        if (frame.phase == 0) {
            // Rules excluded by a chosen rule are skipped; rules without
            // links are always taken.
            uint64_t d = frame.d;
            for (; d < n && (excluded[d] || links[d].empty()); ++d)
                if (!excluded[d])
                    chosen.push_back(d);
            frame.d = d;
            if (d == n) {
                subset.clear();
                for (uint64_t r : chosen)
                    subset.push_back(rules[r]);
                if (!stratified(subset))
                    return false;
                leave(frame);
                continue;
            }
            frame.phase = 1;
            stack.push_back({d + 1, chosen.size(), exclusions.size(), 0});
        } else if (frame.phase == 1) {
            frame.phase = 2;
            const uint64_t d = frame.d;
            for (uint64_t j : links[d]) {
                ++excluded[j];
                exclusions.push_back(j);
            }
            chosen.push_back(d);
            stack.push_back({d + 1, chosen.size(), exclusions.size(), 0});
        } else {
            leave(frame);
        }
    }
    return true;
}

GroundPlanning planPostGroundingHook(const PlanningProblem& problem, const PlanningSettings& settings,
                                     uint32_t groundAtomCount, const GRULES& groundRules,
                                     GCONSTRAINTS& groundConstraints)
{
    GroundPlanning ground;
    const uint32_t atoms = ground.groundAtomCount = groundAtomCount;
    ground.fluentAtoms.assign(atoms, 0);
    ground.actionAtoms.assign(atoms, 0);
    ground.costAtoms.assign(atoms, 0);
    const std::vector<AtomKind> kinds = predicateKinds(problem);
    for (uint32_t a = 0; a < atoms; ++a) {
        const uint32_t predicate = groundAtomByIndex[a].getPredicate();
        switch (predicate < kinds.size() ? kinds[predicate] : AtomKind::Other) {
        case AtomKind::Fluent:
            ground.fluentAtoms[a] = 1;
            break;
        case AtomKind::Action:
            ground.actionAtoms[a] = 1;
            break;
        case AtomKind::Cost:
            ground.costAtoms[a] = 1;
            break;
        case AtomKind::Other:
            break;
        }
    }

    // Both atoms were interned before grounding; interning a new one now
    // would be a freeze violation.
    ground.absAtom = GATOM(ATOM("$abs", nullptr, PREDICATE_NAMES::IDB)).getIndex();
    ground.goalAtom = GATOM(ATOM("$goal", nullptr, PREDICATE_NAMES::IDB)).getIndex();
    GCONSTRAINT failed;
    failed.add(GLITERAL(GATOM(ground.absAtom), false));
    groundConstraints.push_back(std::move(failed));

    if (stratified(groundRules))
        return ground;
    const int length = settings.planLength;
    if (length > 0) {
        ground.secureRulesByStep.resize(static_cast<std::size_t>(length));
        ground.secureLinksByStep.resize(static_cast<std::size_t>(length));
    }
    if (settings.optimistic() || length <= 0)
        return ground;
    for (const GRULE& rule : groundRules) {
        if (!rule.hasBody() || rule.getBody()->empty() || !rule.head || rule.head->empty())
            continue;
        const uint32_t first = rule.getHead()[0].getIndex();
        if (!ground.fluentAtoms[first])
            continue;
        const int t = timeStep(first);
        // Heads of time 0 belong to the initial state; the translation makes
        // no fluent of a time beyond the plan length.
        if (t <= 0 || t > length)
            continue;
        ground.secureRulesByStep[t - 1].push_back(rule);
    }
    // The links serve only the test, which runs in secure and interactive
    // mode.
    if (!settings.secure() && !settings.interactive())
        return ground;
    for (int s = length - 1; s >= 0; --s) {
        const GRULES& rules = ground.secureRulesByStep[s];
        ground.secureLinksByStep[s] = stepLinks(rules, s, ground);
        // Adding rules never makes a program stratified: a stratified step
        // passes for every subset at once.
        if (stratified(rules))
            continue;
        if (!muxStratificationSearch(rules, ground.secureLinksByStep[s])) {
            std::cerr << "Warning: The domain is probably not mux-stratified, secure check might not work "
                         "correctly."
                      << std::endl;
            break;
        }
    }
    return ground;
}

} // namespace ostrel::planning
