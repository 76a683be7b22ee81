// Construction of the model generator and the initialisation of its search
// state: occurrence lists per atom (built once, in the order of the ground
// program), and at the start of every run the counters of each rule,
// constraint and weak constraint and the number of rules that can still
// support each atom, computed from the run's fresh interpretation.
#include <algorithm>

#include "generator/model_generator.h"

MODEL_GENERATOR::MODEL_GENERATOR(ostrel::generator::GroundProgram program, GeneratorOptions options)
    : MODEL_GENERATOR(std::move(program), std::move(options), true)
{}

MODEL_GENERATOR::MODEL_GENERATOR(ostrel::generator::GroundProgram program, GeneratorOptions options,
                                 bool ownComponents)
    : counters(options.costLevels), literalCounters(options.costLevels),
      complementCounters(options.costLevels), prog(std::move(program)), opts(std::move(options))
{
    modelLimit = opts.modelLimit;
    checks = opts.checks;
    answerSetCallback = opts.answerSetCallback;
    checkCallback = opts.checkCallback;
    hasWeakConstraints = opts.hasWeakConstraints;
    inputHasWeakConstraints = opts.inputHasWeakConstraints;
    traceCosts = opts.traceCosts;
    costBoundGiven = opts.costBoundGiven;
    costLevels = opts.costLevels;
    optimumKnown = (costLevels == 0);
    costBound = std::make_unique<COST>(opts.costBound);
    initialCost = std::make_unique<COST>(opts.initialCost);
    unfoundedSet.assign(prog.atomCount, 0);
    if (!prog.aggregateOf.empty() && prog.aggregateOf.size() < prog.atomCount)
        prog.aggregateOf.resize(prog.atomCount, -1);
    BuildOccurrences();
    if (ownComponents) {
        timers[GeneratorTimer::Depgraph].start();
        ComputeComponents();
        timers[GeneratorTimer::Depgraph].stop();
        SetUpSupportCheck();
    }
}

MODEL_GENERATOR::MODEL_GENERATOR(const ::GroundProgram& ground, ostrel::generator::GroundProgram flat,
                                 const CONJUNCTION* query, const VATOMSET* edbFacts, GeneratorOptions options)
    : MODEL_GENERATOR(std::move(flat), std::move(options), false)
{
    this->rules = &ground.groundRules;
    this->constraints = &ground.groundConstraints;
    this->weakConstraints = &ground.groundWeakConstraints;
    this->query = query;
    this->edbFacts = edbFacts;
    this->groundInterpretation = &ground.interpretation;
    groundInterpretationTrue = &ground.interpretation.trueAtoms;
    timers[GeneratorTimer::Depgraph].start();
    depgraph = std::make_unique<DEPGRAPH<GATOM>>(*rules, GCONSTRAINTS{}, 0);
    timers[GeneratorTimer::Depgraph].stop();
    ComponentsFromGraph();
    SetUpSupportCheck();
}

MODEL_GENERATOR::~MODEL_GENERATOR() = default;

namespace {
// Fills a flat occurrence list: first count, then place, so each atom's list
// keeps the order in which the pairs are produced.
template <typename Producer>
void buildLists(MODEL_GENERATOR::Occurrences& occ, std::uint32_t keys, Producer produce)
{
    occ.start.assign(keys + 1, 0);
    produce([&](std::uint32_t key, std::uint32_t) { ++occ.start[key + 1]; });
    for (std::uint32_t i = 0; i < keys; ++i)
        occ.start[i + 1] += occ.start[i];
    occ.items.resize(occ.start[keys]);
    std::vector<std::uint32_t> fill(occ.start.begin(), occ.start.end() - 1);
    produce([&](std::uint32_t key, std::uint32_t item) { occ.items[fill[key]++] = item; });
}
} // namespace

