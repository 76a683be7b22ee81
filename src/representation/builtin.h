// Built-in predicates: one class per built-in, one object per built-in
// predicate in the registry `builtinByPredicate`.
//
// A built-in atom is an ordinary ATOM whose predicate has type BUILTIN; what
// makes it special is its class, which tells its identity (getId, getName),
// which leading arguments are inputs (getNeedToBeBound), what kind of
// output it has (isArithmetic, canProduceOutput, couldGrowUnlimited,
// isFunctional) and evaluates an atom under a substitution (evaluate).
//
//   BUILTIN_TYPE
//     FUNCTIONAL_BUILTIN        at most one answer for given inputs
//       EQUALITY_BUILTIN ... GREATER_OR_EQ_BUILTIN   comparisons (ids 0-5)
//       ARITHMETIC_BUILTIN      #prec #succ #mod #absdiff + * - /
//       LIST_TERM_BUILTIN       #last #member #length #append #insnth #getnth
//                               #delnth #insLast #reverse #subList #head
//                               #tail #flatten
//     NON_FUNCTIONAL_BUILTIN    several answers: #int (id 6), #rand (id 11)
//
// evaluate(atom, substitution, integerLimit, counter): the first
// getNeedToBeBound() arguments are bound under the substitution; an unbound
// output variable receives the computed value (integers interned in
// integerTable, lists in complexTermTable), a bound output is compared with
// it; the result is true when the atom holds, and the substitution is
// written only then.  Computed values respect the integer limit ("#maxint"
// or "-N=", -1 none) that the grounder passes from its settings.  The
// non-functional built-ins take the caller's enumeration counter (0 in a
// fresh cell, kept by the caller between calls for one binding of the
// inputs); the functional ones ignore it (pass null).
//
// Registration (by the parser): make an object of the built-in's class with
// newBuiltin, build the atom under getName() with type BUILTIN, then
// registerBuiltin keeps one object per predicate.  deleteBuiltins, at the
// end of grounding, deletes every object and empties the registry.
#ifndef OSTREL_REPRESENTATION_BUILTIN_H
#define OSTREL_REPRESENTATION_BUILTIN_H

#include <cstdint>
#include <memory>
#include <string_view>
#include <unordered_map>

#include "representation/atom.h"

class BUILTIN_TYPE {
public:
    virtual int getId() const = 0;
    virtual const char* getName() const = 0;
    virtual int getNeedToBeBound() const = 0;
    virtual bool isArithmetic() const { return false; }
    virtual bool canProduceOutput() const { return false; }
    virtual bool couldGrowUnlimited() const { return false; }
    virtual bool isFunctional() const = 0;
    virtual ~BUILTIN_TYPE() = default;
    virtual bool evaluate(const ATOM& atom, TERM* substitution, int integerLimit,
                          int* enumerationCounter = nullptr) const = 0;
};

class FUNCTIONAL_BUILTIN : public BUILTIN_TYPE {
public:
    bool isFunctional() const override { return true; }
};

class NON_FUNCTIONAL_BUILTIN : public BUILTIN_TYPE {
public:
    int getNeedToBeBound() const override { return 0; }
    bool isFunctional() const override { return false; }
};

class ARITHMETIC_BUILTIN : public FUNCTIONAL_BUILTIN {
public:
    bool isArithmetic() const override { return true; }
    bool canProduceOutput() const override { return true; }
};

class LIST_TERM_BUILTIN : public FUNCTIONAL_BUILTIN {
public:
    bool canProduceOutput() const override { return true; }
};

// The built-ins' numbers, as getId answers them.  Named constants of an
// unscoped enumeration rather than an enum class: getId answers an int,
// and the callers switch on it and keep it in plain fields.
namespace builtin_id {
enum : int {
    Equality,
    Inequality,
    Less,
    Greater,
    LessOrEqual,
    GreaterOrEqual,
    Int,
    Prec,
    Succ,
    Mod,
    AbsDiff,
    Rand,
    Add,
    Mult,
    Subt,
    Div,
    Last,
    Member,
    Length,
    Append,
    InsNth,
    GetNth,
    DelNth,
    InsLast,
    Reverse,
    SubList,
    Head,
    Tail,
    Flatten,
    Count // the number of built-ins
};
} // namespace builtin_id

