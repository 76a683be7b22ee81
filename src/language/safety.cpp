// The safety check.
//
// A literal binds a variable when it is a positive ordinary literal holding
// it (at any depth), an assignment aggregate X = #count{...} whose guard it
// is, or a built-in that can compute it: X == a binds X, and X = Y + 1 binds
// X (an output position) but not Y (an input).  isBodySafe moves literals
// that need bound inputs (negative literals, built-ins, aggregates) into the
// bound set once their inputs are bound; in
//   p(X) :- q(Y), X = Y + 1, not r(X).
// X = Y + 1 becomes ready after q(Y), and then not r(X) does.
#include "language/safety.h"

#include <vector>

#include "language/term_helpers.h"

namespace {

// Whether X occurs in the term, at any depth.
bool occursIn(const TERM& term, const TERM& variable)
{
    return (term == variable) || (term.isComplex() && term.getComplex().includesTerm(variable));
}

// The number of leading arguments that are inputs of a built-in that can
// produce output; a negative count -k means all arguments but the last k.
size_t inputCount(const BUILTIN_TYPE& builtin, size_t argumentCount)
{
    int n = builtin.getNeedToBeBound();
    if (n < 0)
        n += int(argumentCount);
    return n < 0 ? 0 : size_t(n);
}

bool builtinBinds(const ATOM& atom, const TERM& variable)
{
    const BUILTIN_TYPE& builtin = *builtinOf(atom);
    const std::span<const TERM> arguments = atom.getArguments();
    if (builtin.getId() == builtin_id::Equality) {
        if (arguments.size() != 2)
            return false;
        auto fixed = [](const TERM& t) { return t.isConstant() || t.isInteger(); };
        return ((arguments[0] == variable) && fixed(arguments[1])) ||
               ((arguments[1] == variable) && fixed(arguments[0]));
    }
    if (!builtin.canProduceOutput())
        return false;
    for (size_t p = 0; p < arguments.size(); ++p) {
        if (!occursIn(arguments[p], variable))
            continue;
        const size_t n = inputCount(builtin, arguments.size());
        return n == 0 || p >= n;
    }
    return false;
}

bool literalBinds(const LITERAL& literal, const TERM& variable)
{
    const ATOM& atom = literal.getAtom();
    if (atom.isAggregate()) {
        const AGGREGATEATOM& aggregate = *atom.getAggregate();
        return !literal.isNegative() && aggregate.assignment && (aggregate.lowerGuard == variable);
    }
    if (atom.isBuiltin()) {
        if (!literal.isNegative() && builtinOf(atom)->getNeedToBeBound() == 0) {
            for (const TERM& argument : atom.getArguments())
                if (occursIn(argument, variable))
                    return true;
            return false;
        }
        return builtinBinds(atom, variable);
    }
    if (literal.isNegative())
        return false;
    for (const TERM& argument : atom.getArguments())
        if (occursIn(argument, variable))
            return true;
    return false;
}

// Whether every variable of the term is bound by the conjunction.
bool termBoundBy(const TERM& term, const CONJUNCTION& conjunction)
{
    if (term.isVariable())
        return isVarSafe(conjunction, term);
    if (term.isComplex() && !term.isGround())
        return term.getComplex().foreachVarCheck(IsSafe{&conjunction});
    return true;
}

bool aggregateReady(const ATOM& atom, const CONJUNCTION& bound)
{
    const AGGREGATEATOM& aggregate = *atom.getAggregate();
    if (aggregate.lowerGuard.isVariable() && !isVarSafe(bound, aggregate.lowerGuard))
        return false;
    if (aggregate.upperGuard.isVariable() && !isVarSafe(bound, aggregate.upperGuard))
        return false;
    const CONJUNCTION& own = aggregate.getFunction()->conjunction;
    for (const LITERAL& literal : own) {
        const ATOM& inner = literal.getAtom();
        // Aggregates inside aggregates are refused when they are read.
        if (inner.isAggregate())
            continue;
        const bool needsBinding =
            literal.isNegative() || (inner.isBuiltin() && builtinOf(inner)->getNeedToBeBound() != 0);
        if (!needsBinding)
            continue;
        for (const TERM& argument : inner.getArguments()) {
            if (argument.isVariable()) {
                if (!isVarSafe(bound, argument) && !isVarSafe(own, argument))
                    return false;
            } else if (argument.isComplex() && !argument.isGround()) {
                if (!argument.getComplex().foreachVarCheck(IsSafe{&bound}) &&
                    !argument.getComplex().foreachVarCheck(IsSafe{&own}))
                    return false;
            }
        }
    }
    return true;
}

bool literalReady(const LITERAL& literal, const CONJUNCTION& bound)
{
    const ATOM& atom = literal.getAtom();
    if (atom.isAggregate())
        return aggregateReady(atom, bound);
    const std::span<const TERM> arguments = atom.getArguments();
    size_t n = arguments.size();
    if (atom.isBuiltin() && builtinOf(atom)->canProduceOutput())
        n = inputCount(*builtinOf(atom), arguments.size());
    for (size_t i = 0; i < n && i < arguments.size(); ++i)
        if (!termBoundBy(arguments[i], bound))
            return false;
    return true;
}

} // namespace

bool isVarSafe(const CONJUNCTION& conjunction, const TERM& variable)
{
    for (const LITERAL& literal : conjunction)
        if (literalBinds(literal, variable))
            return true;
    return false;
}

bool isBodySafe(const CONJUNCTION& conjunction)
{
    CONJUNCTION bound;
    std::vector<const LITERAL*> pending;
    for (const LITERAL& literal : conjunction) {
        const ATOM& atom = literal.getAtom();
        bool boundAtOnce;
        if (literal.isNegative())
            boundAtOnce = !atom.isAggregate() && atom.getArguments().empty();
        else if (atom.isAggregate())
            boundAtOnce = atom.getAggregate()->assignment;
        else if (atom.isBuiltin())
            boundAtOnce = builtinOf(atom)->getNeedToBeBound() == 0;
        else
            boundAtOnce = true;
        if (boundAtOnce)
            bound.add(literal);
        else
            pending.push_back(&literal);
    }
    for (size_t i = 0; i < pending.size();) {
        if (literalReady(*pending[i], bound)) {
            bound.add(*pending[i]);
            pending.erase(pending.begin() + i);
            i = 0;
        } else {
            ++i;
        }
    }
    return pending.empty();
}

bool isRuleSafe(const RULE& rule)
{
    static const CONJUNCTION emptyBody;
    const CONJUNCTION& body = rule.body ? *rule.body : emptyBody;
    for (const ATOM& atom : rule.getHead()) {
        for (const TERM& argument : atom.getArguments()) {
            if (argument.isVariable()) {
                if (!isVarSafe(body, argument))
                    return false;
            } else if (argument.isComplex() && !argument.isGround()) {
                if (!argument.getComplex().foreachVarCheck(IsSafe{&body}))
                    return false;
            }
        }
    }
    return rule.body ? isBodySafe(*rule.body) : true;
}

bool isWeightLevelSafe(const TERM& weight, const TERM& level, const CONJUNCTION& body)
{
    if (weight.isVariable() && !isVarSafe(body, weight))
        return false;
    if (level.isVariable() && !isVarSafe(body, level))
        return false;
    return true;
}
