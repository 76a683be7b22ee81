// Translation of the representation's clauses into the grounder's working
// form (see clause_form.h).
#include "grounding/clause_form.h"

#include <algorithm>

namespace grounding {

namespace {
enum { TYPE_EDB = 1, TYPE_IDB = 2, TYPE_BUILTIN = 3, TYPE_AGGREGATE = 4, TYPE_QUERY = 5 };

// Keeps the order of first occurrence. The search is linear, which suits the short variable lists
// of one clause.
void addVariable(std::vector<uint32_t>& list, uint32_t v)
{
    if (std::find(list.begin(), list.end(), v) == list.end())
        list.push_back(v);
}

// Appends one clause to the flat arrays of out. Literals and arguments refer to the arrays by
// offset, so they stay valid when an array grows or literals are reordered. Use one instance per
// clause and call finish last, after every variable has been noted.
struct Compiler {
    Clause& out;
    uint32_t maxVariable = 0;
    bool anyVariable = false;

    void note(uint32_t v)
    {
        anyVariable = true;
        maxVariable = std::max(maxVariable, v);
    }

    // Arguments of an ordinary atom; fills the distinct and the repeated
    // variable lists.
    void arguments(const ATOM& atom, Literal& l, std::vector<uint32_t>& distinct,
                   std::vector<uint32_t>& repeated)
    {
        std::span<const TERM> args = atomArguments(atom);
        l.arity = uint32_t(args.size());
        l.argBegin = uint32_t(out.arguments.size());
        // The literal's slots are taken as one block, so that args(l)[i] reaches argument i.
        for (uint32_t i = 0; i < l.arity; ++i)
            out.arguments.emplace_back();
        for (uint32_t i = 0; i < l.arity; ++i) {
            Argument a;
            a.term = args[i];
            if (termKind(a.term) == 0) {
                a.form = ARG_VARIABLE;
                a.variable = uint32_t(termPayload(a.term));
                note(a.variable);
                addVariable(distinct, a.variable);
                repeated.push_back(a.variable);
            } else if (termKind(a.term) == 4 && !complexGround(complexOf(a.term))) {
                // If the term yields X, X, Y, the argument's own pool range gets X, Y, while the
                // literal's repeated list gets all three. A term without any variable is treated
                // as ground.
                std::vector<uint32_t> inner;
                complexVariables(a.term, inner);
                if (inner.empty()) {
                    a.form = ARG_GROUND;
                } else {
                    a.form = ARG_COMPLEX;
                    std::vector<uint32_t> once;
                    for (uint32_t v : inner) {
                        note(v);
                        addVariable(once, v);
                        addVariable(distinct, v);
                        repeated.push_back(v);
                    }
                    a.varBegin = uint32_t(out.variablePool.size());
                    a.varCount = uint32_t(once.size());
                    out.variablePool.insert(out.variablePool.end(), once.begin(), once.end());
                }
            }
            out.arguments[l.argBegin + i] = a;
        }
    }

    void storeVariables(Literal& l, const std::vector<uint32_t>& distinct,
                        const std::vector<uint32_t>& repeated)
    {
        // Writes the distinct variables and, directly behind them, all occurrences. For q(X, Y, X)
        // varCount is 2, occCount is 3 and occBegin is varBegin + 2.
        l.varBegin = uint32_t(out.variablePool.size());
        l.varCount = uint32_t(distinct.size());
        out.variablePool.insert(out.variablePool.end(), distinct.begin(), distinct.end());
        l.occBegin = uint32_t(out.variablePool.size());
        l.occCount = uint32_t(repeated.size());
        out.variablePool.insert(out.variablePool.end(), repeated.begin(), repeated.end());
    }

