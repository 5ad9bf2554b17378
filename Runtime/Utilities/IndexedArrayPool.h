#pragma once

#include <cstdint>

#include "Runtime/Containers/DynamicArray.h"

// Hands out small integer indices and keeps a set of parallel arrays and bit sets, owned by
// the caller, sized to the pool's capacity (doubling from 1). The owners hold the pointers; the
// pool rewrites them when it grows, so a pointer read before Allocate may be stale after it.
// The storage is allocated under label Default with 16-byte alignment. No lock.
class IndexedArrayPool
{
public:
    IndexedArrayPool();
    // Frees the pool's own lists, not the registered storage.
    ~IndexedArrayPool();

    IndexedArrayPool(const IndexedArrayPool&) = delete;
    IndexedArrayPool& operator=(const IndexedArrayPool&) = delete;

    // A freed index when enough are waiting, else a new one; -1 when the storage cannot grow.
    int32_t Allocate();
    // Double frees are not detected; indices never handed out are ignored.
    void Free(int32_t index);
    // Forgets every index (the storage and bit counters stay as they are).
    void Reset();

    // Freed indices that must wait before the oldest of them is reused; 0 reuses the most
    // recently freed one at once.
    void SetReuseDelay(int32_t delay) { m_ReuseDelay = delay < 0 ? 0 : delay; }
    int32_t GetCapacity() const { return m_Capacity; }
    int32_t GetSharedSetBitCount() const { return m_SharedSetBitCount; }

    // *array gets storage for the current capacity (null while it is 0). The templates, which
    // must outlive the registration, are copied into an element when its index is allocated and
    // when it is freed; a null template leaves the element as it is.
    void RegisterArray(uint32_t elementSize, void** array, const void* allocateTemplate, const void* freeTemplate);
    // Frees the storage, sets *array to null and forgets the array.
    void UnregisterArray(void** array);
    // An allocated index's bit is set (and the counter raised) when setOnAllocate, else cleared;
    // a freed index's bit is cleared (lowering the counter when it was set). A null counter
    // means the pool's shared one.
    void RegisterBitSet(uint32_t** words, bool setOnAllocate, int32_t* setBitCounter);
    void UnregisterBitSet(uint32_t** words);

private:
    struct BitSetEntry
    {
        uint32_t** words;
        int32_t* setBitCounter;
        bool setOnAllocate;
    };

    struct ArrayEntry
    {
        uint32_t elementSize;
        void** array;
        const void* allocateTemplate;
        const void* freeTemplate;
    };

    int32_t TakeFreedIndex();
    bool Grow();
    bool ResizeStorage(void** storage, uint64_t oldBytes, uint64_t newBytes);
    void ApplyAllocation(int32_t index);

    int32_t m_Capacity;
    int32_t m_HighWaterMark;      // the next never-used index
    int32_t m_SharedSetBitCount;
    int32_t m_ReuseDelay;
    int32_t m_FreeCursor;         // first unused entry of m_FreeList while the delay is positive
    dynamic_array<int32_t> m_FreeList;
    dynamic_array<BitSetEntry> m_BitSets;
    dynamic_array<ArrayEntry> m_Arrays;
};