// One concrete class: id, name, number of bound leading arguments.
#define OSTREL_BUILTIN_CLASS(CLASS, BASE, ID, NAME, BOUND, EXTRA)                                            \
    class CLASS : public BASE {                                                                              \
    public:                                                                                                  \
        int getId() const override { return ID; }                                                            \
        const char* getName() const override { return NAME; }                                                \
        int getNeedToBeBound() const override { return BOUND; }                                              \
        EXTRA                                                                                                \
        bool evaluate(const ATOM& atom, TERM* substitution, int integerLimit,                                \
                      int* enumerationCounter = nullptr) const override;                                     \
    };

#define OSTREL_NO_OUTPUT                                                                                     \
    bool canProduceOutput() const override                                                                   \
    {                                                                                                        \
        return false;                                                                                        \
    }
#define OSTREL_OUTPUT                                                                                        \
    bool canProduceOutput() const override                                                                   \
    {                                                                                                        \
        return true;                                                                                         \
    }
#define OSTREL_GROWS                                                                                         \
    bool couldGrowUnlimited() const override                                                                 \
    {                                                                                                        \
        return true;                                                                                         \
    }

OSTREL_BUILTIN_CLASS(EQUALITY_BUILTIN, FUNCTIONAL_BUILTIN, builtin_id::Equality, "==", 2, )
OSTREL_BUILTIN_CLASS(INEQUALITY_BUILTIN, FUNCTIONAL_BUILTIN, builtin_id::Inequality, "!=", 2, )
OSTREL_BUILTIN_CLASS(LESS_BUILTIN, FUNCTIONAL_BUILTIN, builtin_id::Less, "<", 2, )
OSTREL_BUILTIN_CLASS(GREATER_BUILTIN, FUNCTIONAL_BUILTIN, builtin_id::Greater, ">", 2, )
OSTREL_BUILTIN_CLASS(LESS_OR_EQ_BUILTIN, FUNCTIONAL_BUILTIN, builtin_id::LessOrEqual, "<=", 2, )
OSTREL_BUILTIN_CLASS(GREATER_OR_EQ_BUILTIN, FUNCTIONAL_BUILTIN, builtin_id::GreaterOrEqual, ">=", 2, )
OSTREL_BUILTIN_CLASS(INT_BUILTIN, NON_FUNCTIONAL_BUILTIN, builtin_id::Int, "#int", 2, OSTREL_OUTPUT)
OSTREL_BUILTIN_CLASS(PREC_BUILTIN, ARITHMETIC_BUILTIN, builtin_id::Prec, "#prec", 1, )
OSTREL_BUILTIN_CLASS(SUCC_BUILTIN, ARITHMETIC_BUILTIN, builtin_id::Succ, "#succ", 1, OSTREL_GROWS)
OSTREL_BUILTIN_CLASS(MOD_BUILTIN, ARITHMETIC_BUILTIN, builtin_id::Mod, "#mod", 2, )
OSTREL_BUILTIN_CLASS(ABSDIFF_BUILTIN, ARITHMETIC_BUILTIN, builtin_id::AbsDiff, "#absdiff", 2, )
OSTREL_BUILTIN_CLASS(RAND_BUILTIN, NON_FUNCTIONAL_BUILTIN, builtin_id::Rand, "#rand", 2, OSTREL_OUTPUT)
OSTREL_BUILTIN_CLASS(ADD_BUILTIN, ARITHMETIC_BUILTIN, builtin_id::Add, "+", 2, OSTREL_GROWS)
OSTREL_BUILTIN_CLASS(MULT_BUILTIN, ARITHMETIC_BUILTIN, builtin_id::Mult, "*", 2, OSTREL_GROWS)
OSTREL_BUILTIN_CLASS(SUBT_BUILTIN, ARITHMETIC_BUILTIN, builtin_id::Subt, "-", 2, )
OSTREL_BUILTIN_CLASS(DIV_BUILTIN, ARITHMETIC_BUILTIN, builtin_id::Div, "/", 2, )
OSTREL_BUILTIN_CLASS(LAST_BUILTIN, LIST_TERM_BUILTIN, builtin_id::Last, "#last", 1, )
OSTREL_BUILTIN_CLASS(MEMBER_BUILTIN, LIST_TERM_BUILTIN, builtin_id::Member, "#member", 2, OSTREL_NO_OUTPUT)
OSTREL_BUILTIN_CLASS(LENGTH_BUILTIN, LIST_TERM_BUILTIN, builtin_id::Length, "#length", 1, )
OSTREL_BUILTIN_CLASS(APPEND_BUILTIN, LIST_TERM_BUILTIN, builtin_id::Append, "#append", 2, OSTREL_GROWS)
OSTREL_BUILTIN_CLASS(INSNTH_BUILTIN, LIST_TERM_BUILTIN, builtin_id::InsNth, "#insnth", 3, OSTREL_GROWS)
OSTREL_BUILTIN_CLASS(GETNTH_BUILTIN, LIST_TERM_BUILTIN, builtin_id::GetNth, "#getnth", 2, )
OSTREL_BUILTIN_CLASS(DELNTH_BUILTIN, LIST_TERM_BUILTIN, builtin_id::DelNth, "#delnth", 2, )
OSTREL_BUILTIN_CLASS(INSLAST_BUILTIN, LIST_TERM_BUILTIN, builtin_id::InsLast, "#insLast", 2, OSTREL_GROWS)
OSTREL_BUILTIN_CLASS(REVERSE_BUILTIN, LIST_TERM_BUILTIN, builtin_id::Reverse, "#reverse", 1, )
OSTREL_BUILTIN_CLASS(SUBLIST_BUILTIN, LIST_TERM_BUILTIN, builtin_id::SubList, "#subList", 2, OSTREL_NO_OUTPUT)
OSTREL_BUILTIN_CLASS(HEAD_BUILTIN, LIST_TERM_BUILTIN, builtin_id::Head, "#head", 1, )
OSTREL_BUILTIN_CLASS(TAIL_BUILTIN, LIST_TERM_BUILTIN, builtin_id::Tail, "#tail", 1, )
OSTREL_BUILTIN_CLASS(FLATTEN_BUILTIN, LIST_TERM_BUILTIN, builtin_id::Flatten, "#flatten", 1, )

