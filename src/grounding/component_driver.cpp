// The component driver: grounds the components of the dependency graph in
// order, each with semi-naive iterations, then the constraints and the weak
// constraints.
//
// For  reach(X,Y) :- edge(X,Y).  reach(X,Z) :- reach(X,Y), edge(Y,Z).  the
// component of reach is grounded by its exit rule first, then by iterations
// of the recursive rule: iteration k joins only the reach atoms derived in
// iteration k-1 (Delta) with edge, and the iterations stop when one derives
// nothing new.  The atoms of every iteration are merged into the
// interpretation I at its end.
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <iomanip>
#include <iostream>

#include "grounding/grounding.h"
#include "grounding/join_state.h"

using namespace grounding;

namespace {
// Drives grounding from a prepared plan to the handed-over result. Init sizes the per-predicate
// arrays and interns the facts, so it has to run before InstantiateProgram. Each rule then passes
// through clauseStep, InstantiateRule and InstantiateBody, which share one substitution and the
// atom store. Once the last component is complete, the stored ground rules are simplified, and
// constraints and weak constraints are joined against the finished interpretation. A failure
// travels upward as a false result, with the cause in status and error. Cleanup then moves the
// rules and the interpretation to the output.
enum { TYPE_UNKNOWN = 0, TYPE_EDB = 1, TYPE_IDB = 2, TYPE_BUILTIN = 3, TYPE_AGGREGATE = 4, TYPE_QUERY = 5 };
const char* const TRACE_INDENT = "               ";
} // namespace

// The nesting limit goes to at most one of two fields, chosen by the dialect, and 0 turns a check
// off. With maxNesting 5, the Current dialect gets a head limit of 5 and a candidate limit of 0.
GROUNDING::GROUNDING(ComponentPlan components, const Program& source, const GroundingSettings& given,
                     GroundProgram& result, GroundingTimers& phaseTimes)
    : plan(std::move(components)), program(source), settings(given),
      headNestingLimit(given.dialect == ostrel::Dialect::Current ? given.maxNesting : 0),
      candidateNestingLimit(given.dialect == ostrel::Dialect::Earlier ? given.maxNesting : 0), out(result),
      timers(phaseTimes), printInstantiation(given.printInstantiation)
{}

GROUNDING::~GROUNDING() = default;

void GROUNDING::Init()
{
    predicates = predicateCount();
    std::vector<uint32_t> arities(predicates);
    for (uint32_t p = 0; p < predicates; ++p)
        arities[p] = predicateArity(p);
    substitution.assign(settings.variableCount, nullTerm());
    allTrue.assign(predicates, 1);
    complete.assign(predicates, 0);
    atomCount.assign(predicates, 0);
    deltaCount.assign(predicates, 0);
    newDeltaCount.assign(predicates, 0);
    newListed.assign(predicates, 0);
    indices.clear();
    indices.resize(predicates);
    store.reset(predicates, arities);
    statistics.reset(arities);
    // A predicate in no component has no rules to wait for, so it counts as complete from the
    // start. The others become complete in completeComponent, while built-ins and aggregates
    // outside the components keep 0.
    for (uint32_t p = 0; p < predicates; ++p) {
        int type = predicateType(p);
        if (type == TYPE_BUILTIN || type == TYPE_AGGREGATE)
            complete[p] = 0;
        else
            complete[p] = plan.component(p) == ComponentPlan::NO_COMPONENT ? 1 : 0;
    }
    // The facts are counted in a first pass so that the store can reserve its space before any
    // atom is interned.
    size_t factAtoms, factArguments;
    countFacts(program.EDB, factAtoms, factArguments);
    store.reserve(factAtoms, factArguments);
    forEachFact(program.EDB, [this](const ATOM& fact) {
        uint32_t p = atomPredicate(fact);
        if (p >= predicates)
            return;
        std::span<const TERM> args = atomArguments(fact);
        uint32_t n = uint32_t(args.size());
        codes.resize(n);
        for (uint32_t i = 0; i < n; ++i)
            codes[i] = termCode(args[i]);
        bool isNew;
        uint32_t a = store.intern(p, codes.data(), isNew);
        // A fact given twice is interned once, so atomCount counts distinct atoms and the facts
        // list holds no repeats.
        if (!isNew)
            return;
        store.state(a) |= IS_FACT;
        store.parts(p).facts.push_back(a);
        ++atomCount[p];
    });
}

