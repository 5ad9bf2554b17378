#pragma once

#include <atomic>
#include <cstdint>

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Containers/DynamicArray.h"

// A cache shared between threads, freed under its own label when its last reference goes.
class Cache
{
public:
    explicit Cache(MemLabelId label) : m_Label(label) {}

    Cache(const Cache&) = delete;
    Cache& operator=(const Cache&) = delete;

    void Retain() { m_ReferenceCount.fetch_add(1, std::memory_order_relaxed); }
    // Frees the cache when this was the last reference.
    void Release();
    int32_t GetReferenceCount() const { return m_ReferenceCount.load(std::memory_order_relaxed); }

protected:
    virtual ~Cache() = default;

private:
    std::atomic<int32_t> m_ReferenceCount { 1 };
    MemLabelId m_Label;
};

// The caching code's shared caches, each list holding one reference of every cache in it.
dynamic_array<Cache*>& GetSharedCacheList();
dynamic_array<Cache*>& GetPendingCacheReleaseList();
// Drops the lists' references and frees both lists; the engine's shutdown runs it.
void ReleaseSharedCachesAtExit();
