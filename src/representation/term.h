// Terms: the arguments of every atom.
//
// A `TERM` is 8 bytes, a kind and a 32-bit payload:
//   kind 0 VARIABLE   payload = the variable's number (numbered per rule from 0)
//   kind 1 CONSTANT   payload = index in `constantNames`
//   kind 2 INTEGER    payload = index in `integerTable` (the value is that entry)
//   kind 3 NULLCONST  payload = 0; printed "NullConst"; in a substitution it
//                     marks an unbound variable
//   kind 4 COMPLEX    payload = index in `complexTermTable` (function or list)
// Names, integers and complex terms are interned, so two terms are equal
// exactly when kind and payload are equal, and copying a term copies 8 bytes.
// Terms are ordered by kind, then by variable number, table index, or (for
// integers) value: variables < constants < integers < null < complex terms.
//
// A substitution is an array of TERM indexed by variable number, in which a
// null term means "unbound".  A default-constructed TERM is the null term.
//
// `COMPLEX_TERM` is a function term f(t1,...,tn) (kind 0, functor index in
// `functionNames`) or a list (kind 1): [t1,...,tn], or [head|tail] while the
// tail is a variable.  Build complex terms through `TERM::function`,
// `TERM::list` and `TERM::listWithBar`, which intern them and set the ground flag.
#ifndef OSTREL_REPRESENTATION_TERM_H
#define OSTREL_REPRESENTATION_TERM_H

#include <cstdint>
#include <iosfwd>
#include <set>
#include <string_view>
#include <vector>

#include "representation/names.h"

class COMPLEX_TERM;

struct TERM {
    enum KIND : int32_t { VARIABLE = 0, CONSTANT = 1, INTEGER = 2, NULLCONST = 3, COMPLEX = 4 };

    KIND kind = NULLCONST;
    uint32_t payload = 0;

    constexpr TERM() = default;
    constexpr TERM(KIND k, uint32_t p) : kind(k), payload(p) {}

    // Makers; those that take a value intern it in its table.
    static constexpr TERM variable(uint32_t number) { return TERM(VARIABLE, number); }
    static constexpr TERM nullTerm() { return TERM(); }
    static TERM constant(std::string_view name);
    static TERM integer(int value);
    static TERM function(std::string_view functor, const std::vector<TERM>& arguments);
    static TERM list(const std::vector<TERM>& elements);
    // [head|tail]: with a variable tail, a list written with a bar; with a
    // list tail, the flat list of head followed by the tail's elements.
    static TERM listWithBar(TERM head, TERM tail);
    // The complex term `term`, interned (its ground flag as given).
    static TERM complex(const COMPLEX_TERM& term);

    bool isVariable() const { return kind == VARIABLE; }
    bool isConstant() const { return kind == CONSTANT; }
    bool isInteger() const { return kind == INTEGER; }
    bool isNull() const { return kind == NULLCONST; }
    bool isComplex() const { return kind == COMPLEX; }

    uint32_t getVariable() const { return payload; }
    uint32_t getIndex() const { return payload; }
    int getInteger() const;                 // kind 2: the value
    const char* getConstantName() const;    // kind 1: the name
    const COMPLEX_TERM& getComplex() const; // kind 4: the interned term

    // True when no variable occurs in the term at any depth.
    bool isGround() const;

    // Writes the text form: _3 for variable 3 (X3 with the prefix 'X'),
    // a constant's name as stored, an integer in decimal, NullConst,
    // f(a,[1,2]) for complex terms (no spaces), [H|T] for a list with a bar.
    // Complex terms are written with a stack of their own, so that a term
    // nested a million deep costs heap, not the call stack.
    std::ostream& printTo(std::ostream& out, char variablePrefix = '_') const;

    // Raises max to the largest variable number in the term; true when the
    // term contains a variable.
    bool getMaxVar(uint32_t& max) const;
};

// Three-way term order: negative, zero or positive (the sign only).
int compare(TERM a, TERM b);

inline bool operator==(TERM a, TERM b)
{
    return a.kind == b.kind && a.payload == b.payload;
}
inline bool operator!=(TERM a, TERM b)
{
    return !(a == b);
}
inline bool operator<(TERM a, TERM b)
{
    return compare(a, b) < 0;
}

std::ostream& operator<<(std::ostream& out, TERM t);

// Hash consistent with term equality, for hashed containers keyed by TERM.
struct TERM_hasher {
    uint64_t operator()(TERM t) const
    {
        return ostrel_hash::mix(uint64_t(uint32_t(t.kind)) << 32 | t.payload);
    }
};

class COMPLEX_TERM {
public:
    enum KIND : int32_t { FUNCTION = 0, LIST = 1 };