// Each clause is translated once, on first use; the substitution grows to
// cover its largest variable number.
template <class Source>
Clause& GROUNDING::compiledWith(const Source& source, void (*compile)(const Source&, Clause&))
{
    // The cache key is the address of the source clause, so a clause must not move or be replaced
    // by another at the same address before Cleanup empties the map.
    auto& slot = clauses[&source];
    if (!slot) {
        slot = std::make_unique<Clause>();
        compile(source, *slot);
        if (slot->variableLimit > substitution.size())
            substitution.resize(slot->variableLimit, nullTerm());
    }
    return *slot;
}

Clause& GROUNDING::compiled(const RULE& r)
{
    return compiledWith(r, compileRule);
}
Clause& GROUNDING::compiled(const CONSTRAINT& c)
{
    return compiledWith(c, compileConstraint);
}
Clause& GROUNDING::compiled(const WEAKCONSTRAINT& c)
{
    return compiledWith(c, compileWeakConstraint);
}

// The context holds raw pointers into the grounder's own arrays. swapDeltas exchanges the buffers
// of deltaCount and newDeltaCount, so a context must be built anew for each clause and not kept
// across iterations. Constraints pass false, as they are joined when no Delta is left.
OrderingContext GROUNDING::orderingContext(bool withDeltaCounts)
{
    OrderingContext ctx;
    ctx.store = &store;
    ctx.statistics = &statistics;
    ctx.atomCounts = atomCount.data();
    ctx.deltaCounts = withDeltaCounts ? deltaCount.data() : nullptr;
    ctx.completeFlags = complete.data();
    ctx.allTrueFlags = allTrue.data();
    ctx.OGo = settings.OGo;
    ctx.OGs = settings.OGs;
    ctx.statsGrounding = settings.statsGrounding;
    ctx.dialect = settings.dialect;
    return ctx;
}

void GROUNDING::printClause(std::ostream& out, const void* clause, int kind)
{
    switch (kind) {
    case CLAUSE_RULE:
        printRuleText(out, *static_cast<const RULE*>(clause));
        break;
    case CLAUSE_CONSTRAINT:
        printConstraintText(out, *static_cast<const CONSTRAINT*>(clause));
        break;
    default:
        printWeakConstraintText(out, *static_cast<const WEAKCONSTRAINT*>(clause));
        break;
    }
}

// Prints the seconds padded to five places and the microseconds with leading zeros, so 3 seconds
// and 42 microseconds appear as "    3.000042". Without the zero padding this would read as 3.42.
void GROUNDING::printInstantiationTime()
{
    int64_t seconds;
    int micro;
    seconds = timers.trace.seconds;
    micro = timers.trace.microseconds;
    if (seconds < 0 || micro < 0) {
        std::cerr << "TIMING ERROR.";
    } else {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%5lld.%06d", static_cast<long long>(seconds), micro);
        std::cerr << buf;
    }
    std::cerr << "   inst. time \n" << TRACE_INDENT << "------------------------------\n\n";
}

// Turns status into a stop signal. Only aggregate and built-in errors set error and print the
// clause; an always violated constraint or an invalid weight also stops the run but leaves error
// false. Cleanup has already run when this returns true, so the callers must not touch the
// grounder's state afterwards.
bool GROUNDING::failedInstantiation(const void* clause, int kind, bool& error)
{
    error = status == GroundingStatus::AggregateError || status == GroundingStatus::BuiltinError;
    if (error) {
        std::cerr << "Error occurs in \n";
        printClause(std::cerr, clause, kind);
        std::cerr << "\n";
    }
    if (status != GroundingStatus::Running) {
        Cleanup();
        return true;
    }
    return false;
}

