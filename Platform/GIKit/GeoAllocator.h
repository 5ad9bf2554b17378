#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

// The kit's memory and log roads. Every kit block goes through the installed allocator with a tag
// naming what it holds; the live count lets a host check that everything handed out came back.
// Failures are reported through the log handler the host installs (none: silent).
namespace Geo
{
class IGeoAllocator
{
public:
    virtual ~IGeoAllocator() = default;
    // Null when the request cannot be served.
    virtual void* Allocate(size_t size, size_t alignment, const char* tag) = 0;
    virtual void Free(void* block, const char* tag) = 0;
};

// The allocator over the C library's aligned allocation.
class AnsiAllocator : public IGeoAllocator
{
public:
    void* Allocate(size_t size, size_t alignment, const char* tag) override;
    void Free(void* block, const char* tag) override;
};

enum GeoLogLevel : int32_t
{
    kGeoLogInfo = 0,
    kGeoLogWarning = 1,
    kGeoLogError = 2,
    kGeoLogDataError = 16,  // the record readers' type mask; an error to the host
};

typedef void (*GeoLogHandler)(int32_t level, const char* message);
}

// Installs the allocator every later GeoAlloc uses; null uninstalls it (GeoAlloc then fails).
void GeoSetAllocator(Geo::IGeoAllocator* allocator);
Geo::IGeoAllocator* GeoGetAllocator();
// Null on failure (no allocator, a size that cannot be served); the failure is logged.
void* GeoAlloc(size_t size, size_t alignment, const char* tag);
// A null block is ignored.
void GeoFree(void* block, const char* tag);
// Blocks handed out by GeoAlloc and not yet freed, across every allocator.
int64_t GeoLiveAllocationCount();

void GeoSetLogHandler(Geo::GeoLogHandler handler);
void GeoLog(int32_t level, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Kit objects made through the kit's allocator.
template<class T, class... Args>
T* GeoNew(const char* tag, Args&&... args)
{
    void* memory = GeoAlloc(sizeof(T), alignof(T) < 16 ? 16 : alignof(T), tag);
    return memory != nullptr ? new (memory) T(static_cast<Args&&>(args)...) : nullptr;
}

template<class T>
void GeoDelete(T* object, const char* tag)
{
    if (object == nullptr)
        return;
    object->~T();
    GeoFree(object, tag);
}
