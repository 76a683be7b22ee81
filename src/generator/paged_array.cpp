// The mappings behind PagedArray; see paged_array.h.
#include "generator/paged_array.h"

#include <sys/mman.h>
#include <unistd.h>

#include "representation/errors.h"

namespace ostrel::generator::pages {

namespace {
std::size_t pageBytes()
{
    static const std::size_t bytes = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    return bytes;
}
} // namespace

std::size_t roundUp(std::size_t bytes)
{
    const std::size_t page = pageBytes();
    // With pages of 4096 bytes, 5000 gives 9095 / 4096 = 2 pages, 8192 bytes; an exact multiple
    // stays as it is.
    return (bytes + page - 1) / page * page;
}

void* map(std::size_t bytes)
{
    void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
        outOfMemory();
    return p;
}

void* remap(void* p, std::size_t oldBytes, std::size_t newBytes)
{
    // MREMAP_MAYMOVE lets the kernel choose another address when the mapping cannot grow in place,
    // so the caller must go on with the returned pointer and drop p.
    void* q = mremap(p, oldBytes, newBytes, MREMAP_MAYMOVE);
    if (q == MAP_FAILED)
        outOfMemory();
    return q;
}

void unmap(void* p, std::size_t bytes)
{
    munmap(p, bytes);
}

} // namespace ostrel::generator::pages
