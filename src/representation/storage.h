// Building blocks of the interning tables: hash mixing, chunked storage with
// stable addresses, and an open-addressing index of 32-bit entry numbers.
//
// Every interning table in Ostrel (names, integers, complex terms, ground
// atoms) has the same shape: entries numbered 0, 1, 2, ... in order of first
// insertion, never removed, reachable by number, and found by content through
// a hash index.  `STABLE_VECTOR` keeps the entries in fixed-size chunks, so an
// entry never moves once created and references to it stay valid while the
// table grows.  `HASH_INDEX` maps a content hash to entry numbers with linear
// probing over a flat array of 32-bit slots; it stores a 32-bit fingerprint
// per entry so that growing never recomputes hashes and most probes that miss
// are rejected without looking at the entry.
#ifndef OSTREL_REPRESENTATION_STORAGE_H
#define OSTREL_REPRESENTATION_STORAGE_H

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

namespace ostrel_hash {

// Final mixing step of a 64-bit hash: every input bit affects every output bit.
inline uint64_t mix(uint64_t k)
{
    k ^= k >> 33;
    k *= 0xff51afd7ed558ccdULL;
    k ^= k >> 33;
    k *= 0xc4ceb9fe1a85ec53ULL;
    k ^= k >> 33;
    return k;
}

// Adds one 64-bit word to a running hash (order-dependent).
inline uint64_t combine(uint64_t h, uint64_t word)
{
    h ^= word * 0x9e3779b97f4a7c15ULL;
    h = (h << 27) | (h >> 37);
    return h * 0x85ebca6bULL + 0x165667b19e3779f9ULL;
}

// Hash of a byte string.
inline uint64_t bytes(const char* text, size_t length)
{
    uint64_t h = 0x243f6a8885a308d3ULL ^ length;
    while (length >= 8) {
        uint64_t word;
        std::memcpy(&word, text, 8);
        h = combine(h, word);
        text += 8;
        length -= 8;
    }
    uint64_t tail = 0;
    std::memcpy(&tail, text, length);
    return mix(combine(h, tail));
}

}  // namespace ostrel_hash

// A growable array whose elements never move: chunks of 2^ChunkBits elements.
template <class T, unsigned ChunkBits = 12>
class STABLE_VECTOR {
public:
    static constexpr size_t chunkSize = size_t(1) << ChunkBits;

    STABLE_VECTOR() = default;
    STABLE_VECTOR(const STABLE_VECTOR&) = delete;
    STABLE_VECTOR& operator=(const STABLE_VECTOR&) = delete;
    ~STABLE_VECTOR() { clear(); }

    size_t size() const { return count; }
    bool empty() const { return count == 0; }

    T& operator[](size_t i) { return chunks[i >> ChunkBits][i & (chunkSize - 1)]; }
    const T& operator[](size_t i) const { return chunks[i >> ChunkBits][i & (chunkSize - 1)]; }

    template <class... Args>
    T& emplace_back(Args&&... args)
    {
        if ((count & (chunkSize - 1)) == 0 && (count >> ChunkBits) == chunks.size())
            chunks.push_back(static_cast<T*>(::operator new(sizeof(T) * chunkSize, std::align_val_t(alignof(T)))));
        T* slot = &chunks[count >> ChunkBits][count & (chunkSize - 1)];
        new (slot) T(std::forward<Args>(args)...);
        ++count;
        return *slot;
    }

    void clear()
    {
        for (size_t i = 0; i < count; ++i)
            (*this)[i].~T();
        for (T* chunk : chunks)
            ::operator delete(chunk, std::align_val_t(alignof(T)));
        chunks.clear();
        count = 0;
    }

    // Bytes held by the elements' chunks and the chunk table.
    size_t memoryUsage() const
    {
        return chunks.size() * sizeof(T) * chunkSize + chunks.capacity() * sizeof(T*);
    }

private:
    std::vector<T*> chunks;
    size_t count = 0;
};

// Open-addressing index from content hashes to entry numbers 0, 1, 2, ...
// The caller owns the entries; it passes the hash of an entry and a predicate
// that tests whether entry i equals what it looks for.  Only the low 32 bits
// of a hash are kept (as the entry's fingerprint); the slot of an entry is
// derived from its fingerprint, so growing never needs the entries themselves.
class HASH_INDEX {
public:
    static constexpr uint32_t notFound = UINT32_MAX;

    // Entry number of an entry with this hash for which equal(i) holds, or notFound.
    template <class Equal>
    uint32_t find(uint64_t hash, Equal&& equal) const
    {
        if (slots.empty())
            return notFound;
        const uint32_t fingerprint = uint32_t(hash);
        const size_t mask = slots.size() - 1;
        for (size_t pos = position(fingerprint); ; pos = (pos + 1) & mask) {
            uint32_t slot = slots[pos];
            if (slot == 0)
                return notFound;
            uint32_t entry = slot - 1;
            if (fingerprints[entry] == fingerprint && equal(entry))
                return entry;
        }
    }

    // Records the next entry number (the number of entries so far) with its
    // hash and returns it; the caller has checked that no equal entry exists.
    uint32_t insert(uint64_t hash)
    {
        uint32_t entry = uint32_t(fingerprints.size());
        if ((fingerprints.size() + 1) * 4 > slots.size() * 3)
            grow();
        fingerprints.push_back(uint32_t(hash));
        place(entry);
        return entry;
    }

    size_t size() const { return fingerprints.size(); }

    size_t memoryUsage() const
    {
        return slots.capacity() * sizeof(uint32_t) + fingerprints.capacity() * sizeof(uint32_t);
    }

private:
    // Fibonacci hashing of the fingerprint onto the 2^shiftBits slots.
    size_t position(uint32_t fingerprint) const
    {
        return size_t((uint64_t(fingerprint) * 0x9e3779b97f4a7c15ULL) >> (64 - slotBits));
    }

    void place(uint32_t entry)
    {
        const size_t mask = slots.size() - 1;
        size_t pos = position(fingerprints[entry]);
        while (slots[pos] != 0)
            pos = (pos + 1) & mask;
        slots[pos] = entry + 1;
    }

    void grow()
    {
        slotBits = slots.empty() ? 4 : slotBits + 1;
        slots.assign(size_t(1) << slotBits, 0);
        for (uint32_t entry = 0; entry < fingerprints.size(); ++entry)
            place(entry);
    }

    std::vector<uint32_t> slots;         // 0 empty, else entry number + 1
    std::vector<uint32_t> fingerprints;  // per entry: low 32 bits of its hash
    unsigned slotBits = 0;
};

#endif
