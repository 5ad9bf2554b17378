#pragma once

#include <set>

#include <gtest/gtest.h>

#include "Runtime/Animation/Blobs/RuntimeBaseAllocator.h"

// Test allocator: hands out heap blocks and checks that each is given back once, so a test sees
// what its records leave behind.
class LiveBlockAllocator final : public RuntimeBaseAllocator
{
public:
    void* Allocate(size_t size, size_t alignment) override
    {
        void* block = m_Heap.Allocate(size, alignment);
        if (block != nullptr)
            m_Live.insert(block);
        return block;
    }
    void Deallocate(void* block) override
    {
        EXPECT_EQ(1u, m_Live.erase(block)) << "a block freed twice or never handed out";
        m_Heap.Deallocate(block);
    }
    size_t Live() const { return m_Live.size(); }

private:
    anvora::memory::HeapAllocator m_Heap { kMemAnimation };
    std::set<void*> m_Live;
};
