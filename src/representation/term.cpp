// Terms, complex terms and the four term tables; see term.h.
#include "representation/term.h"

#include <ostream>
#include <vector>

// Builds, compares, prints and substitutes terms, each a small value made of a kind and a payload.
// For constants, integers and complex terms the payload is an entry number in one of these four
// shared tables; for a variable it is the variable's index. Arguments are interned before the
// complex term that holds them, so groundness and nesting level are computed once from the direct
// arguments and stored. Later traversals use the stored ground flag to skip subterms without
// variables, and substitution builds new terms through the same factories instead of changing
// interned ones.
NAMESTABLE<NAMES_ITEM> constantNames;
NAMESTABLE<int> integerTable;
NAMESTABLE<COMPLEX_TERM> complexTermTable;
NAMESTABLE<NAMES_ITEM> functionNames;

namespace {

int sign(int64_t difference)
{
    return difference < 0 ? -1 : difference > 0 ? 1 : 0;
}

// True when none of the terms is a variable or a non-ground complex term.
bool allGround(const std::vector<TERM>& terms)
{
    // One level is enough: a complex argument already carries the flag for everything below it. An
    // empty argument list counts as ground.
    for (TERM t : terms)
        if (t.isVariable() || (t.isComplex() && !t.getComplex().ground))
            return false;
    return true;
}

} // namespace

// ---------------------------------------------------------------- TERM

TERM TERM::constant(std::string_view name)
{
    return TERM(CONSTANT, constantNames.add(name).first);
}

TERM TERM::integer(int value)
{
    return TERM(INTEGER, integerTable.add(value).first);
}

TERM TERM::complex(const COMPLEX_TERM& term)
{
    return TERM(COMPLEX, complexTermTable.add(term).first);
}

TERM TERM::function(std::string_view functor, const std::vector<TERM>& arguments)
{
    // Functors have a table of their own, so this number is unrelated to that of a constant with
    // the same spelling.
    uint32_t f = functionNames.add(functor).first;
    return complex(COMPLEX_TERM(COMPLEX_TERM::FUNCTION, f, arguments, allGround(arguments)));
}

TERM TERM::list(const std::vector<TERM>& elements)
{
    return complex(COMPLEX_TERM(COMPLEX_TERM::LIST, 0, elements, allGround(elements)));
}

TERM TERM::listWithBar(TERM head, TERM tail)
{
    // A tail that is a complete list is merged, so one list has one representation: [a|[b,c]]
    // becomes [a,b,c] and [a|[]] becomes [a]. A tail that is a variable, or itself has a bar,
    // stays behind the bar.
    if (tail.isComplex() && tail.getComplex().isList() && !tail.getComplex().hasBar()) {
        std::vector<TERM> elements;
        elements.reserve(tail.getComplex().arguments.size() + 1);
        elements.push_back(head);
        const std::vector<TERM>& rest = tail.getComplex().arguments;
        elements.insert(elements.end(), rest.begin(), rest.end());
        return list(elements);
    }
    // A list with a bar holds exactly two arguments, head and tail; bindVars and
    // areListsProperlyBound count on that.
    std::vector<TERM> pair{head, tail};
    return complex(COMPLEX_TERM(COMPLEX_TERM::LIST, 1, pair, allGround(pair)));
}

bool TERM::isGround() const
{
    if (isVariable())
        return false;
    if (isComplex())
        return getComplex().ground;
    return true;
}

int compare(TERM a, TERM b)
{
    if (a.kind != b.kind)
        return a.kind < b.kind ? -1 : 1;
    switch (a.kind) {
    case TERM::INTEGER:
        // The table holds each integer once, so equal entry numbers mean equal values and need no
        // lookup.
        if (a.payload == b.payload)
            return 0;
        // Integers order by value, not by when they were interned. The 64-bit difference cannot
        // overflow, as INT_MIN - 1 would in int.
        return sign(int64_t(a.getInteger()) - int64_t(b.getInteger()));
    case TERM::NULLCONST:
        return 0;
    default:
        // Constants and complex terms order by entry number, which follows first insertion: if b
        // was interned before a, b comes first. Variables order by index.
        return sign(int64_t(a.payload) - int64_t(b.payload));
    }
}

