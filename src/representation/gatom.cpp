// Interning of ground atoms; see gatom.h.
//
// The table stores each atom once, in chunked storage so that its address
// never changes.  Atoms with up to two arguments hold them inline; longer
// argument lists are copied into large shared chunks (the arena) and the
// stored atom only borrows them.  Aggregate atoms keep their own deep copy.
// The hash index holds, per atom, a 32-bit fingerprint of ATOM_hasher and
// places atom numbers in a flat slot array (linear probing).
#include "representation/gatom.h"

#include <algorithm>

#include "representation/errors.h"

GROUND_ATOM_TABLE groundAtomTable;
const GROUND_ATOMS_BY_INDEX groundAtomByIndex{};
bool groundAtomsFrozen = false;

namespace {
constexpr size_t arenaChunkTerms = size_t(1) << 16;
}

GATOM::GATOM(const ATOM& atom) : index(groundAtomTable.intern(atom).first) {}

GROUND_ATOM_TABLE::~GROUND_ATOM_TABLE()
{
    atoms.clear();
    for (TERM* chunk : arenaChunks)
        delete[] chunk;
}

const TERM* GROUND_ATOM_TABLE::storeInArena(std::span<const TERM> arguments)
{
    const size_t n = arguments.size();
    if (arenaCapacity - arenaUsed < n) {
        const size_t capacity = std::max(n, arenaChunkTerms);
        if (n >= arenaChunkTerms && !arenaChunks.empty()) {
            // A long list gets a chunk of its own, placed before the current
            // chunk in the list so that the current one stays the last.
            TERM* own = new TERM[n];
            arenaBytes += n * sizeof(TERM);
            arenaChunks.insert(arenaChunks.end() - 1, own);
            std::copy(arguments.begin(), arguments.end(), own);
            return own;
        }
        arenaChunks.push_back(new TERM[capacity]);
        arenaBytes += capacity * sizeof(TERM);
        arenaUsed = 0;
        arenaCapacity = capacity;
    }
    TERM* target = arenaChunks.back() + arenaUsed;
    std::copy(arguments.begin(), arguments.end(), target);
    arenaUsed += n;
    return target;
}

std::optional<uint32_t> GROUND_ATOM_TABLE::find(const ATOM& atom) const
{
    uint32_t found =
        index.find(ATOM_hasher()(atom), [&](uint32_t i) { return compare(atoms[i], atom) == 0; });
    if (found == HASH_INDEX::notFound)
        return std::nullopt;
    return found;
}

std::pair<uint32_t, bool> GROUND_ATOM_TABLE::intern(const ATOM& atom)
{
    const uint64_t hash = ATOM_hasher()(atom);
    uint32_t found = index.find(hash, [&](uint32_t i) { return compare(atoms[i], atom) == 0; });
    if (found != HASH_INDEX::notFound)
        return {found, false};
    if (groundAtomsFrozen)
        internal_error("freeze violation");
    if (atoms.size() >= UINT32_MAX - 1)
        internal_error("ground atom table full");

    if (atom.isAggregate() || atom.getArity() <= ATOM::INLINE_ARGUMENTS) {
        atoms.emplace_back(atom);
    } else {
        ATOM& stored = atoms.emplace_back();
        stored.predicate = atom.predicate;
        stored.heap = const_cast<TERM*>(storeInArena(atom.getArguments()));
        stored.info = atom.getArity() | ATOM::BORROWED_FLAG;
    }
    return {index.insert(hash), true};
}

uint32_t GROUND_ATOM_TABLE::addUnlisted(uint32_t i)
{
    // (before the freeze the index would hand the new number out again)
    if (!groundAtomsFrozen || !atoms[i].isAggregate())
        internal_error("unlisted atom");
    if (atoms.size() >= UINT32_MAX - 1)
        internal_error("ground atom table full");
    // (the stored atoms never move: the reference stays valid while the
    // copy is made)
    const ATOM& original = atoms[i];
    atoms.emplace_back(original);
    return uint32_t(atoms.size() - 1);
}

size_t GROUND_ATOM_TABLE::memoryUsage() const
{
    return atoms.memoryUsage() + index.memoryUsage() + arenaBytes + arenaChunks.capacity() * sizeof(TERM*);
}

uint32_t freezeGroundAtoms()
{
    groundAtomsFrozen = true;
    return groundAtomTable.size();
}
