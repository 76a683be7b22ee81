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
#include "frontends/planning/secure_check.h"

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

bool literalFalse(const GLITERAL& literal, const GINTERPRET& interpretation)
{
    const int code = interpretation.truth[literal.getAtom().getIndex()];
    return literal.isNegative() ? (code != TV_UNDEFINED && code != TV_FALSE) : code == TV_FALSE;
}

} // namespace

CheckProgram buildCheckProgram(const GINTERPRET& interpretation, const PlanKey& plan, const GRULES& rules,
                               const GCONSTRAINTS& constraints, int method, const GroundPlanning& ground)
{
    CheckProgram check;
    check.groundAtomCount = ground.groundAtomCount;
    const GATOM abs(ground.absAtom);
    const GATOM goal(ground.goalAtom);
    GDISJUNCTION absHead{abs};

    for (uint32_t action : plan) {
        GCONJUNCTION body;
        body.add(GLITERAL(GATOM(action), true));
        check.groundRules.emplace_back(&absHead, &body);
    }

    for (const GRULE& rule : rules) {
        const bool actionHead =
            rule.head && !rule.head->empty() && ground.actionAtoms[(*rule.head)[0].getIndex()];
        if (actionHead) {
            const GATOM action = (*rule.head)[0];
            if (interpretation.isTrue(action.getIndex())) {
                GDISJUNCTION head{action};
                check.groundRules.emplace_back(&head, rule.getBody());
            }
            continue;
        }
        bool dropped = false;
        if (const GCONJUNCTION* body = rule.getBody())
            for (const GLITERAL& literal : *body)
                if (ground.actionAtoms[literal.getAtom().getIndex()] &&
                    literalFalse(literal, interpretation)) {
                    dropped = true;
                    break;
                }
        if (!dropped)
            check.groundRules.push_back(rule);
    }

    bool goalSeen = false;
    for (const GCONSTRAINT& constraint : constraints) {
        if (constraint.empty()) {
            check.groundConstraints.push_back(constraint);
            continue;
        }
        const GATOM first = constraint[0].getAtom();
        if (first == goal) {
            goalSeen = true;
            continue;
        }
        if (first == abs || first.isAggregate())
            continue;
        enum class Fate { Copy, Drop, Transform } fate = Fate::Copy;
        for (const GLITERAL& literal : constraint) {
            const uint32_t atom = literal.getAtom().getIndex();
            if (ground.fluentAtoms[atom] && timeStep(atom) > 0) {
                fate = Fate::Transform;
                break;
            }
            if (ground.actionAtoms[atom]) {
                fate = literalFalse(literal, interpretation) ? Fate::Drop : Fate::Transform;
                break;
            }
        }
        if (fate == Fate::Copy) {
            check.groundConstraints.push_back(constraint);
        } else if (fate == Fate::Transform) {
            if (method == 0) {
                check.groundRules.emplace_back(&absHead, &constraint.getBody());
            } else {
                GCONSTRAINT guarded = constraint;
                guarded.add(GLITERAL(abs, true));
                check.groundConstraints.push_back(std::move(guarded));
            }
        }
    }

    GCONSTRAINT failure;
    if (goalSeen)
        failure.add(GLITERAL(goal, false));
    failure.add(GLITERAL(abs, true));
    check.groundConstraints.push_back(std::move(failure));
    return check;
}

namespace {

// The clauses of the check program in the flat form that the generator
// takes: positive body literals first, then the negative ones.
::GroundProgram flatProgram(const CheckProgram& check)
{
    ::GroundProgram ground;
    ground.groundRules = flatRules(check.groundRules);
    ground.groundConstraints = flatConstraints(check.groundConstraints);
    ground.groundAtomCount = check.groundAtomCount;
    return ground;
}

} // namespace

bool runNestedGenerator(const CheckProgram& check, const GeneratorOptions& search)
{
    // No facts and no interpretation of a grounder: the check program holds
    // all it needs.  It must outlive the generator.
    ::GroundProgram ground = flatProgram(check);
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

bool SecureCheck::isPlanSecure(const GINTERPRET& interpretation, const GRULES& rules,
                               const GCONSTRAINTS& constraints, int method, const GeneratorOptions& search)
{
    ++planSecureCheckCount;
    Cache& cache = caches[method];
    PlanKey key = planKey(&interpretation, ground);
    if (auto cached = cache.planCacheByMethod.find(key); cached != cache.planCacheByMethod.end()) {
        ++planCacheHitCount;
        return cached->second;
    }
    const CheckProgram check = buildCheckProgram(interpretation, key, rules, constraints, method, ground);
    const bool secure = runNestedGenerator(check, search);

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