namespace {

// A term that is not complex.
void printSimple(std::ostream& out, TERM t, char variablePrefix)
{
    switch (t.kind) {
    case TERM::VARIABLE:
        out << variablePrefix << t.payload;
        break;
    case TERM::CONSTANT:
        out << t.getConstantName();
        break;
    case TERM::INTEGER:
        out << t.getInteger();
        break;
    case TERM::NULLCONST:
        out << "NullConst";
        break;
    // Both callers send complex terms to printComplex, so this case only completes the switch.
    case TERM::COMPLEX:
        break;
    }
}

void printOpening(std::ostream& out, const COMPLEX_TERM& term)
{
    if (term.isFunction())
        out << term.getFunctorName() << '(';
    else
        out << '[';
}

// f(a,g(b),[c|_1]): each complex term on the stack remembers the argument
// to write next; the separator is "|" between head and tail of a list with a
// bar that is still open (non-ground), else ",".
void printComplex(std::ostream& out, const COMPLEX_TERM& outermost, char variablePrefix)
{
    struct Open {
        const COMPLEX_TERM* term;
        size_t next;
    };
    // An explicit stack replaces recursion, so a deeply nested term cannot exhaust the call stack.
    std::vector<Open> stack;
    printOpening(out, outermost);
    stack.push_back({&outermost, 0});
    while (!stack.empty()) {
        Open& top = stack.back();
        const COMPLEX_TERM& term = *top.term;
        // Testing for the end before writing a separator lets an empty list print as [] and leaves
        // no comma before the closing bracket.
        if (top.next == term.arguments.size()) {
            out << (term.isFunction() ? ')' : ']');
            stack.pop_back();
            continue;
        }
        if (top.next > 0)
            out << (term.hasBar() && !term.ground ? '|' : ',');
        // The index advances before a nested term is pushed, so that this term resumes at its
        // following argument once the nested one is closed.
        const TERM argument = term.arguments[top.next++];
        if (argument.isComplex()) {
            printOpening(out, argument.getComplex());
            stack.push_back({&argument.getComplex(), 0}); // `top` is not used after this
        } else {
            printSimple(out, argument, variablePrefix);
        }
    }
}

} // namespace

std::ostream& TERM::printTo(std::ostream& out, char variablePrefix) const
{
    if (kind == COMPLEX)
        printComplex(out, getComplex(), variablePrefix);
    else
        printSimple(out, *this, variablePrefix);
    return out;
}

std::ostream& operator<<(std::ostream& out, TERM t)
{
    return t.printTo(out);
}

// Raises max to the largest variable index found and never lowers it, so one max can be carried
// over several terms; the caller must initialise it. The result says whether a variable occurs,
// even if max did not change.
bool TERM::getMaxVar(uint32_t& max) const
{
    if (isVariable()) {
        if (payload > max)
            max = payload;
        return true;
    }
    if (!isComplex() || getComplex().ground)
        return false;
    bool found = false;
    // No early exit, since a later argument may hold a larger index: f(_2,_5) with max 3 gives 5.
    for (TERM a : getComplex().arguments)
        if (a.getMaxVar(max))
            found = true;
    return found;
}

// ---------------------------------------------------------------- COMPLEX_TERM

int compare(const COMPLEX_TERM& a, const COMPLEX_TERM& b)
{
    if (a.kind != b.kind)
        return a.kind < b.kind ? -1 : 1;
    if (a.functorOrBar != b.functorOrBar)
        return a.functorOrBar < b.functorOrBar ? -1 : 1;
    // Fewer arguments come first, whatever they are: f(9) precedes f(1,2). Past this point the
    // sizes agree, so the loop may index both vectors.
    if (a.arguments.size() != b.arguments.size())
        return a.arguments.size() < b.arguments.size() ? -1 : 1;
    for (size_t i = 0; i < a.arguments.size(); ++i)
        if (int c = compare(a.arguments[i], b.arguments[i]))
            return c;
    return 0;
}

bool NAMESTABLE_TRAITS<COMPLEX_TERM>::less(const COMPLEX_TERM& a, const COMPLEX_TERM& b)
{
    return compare(a, b) < 0;
}