    // Translates one atom, calling itself for the inner atom of an aggregate. An ordinary literal
    // keeps a pointer to the given atom, so the source clause must outlive the result.
    Literal literal(const ATOM& atom, bool negated)
    {
        Literal l;
        l.atom = &atom;
        l.predicate = atomPredicate(atom);
        l.predicateType = uint8_t(predicateType(l.predicate));
        l.negated = negated;
        std::vector<uint32_t> distinct, repeated;
        if (l.predicateType == TYPE_AGGREGATE) {
            l.kind = LIT_AGGREGATE;
            // The slot is taken before the inner atom is translated, so a nested aggregate gets a
            // later index. That nested call can reallocate the vector, which is why g is built as
            // a local and moved into its slot at the end.
            l.aggregate = int32_t(out.aggregates.size());
            out.aggregates.emplace_back();
            Aggregate g;
            // The clause owns this copy and destroys it in its destructor. Source, function and
            // the literal's atom all refer to the copy, so work on the aggregate leaves the
            // representation's atom unchanged.
            g.working = copyAtom(atom);
            g.source = atomAggregate(*g.working);
            g.function = aggregateFunction(*g.source);
            l.atom = g.working;
            AggregateGuards guards = aggregateGuards(*g.source);
            g.lowerGuard = guards.lower;
            g.upperGuard = guards.upper;
            g.lowerInclusive = guards.lowerInclusive;
            g.upperInclusive = guards.upperInclusive;
            g.upperWritten = guards.upperWritten;
            g.assignment = guards.assignment;
            if (termKind(g.lowerGuard) == 0) {
                g.lowerIsVariable = true;
                g.lowerVariable = uint32_t(termPayload(g.lowerGuard));
                note(g.lowerVariable);
                addVariable(distinct, g.lowerVariable);
                repeated.push_back(g.lowerVariable);
            }
            if (termKind(g.upperGuard) == 0) {
                g.upperIsVariable = true;
                g.upperVariable = uint32_t(termPayload(g.upperGuard));
                note(g.upperVariable);
                addVariable(distinct, g.upperVariable);
                // A variable that serves as both guards counts as one occurrence, so X on both
                // sides adds a single X to repeated.
                if (!g.lowerIsVariable || g.upperVariable != g.lowerVariable)
                    repeated.push_back(g.upperVariable);
            }
            for (const TERM& v : aggregateVariables(*g.function)) {
                if (termKind(v) != 0)
                    continue;
                uint32_t n = uint32_t(termPayload(v));
                note(n);
                // Guards and terms aside, the first variable found becomes the element variable;
                // constants in the list are passed over.
                if (!g.hasElementVariable) {
                    g.hasElementVariable = true;
                    g.elementVariable = n;
                }
                addVariable(g.localVariables, n);
            }
            const std::vector<LITERAL>& conj = conjunctionLiterals(aggregateConjunction(*g.function));
            if (!conj.empty()) {
                // Only the first literal of the conjunction is translated, and it is entered as
                // positive.
                g.inner = literal(literalAtom(conj[0]), false);
                g.innerPredicate = g.inner.predicate;
                g.recursionPredicate = g.inner.predicate;
                // When the inner atom is itself an aggregate, the dependency is on the predicate
                // inside it, one level down.
                if (g.inner.kind == LIT_AGGREGATE) {
                    const Aggregate& nested = out.aggregates[g.inner.aggregate];
                    g.recursionPredicate = nested.inner.predicate;
                }
                // Local variables stay out of distinct but their occurrences do go into repeated.
                // For an aggregate over Y with inner atom q(X, Y), distinct gains X and repeated
                // gains X, Y. The pointers into the pool hold because nothing is appended to it
                // until storeVariables.
                const uint32_t* iv = out.vars(g.inner);
                for (uint32_t k = 0; k < g.inner.varCount; ++k)
                    if (std::find(g.localVariables.begin(), g.localVariables.end(), iv[k]) ==
                        g.localVariables.end())
                        addVariable(distinct, iv[k]);
                const uint32_t* io = out.occurrences(g.inner);
                repeated.insert(repeated.end(), io, io + g.inner.occCount);
            } else {
                g.inner.kind = LIT_BUILTIN; // no inner atom: the aggregate has no elements
            }
            out.aggregates[l.aggregate] = std::move(g);
            storeVariables(l, distinct, repeated);
            return l;
        }
        if (l.predicateType == TYPE_BUILTIN) {
            l.kind = LIT_BUILTIN;
            l.builtin = builtinOf(l.predicate);
            l.builtinId = builtinId(l.builtin);
            l.functional = builtinFunctional(l.builtin);
            l.needToBeBound = builtinNeedToBeBound(l.builtin);
        }
        arguments(atom, l, distinct, repeated);
        // The shape is read from the stored arguments, so this must follow the call to arguments.
        if (l.kind == LIT_BUILTIN)
            l.plainBuiltin = plainBuiltinShape(l);
        storeVariables(l, distinct, repeated);
        return l;
    }

