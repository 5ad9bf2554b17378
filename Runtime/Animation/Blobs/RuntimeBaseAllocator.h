#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <new>

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Animation/Blobs/OffsetPtr.h"

// The two-operation allocator every animation runtime record and blob is made through. Allocators
// are value members of their owners and are never deleted through this base.
class RuntimeBaseAllocator
{
public:
    RuntimeBaseAllocator() = default;
    RuntimeBaseAllocator(const RuntimeBaseAllocator&) = delete;
    RuntimeBaseAllocator& operator=(const RuntimeBaseAllocator&) = delete;

    // size bytes aligned to alignment (a power of two), or null.
    virtual void* Allocate(size_t size, size_t alignment) = 0;
    virtual void Deallocate(void* pointer) = 0;

protected:
    ~RuntimeBaseAllocator() = default;
};

// A T constructed with its defaults in memory from allocator; null when the allocator has none.
template<class T>
T* NewRuntimeRecord(RuntimeBaseAllocator& allocator, size_t alignment)
{
    void* memory = allocator.Allocate(sizeof(T), alignment);
    return memory != nullptr ? new (memory) T() : nullptr;
}

// count copies of fill from allocator; null for count 0 or when the allocator has no room.
template<class T>
T* NewRuntimeArray(RuntimeBaseAllocator& allocator, uint32_t count, size_t alignment, const T& fill)
{
    if (count == 0)
        return nullptr;
    T* elements = static_cast<T*>(allocator.Allocate(sizeof(T) * count, alignment));
    if (elements != nullptr)
        std::fill(elements, elements + count, fill);
    return elements;
}

// Frees the array a record points to (when it has one), then the record; null does nothing.
template<class Record, class Element>
void DeleteRuntimeArrayRecord(Record* record, OffsetPtr<Element> Record::*array, RuntimeBaseAllocator& allocator)
{
    if (record == nullptr)
        return;
    if (!(record->*array).IsNull())
        allocator.Deallocate((record->*array).Get());
    allocator.Deallocate(record);
}

// x rounded up to a multiple of the power of two a.
inline uintptr_t AlignUpRuntime(uintptr_t x, uintptr_t a)
{
    return x + ((0 - x) & (a - 1));
}

namespace anvora::memory
{
// One engine allocation per request, under one label.
class HeapAllocator final : public RuntimeBaseAllocator
{
public:
    explicit HeapAllocator(MemLabelId label) : m_Label(label) {}

    void* Allocate(size_t size, size_t alignment) override;
    void Deallocate(void* pointer) override;

private:
    MemLabelId m_Label;
};

// Bump allocation inside one buffer that the caller owns; frees nothing.
class InPlaceAllocator final : public RuntimeBaseAllocator
{
public:
    InPlaceAllocator(void* buffer, size_t capacity)
        : m_Cursor(static_cast<uint8_t*>(buffer)), m_Base(static_cast<uint8_t*>(buffer)), m_Capacity(capacity) {}

    // Null, with the cursor kept, when the request does not fit.
    void* Allocate(size_t size, size_t alignment) override;
    void Deallocate(void*) override {}

    const uint8_t* GetCursor() const { return m_Cursor; }

private:
    uint8_t* m_Cursor;
    uint8_t* m_Base;
    size_t m_Capacity;
};
}
