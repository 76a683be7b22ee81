// Interning tables: `NAMESTABLE<T>` numbers distinct entries 0, 1, 2, ... in
// order of first insertion and finds an entry's number by its content.
//
// Entries never move, and only the newest ones that nothing refers to are
// ever removed (`truncate`), so a number handed out stays valid, and a
// reference to an entry stays valid, as long as it is in use.  Lookup
// by content is one hash probe (see storage.h); the key order of T (the order
// an ordered map would keep) is available on demand through
// `indicesInKeyOrder`, for the few callers that list a table by name.
//
// `NAMES_ITEM` is the entry type of the name tables: one owned string, ordered
// by byte (strcmp order).  What T needs is given by `NAMESTABLE_TRAITS<T>`:
// a hash, an equality and the key order; it is specialised next to each entry
// type (`NAMES_ITEM` here, `int` here, `COMPLEX_TERM` in term.h).
#ifndef OSTREL_REPRESENTATION_NAMES_H
#define OSTREL_REPRESENTATION_NAMES_H

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "representation/errors.h"
#include "representation/storage.h"

// One interned name.
class NAMES_ITEM {
public:
    NAMES_ITEM() = default;
    NAMES_ITEM(std::string_view name) : text(name) {}
    NAMES_ITEM(const char* name) : text(name) {}

    const char* c_str() const { return text.c_str(); }
    std::string_view view() const { return text; }
    size_t length() const { return text.size(); }

    friend bool operator==(const NAMES_ITEM& a, const NAMES_ITEM& b) { return a.text == b.text; }
    friend bool operator<(const NAMES_ITEM& a, const NAMES_ITEM& b)
    {
        return std::strcmp(a.c_str(), b.c_str()) < 0;
    }

private:
    std::string text;
};

struct NAMES_ITEM_hasher {
    uint64_t operator()(std::string_view name) const { return ostrel_hash::bytes(name.data(), name.size()); }
    uint64_t operator()(const NAMES_ITEM& item) const { return (*this)(item.view()); }
};

template <class T>
struct NAMESTABLE_TRAITS;

template <>
struct NAMESTABLE_TRAITS<NAMES_ITEM> {
    static uint64_t hash(const NAMES_ITEM& item) { return NAMES_ITEM_hasher()(item); }
    static uint64_t hash(std::string_view name) { return NAMES_ITEM_hasher()(name); }
    static uint64_t hash(const char* name) { return hash(std::string_view(name)); }
    static bool equal(const NAMES_ITEM& item, const NAMES_ITEM& key) { return item == key; }
    static bool equal(const NAMES_ITEM& item, std::string_view key) { return item.view() == key; }
    static bool equal(const NAMES_ITEM& item, const char* key) { return item.view() == key; }
    static bool less(const NAMES_ITEM& a, const NAMES_ITEM& b) { return a < b; }
};

template <>
struct NAMESTABLE_TRAITS<int> {
    static uint64_t hash(int value) { return ostrel_hash::mix(uint64_t(uint32_t(value)) + 0x51ed27ULL); }
    static bool equal(int item, int key) { return item == key; }
    static bool less(int a, int b) { return a < b; }
};

template <class T>
class NAMESTABLE {
    using TRAITS = NAMESTABLE_TRAITS<T>;

public:
    NAMESTABLE() = default;
    NAMESTABLE(const NAMESTABLE&) = delete;
    NAMESTABLE& operator=(const NAMESTABLE&) = delete;

    // Interns an entry: (its index, true) when it is new, (the index it
    // already has, false) otherwise.  K is T or a type T can be built from
    // and that the traits can hash and compare (a name table takes a
    // std::string_view or a const char*, so that lookups allocate nothing).
    template <class K>
    std::pair<uint32_t, bool> add(const K& key)
    {
        const uint64_t hash = TRAITS::hash(key);
        uint32_t found = index.find(hash, [&](uint32_t i) { return TRAITS::equal(entries[i], key); });
        if (found != HASH_INDEX::notFound)
            return {found, false};
        if (entries.size() >= UINT32_MAX - 1)
            internal_error("interning table full");
        entries.emplace_back(key);
        return {index.insert(hash), true};
    }

    // (index, true) for an entry equal to key, (0, false) when there is none.
    template <class K>
    std::pair<uint32_t, bool> find(const K& key) const
    {
        uint32_t found =
            index.find(TRAITS::hash(key), [&](uint32_t i) { return TRAITS::equal(entries[i], key); });
        if (found == HASH_INDEX::notFound)
            return {0, false};
        return {found, true};
    }

    // Removes the entries numbered `size` and above, newest first, so that
    // their numbers are handed out again.  Only for entries that nothing
    // refers to any longer: the integers a join computed for bindings it has
    // given up (the grounder checks that none of them went into an atom, a
    // complex term or a ground clause).
    void truncate(uint32_t size)
    {
        while (entries.size() > size) {
            index.eraseNewest(TRAITS::hash(entries[entries.size() - 1]));
            entries.pop_back();
        }
    }

    // The entry with index i (i < size()).
    const T& operator[](uint32_t i) const { return entries[i]; }

    // Number of entries; also the index the next new entry receives.
    uint32_t size() const { return uint32_t(entries.size()); }

    // The indices of all entries, sorted by the key order of T.
    std::vector<uint32_t> indicesInKeyOrder() const
    {
        std::vector<uint32_t> order(entries.size());
        for (uint32_t i = 0; i < order.size(); ++i)
            order[i] = i;
        std::sort(order.begin(), order.end(),
                  [this](uint32_t a, uint32_t b) { return TRAITS::less(entries[a], entries[b]); });
        return order;
    }

    size_t memoryUsage() const { return entries.memoryUsage() + index.memoryUsage(); }

private:
    STABLE_VECTOR<T> entries;
    HASH_INDEX index;
};

#endif
