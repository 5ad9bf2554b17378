/*
 * Sends kit allocations and log lines through process-wide hooks that the host can swap at run
 * time. GeoAlloc and GeoFree share one atomic live count, raised only on success and lowered only
 * when an allocator took the block back. Their failures go to GeoLog, which drops the text when no
 * handler is installed.
 */
#include "Platform/GIKit/GeoAllocator.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace
{
std::atomic<Geo::IGeoAllocator*> s_Allocator = nullptr;
std::atomic<Geo::GeoLogHandler> s_LogHandler = nullptr;
std::atomic<int64_t> s_LiveAllocations = 0;

size_t RoundUp(size_t size, size_t alignment)
{
    return (size + alignment - 1) / alignment * alignment;
}
}

namespace Geo
{
void* AnsiAllocator::Allocate(size_t size, size_t alignment, const char*)
{
    if (alignment < sizeof(void*))
        alignment = sizeof(void*);
    // Keeps size + alignment - 1 in RoundUp from wrapping round to a tiny block.
    if (size == 0 || size > SIZE_MAX - alignment)
        return nullptr;
    // The size is made a multiple of the alignment, as aligned_alloc expects: 20 bytes at 16
    // become 32.
    return std::aligned_alloc(alignment, RoundUp(size, alignment));
}

void AnsiAllocator::Free(void* block, const char*)
{
    std::free(block);
}
}

void GeoSetAllocator(Geo::IGeoAllocator* allocator)
{
    s_Allocator.store(allocator);
}

Geo::IGeoAllocator* GeoGetAllocator()
{
    return s_Allocator.load();
}

void* GeoAlloc(size_t size, size_t alignment, const char* tag)
{
    Geo::IGeoAllocator* allocator = s_Allocator.load();
    void* block = allocator != nullptr ? allocator->Allocate(size, alignment, tag) : nullptr;
    if (block == nullptr)
    {
        GeoLog(Geo::kGeoLogError, "Unable to allocate %zu bytes for %s", size, tag != nullptr ? tag : "");
        return nullptr;
    }
    s_LiveAllocations.fetch_add(1);
    return block;
}

void GeoFree(void* block, const char* tag)
{
    if (block == nullptr)
        return;
    Geo::IGeoAllocator* allocator = s_Allocator.load();
    if (allocator == nullptr)
    {
        GeoLog(Geo::kGeoLogError, "Freeing %s with no allocator installed", tag != nullptr ? tag : "");
        return;
    }
    allocator->Free(block, tag);
    s_LiveAllocations.fetch_sub(1);
}

int64_t GeoLiveAllocationCount()
{
    return s_LiveAllocations.load();
}

void GeoSetLogHandler(Geo::GeoLogHandler handler)
{
    s_LogHandler.store(handler);
}

void GeoLog(int32_t level, const char* format, ...)
{
    // Loaded once, so a handler removed by another thread after the check cannot lead to a null
    // call.
    Geo::GeoLogHandler handler = s_LogHandler.load();
    if (handler == nullptr)
        return;
    char message[512];
    va_list arguments;
    va_start(arguments, format);
    // Longer text is cut to 511 characters and still terminated.
    std::vsnprintf(message, sizeof(message), format, arguments);
    va_end(arguments);
    handler(level, message);
}
