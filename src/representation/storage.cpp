// Slot arrays of the hash indices; see storage.h.
#include "representation/storage.h"

#include <sys/mman.h>

#include <cstdlib>

#include "representation/errors.h"

namespace {
constexpr size_t hugePage = size_t(2) << 20;
}

uint64_t* HASH_INDEX::allocateSlots(size_t n)
{
    const size_t bytes = n * sizeof(uint64_t);
    void* p = nullptr;
    if (bytes >= hugePage) {
        // aligned_alloc wants a size that is a multiple of the alignment. Capacities are powers of
        // two, so from 2^18 slots (2 MiB) on this holds.
        p = std::aligned_alloc(hugePage, bytes);
#ifdef MADV_HUGEPAGE
        if (p)
            madvise(p, bytes, MADV_HUGEPAGE);
#endif
    } else {
        p = std::malloc(bytes);
    }
    if (p == nullptr)
        outOfMemory();
    // Zero marks an empty slot. Clearing comes after madvise, so the advice precedes the first
    // touch of the pages.
    std::memset(p, 0, bytes);
    return static_cast<uint64_t*>(p);
}

void HASH_INDEX::releaseSlots(uint64_t* p, size_t)
{
    std::free(p);
}
