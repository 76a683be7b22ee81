// The grounder's own store of ground atoms.
//
// Every ground atom of an ordinary predicate that grounding meets (an EDB fact,
// an atom derived true or undefined) is interned here once and gets a dense
// 32-bit number.  Its arguments live in one flat array of packed terms, and one
// state byte says in which parts of the grounder's interpretation it is: an EDB
// fact, true or undefined in I, true or undefined in Delta (the atoms of the
// previous iteration), true or undefined in NewDelta (the current iteration).
// "Already true", the decisions about ground bodies, the merge of an iteration
// and the final simplification are therefore one byte test per atom.
//
// Per predicate the store keeps the atoms of every part as vectors of atom
// numbers in the order in which the join enumerates them.  An atom leaves the
// undefined part of I only when it becomes true; its old entry is then skipped
// by its state bit instead of being searched for and erased.
#pragma once

#include <cstdint>
#include <vector>

#include "grounding/pod_array.h"
#include "grounding/representation_access.h"

namespace grounding {

// A ground term packed into 64 bits: the kind in the top byte, the payload
// (a table index or a number that always fits in 32 bits) below it.
using TermCode = uint64_t;

inline TermCode termCode(const TERM& t)
{
    return (uint64_t(uint32_t(termKind(t)) & 0xffu) << 56) | (termPayload(t) & 0x00ffffffffffffffull);
}
inline TERM termFromCode(TermCode c)
{
    return makeTerm(int32_t(c >> 56), c & 0x00ffffffffffffffull);
}
inline int32_t codeKind(TermCode c)
{
    return int32_t(c >> 56);
}
inline uint32_t codePayload32(TermCode c)
{
    return uint32_t(c);
}

// State bits of one stored atom.
enum AtomState : uint8_t {
    IS_FACT = 1, // an EDB fact
    IN_I_TRUE = 2,
    IN_I_UNDEFINED = 4,
    IN_DELTA_TRUE = 8,
    IN_DELTA_UNDEFINED = 16,
    IN_NEW_TRUE = 32,
    IN_NEW_UNDEFINED = 64,
};

// The parts through which the join reads the atoms of one predicate.
enum PART_OF_INTERPRET : int {
    PART_FACTS = 0,
    PART_I_TRUE = 1,
    PART_I_UNDEFINED = 2,
    PART_DELTA_TRUE = 3,
    PART_DELTA_UNDEFINED = 4
};

struct PredicateParts {
    std::vector<uint32_t> facts, iTrue, iUndefined, deltaTrue, deltaUndefined, newTrue, newUndefined;
    const std::vector<uint32_t>& part(int p) const
    {
        switch (p) {
        case PART_FACTS:
            return facts;
        case PART_I_TRUE:
            return iTrue;
        case PART_I_UNDEFINED:
            return iUndefined;
        case PART_DELTA_TRUE:
            return deltaTrue;
        default:
            return deltaUndefined;
        }
    }
};

// Does the atom with state s belong to part p as the join reads it?  The
// undefined part of I leaves out atoms that the previous iteration derived
// true: they are read once, through the true part of Delta.
inline bool inPart(uint8_t s, int p)
{
    switch (p) {
    case PART_FACTS:
        return s & IS_FACT;
    case PART_I_TRUE:
        return s & IN_I_TRUE;
    case PART_I_UNDEFINED:
        return (s & (IN_I_UNDEFINED | IN_DELTA_TRUE)) == IN_I_UNDEFINED;
    case PART_DELTA_TRUE:
        return s & IN_DELTA_TRUE;
    case PART_DELTA_UNDEFINED:
        return s & IN_DELTA_UNDEFINED;
    }
    return false;
}

constexpr uint32_t NO_ATOM = 0xffffffffu;

class GroundStore {
public:
    void reset(size_t predicateCount, const std::vector<uint32_t>& arities);
    // Makes room for this many atoms with this many arguments in all, so that
    // storing them moves nothing.
    void reserve(size_t atoms, size_t arguments);

    // The number of the atom, or NO_ATOM when it has never been stored.
    uint32_t find(uint32_t predicate, const TermCode* args) const;
    // The number of the atom, storing it first when needed; `isNew` tells which.
    uint32_t intern(uint32_t predicate, const TermCode* args, bool& isNew);

    uint32_t predicateOf(uint32_t atom) const { return records_[atom].predicate; }
    const TermCode* argsOf(uint32_t atom) const { return args_.data() + records_[atom].argStart; }
    uint32_t arityOf(uint32_t atom) const { return arity_[records_[atom].predicate]; }
    uint32_t arity(uint32_t predicate) const { return arity_[predicate]; }
    uint8_t& state(uint32_t atom) { return state_[atom]; }
    uint8_t state(uint32_t atom) const { return state_[atom]; }
    uint32_t& groundIndex(uint32_t atom) { return records_[atom].groundIndex; }
    size_t size() const { return records_.size(); }

    PredicateParts& parts(uint32_t predicate) { return parts_[predicate]; }
    const PredicateParts& parts(uint32_t predicate) const { return parts_[predicate]; }
    size_t predicateCount() const { return parts_.size(); }

    // The atom order of the representation's atom sets over stored atoms of one
    // predicate: argument by argument, terms by kind, then integers by value and
    // everything else by table index.
    bool less(uint32_t a, uint32_t b) const;
    void sortAtoms(std::vector<uint32_t>& atoms) const;

    void release();
    // Frees the interning index; afterwards only the atoms and parts are read.
    void releaseLookup();

private:
    // Where an atom's arguments start in args_, and its predicate: read
    // together when a probe compares a stored atom.  The representation's
    // number of the atom fills the rest of the record.
    struct AtomRecord {
        uint64_t argStart;
        uint32_t predicate;
        uint32_t groundIndex;
    };

    // The 32 hash bits kept in a slot; they also choose the slot, so the
    // table grows without rehashing any atom.
    uint32_t hashOf(uint32_t predicate, const TermCode* args) const;
    bool sameAtom(uint32_t atom, uint32_t predicate, const TermCode* args, uint32_t n) const
    {
        const AtomRecord& r = records_[atom];
        if (r.predicate != predicate)
            return false;
        const TermCode* x = args_.data() + r.argStart;
        for (uint32_t i = 0; i < n; ++i)
            if (x[i] != args[i])
                return false;
        return true;
    }
    void resizeSlots(size_t slots);

    std::vector<uint32_t> arity_;
    PodArray<AtomRecord> records_;
    PodArray<TermCode> args_;
    PodArray<uint8_t> state_;
    // Open addressing: per slot the hash bits in the high half and the atom
    // number + 1 in the low half; 0 = free.
    PodArray<uint64_t> slots_;
    std::vector<PredicateParts> parts_;
};

} // namespace grounding
