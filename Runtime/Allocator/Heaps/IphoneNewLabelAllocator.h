#pragma once

#include "Runtime/Allocator/BaseAllocator.h"

// Thin heap over the system allocator for the global new and delete; keeps no statistics.
class IphoneNewLabelAllocator : public BaseAllocator
{
public:
    explicit IphoneNewLabelAllocator(const char* name);

    void* Allocate(uint64_t size, uint64_t alignment) override;
    void* Reallocate(void* pointer, uint64_t size, uint64_t alignment) override;
    void Deallocate(void* pointer) override;
    bool Contains(const void* pointer) const override;
    uint64_t GetPtrSize(const void* pointer) const override;
};