void GROUNDING::InstantiateRule(const RULE& r, bool exitRule, bool& newAtoms, unsigned iteration,
                                size_t component)
{
    Clause& clause = compiled(r);
    // A rule without a body needs no join: its head is added once, as it stands.
    if (!clause.hasBody) {
        AddGroundRule(clause, newAtoms);
        return;
    }
    for (uint32_t i = 0; i < clause.positiveCount; ++i)
        if (clause.body[i].kind == LIT_REGULAR && clause.body[i].predicateType == TYPE_UNKNOWN)
            return;
    OrderedBody body(clause, orderingContext(true), exitRule, int(iteration));
    if (body.aggregateError == 2) {
        status = GroundingStatus::AggregateError;
        return;
    }
    if (body.builtinError == 2) {
        status = GroundingStatus::BuiltinError;
        return;
    }
    if (exitRule) {
        if (body.empty)
            return;
    } else {
        // A recursive rule may have several literals that can read Delta. When the ordering for
        // one of them is empty, the next is tried, until one can be joined or the last candidate
        // is reached. With OGs off the first empty ordering ends the rule.
        while (body.empty) {
            if (body.exhausted || body.currentDelta == body.lastDeltaCandidate || !settings.OGs)
                return;
            body.NextDeltaLiteral();
        }
    }
    // The head variables go along because the head reads them: the join has to produce an instance
    // for each of their values, even when no remaining body literal needs them.
    InstantiateBody(body, CLAUSE_RULE, exitRule, clause, newAtoms, &clause.headVariables);
}

void GROUNDING::InstantiateConstraint(const CONSTRAINT& c)
{
    Clause& clause = compiled(c);
    // The body is ordered like that of an exit rule, with no Delta literal, because every
    // component is already merged into I.
    OrderedBody body(clause, orderingContext(false), true, 1);
    if (body.aggregateError == 2) {
        status = GroundingStatus::AggregateError;
        return;
    }
    if (body.builtinError == 2) {
        status = GroundingStatus::BuiltinError;
        return;
    }
    if (body.empty)
        return;
    bool flag = false;
    // The join skips the values of a variable that no literal left in the
    // instance reads; a stage variable is read by the instance's stage, so
    // each of its values keeps an instance of its own.
    const std::vector<uint32_t> stageVariable{clause.stage.variable};
    const bool staged = clause.stage.kind == ClauseStage::Kind::OfVariable;
    InstantiateBody(body, CLAUSE_CONSTRAINT, flag, clause, flag, staged ? &stageVariable : nullptr);
}

void GROUNDING::InstantiateWeakConstraint(const WEAKCONSTRAINT& c)
{
    Clause& clause = compiled(c);
    OrderedBody body(clause, orderingContext(false), true, 1);
    if (body.aggregateError == 2) {
        status = GroundingStatus::AggregateError;
        return;
    }
    if (body.builtinError == 2) {
        status = GroundingStatus::BuiltinError;
        return;
    }
    if (body.empty)
        return;
    bool flag = false;
    InstantiateBody(body, CLAUSE_WEAK, flag, clause, flag, nullptr);
}

// Runs one rule and returns false only when grounding has to stop; a skipped rule returns true.
bool GROUNDING::clauseStep(const RULE& r, bool exitRule, bool& newAtoms, unsigned iteration, size_t component,
                           bool& error)
{
    // This failure leaves status at Running and does not pass through failedInstantiation, which
    // is why instantiateAll calls Cleanup itself in that case.
    if (CheckRecursiveAggregates(r, component)) {
        error = true;
        return false;
    }
    const Clause& clause = compiled(r);
    // A disjunctive rule can belong to several components through its head. It is grounded in the
    // earliest one: with head predicates in components 2 and 5, it is skipped when component 5
    // lists it.
    for (const Literal& h : clause.head) {
        uint32_t c = plan.component(h.predicate);
        if (c != ComponentPlan::NO_COMPONENT && c < component)
            return true;
    }
    const bool trace = settings.statsGrounding;
    if (trace) {
        std::cerr << TRACE_INDENT;
        printRuleText(std::cerr, r);
        std::cerr << "\n";
        timers.trace.start();
    }
    InstantiateRule(r, exitRule, newAtoms, iteration, component);
    if (trace) {
        timers.trace.stop();
        printInstantiationTime();
        // The timer is replaced so that each trace line shows the time of one clause alone.
        timers.trace = TIMER();
    }
    return !failedInstantiation(&r, CLAUSE_RULE, error);
}

