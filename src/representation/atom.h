// Predicates and atoms.
//
// `predicateNames` interns predicate names and records, per predicate index,
// the arity of its first use, its TYPE and whether it is internal (hidden
// from output: names beginning with "aux#", "magic#", "#", "__" or a double
// quote followed by "_", unless the predicate is a built-in).  Strong
// negation is part of the name: "-p" is a predicate of its own.
//
// An `ATOM` is a predicate index plus its argument terms or, for aggregate
// predicates (type AGGREGATE), an owned `AGGREGATEATOM` (aggregate.h).
// Atoms own what they hold and copy it deeply.  Up to two arguments are kept
// inside the atom itself (24 bytes, no allocation); longer argument lists
// live on the heap, or, for the atoms of the ground-atom table, in the
// table's shared arena.
//
// Atom order (`compare`, also spelled `operator!=`): by predicate index (not
// by name), then argument count, then the arguments in term order; two atoms
// are equal exactly when the comparison is 0.  Aggregate atoms compare by
// guards, conjunction and ground set (see aggregate.h); that order is a
// strict weak ordering, so sets and maps of atoms are well defined.
#ifndef OSTREL_REPRESENTATION_ATOM_H
#define OSTREL_REPRESENTATION_ATOM_H

#include <cstdint>
#include <iosfwd>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "representation/term.h"

class AGGREGATEATOM;

class PREDICATE_NAMES {
public:
    enum TYPE : int32_t {
        UNKNOWN = 0,   // not yet known (atoms made by the parser)
        EDB = 1,       // only facts so far
        IDB = 2,       // heads a rule; predicates made by rewritings and front-ends
        BUILTIN = 3,   // built-in predicate (builtin.h)
        AGGREGATE = 4, // "#count", "#sum", "#times", "#min", "#max"; arity 0
        QUERY = 5      // "#query", exempt from the arity and type checks
    };

    // (index, true) for a known name, (0, false) otherwise.  A name given by
    // `rename` is known too.
    std::pair<uint32_t, bool> find(std::string_view name) const
    {
        auto found = names.find(name);
        if (found.second || aliases.empty())
            return found;
        auto alias = aliases.find(std::string(name));
        if (alias == aliases.end())
            return {0, false};
        return {alias->second, true};
    }

    // Interns a name without recording anything about it: (index, true) for
    // a new name, (index, false) for a known one (a renamed one included).
    std::pair<uint32_t, bool> intern(std::string_view name)
    {
        if (!aliases.empty()) {
            auto alias = aliases.find(std::string(name));
            if (alias != aliases.end())
                return {alias->second, false};
        }
        return names.add(name);
    }

    // Gives predicate i a further name, which from now on is the name it
    // prints with; its earlier name keeps leading to it.  Arity, type and
    // the internal flag stay.  The new name must not be known yet.
    void rename(uint32_t i, std::string_view newName)
    {
        aliases.emplace(std::string(newName), i);
        shownNames[i] = std::string(newName);
    }

    // Interns a name.  A new name records arity, type and the internal flag
    // and gives (index, true).  A known name gives (index, ok): ok when the
    // stored arity equals arity and either type is UNKNOWN, or type equals the
    // stored type, or the stored type is UNKNOWN (then type replaces it).
    // Nothing is printed.
    std::pair<uint32_t, bool> add(std::string_view name, uint32_t arity, TYPE type);

    uint32_t size() const { return names.size(); }
    const char* getName(uint32_t i) const
    {
        if (!shownNames.empty()) {
            auto shown = shownNames.find(i);
            if (shown != shownNames.end())
                return shown->second.c_str();
        }
        return names[i].c_str();
    }
    std::string_view getNameView(uint32_t i) const { return getName(i); }
    uint32_t getArity(uint32_t i) const { return arities[i]; }
    TYPE getType(uint32_t i) const { return types[i]; }
    void setType(uint32_t i, TYPE type) { types[i] = type; }
    bool isInternal(uint32_t i) const { return internal[i]; }

    // All predicate indices, sorted by name (byte order).
    std::vector<uint32_t> indicesInNameOrder() const { return names.indicesInKeyOrder(); }

    // Whether a name with this type counts as internal.
    static bool isInternalName(std::string_view name, TYPE type);

    NAMESTABLE<NAMES_ITEM> names;
    std::vector<TYPE> types;
    std::vector<uint32_t> arities;
    std::vector<bool> internal;
    std::unordered_map<std::string, uint32_t> aliases;    // names given by rename
    std::unordered_map<uint32_t, std::string> shownNames; // per renamed predicate
};

extern PREDICATE_NAMES predicateNames;

class ATOM {
public:
    // An atom of predicate 0 without arguments; a placeholder to assign to.
    ATOM() : predicate(0), info(0), heap(nullptr) {}

