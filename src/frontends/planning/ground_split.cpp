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
//
// The search.  Adding rules never removes a cycle, so the step fails exactly
// when some set of pairwise compatible rules has a cycle through "not" (a
// witness).  Such a cycle lies inside one component of the graph of all the
// rules searched, and every link inside a component comes from a rule whose
// head lies there.  So the search builds the graph of a set of rules, keeps
// only its components with a "not" link inside, and searches the rules of
// each such component on its own: when no two of them clash, they are a
// witness; otherwise it takes the rule p that clashes with most of them and
// searches, each again from its own graph, the component's rules without p,
// and its rules without those that clash with p.  Every compatible set lies
// in one of the two, so the verdict is that of a test of every compatible
// set, and the search ends at the first witness.  For the inertia pair above
// and k such fluents, one graph of the 2k rules of the step gives k
// components of two clashing rules, and each rule alone is stratified: 2k + 1
// small graphs in place of one for each of the 2^k compatible sets.  The
// search is exponential only in clashing rules that share one component and
// keep it cyclic.
#include "frontends/planning/ground_split.h"

#include <algorithm>
#include <iostream>
#include <optional>
#include <span>
#include <string_view>
#include <unordered_map>

#include "representation/aggregate.h"
#include "representation/errors.h"
#include "representation/gatom.h"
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
bool stratified(const GroundRuleList& rules)
{
    if (rules.empty())
        return true;
    const GroundGraph graph(rules, {.negationAndDisjunction = true});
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
std::vector<std::vector<uint64_t>> stepLinks(const GroundRuleList& rules, int s, const GroundPlanning& ground)
{
    std::unordered_map<uint32_t, std::vector<uint64_t>> positiveIn, negativeIn;
    auto note = [](std::unordered_map<uint32_t, std::vector<uint64_t>>& lists,
                   std::span<const uint32_t> atoms, uint64_t j) {
        for (uint32_t atom : atoms) {
            auto& list = lists[atom];
            if (list.empty() || list.back() != j)
                list.push_back(j);
        }
    };
    for (uint32_t j = 0; j < rules.size(); ++j) {
        note(positiveIn, rules.positive(j), j);
        note(negativeIn, rules.negative(j), j);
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
    std::vector<uint64_t> entries; // the clashing rules of every literal of rule i
    for (uint32_t i = 0; i < rules.size(); ++i) {
        entries.clear();
        // The positive body literals, then the negative ones.
        auto clashesOf = [&](std::span<const uint32_t> atoms, bool negative) {
            for (uint32_t atom : atoms) {
                if (!ground.fluentAtoms[atom] || timeStep(atom) != s)
                    continue;
                clashing.clear();
                if (negative) {
                    laterIn(positiveIn, atom, i, clashing);
                } else {
                    laterIn(negativeIn, atom, i, clashing);
                    if (auto twin = twinOf(atom))
                        laterIn(positiveIn, *twin, i, clashing);
                }
                std::sort(clashing.begin(), clashing.end());
                clashing.erase(std::unique(clashing.begin(), clashing.end()), clashing.end());
                entries.insert(entries.end(), clashing.begin(), clashing.end());
            }
        };
        clashesOf(rules.positive(i), false);
        clashesOf(rules.negative(i), true);
        std::sort(entries.begin(), entries.end());
        links[i] = entries;
    }
    return links;
}

} // namespace

namespace {

// One step's rules over atoms numbered 0, 1, ... in order of first
// appearance, so that the graphs of the search are as large as the rules
// they hold, not as the whole ground program.
struct LocalStep {
    GroundRuleList rules;
    std::vector<uint32_t> groundAtom; // local number -> ground atom
    // The element atoms (local numbers) of each aggregate atom; the
    // translation puts aggregates in constraints only, but a graph with
    // aggregate atoms links their elements to them.
    std::vector<int32_t> elementListOf; // per local atom; -1 for an ordinary one
    std::vector<std::vector<uint32_t>> elementLists;
    // Per rule: the rules whose bodies clash with its body, either way round,
    // each once.
    std::vector<std::vector<uint32_t>> partners;

    LocalStep(const GroundRuleList& flat, const std::vector<std::vector<uint64_t>>& links)
    {
        std::unordered_map<uint32_t, uint32_t> localOf;
        auto local = [&](uint32_t atom) {
            auto [entry, added] = localOf.try_emplace(atom, static_cast<uint32_t>(groundAtom.size()));
            if (added)
                groundAtom.push_back(atom);
            return entry->second;
        };
        std::vector<uint32_t> head, positive, negative;
        for (uint32_t r = 0; r < flat.size(); ++r) {
            auto localize = [&](std::span<const uint32_t> atoms, std::vector<uint32_t>& out) {
                out.clear();
                for (uint32_t a : atoms)
                    out.push_back(local(a));
            };
            localize(flat.head(r), head);
            localize(flat.positive(r), positive);
            localize(flat.negative(r), negative);
            rules.add(head, positive, negative, flat.withBody[r] != 0);
        }
        elementListOf.assign(groundAtom.size(), -1);
        for (uint32_t a = 0; a < elementListOf.size(); ++a) {
            const AGGREGATEATOM* aggregate = GATOM(groundAtom[a]).getAtom().getAggregate();
            const AGGREGATEFUNCTION* function = aggregate ? aggregate->getFunction() : nullptr;
            const AGGREGATESET* set = function ? function->getGroundSet() : nullptr;
            if (!set)
                continue;
            std::vector<uint32_t> elements;
            for (const auto& element : *set)
                elements.push_back(local(element.second.getIndex()));
            elementListOf[a] = static_cast<int32_t>(elementLists.size());
            elementLists.push_back(std::move(elements));
        }
        elementListOf.resize(groundAtom.size(), -1); // element atoms are no aggregates

        partners.resize(flat.size());
        for (uint32_t i = 0; i < links.size(); ++i)
            for (uint64_t j : links[i]) {
                partners[i].push_back(static_cast<uint32_t>(j));
                partners[j].push_back(i);
            }
        for (std::vector<uint32_t>& list : partners) {
            std::sort(list.begin(), list.end());
            list.erase(std::unique(list.begin(), list.end()), list.end());
        }
    }

    uint32_t size() const { return rules.size(); }
};

// The search of muxStratificationSearch over one step (see the file note).
// The rule sets of the search are ranges of one permutation of the step's
// rules: a node reorders only its own range, so every range of the nodes
// above it still holds the same rules.
class MuxSearch {
public:
    explicit MuxSearch(const LocalStep& step) : step_(step)
    {
        const uint32_t n = step.size();
        order_.resize(n);
        position_.resize(n);
        for (uint32_t r = 0; r < n; ++r)
            place(r, r);
        nodeOf_.assign(step.groundAtom.size(), 0);
        stampOf_.assign(step.groundAtom.size(), 0);
    }

    bool allCompatibleSetsStratified()
    {
        enum class Kind : uint8_t { Rules, Component };
        struct Frame {
            Kind kind;
            uint32_t begin, end;
            // Rules: the ends of the groups still to search; Component: the
            // pivot and how far its two branches got.
            std::vector<uint32_t> groupEnds;
            std::size_t nextGroup = 0;
            uint32_t pivot = 0;
            int branch = 0;
        };
        std::vector<Frame> stack;
        stack.push_back({Kind::Rules, 0, step_.size(), {}});
        while (!stack.empty()) {
            Frame& frame = stack.back();
            if (frame.kind == Kind::Rules) {
                if (frame.branch == 0) {
                    frame.groupEnds = unstratifiedGroups(frame.begin, frame.end);
                    frame.branch = 1;
                }
                if (frame.nextGroup == frame.groupEnds.size()) {
                    stack.pop_back();
                    continue;
                }
                const uint32_t begin = frame.nextGroup == 0 ? frame.begin : frame.groupEnds[frame.nextGroup - 1];
                const uint32_t end = frame.groupEnds[frame.nextGroup++];
                stack.push_back({Kind::Component, begin, end, {}});
                continue;
            }
            const uint32_t begin = frame.begin, end = frame.end;
            if (frame.branch == 0) {
                const std::optional<uint32_t> pivot = mostClashingRule(begin, end);
                // Pairwise compatible rules whose graph has a cycle through
                // "not": the witness.
                if (!pivot)
                    return false;
                frame.pivot = *pivot;
                frame.branch = 1;
                // Without the pivot: it goes last and out of the range.
                swapPlaces(position_[*pivot], end - 1);
                stack.push_back({Kind::Rules, begin, end - 1, {}});
            } else if (frame.branch == 1) {
                // With the pivot: the rules it clashes with go last.
                const uint32_t kept = moveClashingLast(begin, end, frame.pivot);
                frame.branch = 2;
                stack.push_back({Kind::Rules, begin, kept, {}});
            } else {
                stack.pop_back();
            }
        }
        return true;
    }

private:
    void place(uint32_t index, uint32_t rule)
    {
        order_[index] = rule;
        position_[rule] = index;
    }
    void swapPlaces(uint32_t i, uint32_t j)
    {
        const uint32_t a = order_[i], b = order_[j];
        place(i, b);
        place(j, a);
    }
    bool inRange(uint32_t rule, uint32_t begin, uint32_t end) const
    {
        return position_[rule] >= begin && position_[rule] < end;
    }

    // Builds the graph of the rules in [begin, end) and orders them so that
    // the rules of each component with a "not" literal and a head atom of its
    // rule inside come first, component by component; the other rules go
    // last.  Gives the end of each component's rules (none: the rules are
    // stratified).
    std::vector<uint32_t> unstratifiedGroups(uint32_t begin, uint32_t end)
    {
        if (begin == end)
            return {};
        // Atoms numbered afresh for the range, so that the graph's arrays
        // follow the range's size.
        ++stamp_;
        uint32_t nodes = 0;
        nodeAtoms_.clear();
        auto node = [&](uint32_t atom) {
            if (stampOf_[atom] != stamp_) {
                stampOf_[atom] = stamp_;
                nodeOf_[atom] = nodes++;
                nodeAtoms_.push_back(atom);
            }
            return nodeOf_[atom];
        };
        GroundRuleList rules;
        std::vector<uint32_t> head, positive, negative;
        for (uint32_t i = begin; i < end; ++i) {
            const uint32_t r = order_[i];
            auto renumber = [&](std::span<const uint32_t> atoms, std::vector<uint32_t>& out) {
                out.clear();
                for (uint32_t a : atoms)
                    out.push_back(node(a));
            };
            renumber(step_.rules.head(r), head);
            renumber(step_.rules.positive(r), positive);
            renumber(step_.rules.negative(r), negative);
            rules.add(head, positive, negative, step_.rules.withBody[r] != 0);
        }
        AggregateElementLists aggregates;
        if (!step_.elementLists.empty()) {
            std::vector<uint32_t> items, offsets{0};
            std::vector<std::pair<uint32_t, uint32_t>> listed; // (node, list)
            for (std::size_t k = 0; k < nodeAtoms_.size(); ++k) {
                const int32_t list = step_.elementListOf[nodeAtoms_[k]];
                if (list < 0)
                    continue;
                listed.emplace_back(static_cast<uint32_t>(k), static_cast<uint32_t>(offsets.size() - 1));
                for (uint32_t element : step_.elementLists[static_cast<std::size_t>(list)])
                    items.push_back(node(element));
                offsets.push_back(static_cast<uint32_t>(items.size()));
            }
            aggregates.listOf.assign(nodes, -1);
            for (const auto& [n, list] : listed)
                aggregates.listOf[n] = static_cast<int32_t>(list);
            aggregates.elements = FLAT_LISTS(std::move(items), std::move(offsets));
        }
        const GroundGraph graph(rules, aggregates, {.negationAndDisjunction = true});

        constexpr uint32_t NONE = UINT32_MAX;
        std::vector<uint32_t> groupOf(graph.componentCount(), NONE);
        uint32_t groups = 0;
        for (uint32_t c = 0; c < graph.componentCount(); ++c)
            if (graph.negativeEdgeInside(c))
                groupOf[c] = groups++;
        if (groups == 0)
            return {};
        // The head atoms of a rule lie in one component (head pairs link
        // both ways), and every link inside a component ends at a head atom
        // of a rule of that component: a component's cycles are made of its
        // own rules.
        auto groupOfRule = [&](uint32_t i) {
            std::span<const uint32_t> h = rules.head(i - begin);
            return h.empty() ? groups : std::min(groupOf[graph.componentOf[h[0]]], groups);
        };
        std::vector<uint32_t> groupEnds(groups + 1, 0);
        for (uint32_t i = begin; i < end; ++i)
            ++groupEnds[groupOfRule(i)];
        uint32_t at = begin;
        std::vector<uint32_t> next(groups + 1);
        for (uint32_t g = 0; g <= groups; ++g) {
            next[g] = at;
            at += groupEnds[g];
            groupEnds[g] = at;
        }
        scratch_.resize(end - begin);
        for (uint32_t i = begin; i < end; ++i)
            scratch_[next[groupOfRule(i)]++ - begin] = order_[i];
        for (uint32_t i = begin; i < end; ++i)
            place(i, scratch_[i - begin]);
        groupEnds.pop_back(); // the rules of no such component
        return groupEnds;
    }

    // The rule of [begin, end) that clashes with most rules there (the first
    // such in range order); none when no two rules there clash.
    std::optional<uint32_t> mostClashingRule(uint32_t begin, uint32_t end) const
    {
        std::optional<uint32_t> best;
        std::size_t bestCount = 0;
        for (uint32_t i = begin; i < end; ++i) {
            const uint32_t r = order_[i];
            std::size_t count = 0;
            for (uint32_t q : step_.partners[r])
                count += inRange(q, begin, end) ? 1 : 0;
            if (count > bestCount) {
                bestCount = count;
                best = r;
            }
        }
        return best;
    }

    // Orders [begin, end) so that the rules clashing with `pivot` come last;
    // gives where they start.
    uint32_t moveClashingLast(uint32_t begin, uint32_t end, uint32_t pivot)
    {
        uint32_t last = end;
        for (uint32_t q : step_.partners[pivot])
            if (inRange(q, begin, last))
                swapPlaces(position_[q], --last);
        return last;
    }

    const LocalStep& step_;
    std::vector<uint32_t> order_, position_;
    std::vector<uint32_t> nodeOf_, stampOf_, nodeAtoms_, scratch_;
    uint32_t stamp_ = 0;
};

#ifdef OSTREL_CHECKED
// The same verdict by enumeration, for steps with few clashing rules: every
// set of pairwise compatible clashing rules together with all the rules that
// clash with none.
bool enumeratedVerdict(const GroundRuleList& rules, const LocalStep& step)
{
    std::vector<uint32_t> clashing;
    for (uint32_t r = 0; r < step.size(); ++r)
        if (!step.partners[r].empty())
            clashing.push_back(r);
    for (uint64_t mask = 0; mask < (uint64_t(1) << clashing.size()); ++mask) {
        std::vector<uint8_t> in(step.size(), 0);
        for (uint32_t r = 0; r < step.size(); ++r)
            in[r] = step.partners[r].empty();
        for (std::size_t k = 0; k < clashing.size(); ++k)
            if (mask >> k & 1)
                in[clashing[k]] = 1;
        bool compatible = true;
        for (uint32_t r = 0; r < step.size() && compatible; ++r)
            for (uint32_t q : step.partners[r])
                compatible = compatible && !(in[r] && in[q]);
        if (!compatible)
            continue;
        GroundRuleList subset;
        for (uint32_t r = 0; r < step.size(); ++r)
            if (in[r])
                subset.add(rules.head(r), rules.positive(r), rules.negative(r), rules.withBody[r] != 0);
        if (!stratified(subset))
            return false;
    }
    return true;
}
#endif

} // namespace

bool muxStratificationSearch(const GroundRuleList& rules, const std::vector<std::vector<uint64_t>>& links)
{
    const LocalStep step(rules, links);
    const bool verdict = MuxSearch(step).allCompatibleSetsStratified();
#ifdef OSTREL_CHECKED
    std::size_t clashing = 0;
    for (const std::vector<uint32_t>& list : step.partners)
        clashing += list.empty() ? 0 : 1;
    if (clashing <= 12 && (uint64_t(1) << clashing) * step.size() <= 1'000'000 &&
        enumeratedVerdict(rules, step) != verdict)
        internal_error("mux-stratification test");
#endif
    return verdict;
}

GroundPlanning planPostGroundingHook(const PlanningProblem& problem, const PlanningSettings& settings,
                                     uint32_t groundAtomCount, const GroundRuleList& groundRules,
                                     GroundClauseList& groundConstraints)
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
    const uint32_t failed[] = {ground.absAtom};
    groundConstraints.add(failed, {});

    if (stratified(groundRules))
        return ground;
    const int length = settings.planLength;
    if (length > 0) {
        ground.secureRulesByStep.resize(static_cast<std::size_t>(length));
        ground.secureLinksByStep.resize(static_cast<std::size_t>(length));
    }
    if (settings.optimistic() || length <= 0)
        return ground;
    for (uint32_t r = 0; r < groundRules.size(); ++r) {
        const std::span<const uint32_t> head = groundRules.head(r), positive = groundRules.positive(r),
                                        negative = groundRules.negative(r);
        if (!groundRules.withBody[r] || (positive.empty() && negative.empty()) || head.empty())
            continue;
        const uint32_t first = head[0];
        if (!ground.fluentAtoms[first])
            continue;
        const int t = timeStep(first);
        // Heads of time 0 belong to the initial state; the translation makes
        // no fluent of a time beyond the plan length.
        if (t <= 0 || t > length)
            continue;
        ground.secureRulesByStep[t - 1].add(head, positive, negative, true);
    }
    // The links serve only the test, which runs in secure and interactive
    // mode.
    if (!settings.secure() && !settings.interactive())
        return ground;
    for (int s = length - 1; s >= 0; --s) {
        const GroundRuleList& rules = ground.secureRulesByStep[s];
        ground.secureLinksByStep[s] = stepLinks(rules, s, ground);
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