// Succeeds when exactly one rule of the component has the predicate in its head, and returns that
// rule in found. No such rule and a second such rule both give false and a null found. A predicate
// that occurs twice in one head still counts as one rule.
bool GROUNDING::UniqueDefiningRule(size_t component, uint32_t predicate, const RULE*& found)
{
    found = nullptr;
    for (const RULE* r : plan.rules[component]) {
        const std::vector<ATOM>* head = ruleHead(*r);
        if (!head)
            continue;
        bool match = false;
        for (const ATOM& a : *head)
            match = match || atomPredicate(a) == predicate;
        if (!match)
            continue;
        if (found) {
            found = nullptr;
            return false;
        }
        found = r;
    }
    return found != nullptr;
}

namespace {
// Compares position by position after the arity. Two atoms without arguments compare equal, so the
// check also covers propositional constraints such as ":- a, b.".
bool sameArguments(const ATOM& a, const ATOM& b)
{
    std::span<const TERM> x = atomArguments(a), y = atomArguments(b);
    if (x.size() != y.size())
        return false;
    for (size_t i = 0; i < x.size(); ++i)
        if (!sameTerm(x[i], y[i]))
            return false;
    return true;
}
} // namespace

// A constraint over atoms that one single rule defines, all with the same
// arguments as that rule's head atoms (":- a(X), b(X)." beside the only rule
// "a(X) v b(X) :- c(X)."), can never be violated by a minimal model.
bool GROUNDING::IsRedundantConstraint(const CONSTRAINT& c)
{
    const std::vector<LITERAL>& lits = conjunctionLiterals(constraintBody(c));
    // The size of the body stands for "no positive IDB or query atom found"; such a constraint is
    // never redundant here and is grounded.
    size_t first = lits.size();
    for (size_t i = 0; i < lits.size(); ++i) {
        if (literalNegated(lits[i]))
            continue;
        int t = predicateType(atomPredicate(literalAtom(lits[i])));
        if (t == TYPE_IDB || t == TYPE_QUERY) {
            first = i;
            break;
        }
    }
    if (first == lits.size())
        return false;
    const ATOM& a1 = literalAtom(lits[first]);
    uint32_t k = plan.component(atomPredicate(a1));
    if (k == ComponentPlan::NO_COMPONENT)
        return true;
    const RULE* rule = nullptr;
    if (!UniqueDefiningRule(k, atomPredicate(a1), rule))
        return false;
    size_t counted = 0;
    for (size_t i = first + 1; i < lits.size(); ++i) {
        if (literalNegated(lits[i]))
            continue;
        const ATOM& a = literalAtom(lits[i]);
        int t = predicateType(atomPredicate(a));
        if (t != TYPE_IDB && t != TYPE_QUERY)
            continue;
        if (plan.component(atomPredicate(a)) == ComponentPlan::NO_COMPONENT)
            return true;
        if (!sameArguments(a, a1))
            return false;
        // A repeated predicate rules the shortcut out: ":- a(X), a(X)." forbids a(X) outright and
        // so does restrict the answer sets.
        for (size_t j = 0; j < i; ++j)
            if (atomPredicate(literalAtom(lits[j])) == atomPredicate(a))
                return false;
        // Both atoms must come from the head of the same rule. If b had a second rule beside "a(X)
        // v b(X) :- c(X).", that rule could make b(1) true next to a(1), and the constraint has to
        // be kept.
        const RULE* other = nullptr;
        if (!UniqueDefiningRule(k, atomPredicate(a), other) || other != rule)
            return false;
        ++counted;
    }
    // With only one derived atom, as in ":- a(X).", there is no second head atom to exclude it, so
    // the constraint must be grounded.
    if (counted == 0)
        return false;
    const std::vector<ATOM>* head = ruleHead(*rule);
    // The head atoms must agree among themselves too. With "a(X) v b(Y) :- c(X,Y)." and the facts
    // c(1,2) and c(2,1), the model with a(1) and b(1) is minimal and violates ":- a(X), b(X).".
    for (const ATOM& h : *head)
        if (!sameArguments(h, (*head)[0]))
            return false;
    return true;
}

