#pragma once

// The allocation entry points. Every engine heap block goes through them under a memory label.

#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>

#include "Runtime/Allocator/MemoryLabels.h"

// Allocation option bits; only bit 0 has a meaning.
enum AllocateOptions : uint32_t
{
    kAllocateOptionNone = 0,
    AllocateOptionMayFail = 1,  // a request that cannot be served returns null quietly
};

void* AllocateWithLabel(uint64_t size, uint64_t alignment, MemLabelId label, uint32_t options, const char* file, int line);
void* NewWithLabel(uint64_t size, MemLabelId label, uint64_t alignment, const char* file, int line);
void* ReallocateWithLabel(void* pointer, uint64_t size, uint64_t alignment, MemLabelId label, uint32_t options, const char* file, int line);
void FreeWithLabel(void* pointer, MemLabelId label);
void DeleteWithLabel(void* pointer, MemLabelId label);

// Labelled construction of engine records: the memory comes from NewWithLabel and goes back
// through DeleteWithLabel under the same label.
template<class T, class... Args>
T* NewObjectWithLabel(MemLabelId label, Args&&... args)
{
    void* memory = NewWithLabel(sizeof(T), label, alignof(T), "", __LINE__);
    return memory ? new (memory) T(std::forward<Args>(args)...) : nullptr;
}

template<class T>
void DeleteObjectWithLabel(T* object, MemLabelId label)
{
    if (object == nullptr)
        return;
    object->~T();
    DeleteWithLabel(object, label);
}
