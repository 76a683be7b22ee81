// Predicate table and atoms; see atom.h.
#include "representation/atom.h"

#include <cstring>
#include <iostream>

#include "representation/aggregate.h"
#include "representation/errors.h"

// Interns predicate names with their arity and type, and builds, copies, moves, orders and hashes
// the atoms that refer to them by index. Constructors taking a name go through internPredicate,
// which ends the process on an arity clash, while ofPredicate and getAtomByPredName compare
// nothing. Argument lists are stored by storeArguments, which expects an atom that owns nothing,
// so the setters call release first. The info word tells which union member is live and whether it
// is owned; release, copy and move all branch on it.
PREDICATE_NAMES predicateNames;

// ---------------------------------------------------------------- PREDICATE_NAMES

bool PREDICATE_NAMES::isInternalName(std::string_view name, TYPE type)
{
    // The type is tested before the prefixes, so a "#" name counts as internal when it is an
    // AGGREGATE but not when it is a BUILTIN. The flag is computed once, at interning; a later
    // change of type leaves it alone.
    if (type == BUILTIN)
        return false;
    return name.starts_with("\"_") || name.starts_with("aux#") || name.starts_with("#") ||
           name.starts_with("__") || name.starts_with("magic#");
}

std::pair<uint32_t, bool> PREDICATE_NAMES::add(std::string_view name, uint32_t arity, TYPE type)
{
    auto [index, inserted] = intern(name);
    if (inserted) {
        // The three vectors run parallel to the name table: one push to each per new name keeps
        // them addressable by the index that intern returned.
        types.push_back(type);
        arities.push_back(arity);
        internal.push_back(isInternalName(name, type));
        return {index, true};
    }
    if (arities[index] != arity)
        return {index, false};
    // UNKNOWN asks for nothing and erases nothing: a predicate stored as EDB stays EDB. Stored
    // UNKNOWN and given IDB, it becomes IDB; given EDB after that, the result is false.
    if (type == UNKNOWN || type == types[index])
        return {index, true};
    if (types[index] == UNKNOWN) {
        types[index] = type;
        return {index, true};
    }
    return {index, false};
}

// ---------------------------------------------------------------- ATOM

namespace {

// Interns the predicate of a new atom with the clash checks of the atom
// constructor; returns its index.
uint32_t internPredicate(std::string_view name, uint32_t arity, PREDICATE_NAMES::TYPE type)
{
    PREDICATE_NAMES& table = predicateNames;
    auto [index, inserted] = table.intern(name);
    if (inserted) {
        table.types.push_back(type);
        table.arities.push_back(arity);
        table.internal.push_back(PREDICATE_NAMES::isInternalName(name, type));
        return index;
    }
    // This return precedes both checks and any update, so a QUERY use of a known name leaves the
    // arity and type of its first use in place.
    if (type == PREDICATE_NAMES::QUERY)
        return index;
    if (table.arities[index] != arity) {
        // Pushes out pending standard output before the message appears on standard error and the
        // process ends.
        std::cout.flush();
        std::cerr << name << ", first used with arity " << table.arities[index] << ", now seen with arity "
                  << arity << "." << std::endl;
        exitImmediately(1);
    }
    if (type != PREDICATE_NAMES::UNKNOWN && type != table.types[index]) {
        if (table.types[index] != PREDICATE_NAMES::UNKNOWN)
            internal_error("ATOM constructor");
        table.types[index] = type;
    }
    return index;
}

} // namespace

void ATOM::storeArguments(const TERM* arguments, size_t count)
{
    // The count shares the info word with two flag bits, so it must fit in the low 30; a larger
    // one would read back as a borrowed or aggregate atom.
    if (count > ARITY_MASK)
        internal_error("atom arity");
    // Plain assignment also clears both flags, which marks the arguments as owned. Two terms go
    // into local; three get an array that release must delete.
    info = uint32_t(count);
    if (count <= INLINE_ARGUMENTS) {
        for (size_t i = 0; i < count; ++i)
            local[i] = arguments[i];
    } else {
        heap = new TERM[count];
        std::copy(arguments, arguments + count, heap);
    }
}