void GROUNDING::completeComponent(size_t c)
{
    for (uint32_t p : plan.nodes[c]) {
        // From here on BuildGroundBody may decide "not p" literals at once, so the flag must not
        // be set before the last iteration has been merged.
        complete[p] = 1;
        // Later components scan these atoms in the atom order of an atom set.
        PredicateParts& parts = store.parts(p);
        store.sortAtoms(parts.iTrue);
        // MergeNewAtoms clears the undefined bit of an atom that turns true but leaves its entry
        // in the list. The bit decides, and stale entries are dropped here.
        std::vector<uint32_t> undefined;
        for (uint32_t a : parts.iUndefined)
            if (store.state(a) & IN_I_UNDEFINED)
                undefined.push_back(a);
        store.sortAtoms(undefined);
        parts.iUndefined.swap(undefined);
    }
    // Complete predicates get no further Delta, so endOfIteration need not clear their indices
    // again.
    size_t kept = 0;
    for (uint32_t p : deltaIndexed)
        if (!complete[p])
            deltaIndexed[kept++] = p;
    deltaIndexed.resize(kept);
}

bool GROUNDING::instantiateComponent(size_t c, bool& error)
{
    // Empty Delta and NewDelta.
    for (uint32_t p : newTouched) {
        // The state bits have to go together with the lists: an atom left marked as new and true
        // would make AddGroundRule take later instances with that head as satisfied.
        PredicateParts& parts = store.parts(p);
        for (uint32_t a : parts.newTrue)
            store.state(a) &= uint8_t(~IN_NEW_TRUE);
        for (uint32_t a : parts.newUndefined)
            store.state(a) &= uint8_t(~IN_NEW_UNDEFINED);
        parts.newTrue.clear();
        parts.newUndefined.clear();
        newListed[p] = 0;
    }
    newTouched.clear();
    const std::vector<const RULE*>& rules = plan.rules[c];
    const size_t split = plan.split[c];
    bool newAtoms = false;
    for (size_t i = 0; i < split && i < rules.size(); ++i)
        if (!clauseStep(*rules[i], true, newAtoms, 1, c, error))
            return false;
    unsigned iteration = 0;
    // The body runs at least once, even without recursive rules, because swapDeltas and
    // MergeNewAtoms are what carry the atoms of the exit rules into I. With edge(1,2) and
    // edge(2,3), the exit rule gives reach(1,2) and reach(2,3), the first pass derives reach(1,3),
    // and the second derives nothing and ends the loop.
    do {
        newAtoms = false;
        swapDeltas();
        for (size_t i = split; i < rules.size(); ++i)
            if (!clauseStep(*rules[i], false, newAtoms, iteration, c, error))
                return false;
        MergeNewAtoms();
        endOfIteration();
        ++iteration;
    } while (newAtoms);
    completeComponent(c);
    return true;
}

// An invalid weight is tested first since it leaves error false and would otherwise be reported as
// a program without answer sets.
GroundingOutcome GROUNDING::InstantiateProgram()
{
    bool error = false;
    if (instantiateAll(error))
        return GroundingOutcome::Complete;
    if (status == GroundingStatus::InvalidWeight)
        return GroundingOutcome::Abort;
    return error ? GroundingOutcome::Error : GroundingOutcome::NoAnswerSet;
}

