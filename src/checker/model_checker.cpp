// The minimality check of candidate models.
//
// For  a v b v c.  a :- b.  b :- a.  c :- a.  the search may reach the
// candidate {a, b, c}.  It satisfies every rule, but it is no answer set:
// {a, b} is unfounded, since the disjunction has another true head atom (c)
// and a :- b, b :- a found each of a and b only through the other.  The
// answer set is {c}.  For  a v b.  a :- b.  b :- a.  the candidate {a, b}
// is minimal, and it is the answer set.  The check tells the two apart.
//
// Two tools do the work:
// - Reduction.  A true atom is founded when some rule has it as its only
//   true head atom, a body that is true without the atoms still under
//   suspicion, and no true "not" literal.  Founded atoms leave the check set
//   X, which can found further atoms; what is left at the fixpoint has no
//   such rule.  In a program (or component) without head cycles that rest is
//   unfounded, so reduction alone decides it.  The fixpoint is computed with
//   a counter per rule of the body atoms still in X and a watch list per
//   atom, so each rule is looked at a bounded number of times.
// - The check program.  Where head cycles remain, every rule that can found
//   members of X becomes one clause "if all its true head atoms (H) are
//   unfounded, one of its body atoms in X (B) is unfounded too", plus one
//   clause saying that some chosen or must-be-true member is unfounded; the
//   clauses are satisfiable exactly when an unfounded set exists, and the
//   satisfying assignment names one.  In the second program,
//   a :- b (H = {a}, B = {b}) gives "b or not a", likewise "a or not b",
//   the disjunction (H = {a, b}, B empty) gives "not a or not b", and the
//   first clause is "a or b": no assignment satisfies all four, so {a, b}
//   is minimal.  In the first program the disjunction gives "not a or not b or not c" and c :- a
//   gives "a or not c": a, b true and c false satisfy everything, naming
//   the unfounded set {a, b}.
//
// Atoms of aggregate predicates never belong to a check set: they count as
// founded, as do atoms of other components in the component-wise methods.
#include "checker/model_checker.h"

#include <algorithm>
#include <cstdint>
#include <iostream>
#include <memory>
#include <span>

#include "checker/sat_engine.h"
#include "representation/errors.h"
#include "representation/gatom.h"
#include "representation/timer.h"

namespace {

constexpr uint32_t NONE = UINT32_MAX;

} // namespace

// What the checks of one checker share: the worst cases, the scratch reused
// from check to check, and where the current check reports an unfounded set
// (either may be null; the inner checks write them).
struct ModelChecker::State {
    // Scratch of the reduction, kept between calls so that the reduction of
    // one component costs in proportion to the component, not to the atom
    // table.
    struct ReductionScratch {
        std::vector<uint32_t> watchHead;                    // per atom: its first watch, NONE
        std::vector<uint32_t> watched;                      // atoms whose watchHead is set
        std::vector<std::pair<uint32_t, uint32_t>> watches; // (rule position, next watch)
        std::vector<uint32_t> waiting;                      // per rule: body atoms still in X
        std::vector<uint32_t> target;                       // per rule: the atom it founds
        std::vector<uint32_t> queue;                        // atoms removed, to follow up
    };

    Statistics statistics;
    ReductionScratch reduction;
    SatEngine sat; // solves the check programs
    // The clauses of the check program being passed on, and 0, 1, 2, ...
    std::vector<uint32_t> ruleHead, ruleBody, constraintAtoms, constraintEnds, atomNumbers;
    unsigned char* unfoundedAtomsOut = nullptr;
    bool* unfoundedFoundOut = nullptr;
};

namespace {

using State = ModelChecker::State;
using ReductionScratch = State::ReductionScratch;

double elapsedSeconds(const TIMER& timer)
{
    return static_cast<double>(timer.seconds) + static_cast<double>(timer.microseconds) / 1000000.0;
}

// The interpretation under check.  Undefined atoms (partial checks) are
// neither true nor false.
struct Candidate {
    const int* truth;
    uint32_t atomCount;
    const unsigned char* chosen; // may be null

