#pragma once
// A standard allocator over the collector's scanned heap, for native containers that hold managed
// references: `std::vector<OrvaneObject*, OrvaneGCAllocator<OrvaneObject*>>` keeps its objects alive.
#include <cstddef>
#include <new>

#include "Platform/ManagedRuntime/Memory/OrvaneCollector.h"

template<class T>
struct OrvaneGCAllocator
{
    using value_type = T;

    OrvaneGCAllocator() noexcept = default;
    template<class U>
    OrvaneGCAllocator(const OrvaneGCAllocator<U>&) noexcept {}

    // Uncollectable: the container owns the block and frees it; the collector scans it meanwhile.
    T* allocate(size_t count)
    {
        void* memory = OrvaneGCAllocateUncollectable(count * sizeof(T));
        if (memory == nullptr)
            throw std::bad_alloc();
        return static_cast<T*>(memory);
    }
    void deallocate(T* memory, size_t) noexcept { OrvaneGCFree(memory); }

    template<class U>
    bool operator==(const OrvaneGCAllocator<U>&) const noexcept { return true; }
};
