/*
 * Multiplies with an overflow check, then allocates the block and clears it.
 */
#include "Runtime/Allocator/Heaps/LowLevelAllocator.h"

#include <cstdlib>
#include <cstring>

#include "Runtime/Logging/LogSystem.h"

void* SystemCalloc(size_t count, size_t size)
{
    size_t total = 0;
    if (__builtin_mul_overflow(count, size, &total))
    {
        LogFormatted(kLogModeError | kLogModeFatal, 0, __LINE__, "Overflow in memory allocator.");
        return nullptr;
    }
    // A zero total reaches malloc unchanged, so null may come back without a failure.
    void* memory = malloc(total);
    if (memory != nullptr)
        memset(memory, 0, total);
    return memory;
}