    bool trueOrMustBeTrue(uint32_t a) const { return truth[a] > 3 || truth[a] == TV_MUST_BE_TRUE; }
    bool isFalse(uint32_t a) const { return truth[a] == TV_FALSE; }
    // A member that the first clause of the check program lists.
    bool chosenOrMustBeTrue(uint32_t a) const
    {
        return (chosen != nullptr && chosen[a] != 0) || truth[a] == TV_MUST_BE_TRUE;
    }
};

bool isAggregateAtom(uint32_t a)
{
    return a < groundAtomByIndex.size() && groundAtomByIndex[a].isAggregate();
}

// One byte per ground atom and the number of members.
struct CheckSet {
    std::vector<unsigned char> member;
    uint32_t count = 0;

    explicit CheckSet(uint32_t atoms) : member(atoms, 0) {}
    void add(uint32_t a)
    {
        if (!member[a]) {
            member[a] = 1;
            ++count;
        }
    }
    void remove(uint32_t a)
    {
        member[a] = 0;
        --count;
    }
    // Clears the given atoms (a superset of the members).
    void clear(std::span<const uint32_t> atoms)
    {
        for (uint32_t a : atoms)
            if (a < member.size())
                member[a] = 0;
        count = 0;
    }
};

// The check set of a candidate: its true and must-be-true atoms.
CheckSet candidateSet(const Candidate& c)
{
    CheckSet X(c.atomCount);
    for (uint32_t a = 0; a < c.atomCount; ++a)
        if (c.trueOrMustBeTrue(a) && !isAggregateAtom(a))
            X.add(a);
    return X;
}

// The rules a step works over: every rule of a list, or the rules of one
// component (indices into the list).  An entry is a rule view: its head,
// positive body and negative body atoms.
struct RuleView {
    std::span<const uint32_t> head, positive, negative;
};
class RuleList {
public:
    explicit RuleList(const GroundRuleList& rules) : rules_(&rules), size_(rules.size()) {}
    RuleList(const GroundRuleList& rules, std::span<const uint32_t> indices)
        : rules_(&rules), indices_(indices.data()), size_(indices.size())
    {}
    std::size_t size() const { return size_; }
    RuleView operator[](std::size_t k) const
    {
        const uint32_t r = indices_ ? indices_[k] : static_cast<uint32_t>(k);
        return {rules_->head(r), rules_->positive(r), rules_->negative(r)};
    }

private:
    const GroundRuleList* rules_;
    const uint32_t* indices_ = nullptr;
    std::size_t size_;
};

// ---- Reduction -------------------------------------------------------------

// Removes from X every atom that some rule founds, to the fixpoint.  An atom
// a of X is founded by a rule r when a is r's only true or must-be-true head
// atom, no positive body atom of r is false or in X, and no negative body
// atom is true or must-be-true.  Removing atoms only weakens the condition,
// so the fixpoint does not depend on the order in which atoms go.
void reduceToFixpoint(ReductionScratch& s, const RuleList& rules, const Candidate& c, CheckSet& X)
{
    if (s.watchHead.size() < c.atomCount)
        s.watchHead.resize(c.atomCount, NONE);
    s.waiting.assign(rules.size(), 0);
    s.target.assign(rules.size(), NONE);
    s.watches.clear();
    s.queue.clear();

    auto found = [&](uint32_t a) {
        X.remove(a);
        s.queue.push_back(a);
    };
    for (std::size_t k = 0; k < rules.size(); ++k) {
        const RuleView r = rules[k];
        uint32_t h = NONE;
        bool several = false;
        for (uint32_t a : r.head) {
            if (!c.trueOrMustBeTrue(a))
                continue;
            if (h == NONE) {
                h = a;
            } else if (a != h) {
                several = true;
                break;
            }
        }
        if (h == NONE || several || !X.member[h])
            continue;
        bool blocked = false;
        for (uint32_t b : r.negative)
            if (c.trueOrMustBeTrue(b)) {
                blocked = true;
                break;
            }
        uint32_t waiting = 0;
        for (uint32_t b : r.positive) {
            if (c.isFalse(b)) {
                blocked = true;
                break;
            }
            waiting += X.member[b];
        }
        if (blocked)
            continue;
        if (waiting == 0) {
            found(h);
            continue;
        }
        s.waiting[k] = waiting;
        s.target[k] = h;
        for (uint32_t b : r.positive) {
            if (!X.member[b])
                continue;
            if (s.watchHead[b] == NONE)
                s.watched.push_back(b);
            s.watches.emplace_back(static_cast<uint32_t>(k), s.watchHead[b]);
            s.watchHead[b] = static_cast<uint32_t>(s.watches.size() - 1);
        }
    }
    for (std::size_t next = 0; next < s.queue.size(); ++next) {
        for (uint32_t w = s.watchHead[s.queue[next]]; w != NONE; w = s.watches[w].second) {
            uint32_t k = s.watches[w].first;
            if (--s.waiting[k] == 0 && X.member[s.target[k]])
                found(s.target[k]);
        }
    }
    for (uint32_t b : s.watched)
        s.watchHead[b] = NONE;
    s.watched.clear();
}

// ---- Check programs --------------------------------------------------------

// The clause of one rule in the check program: H, its true and must-be-true
// head atoms (all in X), and B, its positive body atoms in X, each in the
// rule's order.  False when the rule cannot found a member of X in a way the
// check program must express: a "not" literal or a positive body literal
// makes the body false, a positive body atom is also a head atom (the rule
// founds nothing beyond itself), the head is empty, a true head atom lies
// outside X (that atom stays true for every set inside X, so the rule founds
// no member), or no head atom is true.
bool transformRuleForCheck(const RuleView& r, const Candidate& c, const unsigned char* X,
                           std::vector<uint32_t>& H, std::vector<uint32_t>& B)
{
    std::span<const uint32_t> head = r.head;
    if (head.empty())
        return false;
    for (uint32_t b : r.negative)
        if (c.trueOrMustBeTrue(b))
            return false;
    for (uint32_t b : r.positive) {
        if (c.isFalse(b))
            return false;
        for (uint32_t h : head)
            if (h == b)
                return false;
    }
    H.clear();
    B.clear();
    for (uint32_t h : head) {
        if (!c.trueOrMustBeTrue(h))
            continue;
        if (!X[h])
            return false;
        H.push_back(h);
    }
    if (H.empty())
        return false;
    for (uint32_t b : r.positive)
        if (X[b])
            B.push_back(b);
    return true;
}

// Hands the check program of X over the rules to the satisfiability engine:
// the clause over `first` (the chosen and must-be-true members, ascending),
// then each contributing rule in dual form, "B or not H"; the dual forms
// with an empty B are constraints and follow all the rules.  Returns the
// number of contributing rules.
uint32_t passCheckProgram(State& s, const RuleList& rules, const Candidate& c, const CheckSet& X,
                          const std::vector<uint32_t>& first)
{
    std::vector<uint32_t>&H = s.ruleHead, &B = s.ruleBody, &constraintAtoms = s.constraintAtoms,
    &constraintEnds = s.constraintEnds;
    constraintAtoms.clear();
    constraintEnds.clear();
    s.sat.beginClauses(X.member.data(), c.atomCount);
    for (uint32_t a : first)
        s.sat.addLiteral(a, true);
    s.sat.endClause();
    uint32_t contributed = 0;
    for (std::size_t k = 0; k < rules.size(); ++k) {
        if (!transformRuleForCheck(rules[k], c, X.member.data(), H, B))
            continue;
        ++contributed;
        if (B.empty()) {
            constraintAtoms.insert(constraintAtoms.end(), H.begin(), H.end());
            constraintEnds.push_back(static_cast<uint32_t>(constraintAtoms.size()));
            continue;
        }
        for (uint32_t b : B)
            s.sat.addLiteral(b, true);
        for (uint32_t h : H)
            s.sat.addLiteral(h, false);
        s.sat.endClause();
    }
    uint32_t from = 0;
    for (uint32_t end : constraintEnds) {
        for (; from < end; ++from)
            s.sat.addLiteral(constraintAtoms[from], false);
        s.sat.endClause();
    }
    return contributed;
}

// Reports a found unfounded set to the caller of ModelCheck.
void reportUnfoundedSet(State& s)
{
    if (s.unfoundedFoundOut)
        *s.unfoundedFoundOut = true;
}

// The solving step over a non-empty X; true when X holds no unfounded set
// with a chosen or must-be-true member.  `ascending` lists every member of
// X in ascending order (it may hold other atoms as well).
bool solveForUnfoundedSet(State& s, const RuleList& rules, const Candidate& c, const CheckSet& X,
                          std::span<const uint32_t> ascending)
{
    std::vector<uint32_t> first;
    for (uint32_t a : ascending)
        if (a < c.atomCount && X.member[a] && c.chosenOrMustBeTrue(a))
            first.push_back(a);
    if (passCheckProgram(s, rules, c, X, first) == 0) {
        // No rule can found any member: each one alone is unfounded.
        uint32_t reported = NONE;
        if (!first.empty()) {
            reported = first.front();
        } else {
            for (uint32_t a : ascending)
                if (a < c.atomCount && X.member[a]) {
                    reported = a;
                    break;
                }
        }
        if (s.unfoundedAtomsOut) {
            std::fill(s.unfoundedAtomsOut, s.unfoundedAtomsOut + c.atomCount, 0);
            if (reported != NONE)
                s.unfoundedAtomsOut[reported] = 1;
        }
        reportUnfoundedSet(s);
        return false;
    }
    if (s.sat.solve(s.unfoundedAtomsOut)) {
        reportUnfoundedSet(s);
        return false;
    }
    return true;
}

// 0, 1, ..., n - 1: the ascending list of a whole atom table.
std::span<const uint32_t> allAtoms(State& s, uint32_t n)
{
    std::vector<uint32_t>& atoms = s.atomNumbers;
    if (atoms.size() < n) {
        std::size_t from = atoms.size();
        atoms.resize(n);
        for (std::size_t a = from; a < n; ++a)
            atoms[a] = static_cast<uint32_t>(a);
    }
    return {atoms.data(), n};
}

void raiseInnerStatistics(State& s, uint32_t atoms, const TIMER& timer)
{
    s.statistics.maxInnerCheckAtoms = std::max<unsigned>(s.statistics.maxInnerCheckAtoms, atoms);
    s.statistics.worstInnerCheckTime = std::max(s.statistics.worstInnerCheckTime, elapsedSeconds(timer));
}

bool componentHasHeadCycle(GroundGraph& graph, uint32_t component)
{
    return graph.isCyclicComponent(component) && graph.disjunctiveEdgeInside(component);
}

// ---- Methods ---------------------------------------------------------------

// The whole program at once: reduction (optional), then, for what remains
// of a program with head cycles, the check program (when `solve`).
bool checkProgram(State& s, GroundGraph& graph, const GroundRuleList& rules, const Candidate& c, bool reduce,
                  bool solve)
{
    CheckSet X = candidateSet(c);
    if (reduce) {
        reduceToFixpoint(s.reduction, RuleList(rules), c, X);
        if (X.count == 0)
            return true;
        if (graph.isHCF())
            return false;
    }
    s.statistics.maxInnerCheckAtoms = std::max<unsigned>(s.statistics.maxInnerCheckAtoms, X.count);
    TIMER inner;
    inner.start();
    bool minimal = true;
    if (X.count != 0) {
        if (!solve)
            internal_error("model check");
        minimal = solveForUnfoundedSet(s, RuleList(rules), c, X, allAtoms(s, c.atomCount));
    }
    inner.stop();
    raiseInnerStatistics(s, X.count, inner);
    return minimal;
}

// The solving step over the rules of one component; `ascending` lists the
// component's atoms.
bool checkAtomSet(State& s, const RuleList& rules, const Candidate& c, const CheckSet& X,
                  std::span<const uint32_t> ascending)
{
    TIMER inner;
    inner.start();
    bool minimal = X.count == 0 || solveForUnfoundedSet(s, rules, c, X, ascending);
    inner.stop();
    raiseInnerStatistics(s, X.count, inner);
    return minimal;
}

// One component of the program's graph; atoms of other components count as
// founded.  X is empty on entry and on return.
bool checkComponent(State& s, GroundGraph& graph, const GroundRuleList& allRules, const Candidate& c,
                    uint32_t component, CheckSet& X)
{
    std::span<const uint32_t> nodes = graph.components[component];
    for (uint32_t a : nodes)
        if (a < c.atomCount && c.trueOrMustBeTrue(a) && !isAggregateAtom(a))
            X.add(a);
    if (X.count == 0)
        return true;
    RuleList rules(allRules, graph.programOf(component));
    reduceToFixpoint(s.reduction, rules, c, X);
    bool minimal = true;
    if (X.count != 0)
        minimal = componentHasHeadCycle(graph, component) && checkAtomSet(s, rules, c, X, nodes);
    X.clear(nodes);
    return minimal;
}

// The check program component by component: the rules that may found the
// atoms left by the reduction, in their plain form (head H, body B), make a
// positive program whose graph splits the question.
bool checkComponentsOfCheckProgram(State& s, const GroundRuleList& rules, const Candidate& c)
{
    CheckSet X = candidateSet(c);
    RuleList all(rules);
    reduceToFixpoint(s.reduction, all, c, X);

    GroundRuleList plain;
    std::vector<uint32_t> H, B;
    for (std::size_t k = 0; k < all.size(); ++k) {
        if (!transformRuleForCheck(all[k], c, X.member.data(), H, B))
            continue;
        plain.add(H, B, {}, !B.empty());
    }
    if (plain.empty())
        return X.count == 0;
    GroundGraph graph(plain);
    if (graph.isHCF())
        return false;
    if (graph.componentCount() == 0)
        return X.count == 0;

    uint64_t nodeTotal = 0;
    CheckSet S(c.atomCount);
    for (uint32_t component = 0; component < graph.componentCount(); ++component) {
        std::span<const uint32_t> nodes = graph.components[component];
        for (uint32_t a : nodes)
            S.add(a);
        nodeTotal += nodes.size();
        RuleList componentRules(plain, graph.programOf(component));
        bool minimal;
        if (componentHasHeadCycle(graph, component)) {
            minimal = checkAtomSet(s, componentRules, c, S, nodes);
        } else {
            reduceToFixpoint(s.reduction, componentRules, c, S);
            minimal = S.count == 0;
        }
        S.clear(nodes);
        if (!minimal)
            return false;
    }
    return nodeTotal >= X.count;
}

// Whether rule r, which has a head atom in U, founds U in the interpretation.
// When it does not and `blockers` is given, appends what keeps it from
// founding U: nothing when a positive body atom lies in U (the rule never
// founds U from outside), else every true or must-be-true head atom outside
// U, false positive body atom and true or must-be-true negative body atom.
// Each of these keeps its value in every extension of the interpretation,
// and keeps the rule from founding U there.
bool supportsSet(const RuleView& r, const unsigned char* U, const Candidate& c,
                 std::vector<uint32_t>* blockers = nullptr)
{
    for (uint32_t b : r.positive)
        if (U[b])
            return false;
    bool blocked = false;
    // True when the caller can stop: blocked, and nothing to collect.
    auto block = [&](uint32_t a) {
        blocked = true;
        if (blockers)
            blockers->push_back(a);
        return blockers == nullptr;
    };
    for (uint32_t h : r.head)
        if (!U[h] && c.trueOrMustBeTrue(h) && block(h))
            return false;
    for (uint32_t b : r.positive)
        if (c.isFalse(b) && block(b))
            return false;
    for (uint32_t b : r.negative)
        if (c.trueOrMustBeTrue(b) && block(b))
            return false;
    return !blocked;
}

bool hasHeadAtomIn(const RuleView& r, const unsigned char* U)
{
    for (uint32_t h : r.head)
        if (U[h])
            return true;
    return false;
}

Candidate candidateOf(const GINTERPRET& I, const unsigned char* chosenAtoms)
{
    return {I.truth.data(), static_cast<uint32_t>(I.truth.size()), chosenAtoms};
}

} // namespace