void MODEL_GENERATOR::BuildOccurrences()
{
    // The atom lists by kind, in the order of AtomOccurrences kinds.
    Occurrences built[ATOM_LIST_KINDS];
    const std::uint32_t n = prog.atomCount;
    const auto& R = prog.rules;
    const auto& C = prog.constraints;
    const auto& W = prog.weakConstraints;

    buildLists(built[0], n, [&](auto add) {
        for (std::uint32_t r = 0; r < R.size(); ++r)
            for (std::uint32_t i = R.start[r]; i < R.pos[r]; ++i)
                add(R.lits[i], r);
    });
    buildLists(built[1], n, [&](auto add) {
        for (std::uint32_t r = 0; r < R.size(); ++r)
            for (std::uint32_t i = R.pos[r]; i < R.neg[r]; ++i)
                add(R.lits[i], r);
    });
    buildLists(built[2], n, [&](auto add) {
        for (std::uint32_t r = 0; r < R.size(); ++r)
            for (std::uint32_t i = R.neg[r]; i < R.start[r + 1]; ++i)
                add(R.lits[i], r);
    });
    auto clauseLists = [&](const GroundProgram::Clauses& K, Occurrences& pos, Occurrences& neg) {
        buildLists(pos, n, [&](auto add) {
            for (std::uint32_t c = 0; c < K.size(); ++c)
                for (std::uint32_t i = K.start[c]; i < K.neg[c]; ++i)
                    add(K.lits[i], c);
        });
        buildLists(neg, n, [&](auto add) {
            for (std::uint32_t c = 0; c < K.size(); ++c)
                for (std::uint32_t i = K.neg[c]; i < K.start[c + 1]; ++i)
                    add(K.lits[i], c);
        });
    };
    clauseLists(C, built[3], built[4]);
    clauseLists(W, built[5], built[6]);

    inSomeBody.assign(n, 0);
    for (std::uint32_t i = 0; i < R.size(); ++i)
        for (std::uint32_t j = R.pos[i]; j < R.start[i + 1]; ++j)
            inSomeBody[R.lits[j]] = 1;
    for (std::uint32_t a : C.lits)
        inSomeBody[a] = 1;
    for (std::uint32_t a : W.lits)
        inSomeBody[a] = 1;
    // Aggregate elements too: their falsity moves the bounds.
    for (std::uint32_t a : prog.elementAtom)
        inSomeBody[a] = 1;

    // Aggregate registration: the aggregate atoms met in bodies, in the
    // order of rules, constraints and weak constraints; their functions in
    // the order first met.
    elementFunction.assign(prog.elementValue.size(), 0);
    for (std::uint32_t f = 0; f < prog.functions.size(); ++f)
        for (std::uint32_t e = prog.functions[f].firstElement; e < prog.functions[f].endElement; ++e)
            elementFunction[e] = f;
    std::vector<std::uint32_t> registeredAtoms;
    std::vector<std::uint32_t> registeredFunctions;
    if (!prog.aggregateOf.empty()) {
        std::vector<unsigned char> atomSeen(n, 0), functionSeen(prog.functions.size(), 0);
        auto registerAtom = [&](std::uint32_t a) {
            if (!prog.isAggregate(a) || atomSeen[a])
                return;
            atomSeen[a] = 1;
            registeredAtoms.push_back(a);
            std::uint32_t f = prog.aggregateAtoms[static_cast<std::uint32_t>(prog.aggregateOf[a])].function;
            if (!functionSeen[f]) {
                functionSeen[f] = 1;
                registeredFunctions.push_back(f);
            }
        };
        for (std::uint32_t i = 0; i < R.size(); ++i)
            for (std::uint32_t j = R.pos[i]; j < R.start[i + 1]; ++j)
                registerAtom(R.lits[j]);
        for (std::uint32_t a : C.lits)
            registerAtom(a);
        for (std::uint32_t a : W.lits)
            registerAtom(a);
    }
    usedAggregateAtoms = registeredAtoms;
    buildLists(aggregateAtomsOf, static_cast<std::uint32_t>(prog.functions.size()), [&](auto add) {
        for (std::uint32_t a : registeredAtoms)
            add(prog.aggregateAtoms[static_cast<std::uint32_t>(prog.aggregateOf[a])].function, a);
    });
    buildLists(built[7], n, [&](auto add) {
        for (std::uint32_t f : registeredFunctions)
            for (std::uint32_t e = prog.functions[f].firstElement; e < prog.functions[f].endElement; ++e)
                add(prog.elementAtom[e], e);
    });

    // All lists of one atom side by side.
    AtomOccurrences* kinds[ATOM_LIST_KINDS] = {&headOccurrences,
                                               &positiveBodyOccurrences,
                                               &negativeBodyOccurrences,
                                               &positiveConstraintOccurrences,
                                               &negativeConstraintOccurrences,
                                               &positiveWeakOccurrences,
                                               &negativeWeakOccurrences,
                                               &aggregateOccurrences};
    atomListOffsets.assign(std::size_t(n) * ATOM_LIST_KINDS + 1, 0);
    atomListItems.clear();
    for (std::uint32_t a = 0; a < n; ++a)
        for (std::uint32_t k = 0; k < ATOM_LIST_KINDS; ++k) {
            atomListOffsets[std::size_t(a) * ATOM_LIST_KINDS + k] =
                static_cast<std::uint32_t>(atomListItems.size());
            atomListItems.insert(atomListItems.end(), built[k].begin(a), built[k].end(a));
        }
    atomListOffsets[std::size_t(n) * ATOM_LIST_KINDS] = static_cast<std::uint32_t>(atomListItems.size());
    for (std::uint32_t k = 0; k < ATOM_LIST_KINDS; ++k) {
        kinds[k]->offsets = atomListOffsets.data() + k;
        kinds[k]->base = atomListItems.data();
    }

    headCycleFree.assign(R.size(), 1);
    ruleState.assign(R.size(), RuleState{});
    constraintState.assign(C.size(), ClauseState{});
    weakState.assign(W.size(), ClauseState{});
    potentialSupport.assign(n, 0);
    aggregateState.assign(prog.functions.size(), AggregateState{});
    chosenAtoms.assign(n, 0);
    positiveTried.assign(n, 0);
    negativeTried.assign(n, 0);
    positiveScore.assign(n, 0);
    negativeScore.assign(n, 0);
}

