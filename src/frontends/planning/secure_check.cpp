// The secure-plan check.
//
// A plan found by the main search is optimistic: one course of events (an
// initial state, one outcome of every nondeterministic effect) executes its
// actions and reaches the goal.  It is secure when every course of events
// does.  The check fixes the plan's actions in the ground program and asks
// for a course of events in which the plan fails; the plan is secure when
// there is none.  With
//     actions: a.   fluents: f, g.
//     initially: total g.
//     always: executable a if g.   caused f after a.
//     goal: f? (1)
// the main search finds the plan "a" with g true at time 0.  In the check
// program a(0) is derived only from g(0), and "$abs :- not a(0)" marks the
// failure of the plan; the initial state without g has an answer set with
// $abs, so the plan is not secure.
//
// The check program, from the ground program and the plan:
// - "$abs :- not a." for every planned action a;
// - the rules of planned actions keep their body and that action as their
//   only head atom; the rules of other actions go; any other rule goes when
//   its body is false on an action, else it stays;
// - a constraint on a fluent of a later state or on an action of the plan
//   becomes "$abs :- body." (method 0) or ":- body, not $abs." (method 1);
//   the goal constraint and the constraint ":- $abs." go; the rest stays;
// - ":- $goal, not $abs." (":- not $abs." when the goal holds anyway): an
//   answer set is a course of events in which the plan fails or misses the
//   goal.
// A constraint on a later state need not name one: with g a fact at every
// time, "forbidden g after -f." grounds to ":- -f(0).", which forbids every
// state after -f.  Read as a constraint on the initial state, it would drop
// that state, so that method 0 would never count the plan's failure there.
// The translation marks the time each constraint speaks about (its stage,
// recorded per ground constraint), and a constraint of a later state is
// transformed whatever literals grounding left of it.
//
// A constraint (or its "$abs" rule) goes too when it has a positive literal
// on an atom that heads no rule of the check program: the check program has
// no facts, so that atom is false in each of its answer sets and the body
// never holds.  Such bodies are common: once the rules of the actions not
// planned go, what only those actions derived can no longer hold, and the
// constraints over it (two actions at one time, say, read through a
// projection of their arguments) would otherwise fill the check program with
// nearly every constraint of the ground program.
#include "frontends/planning/secure_check.h"

#include <span>
#include <utility>
#include <vector>

#include "generator/model_generator.h"
#include "representation/gatom.h"