ModelChecker::ModelChecker() : state_(std::make_unique<State>()) {}

ModelChecker::~ModelChecker() = default;

const ModelChecker::Statistics& ModelChecker::statistics() const
{
    return state_->statistics;
}

bool ModelCheck(ModelChecker& checker, const GINTERPRET& interpretation, const GroundRuleList* rules,
                bool headCycleFree, GroundGraph* graph, const unsigned char* chosenAtoms, int OMm,
                unsigned char* unfoundedSet, bool* unfoundedSetValid)
{
    return checker.check(interpretation, rules, headCycleFree, graph, chosenAtoms, OMm, unfoundedSet,
                         unfoundedSetValid);
}

bool ModelChecker::check(const GINTERPRET& interpretation, const GroundRuleList* rules, bool headCycleFree,
                         GroundGraph* graph, const unsigned char* chosenAtoms, int OMm,
                         unsigned char* unfoundedSet, bool* unfoundedSetValid)
{
    State& s = *state_;
    s.unfoundedAtomsOut = unfoundedSet;
    s.unfoundedFoundOut = unfoundedSetValid;
    if (unfoundedSetValid)
        *unfoundedSetValid = false;
    if (OMm != 0 && OMm != 1 && OMm != 5 && OMm != 9)
        internal_error("model check");
    if (rules == nullptr)
        return true;

    TIMER whole;
    whole.start();
    const Candidate c = candidateOf(interpretation, chosenAtoms);
    std::unique_ptr<GroundGraph> ownGraph;
    auto programGraph = [&]() -> GroundGraph& {
        if (graph == nullptr) {
            ownGraph = std::make_unique<GroundGraph>(*rules);
            graph = ownGraph.get();
        }
        return *graph;
    };
    bool minimal = true;
    switch (OMm) {
    case 0:
        if (headCycleFree || programGraph().isHCF())
            minimal = checkProgram(s, programGraph(), *rules, c, true, false);
        else
            minimal = checkProgram(s, programGraph(), *rules, c, true, true);
        break;
    case 1: {
        GroundGraph& g = programGraph();
        CheckSet X(c.atomCount);
        for (uint32_t component = 0; minimal && component < g.componentCount(); ++component)
            minimal = checkComponent(s, g, *rules, c, component, X);
        break;
    }
    case 5:
        minimal = checkComponentsOfCheckProgram(s, *rules, c);
        break;
    default:
        minimal = checkProgram(s, programGraph(), *rules, c, false, true);
        break;
    }
    whole.stop();
    s.statistics.worstCheckTime = std::max(s.statistics.worstCheckTime, elapsedSeconds(whole));
    return minimal;
}

