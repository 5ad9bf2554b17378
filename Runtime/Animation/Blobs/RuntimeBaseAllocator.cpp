/*
 * Implements a heap allocator that forwards to the labelled engine allocator, and a bump allocator
 * over a caller's buffer.
 */
#include "Runtime/Animation/Blobs/RuntimeBaseAllocator.h"

#include "Runtime/Allocator/Memory.h"

namespace anvora::memory
{
void* HeapAllocator::Allocate(size_t size, size_t alignment)
{
    return AllocateWithLabel(size, alignment, m_Label, kAllocateOptionNone, "", __LINE__);
}

void HeapAllocator::Deallocate(void* pointer)
{
    if (pointer != nullptr)
        FreeWithLabel(pointer, m_Label);
}

void* InPlaceAllocator::Allocate(size_t size, size_t alignment)
{
    const uintptr_t position = AlignUpRuntime(reinterpret_cast<uintptr_t>(m_Cursor), alignment);
    const uintptr_t end = reinterpret_cast<uintptr_t>(m_Base) + m_Capacity;
    // Testing position first keeps end - position from wrapping, and comparing size with the
    // remainder avoids overflow in position + size.
    if (position > end || size > end - position)
        return nullptr;
    m_Cursor = reinterpret_cast<uint8_t*>(position + size);
    return reinterpret_cast<void*>(position);
}
}