void ATOM::copyPayload(const ATOM& other)
{
    if (other.isAggregate()) {
        info = AGGREGATE_FLAG;
        aggregate = other.aggregate ? new AGGREGATEATOM(*other.aggregate) : nullptr;
    } else {
        // Going through storeArguments gives the copy its own arguments even when the other atom
        // borrows them from the arena, since info is rebuilt from the count alone.
        storeArguments(other.argumentData(), other.getArity());
    }
}

void ATOM::release()
{
    // Inline arguments need no freeing and borrowed ones belong to the arena, so just owned arrays
    // and aggregates are deleted.
    if (isAggregate())
        delete aggregate;
    else if (getArity() > INLINE_ARGUMENTS && !(info & BORROWED_FLAG))
        delete[] heap;
    // With info at 0 a second release does nothing, and the atom is ready for storeArguments. The
    // predicate stays, which setAggregate and the argument setters rely on.
    info = 0;
    heap = nullptr;
}

ATOM::ATOM(std::string_view name, const std::vector<TERM>* arguments, PREDICATE_NAMES::TYPE type) : ATOM()
{
    const size_t arity = arguments ? arguments->size() : 0;
    predicate = internPredicate(name, uint32_t(arity), type);
    if (arguments)
        storeArguments(arguments->data(), arity);
}

ATOM::ATOM(std::string_view name, std::initializer_list<TERM> arguments, PREDICATE_NAMES::TYPE type) : ATOM()
{
    predicate = internPredicate(name, uint32_t(arguments.size()), type);
    storeArguments(arguments.begin(), arguments.size());
}

ATOM ATOM::ofPredicate(uint32_t predicate, std::span<const TERM> arguments)
{
    ATOM atom;
    atom.predicate = predicate;
    atom.storeArguments(arguments.data(), arguments.size());
    return atom;
}

ATOM::ATOM(const ATOM& other) : ATOM()
{
    predicate = other.predicate;
    copyPayload(other);
}

ATOM::ATOM(ATOM&& other) noexcept : predicate(other.predicate), info(other.info)
{
    if (getArity() <= INLINE_ARGUMENTS && !isAggregate()) {
        // Both slots are copied whatever the arity. Nothing is owned here, so the source needs no
        // reset and keeps its value.
        local[0] = other.local[0];
        local[1] = other.local[1];
    } else if (isAggregate()) {
        aggregate = other.aggregate;
        other.info = 0;
        other.heap = nullptr;
    } else if (info & BORROWED_FLAG) {
        // A borrowed argument list is copied: the new atom owns its arguments.
        info = 0;
        storeArguments(other.heap, other.getArity());
    } else {
        heap = other.heap;
        // The array now has two holders; zeroing the source's info keeps its destructor from
        // deleting it.
        other.info = 0;
        other.heap = nullptr;
    }
}

ATOM& ATOM::operator=(const ATOM& other)
{
    if (this != &other) {
        // The copy is finished before this atom gives up its payload, so an exception while
        // copying leaves the target unchanged.
        ATOM copy(other);
        *this = std::move(copy);
    }
    return *this;
}

ATOM& ATOM::operator=(ATOM&& other) noexcept
{
    if (this != &other) {
        release();
        // Rebuilds the object in place over released storage. No destructor call is needed, as the
        // destructor does nothing but release.
        new (this) ATOM(std::move(other));
    }
    return *this;
}