bool checkUnfoundedSet(const unsigned char* U, const GINTERPRET& interpretation, const GroundRuleList* rules,
                       std::vector<uint32_t>* rulesOut)
{
    if (rules == nullptr)
        return true;
    const Candidate c = candidateOf(interpretation, nullptr);
    const RuleList all(*rules);
    for (uint32_t r = 0; r < all.size(); ++r) {
        if (!hasHeadAtomIn(all[r], U))
            continue;
        if (supportsSet(all[r], U, c))
            return false;
        if (rulesOut)
            rulesOut->push_back(r);
    }
    return true;
}

bool recheckUnfoundedSet(const unsigned char* U, const GINTERPRET& interpretation,
                         const GroundRuleList* rules, const std::vector<uint32_t>& ruleIndices)
{
    if (rules == nullptr)
        return true;
    const Candidate c = candidateOf(interpretation, nullptr);
    const RuleList listed(*rules, ruleIndices);
    for (std::size_t k = 0; k < listed.size(); ++k)
        if (supportsSet(listed[k], U, c))
            return false;
    return true;
}

bool unfoundedSetBlockers(const unsigned char* U, const GINTERPRET& interpretation,
                          const GroundRuleList* rules, const std::vector<uint32_t>& ruleIndices,
                          std::vector<uint32_t>& blockers, std::vector<uint32_t>& ends)
{
    blockers.clear();
    ends.clear();
    if (rules == nullptr)
        return true;
    const Candidate c = candidateOf(interpretation, nullptr);
    const RuleList listed(*rules, ruleIndices);
    for (std::size_t k = 0; k < listed.size(); ++k) {
        if (supportsSet(listed[k], U, c, &blockers))
            return false;
        ends.push_back(static_cast<uint32_t>(blockers.size()));
    }
    return true;
}

void printModelCheckStatistics(std::ostream& out, const ModelChecker* checker)
{
    const ModelChecker::Statistics worst = checker ? checker->statistics() : ModelChecker::Statistics();
    out << "Worst single MC time      : " << worst.worstCheckTime << "s\n"
        << "Worst single inner MC time: " << worst.worstInnerCheckTime << "s\n"
        << "Max. atoms for inner MC   : " << worst.maxInnerCheckAtoms << "\n";
}
