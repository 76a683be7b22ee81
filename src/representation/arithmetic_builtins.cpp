// Evaluation of the comparison built-ins ("==", "!=", "<", ">", "<=", ">="),
// the enumerators "#int" and "#rand", and the arithmetic built-ins ("#prec",
// "#succ", "#mod", "#absdiff", "+", "*", "-", "/").
//
// A comparison resolves both arguments through the substitution and compares
// them in the built-ins' own order, in which symbolic constants go by name:
// a < b holds even when b was read first.  An arithmetic built-in either tests
// an equation whose arguments are all bound, X = 2, Y = 3, Z = 5 in
// +(X, Y, Z), or computes its last argument when that one is unbound; results
// that would leave the integers the program may use are refused, so
// -(2, 3, Z) and, under "#maxint=4", +(2, 3, Z) are false.  "#int"(L, U, X)
// gives L, L+1, ..., U on successive calls with the same counter.
#include <cstdlib>
#include <cstring>

#include "representation/builtin.h"

namespace {

// The order of the comparisons: by kind, then variables by number, constants
// by name, integers by value, complex terms by table index.
int order(TERM a, TERM b)
{
    if (a.kind != b.kind)
        return a.kind < b.kind ? -1 : 1;
    switch (a.kind) {
    case TERM::CONSTANT:
        if (a.payload == b.payload)
            return 0;
        return std::strcmp(a.getConstantName(), b.getConstantName()) < 0 ? -1 : 1;
    case TERM::INTEGER:
        return a.getInteger() < b.getInteger() ? -1 : a.getInteger() > b.getInteger() ? 1 : 0;
    case TERM::NULLCONST:
        return 0;
    default:
        return a.payload < b.payload ? -1 : a.payload > b.payload ? 1 : 0;
    }
}

int compareArguments(const ATOM& atom, const TERM* substitution)
{
    return order(resolveBuiltinArgument(atom.getArgument(0), substitution),
                 resolveBuiltinArgument(atom.getArgument(1), substitution));
}

// The arguments of an arithmetic built-in: integers, with at most the last
// one unbound.  False for any other kind of argument.
struct Operands {
    int64_t value[3] = {0, 0, 0};
    bool outputMode = false;
};

bool readOperands(const ATOM& atom, const TERM* substitution, Operands& out)
{
    const uint32_t n = atom.getArity();
    for (uint32_t i = 0; i < n; ++i) {
        TERM t = atom.getArgument(i);
        if (t.isVariable())
            t = substitution[t.getVariable()];
        if (t.isNull()) {
            if (i + 1 != n)
                return false;
            out.outputMode = true;
            continue;
        }
        if (!t.isInteger())
            return false;
        out.value[i] = t.getInteger();
    }
    return true;
}

// Stores the result in the last argument (output mode) or compares it.
bool giveResult(const ATOM& atom, TERM* substitution, const Operands& op, int64_t result)
{
    const uint32_t last = atom.getArity() - 1;
    if (!op.outputMode)
        return op.value[last] == result;
    if (result < INT32_MIN || result > INT32_MAX)
        return false;
    substitution[atom.getArgument(last).getVariable()] = TERM::integer(int(result));
    return true;
}

bool beyondLimit(int64_t value, int integerLimit)
{
    return integerLimit >= 0 && value > integerLimit;
}

} // namespace

bool EQUALITY_BUILTIN::evaluate(const ATOM& atom, TERM* substitution, int, int*) const
{
    return compareArguments(atom, substitution) == 0;
}

bool INEQUALITY_BUILTIN::evaluate(const ATOM& atom, TERM* substitution, int, int*) const
{
    return compareArguments(atom, substitution) != 0;
}

bool LESS_BUILTIN::evaluate(const ATOM& atom, TERM* substitution, int, int*) const
{
    return compareArguments(atom, substitution) < 0;
}

bool GREATER_BUILTIN::evaluate(const ATOM& atom, TERM* substitution, int, int*) const
{
    return compareArguments(atom, substitution) > 0;
}

bool LESS_OR_EQ_BUILTIN::evaluate(const ATOM& atom, TERM* substitution, int, int*) const
{
    return compareArguments(atom, substitution) <= 0;
}

bool GREATER_OR_EQ_BUILTIN::evaluate(const ATOM& atom, TERM* substitution, int, int*) const
{
    return compareArguments(atom, substitution) >= 0;
}

