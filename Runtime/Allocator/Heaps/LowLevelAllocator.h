#pragma once

#include <cstddef>
#include <cstdlib>

// The system layer under the default and dynamic heaps: the C library's malloc, realloc and free.
// Inline, since the heaps call it on every request.
class LowLevelAllocator
{
public:
    static void* Malloc(size_t size) { return malloc(size); }
    static void* Realloc(void* pointer, size_t size) { return realloc(pointer, size); }
    static void Free(void* pointer) { free(pointer); }
};

// Zeroed memory of count * size bytes from the system allocator (release it with free). An
// overflowing product is logged as an error and gives null.
void* SystemCalloc(size_t count, size_t size);
