// Allocations from the C allocator that fail the way `new` does; see
// c_allocation.h.
#include "representation/c_allocation.h"

#include <cstdlib>
#include <cstring>

#include "representation/errors.h"

// A request for no bytes asks for one, so that a null pointer always means
// that memory ran out.
void* checkedMalloc(std::size_t bytes)
{
    void* block = std::malloc(bytes != 0 ? bytes : 1);
    if (block == nullptr)
        outOfMemory();
    return block;
}

void* checkedRealloc(void* block, std::size_t bytes)
{
    void* moved = std::realloc(block, bytes != 0 ? bytes : 1);
    if (moved == nullptr)
        outOfMemory();
    return moved;
}

char* checkedStrdup(const char* text)
{
    const std::size_t bytes = std::strlen(text) + 1;
    char* copy = static_cast<char*>(checkedMalloc(bytes));
    std::memcpy(copy, text, bytes);
    return copy;
}

char* checkedStrndup(const char* text, std::size_t length)
{
    length = strnlen(text, length);
    char* copy = static_cast<char*>(checkedMalloc(length + 1));
    std::memcpy(copy, text, length);
    copy[length] = '\0';
    return copy;
}