bool INT_BUILTIN::evaluate(const ATOM& atom, TERM* substitution, int, int* counter) const
{
    Operands op;
    if (!readOperands(atom, substitution, op) || op.value[0] > op.value[1])
        return false;
    int dummy = 0;
    int& state = counter ? *counter : dummy;
    if (!op.outputMode) {
        // A fully bound "#int" answers once per counter.
        if (state != 0)
            return false;
        state = 1;
        return op.value[0] <= op.value[2] && op.value[2] <= op.value[1];
    }
    // The counter holds how many values were given (0: none yet), so that
    // every range ends, also one that ends at the largest integer.
    const int64_t next = op.value[0] + int64_t(uint32_t(state));
    if (next > op.value[1])
        return false;
    state = int(uint32_t(state) + 1);
    substitution[atom.getArgument(2).getVariable()] = TERM::integer(int(next));
    return true;
}

bool RAND_BUILTIN::evaluate(const ATOM& atom, TERM* substitution, int, int*) const
{
    Operands op;
    if (!readOperands(atom, substitution, op) || op.value[1] < op.value[0])
        return false;
    if (!op.outputMode)
        return op.value[0] <= op.value[2] && op.value[2] <= op.value[1];
    const int64_t range = op.value[1] - op.value[0] + 1;
    const int64_t value = op.value[0] + int64_t(std::rand()) % range;
    substitution[atom.getArgument(2).getVariable()] = TERM::integer(int(value));
    return true;
}

bool PREC_BUILTIN::evaluate(const ATOM& atom, TERM* substitution, int, int*) const
{
    Operands op;
    if (!readOperands(atom, substitution, op))
        return false;
    if (op.outputMode && op.value[0] < 1)
        return false;
    return giveResult(atom, substitution, op, op.value[0] - 1);
}

bool SUCC_BUILTIN::evaluate(const ATOM& atom, TERM* substitution, int integerLimit, int*) const
{
    Operands op;
    if (!readOperands(atom, substitution, op))
        return false;
    if (op.outputMode && integerLimit >= 0 && op.value[0] >= integerLimit)
        return false;
    return giveResult(atom, substitution, op, op.value[0] + 1);
}

bool ADD_BUILTIN::evaluate(const ATOM& atom, TERM* substitution, int integerLimit, int*) const
{
    Operands op;
    if (!readOperands(atom, substitution, op))
        return false;
    const int64_t sum = op.value[0] + op.value[1];
    if (op.outputMode && beyondLimit(sum, integerLimit))
        return false;
    return giveResult(atom, substitution, op, sum);
}

bool SUBT_BUILTIN::evaluate(const ATOM& atom, TERM* substitution, int, int*) const
{
    Operands op;
    if (!readOperands(atom, substitution, op))
        return false;
    const int64_t difference = op.value[0] - op.value[1];
    if (op.outputMode && difference < 0)
        return false;
    return giveResult(atom, substitution, op, difference);
}

bool MULT_BUILTIN::evaluate(const ATOM& atom, TERM* substitution, int integerLimit, int*) const
{
    Operands op;
    if (!readOperands(atom, substitution, op))
        return false;
    const int64_t product = op.value[0] * op.value[1];
    if (op.outputMode && (beyondLimit(product, integerLimit) || product > 999999999))
        return false;
    return giveResult(atom, substitution, op, product);
}

bool DIV_BUILTIN::evaluate(const ATOM& atom, TERM* substitution, int, int*) const
{
    Operands op;
    if (!readOperands(atom, substitution, op) || op.value[1] == 0)
        return false;
    return giveResult(atom, substitution, op, op.value[0] / op.value[1]);
}

bool MOD_BUILTIN::evaluate(const ATOM& atom, TERM* substitution, int, int*) const
{
    Operands op;
    if (!readOperands(atom, substitution, op) || op.value[1] == 0)
        return false;
    return giveResult(atom, substitution, op, op.value[0] % op.value[1]);
}

bool ABSDIFF_BUILTIN::evaluate(const ATOM& atom, TERM* substitution, int, int*) const
{
    Operands op;
    if (!readOperands(atom, substitution, op))
        return false;
    const int64_t d = op.value[0] - op.value[1];
    return giveResult(atom, substitution, op, d < 0 ? -d : d);
}