#undef OSTREL_BUILTIN_CLASS
#undef OSTREL_NO_OUTPUT
#undef OSTREL_OUTPUT
#undef OSTREL_GROWS

constexpr int builtinCount = builtin_id::Count;
static_assert(builtinCount == 29);

// A new object of the class with this id (0 to 28), or null.
BUILTIN_TYPE* newBuiltin(int id);
// A new object of the class with this name ("==", "#int", ...), or null.
BUILTIN_TYPE* newBuiltin(std::string_view name);

// The registry: predicate index to the built-in's object.  It owns the
// objects, so a run that ends before deleteBuiltins frees them too.
extern std::unordered_map<uint32_t, std::unique_ptr<BUILTIN_TYPE>> builtinByPredicate;

// Registers a new object under a built-in predicate unless one is already
// registered there, in which case the new object is deleted.  Returns the
// registered object.
BUILTIN_TYPE* registerBuiltin(uint32_t predicate, BUILTIN_TYPE* object);

// The object registered for a predicate, or null.
BUILTIN_TYPE* findBuiltin(uint32_t predicate);

// Deletes every registered object and empties the registry.
void deleteBuiltins();

// An argument of a built-in as its evaluation reads it: a variable replaced
// by its value, a non-ground complex term with its bound variables replaced.
inline TERM resolveBuiltinArgument(TERM t, const TERM* substitution)
{
    if (t.isVariable())
        return substitution[t.getVariable()];
    if (t.isComplex() && !t.getComplex().ground)
        return t.getComplex().bindVars(substitution);
    return t;
}

#endif