    // Interns the predicate name (arity = number of arguments, 0 for null)
    // and takes a copy of the arguments.  A known predicate seen with another
    // arity prints "<name>, first used with arity <a>, now seen with arity
    // <b>." on standard error and ends the process with status 1; with the
    // same arity, a type clash (both types known and different) is the
    // internal error "ATOM constructor".  Type QUERY is exempt from both.
    ATOM(std::string_view name, const std::vector<TERM>* arguments, PREDICATE_NAMES::TYPE type);
    ATOM(std::string_view name, std::initializer_list<TERM> arguments, PREDICATE_NAMES::TYPE type);

    // An atom of an already interned predicate (no checks).
    static ATOM ofPredicate(uint32_t predicate, std::span<const TERM> arguments);

    // The atom with every variable that the substitution binds replaced by
    // its value (complex terms through COMPLEX_TERM::bindVars).  For an
    // aggregate atom the guards become inclusive integer guards and the
    // function is copied for this instance (aggregate.h).
    ATOM(const ATOM& atom, const TERM* substitution);

    ATOM(const ATOM& other);
    ATOM(ATOM&& other) noexcept;
    ATOM& operator=(const ATOM& other);
    ATOM& operator=(ATOM&& other) noexcept;
    ~ATOM() { release(); }

    uint32_t getPredicate() const { return predicate; }
    const char* getPredicateName() const { return predicateNames.getName(predicate); }
    PREDICATE_NAMES::TYPE getType() const { return predicateNames.getType(predicate); }
    bool isInternal() const { return predicateNames.isInternal(predicate); }
    bool isBuiltin() const { return getType() == PREDICATE_NAMES::BUILTIN; }
    bool isAggregate() const { return (info & AGGREGATE_FLAG) != 0; }

    // Arguments (empty for an aggregate atom and for p as for p()).
    uint32_t getArity() const { return info & ARITY_MASK; }
    bool hasArguments() const { return getArity() != 0; }
    std::span<const TERM> getArguments() const { return {argumentData(), getArity()}; }
    TERM getArgument(uint32_t i) const { return argumentData()[i]; }
    std::vector<TERM> getArgumentVector() const { return {getArguments().begin(), getArguments().end()}; }

    // True for an ordinary atom without variables (an aggregate atom: when
    // its guards and the atoms of its conjunction have none).
    bool isGround() const;

    // The aggregate payload (null for ordinary atoms, or when none was set).
    AGGREGATEATOM* getAggregate() { return isAggregate() ? aggregate : nullptr; }
    const AGGREGATEATOM* getAggregate() const { return isAggregate() ? aggregate : nullptr; }

    // Replaces the payload by a deep copy of the given aggregate atom (null:
    // none) and marks the atom as an aggregate atom.
    void setAggregate(const AGGREGATEATOM* aggregateAtom);
    // Replaces the arguments by a copy of the given ones (null: none).
    void setParams(const std::vector<TERM>* arguments);
    void setArguments(std::span<const TERM> arguments);

    // When the name is in predicateNames, sets out to an atom of that
    // predicate with a copy of the arguments and returns true; otherwise
    // returns false and leaves out unchanged.  No check, no new predicate.
    static bool getAtomByPredName(std::string_view name, const std::vector<TERM>* arguments, ATOM& out);

    // True when the complementary predicate ("p" for "-p", "-p" for "p") exists.
    bool occursComplementary() const;

    // Writes the atom leaving out the object identifier (its first
    // argument) when the complementary predicate exists (text.cpp).
    std::ostream& printWithoutObjectID(std::ostream& out) const;

private:
    friend class GROUND_ATOM_TABLE;

    static constexpr uint32_t ARITY_MASK = (1u << 30) - 1;
    static constexpr uint32_t BORROWED_FLAG = 1u << 30;  // arguments in a shared arena, not owned
    static constexpr uint32_t AGGREGATE_FLAG = 1u << 31; // payload is `aggregate`
    static constexpr uint32_t INLINE_ARGUMENTS = 2;      // up to this many live in `local`

    const TERM* argumentData() const { return getArity() <= INLINE_ARGUMENTS ? local : heap; }
    void storeArguments(const TERM* arguments, size_t count); // on an empty atom
    void copyPayload(const ATOM& other);                      // on an empty atom
    void release();

    uint32_t predicate;
    uint32_t info;
    union {
        TERM local[INLINE_ARGUMENTS];
        TERM* heap;
        AGGREGATEATOM* aggregate;
    };
};

// Three-way atom order (sign only); 0 when equal.
int compare(const ATOM& a, const ATOM& b);
inline int operator!=(const ATOM& a, const ATOM& b)
{
    return compare(a, b);
}
inline bool operator==(const ATOM& a, const ATOM& b)
{
    return compare(a, b) == 0;
}
inline bool operator<(const ATOM& a, const ATOM& b)
{
    return compare(a, b) < 0;
}

std::ostream& operator<<(std::ostream& out, const ATOM& atom); // text.cpp

// Hash consistent with atom equality.
struct ATOM_hasher {
    uint64_t operator()(const ATOM& atom) const;
};

#endif
