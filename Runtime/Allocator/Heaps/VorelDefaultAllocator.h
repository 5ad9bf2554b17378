#pragma once

#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Threads/Mutex.h"

// The default heap: one system block per request with a small header in front, and an
// ownership page table that makes Contains exact without touching the block.
template<class LLAllocator>
class VorelDefaultAllocator : public BaseAllocator
{
public:
    explicit VorelDefaultAllocator(const char* name);
    ~VorelDefaultAllocator() override;

    void* Allocate(uint64_t size, uint64_t alignment) override;
    void* Reallocate(void* pointer, uint64_t size, uint64_t alignment) override;
    void Deallocate(void* pointer) override;
    bool Contains(const void* pointer) const override;
    uint64_t GetPtrSize(const void* pointer) const override;

private:
    mutable Mutex m_Mutex;
};