ATOM::ATOM(const ATOM& atom, const TERM* substitution) : ATOM()
{
    predicate = atom.predicate;
    if (atom.isAggregate()) {
        info = AGGREGATE_FLAG;
        aggregate = atom.aggregate ? new AGGREGATEATOM(*atom.aggregate, substitution) : nullptr;
        return;
    }
    const uint32_t arity = atom.getArity();
    const TERM* source = atom.argumentData();
    TERM buffer[INLINE_ARGUMENTS];
    TERM* target = arity <= INLINE_ARGUMENTS ? buffer : (heap = new TERM[arity]);
    for (uint32_t i = 0; i < arity; ++i) {
        TERM t = source[i];
        if (t.isVariable()) {
            // A variable's payload is its index into substitution, so the array must cover the
            // highest variable in the atom. A null entry means unbound and keeps the variable:
            // with entries {5, null}, p(X0, a, X1) becomes p(5, a, X1).
            TERM value = substitution[t.payload];
            target[i] = value.isNull() ? t : value;
        } else if (t.isComplex() && !t.getComplex().ground) {
            target[i] = t.getComplex().bindVars(substitution);
        } else {
            target[i] = t;
        }
    }
    info = arity;
    if (arity <= INLINE_ARGUMENTS)
        for (uint32_t i = 0; i < arity; ++i)
            local[i] = buffer[i];
}

void ATOM::setAggregate(const AGGREGATEATOM* aggregateAtom)
{
    release();
    info = AGGREGATE_FLAG;
    aggregate = aggregateAtom ? new AGGREGATEATOM(*aggregateAtom) : nullptr;
}

void ATOM::setParams(const std::vector<TERM>* arguments)
{
    release();
    if (arguments)
        storeArguments(arguments->data(), arguments->size());
}

void ATOM::setArguments(std::span<const TERM> arguments)
{
    // The new arguments may point into this atom's own: copy them first.
    std::vector<TERM> copy(arguments.begin(), arguments.end());
    release();
    storeArguments(copy.data(), copy.size());
}

bool ATOM::isGround() const
{
    if (isAggregate())
        return aggregate == nullptr || aggregate->isGround();
    for (TERM t : getArguments())
        if (!t.isGround())
            return false;
    return true;
}

bool ATOM::getAtomByPredName(std::string_view name, const std::vector<TERM>* arguments, ATOM& out)
{
    auto [index, found] = predicateNames.find(name);
    if (!found)
        return false;
    ATOM atom;
    atom.predicate = index;
    if (arguments)
        atom.storeArguments(arguments->data(), arguments->size());
    out = std::move(atom);
    return true;
}

bool ATOM::occursComplementary() const
{
    // For a renamed predicate this is its new name, so the complement is sought under that name.
    // "-p" looks up "p", and "p" looks up "-p".
    std::string_view name = predicateNames.getNameView(predicate);
    if (name.starts_with('-'))
        return predicateNames.find(name.substr(1)).second;
    std::string complement;
    complement.reserve(name.size() + 1);
    complement += '-';
    complement += name;
    return predicateNames.find(complement).second;
}

int compare(const ATOM& a, const ATOM& b)
{
    if (a.getPredicate() != b.getPredicate())
        return a.getPredicate() < b.getPredicate() ? -1 : 1;
    // Must precede the arity test: an aggregate atom reports arity 0 and its union holds no terms
    // to compare. Ordinary atoms sort before aggregate ones of the same predicate.
    if (a.isAggregate() || b.isAggregate()) {
        if (a.isAggregate() != b.isAggregate())
            return a.isAggregate() ? 1 : -1;
        return compareAggregateAtoms(a.getAggregate(), b.getAggregate());
    }
    if (a.getArity() != b.getArity())
        return a.getArity() < b.getArity() ? -1 : 1;
    std::span<const TERM> x = a.getArguments(), y = b.getArguments();
    // The first differing argument decides: p(1,2) against p(1,3) is settled at index 1.
    for (size_t i = 0; i < x.size(); ++i)
        if (x[i] != y[i])
            return compare(x[i], y[i]);
    return 0;
}

uint64_t ATOM_hasher::operator()(const ATOM& atom) const
{
    if (atom.isAggregate())
        return hashAggregateAtom(atom.getPredicate(), atom.getAggregate());
    // Uses the same parts that compare looks at, so equal atoms hash alike; a change to one must
    // be matched in the other.
    uint64_t h = ostrel_hash::combine(atom.getPredicate(), atom.getArity());
    for (TERM t : atom.getArguments())
        h = ostrel_hash::combine(h, uint64_t(uint32_t(t.kind)) << 32 | t.payload);
    return ostrel_hash::mix(h);
}