namespace ostrel::planning {

PlanKey planKey(const GINTERPRET* interpretation, const GroundPlanning& ground)
{
    PlanKey key;
    if (!interpretation)
        return key;
    const uint32_t n = static_cast<uint32_t>(ground.actionAtoms.size());
    for (uint32_t a = 0; a < n; ++a)
        if (ground.actionAtoms[a] && interpretation->isTrue(a))
            key.push_back(a);
    return key;
}

namespace {

// Whether a literal over `atom` is false in the interpretation.
bool literalFalse(uint32_t atom, bool negative, const GINTERPRET& interpretation)
{
    const int code = interpretation.truth[atom];
    return negative ? (code != TV_UNDEFINED && code != TV_FALSE) : code == TV_FALSE;
}

// Whether a body holds an action literal that the interpretation makes false.
bool falseOnAction(std::span<const uint32_t> positive, std::span<const uint32_t> negative,
                   const GINTERPRET& interpretation, const GroundPlanning& ground)
{
    for (uint32_t atom : positive)
        if (ground.actionAtoms[atom] && literalFalse(atom, false, interpretation))
            return true;
    for (uint32_t atom : negative)
        if (ground.actionAtoms[atom] && literalFalse(atom, true, interpretation))
            return true;
    return false;
}

} // namespace

CheckProgram buildCheckProgram(const GINTERPRET& interpretation, const PlanKey& plan, const GroundRuleList& rules,
                               const GroundClauseList& constraints, int method, const GroundPlanning& ground)
{
    CheckProgram check;
    check.groundAtomCount = ground.groundAtomCount;
    const uint32_t abs[] = {ground.absAtom};
    GroundRuleList& checkRules = check.groundRules;
    GroundClauseList& checkConstraints = check.groundConstraints;

    for (uint32_t action : plan) {
        const uint32_t body[] = {action};
        checkRules.add(abs, {}, body, true);
    }

    for (uint32_t r = 0; r < rules.size(); ++r) {
        const std::span<const uint32_t> head = rules.head(r), positive = rules.positive(r),
                                        negative = rules.negative(r);
        const bool hasBody = rules.withBody[r] != 0;
        if (!head.empty() && ground.actionAtoms[head[0]]) {
            if (interpretation.isTrue(head[0]))
                checkRules.add(head.first(1), positive, negative, hasBody);
            continue;
        }
        if (!falseOnAction(positive, negative, interpretation, ground))
            checkRules.add(head, positive, negative, hasBody);
    }

    // The atoms the check program can derive: those in the head of one of
    // its rules, and "$abs", which the constraints below may still give
    // rules.  Aggregate atoms hold by their elements.
    std::vector<unsigned char> derivable(ground.groundAtomCount, 0);
    for (uint32_t r = 0; r < checkRules.size(); ++r)
        for (uint32_t atom : checkRules.head(r))
            derivable[atom] = 1;
    derivable[ground.absAtom] = 1;
    auto neverHolds = [&](std::span<const uint32_t> positive) {
        for (uint32_t atom : positive)
            if (!derivable[atom] && !GATOM(atom).isAggregate())
                return true;
        return false;
    };

    // A constraint goes by its first literal (a positive one when it has
    // one), then by the first of its literals, positive ones first, on a
    // fluent of a later state or on an action, and else by its stage.
    auto stageOf = [&](uint32_t c) {
        return c < ground.constraintStages.size() ? ground.constraintStages[c] : GroundStage::Unknown;
    };
    bool goalSeen = false;
    for (uint32_t c = 0; c < constraints.size(); ++c) {
        const std::span<const uint32_t> positive = constraints.positive(c), negative = constraints.negative(c);
        if (positive.empty() && negative.empty()) {
            checkConstraints.add(positive, negative);
            continue;
        }
        const uint32_t first = positive.empty() ? negative[0] : positive[0];
        if (first == ground.goalAtom) {
            goalSeen = true;
            continue;
        }
        if (first == ground.absAtom || GATOM(first).isAggregate() || neverHolds(positive))
            continue;
        enum class Fate { Copy, Drop, Transform } fate = Fate::Copy;
        auto decides = [&](uint32_t atom, bool isNegative) {
            if (ground.fluentAtoms[atom] && timeStep(atom) > 0) {
                fate = Fate::Transform;
                return true;
            }
            if (ground.actionAtoms[atom]) {
                fate = literalFalse(atom, isNegative, interpretation) ? Fate::Drop : Fate::Transform;
                return true;
            }
            return false;
        };
        bool decided = false;
        for (uint32_t atom : positive)
            if ((decided = decides(atom, false)))
                break;
        if (!decided)
            for (uint32_t atom : negative)
                if (decides(atom, true))
                    break;
        if (fate == Fate::Copy && stageOf(c) == GroundStage::Later)
            fate = Fate::Transform;
        if (fate == Fate::Copy) {
            checkConstraints.add(positive, negative);
        } else if (fate == Fate::Transform) {
            if (method == 0) {
                checkRules.add(abs, positive, negative, true);
            } else {
                std::vector<uint32_t> guarded(negative.begin(), negative.end());
                guarded.push_back(ground.absAtom);
                checkConstraints.add(positive, guarded);
            }
        }
    }

    const uint32_t goal[] = {ground.goalAtom};
    checkConstraints.add(goalSeen ? std::span<const uint32_t>(goal) : std::span<const uint32_t>(), abs);
    return check;
}

bool runNestedGenerator(CheckProgram check, const GeneratorOptions& search)
{
    // No facts and no interpretation of a grounder: the check program holds
    // all it needs, and its lists move into the generator's program.  The
    // ground program must outlive the generator.
    ::GroundProgram ground;
    ground.groundRules = std::move(check.groundRules);
    ground.groundConstraints = std::move(check.groundConstraints);
    ground.groundAtomCount = check.groundAtomCount;
    ostrel::generator::SearchProgram flat;
    // The check program has no aggregates, so the conversion cannot fail.
    convertGroundProgram(ground, flat);
    GeneratorOptions options;
    options.criteria = search.criteria;
    options.combinations = search.combinations;
    options.OH = search.OH;
    options.OPf = search.OPf;
    options.negPTs = search.negPTs;
    options.complPT = search.complPT;
    options.canChooseComplPT = search.canChooseComplPT;
    options.ptCache = search.ptCache;
    options.modelCheckMethod = search.modelCheckMethod;
    options.modelChecker = search.modelChecker;
    // Model checking and the support check on; the program is not taken to
    // be head-cycle-free.  One answer set decides: the search stops there.
    options.checks = GeneratorChecks{false, true, true};
    options.modelLimit = 1;
    options.answerSetCallback = [](MODEL_GENERATOR*, const AtomsByPredicate*, GINTERPRET*) {
        return AnswerSetReply::Stop;
    };
    MODEL_GENERATOR generator(ground, std::move(flat), nullptr, nullptr, std::move(options));
    generator.Run();
    return generator.statistics().answerSetsComputed == 0;
}

bool SecureCheck::isPlanSecure(const GINTERPRET& interpretation, const GroundRuleList& rules,
                               const GroundClauseList& constraints, int method, const GeneratorOptions& search)
{
    ++planSecureCheckCount;
    Cache& cache = caches[method];
    PlanKey key = planKey(&interpretation, ground);
    if (auto cached = cache.planCacheByMethod.find(key); cached != cache.planCacheByMethod.end()) {
        ++planCacheHitCount;
        return cached->second;
    }
    const bool secure =
        runNestedGenerator(buildCheckProgram(interpretation, key, rules, constraints, method, ground), search);

    // Oldest first out: a hit does not move a key.
    cache.planCacheByMethod.emplace(key, secure);
    cache.planCacheOrder.push_front(std::move(key));
    if (cache.planCacheOrder.size() > settings.planCacheSize) {
        const std::size_t evicted = settings.planCacheSize / 10 + 1;
        for (std::size_t i = 0; i < evicted && !cache.planCacheOrder.empty(); ++i) {
            cache.planCacheByMethod.erase(cache.planCacheOrder.back());
            cache.planCacheOrder.pop_back();
        }
    }
    return secure;
}

} // namespace ostrel::planning