// Counters of every rule, constraint and weak constraint from I (all codes 0
// at the start of a run).  False when a rule or a constraint is violated.
bool MODEL_GENERATOR::InitDataStructures(GINTERPRET& I)
{
    const auto& R = prog.rules;
    std::fill(potentialSupport.begin(), potentialSupport.end(), 0);
    for (std::uint32_t f = 0; f < prog.functions.size(); ++f) {
        const auto& F = prog.functions[f];
        aggregateState[f] = {F.lower, F.upper, F.extraUndef, F.extraTrue};
    }

    for (std::uint32_t r = 0; r < R.size(); ++r) {
        RuleState s{};
        bool violated = true;
        for (std::uint32_t i = R.start[r]; i < R.pos[r]; ++i) {
            int code = I.truth[R.lits[i]];
            if (code == TV_UNDEFINED) {
                ++s.undefinedHead;
            } else if (code == TV_MUST_BE_TRUE) {
                ++s.mustBeTrueHead;
                ++s.undefinedHead;
            } else if (code > 3) {
                if (s.satisfied == 0) {
                    s.supportedHead = i - R.start[r] + 1;
                    s.satisfied |= 2;
                } else {
                    s.supportedHead = 0;
                }
            }
            if (code != TV_FALSE)
                violated = false;
        }
        for (std::uint32_t i = R.pos[r]; i < R.neg[r]; ++i) {
            int code = I.truth[R.lits[i]];
            if (code == TV_UNDEFINED) {
                ++s.undefinedPositive;
                violated = false;
            } else if (code == TV_MUST_BE_TRUE) {
                ++s.mustBeTruePositive;
                ++s.undefinedPositive;
            } else if (code == TV_FALSE) {
                s.satisfied |= 1;
                s.supportedHead = 0;
                violated = false;
            }
        }
        for (std::uint32_t i = R.neg[r]; i < R.start[r + 1]; ++i) {
            int code = I.truth[R.lits[i]];
            if (code == TV_UNDEFINED) {
                ++s.undefinedNegative;
                violated = false;
            } else if (code != TV_FALSE) {
                s.satisfied |= 1;
                s.supportedHead = 0;
                violated = false;
            }
        }
        ruleState[r] = s;
        for (std::uint32_t i = R.start[r]; i < R.pos[r]; ++i) {
            if (s.supportedHead != 0) {
                if (i - R.start[r] + 1 == s.supportedHead)
                    ++potentialSupport[R.lits[i]];
            } else if (s.satisfied == 0) {
                ++potentialSupport[R.lits[i]];
            }
        }
        if (violated)
            return false;
    }

    auto initClause = [&](const GroundProgram::Clauses& K, std::uint32_t c, ClauseState& s) {
        s = ClauseState{};
        bool violated = true;
        for (std::uint32_t i = K.start[c]; i < K.neg[c]; ++i) {
            int code = I.truth[K.lits[i]];
            if (code == TV_UNDEFINED) {
                ++s.undefinedPositive;
                violated = false;
            } else if (code == TV_FALSE) {
                s.satisfied = 1;
                violated = false;
            }
        }
        for (std::uint32_t i = K.neg[c]; i < K.start[c + 1]; ++i) {
            int code = I.truth[K.lits[i]];
            if (code == TV_UNDEFINED) {
                ++s.undefinedNegative;
                violated = false;
            } else if (code != TV_FALSE) {
                s.satisfied = 1;
                violated = false;
            }
        }
        return violated;
    };
    for (std::uint32_t c = 0; c < prog.constraints.size(); ++c)
        if (initClause(prog.constraints, c, constraintState[c]))
            return false;
    for (std::uint32_t w = 0; w < prog.weakConstraints.size(); ++w) {
        if (initClause(prog.weakConstraints, w, weakState[w])) {
            std::uint32_t lvl = prog.weakLevel[w];
            if (lvl >= 1 && lvl <= I.currentCost.levelCount()) {
                if (I.logging)
                    I.costTrail.emplace_back(static_cast<int>(lvl), static_cast<int>(I.currentCost[lvl - 1]));
                I.currentCost[lvl - 1] += prog.weakWeight[w];
            }
        }
    }
    return true;
}

bool MODEL_GENERATOR::inHeadCycle(std::uint32_t a) const
{
    return !atomInHeadCycle.empty() && atomInHeadCycle[a] && !prog.isAggregate(a);
}
