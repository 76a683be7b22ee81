// Building blocks of the interning tables: hash mixing, chunked storage with
// stable addresses, and an open-addressing index of 32-bit entry numbers.
//
// Every interning table in Ostrel (names, integers, complex terms, ground
// atoms) has the same shape: entries numbered 0, 1, 2, ... in order of first
// insertion, reachable by number, and found by content through a hash index;
// only the newest entries can be removed again.  `STABLE_VECTOR` keeps the
// entries in fixed-size chunks, so an entry never moves once created and
// references to it stay valid while the table grows.  `HASH_INDEX` maps a
// content hash to entry numbers with linear probing over a flat array of
// 64-bit slots, each an entry number beside its 32-bit fingerprint, so that
// growing never recomputes hashes and most probes that miss are rejected
// without looking at the entry.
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

} // namespace ostrel_hash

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
            chunks.push_back(
                static_cast<T*>(::operator new(sizeof(T) * chunkSize, std::align_val_t(alignof(T)))));
        T* slot = &chunks[count >> ChunkBits][count & (chunkSize - 1)];
        new (slot) T(std::forward<Args>(args)...);
        ++count;
        return *slot;
    }

    // Destroys the last element; its chunk stays for the next one.
    void pop_back()
    {
        --count;
        (*this)[count].~T();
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
// that tests whether entry i equals what it looks for.  A slot holds an entry
// number and the low 32 bits of the entry's hash (its fingerprint), so a
// probe reads one slot and looks at an entry only when the fingerprints
// match; the slot of an entry follows from its fingerprint, so growing never
// touches the entries.  Linear probing, at most three quarters full.
class HASH_INDEX {
public:
    static constexpr uint32_t notFound = UINT32_MAX;

    HASH_INDEX() = default;
    HASH_INDEX(const HASH_INDEX&) = delete;
    HASH_INDEX& operator=(const HASH_INDEX&) = delete;
    ~HASH_INDEX() { releaseSlots(slots, capacity); }

    // Entry number of an entry with this hash for which equal(i) holds, or notFound.
    template <class Equal>
    uint32_t find(uint64_t hash, Equal&& equal) const
    {
        if (capacity == 0)
            return notFound;
        const uint32_t fingerprint = uint32_t(hash);
        const size_t mask = capacity - 1;
        for (size_t pos = position(fingerprint);; pos = (pos + 1) & mask) {
            const uint64_t slot = slots[pos];
            if (slot == 0)
                return notFound;
            if (uint32_t(slot) == fingerprint && equal(uint32_t(slot >> 32) - 1))
                return uint32_t(slot >> 32) - 1;
        }
    }

    // Records the next entry number (the number of entries so far) with its
    // hash and returns it; the caller has checked that no equal entry exists.
    uint32_t insert(uint64_t hash)
    {
        if ((count + 1) * 4 > capacity * 3)
            grow();
        const uint32_t entry = uint32_t(count++);
        place(uint64_t(entry + 1) << 32 | uint32_t(hash));
        return entry;
    }

    // Forgets the newest entry (number size() - 1), whose hash is given; its
    // number is handed out again by the next insert.  The slots after it in
    // its probe run move back, so that no later probe stops short of them.
    void eraseNewest(uint64_t hash)
    {
        const uint64_t newest = uint64_t(count) << 32 | uint32_t(hash); // (entry + 1) << 32 | fingerprint
        const size_t mask = capacity - 1;
        size_t hole = position(uint32_t(hash));
        while (slots[hole] != newest)
            hole = (hole + 1) & mask;
        for (size_t next = (hole + 1) & mask; slots[next] != 0; next = (next + 1) & mask) {
            // The entry at `next` may fill the hole unless its home slot lies
            // cyclically after the hole, up to `next` itself.
            const size_t home = position(uint32_t(slots[next]));
            const bool homeAfterHole =
                hole < next ? (hole < home && home <= next) : (hole < home || home <= next);
            if (homeAfterHole)
                continue;
            slots[hole] = slots[next];
            hole = next;
        }
        slots[hole] = 0;
        --count;
    }

    size_t size() const { return count; }
    size_t memoryUsage() const { return capacity * sizeof(uint64_t); }

private:
    // Fibonacci hashing of the fingerprint onto the 2^slotBits slots.
    size_t position(uint32_t fingerprint) const
    {
        return size_t((uint64_t(fingerprint) * 0x9e3779b97f4a7c15ULL) >> (64 - slotBits));
    }

    void place(uint64_t slot)
    {
        const size_t mask = capacity - 1;
        size_t pos = position(uint32_t(slot));
        while (slots[pos] != 0)
            pos = (pos + 1) & mask;
        slots[pos] = slot;
    }

    void grow()
    {
        uint64_t* old = slots;
        const size_t oldCapacity = capacity;
        slotBits = capacity == 0 ? 4 : slotBits + 1;
        capacity = size_t(1) << slotBits;
        slots = allocateSlots(capacity);
        for (size_t i = 0; i < oldCapacity; ++i)
            if (old[i] != 0)
                place(old[i]);
        releaseSlots(old, oldCapacity);
    }

    // Zeroed slot arrays; large ones are aligned for huge pages and the
    // kernel is asked to back them so, which saves most TLB misses of the
    // random probes.
    static uint64_t* allocateSlots(size_t n);
    static void releaseSlots(uint64_t* p, size_t n);

    uint64_t* slots = nullptr; // 0 empty, else (entry + 1) << 32 | fingerprint
    size_t capacity = 0;
    size_t count = 0;
    unsigned slotBits = 0;
};

#endif