    PlainBuiltin plainBuiltinShape(const Literal& l) const
    {
        const Argument* args = out.args(l);
        // One function term with variables rules out the direct evaluation: X < Y is a plain
        // comparison, X < f(Y) is not.
        for (uint32_t i = 0; i < l.arity; ++i)
            if (args[i].form == ARG_COMPLEX)
                return PLAIN_NONE;
        switch (l.builtinId) {
        case builtin_id::Equality:
        case builtin_id::Inequality:
        case builtin_id::Less:
        case builtin_id::Greater:
        case builtin_id::LessOrEqual:
        case builtin_id::GreaterOrEqual:
            return l.arity == 2 ? PLAIN_COMPARISON : PLAIN_NONE;
        case builtin_id::Prec:
        case builtin_id::Succ:
        case builtin_id::Mod:
        case builtin_id::AbsDiff:
        case builtin_id::Add:
        case builtin_id::Mult:
        case builtin_id::Subt:
        case builtin_id::Div:
            return l.arity >= 2 && l.arity <= 3 ? PLAIN_ARITHMETIC : PLAIN_NONE;
        case builtin_id::Int:
            return l.arity == 3 ? PLAIN_ENUMERATION : PLAIN_NONE;
        default:
            return PLAIN_NONE;
        }
    }

    void body(const CONJUNCTION* conjunction)
    {
        // A rule without a body leaves positiveCount at 0 and the literal list empty.
        if (!conjunction)
            return;
        for (const LITERAL& lit : conjunctionLiterals(*conjunction)) {
            Literal l = literal(literalAtom(lit), literalNegated(lit));
            if (!l.negated)
                ++out.positiveCount;
            out.body.push_back(l);
        }
        // Keep the positive literals first whatever the representation did.
        std::stable_partition(out.body.begin(), out.body.end(), [](const Literal& l) { return !l.negated; });
    }

    // The flag separates a clause whose only variable is number 0, with limit 1, from one without
    // variables, with limit 0.
    void finish() { out.variableLimit = anyVariable ? maxVariable + 1 : 0; }
};
} // namespace

// Each working copy is destroyed once: copying a clause is forbidden, and moving one leaves the
// source's vector empty.
Clause::~Clause()
{
    for (Aggregate& g : aggregates)
        destroyAtom(g.working);
}

// Expects an empty out, since the arrays are appended to and not cleared.
void compileRule(const RULE& rule, Clause& out)
{
    Compiler c{out};
    out.kind = CLAUSE_RULE;
    out.source = &rule;
    const CONJUNCTION* b = ruleBody(rule);
    out.hasBody = b != nullptr;
    c.body(b);
    if (const std::vector<ATOM>* head = ruleHead(rule)) {
        for (const ATOM& a : *head) {
            out.head.push_back(c.literal(a, false));
            const Literal& h = out.head.back();
            // The pointer is fetched anew for each head atom, because translating the next one may
            // reallocate the pool.
            const uint32_t* v = out.vars(h);
            for (uint32_t k = 0; k < h.varCount; ++k)
                addVariable(out.headVariables, v[k]);
        }
    }
    c.finish();
}

void compileConstraint(const CONSTRAINT& constraint, Clause& out)
{
    Compiler c{out};
    out.kind = CLAUSE_CONSTRAINT;
    out.source = &constraint;
    out.hasBody = true;
    c.body(&constraintBody(constraint));
    c.finish();
    out.stage = constraintStage(constraint);
    // This check reads the translated body, so it has to follow it. A variable local to an
    // aggregate is not in that literal's variable list and does not count as bound.
    if (out.stage.kind == ClauseStage::Kind::OfVariable) {
        // The rewritings may have moved the variable's literals out of the
        // body (into a projection); then no instance names the stage.
        bool bound = false;
        for (const Literal& l : out.body)
            bound = bound || std::find(out.vars(l), out.vars(l) + l.varCount, out.stage.variable) !=
                                 out.vars(l) + l.varCount;
        if (!bound)
            out.stage = ClauseStage();
    }
}

void compileWeakConstraint(const WEAKCONSTRAINT& constraint, Clause& out)
{
    Compiler c{out};
    out.kind = CLAUSE_WEAK;
    out.source = &constraint;
    out.hasBody = true;
    c.body(&weakBody(constraint));
    out.weight = weakWeight(constraint);
    out.level = weakLevel(constraint);
    // Variables of weight and level enter no literal's list but must fit below variableLimit: with
    // body variables up to 2 and a weight variable 5, the limit is 6.
    if (termKind(out.weight) == 0)
        c.note(uint32_t(termPayload(out.weight)));
    if (termKind(out.level) == 0)
        c.note(uint32_t(termPayload(out.level)));
    c.finish();
}

} // namespace grounding