// Searches the arguments at any depth; the term itself is not compared with t.
bool COMPLEX_TERM::includesTerm(TERM t) const
{
    for (TERM a : arguments) {
        if (a == t)
            return true;
        // A variable is never inside a ground term (which may be deep).
        if (a.isComplex() && !(t.isVariable() && a.getComplex().ground) && a.getComplex().includesTerm(t))
            return true;
    }
    return false;
}

void COMPLEX_TERM::getComplexVars(std::set<TERM>& vars) const
{
    foreachVar([&vars](TERM v) { vars.insert(v); });
}

COMPLEX_TERM::COMPLEX_TERM(KIND k, uint32_t functorOrBarFlag, std::vector<TERM> args, bool isGround)
    : kind(k), functorOrBar(functorOrBarFlag), ground(isGround), arguments(std::move(args))
{
    // The loop reads the member, because args has been moved from. Levels of nested terms are
    // already stored, so f(a) gets 1 and f(g(b)) gets 2 without descending further.
    uint32_t deepest = 0;
    for (TERM a : arguments)
        if (a.isComplex() && a.getComplex().nestingLevel > deepest)
            deepest = a.getComplex().nestingLevel;
    nestingLevel = deepest + 1;
}

// A variable counts as bound when its position is below n: with positions {0, 3} and n = 2,
// variable 1 is unbound. The array needs an entry for every variable index in the term.
bool COMPLEX_TERM::isUnbound(const int* positions, int n) const
{
    if (ground)
        return false;
    for (TERM a : arguments) {
        if (a.isVariable()) {
            if (positions[a.payload] >= n)
                return true;
        } else if (a.isComplex() && a.getComplex().isUnbound(positions, n)) {
            return true;
        }
    }
    return false;
}

// Same walk as above, but here a null entry in the substitution marks an unbound variable.
bool COMPLEX_TERM::isUnbound(const TERM* substitution) const
{
    if (ground)
        return false;
    for (TERM a : arguments) {
        if (a.isVariable()) {
            if (substitution[a.payload].isNull())
                return true;
        } else if (a.isComplex() && a.getComplex().isUnbound(substitution)) {
            return true;
        }
    }
    return false;
}

bool COMPLEX_TERM::isUnbound(const bool* bound) const
{
    if (ground)
        return false;
    for (TERM a : arguments) {
        if (a.isVariable()) {
            if (!bound[a.payload])
                return true;
        } else if (a.isComplex() && a.getComplex().isUnbound(bound)) {
            return true;
        }
    }
    return false;
}

bool COMPLEX_TERM::areListsProperlyBound(const TERM* substitution) const
{
    // A variable after the bar must stand for a list: for [X|T], T = [1,2] passes, while T = 5 or
    // an unbound T fails.
    if (hasBar() && arguments.size() == 2 && arguments.back().isVariable()) {
        TERM value = substitution[arguments.back().payload];
        if (!value.isComplex() || !value.getComplex().isList())
            return false;
    }
    for (TERM a : arguments)
        if (a.isComplex() && !a.getComplex().areListsProperlyBound(substitution))
            return false;
    return true;
}

TERM COMPLEX_TERM::bindVars(const TERM* substitution) const
{
    std::vector<TERM> bound;
    bound.reserve(arguments.size());
    for (TERM a : arguments) {
        if (a.isVariable()) {
            TERM value = substitution[a.payload];
            // An unbound variable stays in place, so a partial substitution gives a term that can
            // be bound further.
            bound.push_back(value.isNull() ? a : value);
        } else if (a.isComplex() && !a.getComplex().ground) {
            bound.push_back(a.getComplex().bindVars(substitution));
        } else {
            bound.push_back(a);
        }
    }
    // Rebuilding through listWithBar drops the bar once the tail is a complete list: [X|T] with X
    // = 1 and T = [2,3] becomes [1,2,3]. Nested tails were bound in the loop, so merging works
    // from the inside out.
    if (hasBar())
        return TERM::listWithBar(bound.front(), bound.back());
    // Computed in a statement of its own, because inside the call below the vector could be moved
    // away before allGround reads it.
    const bool isGround = allGround(bound);
    return TERM::complex(COMPLEX_TERM(kind, functorOrBar, std::move(bound), isGround));
}

std::ostream& COMPLEX_TERM::printTo(std::ostream& out, char variablePrefix) const
{
    printComplex(out, *this, variablePrefix);
    return out;
}