    KIND kind = FUNCTION;
    // FUNCTION: index of the functor in `functionNames`; LIST: 1 for a list
    // written with a bar ([head|tail], exactly two arguments), else 0.
    uint32_t functorOrBar = 0;
    // The nesting level (see getNestingLevel), computed from the arguments'
    // own levels when the term is made, so that no walk over a deep term is
    // needed to find it.
    uint32_t nestingLevel = 1;
    // True when no variable occurs inside at any depth.
    bool ground = false;
    // FUNCTION: the arguments; LIST: the elements, or head and tail.
    std::vector<TERM> arguments;

    COMPLEX_TERM() = default;
    COMPLEX_TERM(KIND k, uint32_t functorOrBarFlag, std::vector<TERM> args, bool isGround);

    bool isFunction() const { return kind == FUNCTION; }
    bool isList() const { return kind == LIST; }
    bool hasBar() const { return kind == LIST && functorOrBar != 0; }
    uint32_t getFunctor() const { return functorOrBar; }
    const char* getFunctorName() const;

    // True when t occurs among the arguments at any depth (the term itself
    // is not compared with t).
    bool includesTerm(TERM t) const;

    // Inserts every variable occurring at any depth.
    void getComplexVars(std::set<TERM>& vars) const;

    // 1 plus the largest nesting level of the complex arguments; 1 when
    // there is none: f(a) 1, f(g(a)) 2, [1,[2,[3]]] 3.
    uint32_t getNestingLevel() const { return nestingLevel; }

    // Calls f(TERM variable) on every variable occurrence, depth first in
    // argument order.  Ground arguments are not entered, so the depth of the
    // walk is that of the term's non-ground part, which comes from program
    // text (terms the grounder builds, however deep, are ground).
    template <class F>
    void foreachVar(F f) const;

    // As foreachVar with a bool-returning f; stops with false at the first
    // variable for which f is false, else true.
    template <class F>
    bool foreachVarCheck(F f) const;

    // True when some variable inside is unbound; always false for a ground
    // term.  Unbound means, by form: positions[v] >= n; substitution[v] is
    // null; bound[v] is false.
    bool isUnbound(const int* positions, int n) const;
    bool isUnbound(const TERM* substitution) const;
    bool isUnbound(const bool* bound) const;

    // False when some list with a bar, here or inside, has a tail variable
    // that the substitution does not bind to a list.  Test before bindVars.
    bool areListsProperlyBound(const TERM* substitution) const;

    // The term with every variable bound in the substitution replaced by its
    // value (recursively), a list with a bar flattened into head followed by
    // the bound tail's elements, interned; kind 4.
    TERM bindVars(const TERM* substitution) const;

    std::ostream& printTo(std::ostream& out, char variablePrefix = '_') const;
};

template <>
struct NAMESTABLE_TRAITS<COMPLEX_TERM> {
    // The ground flag takes no part in hashing, equality or order.
    static uint64_t hash(const COMPLEX_TERM& t)
    {
        uint64_t h = ostrel_hash::combine(uint64_t(t.kind) << 32 | t.functorOrBar, t.arguments.size());
        for (TERM a : t.arguments)
            h = ostrel_hash::combine(h, uint64_t(uint32_t(a.kind)) << 32 | a.payload);
        return ostrel_hash::mix(h);
    }
    static bool equal(const COMPLEX_TERM& a, const COMPLEX_TERM& b)
    {
        return a.kind == b.kind && a.functorOrBar == b.functorOrBar && a.arguments == b.arguments;
    }
    static bool less(const COMPLEX_TERM& a, const COMPLEX_TERM& b);
};

// Three-way order of complex terms: kind, functor (or bar flag), argument
// count, then the arguments in term order.
int compare(const COMPLEX_TERM& a, const COMPLEX_TERM& b);

// The program-wide interning tables, empty at start-up.  They never shrink,
// except that the grounder gives back the newest integers when nothing kept
// them (the values a join walked through and rejected).
extern NAMESTABLE<NAMES_ITEM> constantNames;
extern NAMESTABLE<int> integerTable;
extern NAMESTABLE<COMPLEX_TERM> complexTermTable;
extern NAMESTABLE<NAMES_ITEM> functionNames;

inline int TERM::getInteger() const
{
    return integerTable[payload];
}
inline const char* TERM::getConstantName() const
{
    return constantNames[payload].c_str();
}
inline const COMPLEX_TERM& TERM::getComplex() const
{
    return complexTermTable[payload];
}
inline const char* COMPLEX_TERM::getFunctorName() const
{
    return functionNames[functorOrBar].c_str();
}

template <class F>
void COMPLEX_TERM::foreachVar(F f) const
{
    for (TERM a : arguments) {
        if (a.isVariable())
            f(a);
        else if (a.isComplex() && !a.getComplex().ground)
            a.getComplex().template foreachVar<F&>(f);
    }
}

template <class F>
bool COMPLEX_TERM::foreachVarCheck(F f) const
{
    for (TERM a : arguments) {
        if (a.isVariable()) {
            if (!f(a))
                return false;
        } else if (a.isComplex() && !a.getComplex().ground) {
            if (!a.getComplex().template foreachVarCheck<F&>(f))
                return false;
        }
    }
    return true;
}

#endif
