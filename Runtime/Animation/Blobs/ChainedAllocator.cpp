/*
 * Hands out memory by moving a cursor through the newest block of a linked chain. Allocate and
 * Reserve both obtain a block and link it with Append, which also moves the cursor to its data
 * start. A block that cannot be had is noticed before Append, so a failure leaves chain and cursor
 * as they were.
 */
#include "Runtime/Animation/Blobs/ChainedAllocator.h"

#include <algorithm>

#include "Runtime/Allocator/Memory.h"

namespace anvora::memory
{
namespace
{
const size_t kBlockHeaderSize = sizeof(ChainedAllocator::Block);

// a + b, or false when the sum does not fit.
bool AddWithoutOverflow(size_t a, size_t b, size_t& sum)
{
    return !__builtin_add_overflow(a, b, &sum);
}
}

ChainedAllocator::Block* ChainedAllocator::NewBlock(size_t capacity, size_t alignment)
{
    const size_t blockAlignment = std::max<size_t>(alignment, 16);
    size_t alignedCapacity = 0;
    size_t request = 0;
    // Rounding adds blockAlignment - 1 and clears the low bits, which needs a power of two: 100
    // becomes 115, then 112. Near the top of size_t either sum would wrap to a small request,
    // hence the checks.
    if (!AddWithoutOverflow(capacity, blockAlignment - 1, alignedCapacity))
        return nullptr;
    alignedCapacity &= ~(blockAlignment - 1);
    if (!AddWithoutOverflow(AlignUpRuntime(kBlockHeaderSize, blockAlignment), alignedCapacity, request))
        return nullptr;
    void* memory = AllocateWithLabel(request, 16, m_Label, kAllocateOptionNone, "", __LINE__);
    if (memory == nullptr)
        return nullptr;
    Block* block = static_cast<Block*>(memory);
    block->next = nullptr;
    block->dataStart = reinterpret_cast<uint8_t*>(AlignUpRuntime(reinterpret_cast<uintptr_t>(memory) + kBlockHeaderSize, alignment));
    block->capacity = capacity;
    return block;
}

void ChainedAllocator::Append(Block* block)
{
    if (m_Last == nullptr)
        m_First = block;
    else
        m_Last->next = block;
    m_Last = block;
    m_Cursor = block->dataStart;
}

void* ChainedAllocator::Allocate(size_t size, size_t alignment)
{
    if (m_First == nullptr)
    {
        Block* block = NewBlock(std::max(m_BlockSize, size), alignment);
        if (block == nullptr)
            return nullptr;
        Append(block);
    }
    uintptr_t position = AlignUpRuntime(reinterpret_cast<uintptr_t>(m_Cursor), alignment);
    const uintptr_t end = reinterpret_cast<uintptr_t>(m_Last->dataStart) + m_Last->capacity;
    // Aligning alone can carry position past end, so that is tested first, or end - position would
    // wrap. Comparing size with the space left avoids a sum that could overflow.
    if (position > end || size > end - position)
    {
        Block* block = NewBlock(std::max(m_BlockSize, size), alignment);
        if (block == nullptr)
            return nullptr;
        Append(block);
        position = AlignUpRuntime(reinterpret_cast<uintptr_t>(m_Cursor), alignment);
    }
    m_Cursor = reinterpret_cast<uint8_t*>(position + size);
    return reinterpret_cast<void*>(position);
}

void ChainedAllocator::Reserve(size_t size)
{
    if (size == 0)
        return;
    size_t request = 0;
    // 32 is the 24-byte header rounded up to 16, and 15 rounds the total: size 3000 gives 3047,
    // then 3040.
    if (!AddWithoutOverflow(size, 15 + 32, request))
        return;
    request &= ~size_t(15);
    void* memory = AllocateWithLabel(request, 16, m_Label, kAllocateOptionNone, "", __LINE__);
    if (memory == nullptr)
        return;
    Block* block = static_cast<Block*>(memory);
    block->next = nullptr;
    block->dataStart = reinterpret_cast<uint8_t*>(AlignUpRuntime(reinterpret_cast<uintptr_t>(memory) + kBlockHeaderSize, 16));
    block->capacity = size;
    Append(block);
}

void ChainedAllocator::Release()
{
    for (Block* block = m_First; block != nullptr;)
    {
        // Read before the free, since the link lives inside the block being freed.
        Block* next = block->next;
        FreeWithLabel(block, m_Label);
        block = next;
    }
    m_First = nullptr;
    m_Last = nullptr;
    m_Cursor = nullptr;
}
}