bool GROUNDING::instantiateAll(bool& error)
{
    std::srand(unsigned(std::time(nullptr)));
    const size_t components = plan.nodes.size();
    for (size_t c = 0; c < components; ++c) {
        if (!instantiateComponent(c, error)) {
            // When status has changed, failedInstantiation has already cleaned up; only the
            // recursive aggregate check leaves that to this place.
            if (status == GroundingStatus::Running)
                Cleanup();
            return false;
        }
    }
    timers.postprocessing.start();
    // Only derived atoms count here, as Init keeps the facts in a list of their own. Without a
    // derived true atom no stored rule can be dropped or shortened.
    bool anyTrue = false;
    for (uint32_t p = 0; p < predicates && !anyTrue; ++p)
        anyTrue = !store.parts(p).iTrue.empty();
    if (anyTrue)
        simplifyGroundRules();
    statistics.invalidateAll();
    timers.postprocessing.stop();

    timers.constraints.start();
    // The simplification may have taken atoms out of the undefined lists, so indices built during
    // the components could still offer them. The constraint joins start without any index.
    for (auto& index : indices)
        index.reset();
    deltaIndexed.clear();
    const bool trace = settings.statsGrounding;
    recordStages = constraintStagesUsed(program);
    for (const CONSTRAINT& c : program.inputConstraints) {
        if (IsRedundantConstraint(c))
            continue;
        if (trace) {
            std::cerr << TRACE_INDENT;
            printConstraintText(std::cerr, c);
            std::cerr << "\n";
            timers.trace.start();
        }
        InstantiateConstraint(c);
        if (trace) {
            timers.trace.stop();
            printInstantiationTime();
            timers.trace = TIMER();
        }
        if (failedInstantiation(&c, CLAUSE_CONSTRAINT, error)) {
            timers.constraints.stop();
            return false;
        }
    }
    timers.constraints.stop();
    // The constraints timer has stopped by now, so weak constraints are not part of its time.
    for (const WEAKCONSTRAINT& w : program.inputWeakConstraints) {
        if (trace) {
            std::cerr << TRACE_INDENT;
            printWeakConstraintText(std::cerr, w);
            std::cerr << "\n";
            timers.trace.start();
        }
        InstantiateWeakConstraint(w);
        if (trace) {
            timers.trace.stop();
            printInstantiationTime();
            timers.trace = TIMER();
        }
        if (failedInstantiation(&w, CLAUSE_WEAK, error))
            return false;
    }
    Cleanup();
    return true;
}

void GROUNDING::Cleanup()
{
    // A second call finds no predicates and no stored rules, and must not hand over an empty
    // interpretation in place of the first one.
    if (predicates == 0 && ruleStart.empty()) {
        deleteAllBuiltins();
        return;
    }
    // Hand the stored rules and the interpretation over, then free the
    // grounder's own state.
    out.groundRules.reserve(ruleStart.size(), ruleData.size() - 3 * ruleStart.size());
    // A stored rule is three counts followed by its atoms: "a v b :- c, not d." takes seven words,
    // 2 with the top bit set, 1, 1, then a, b, c, d. The walk follows ruleStart, since
    // simplification drops a rule by removing its start and leaves its words in ruleData.
    for (uint64_t start : ruleStart) {
        const uint32_t* r = ruleData.data() + start;
        const uint32_t headCount = r[0] & 0x7fffffffu, pos = r[1], neg = r[2];
        const uint32_t* head = r + 3;
        appendGroundRule(out, {head, headCount}, {head + headCount, pos}, {head + headCount + pos, neg},
                         (r[0] & 0x80000000u) != 0);
    }
    ruleData = {};
    ruleStart = {};
    // Free what the interpretation's hand-over does not read before it builds
    // its atom sets, so that the two do not add up at the peak.
    clauses.clear();
    indices.clear();
    deltaIndexed.clear();
    statistics.release();
    storeAtomOfGround = {};
    store.releaseLookup();
    // This reads the atom lists, states and arguments in the store and loops up to predicates, so
    // it must come before store.release and before predicates is set to 0.
    handOverInterpretation();
    store.release();
    substitution = {};
    trail = {};
    allTrue = {};
    complete = {};
    atomCount = {};
    deltaCount = {};
    newDeltaCount = {};
    newListed = {};
    deltaTouched = {};
    newTouched = {};
    storeAtomOfGround = {};
    predicates = 0;
    deleteAllBuiltins();
}
