/*
 * Backs rapidjson's allocator calls with the engine's labelled heap. The three methods must keep
 * the same label and alignment, because a block got from one is later resized or freed by another.
 */
#include "Modules/JSONSerialize/JsonAllocator.h"

#include "Runtime/Allocator/Memory.h"

namespace
{
const size_t kJsonAlignment = 16;
}

void* JsonAllocator::Malloc(size_t size)
{
    if (size == 0)
        return nullptr;
    return AllocateWithLabel(size, kJsonAlignment, kMemTempAlloc, kAllocateOptionNone, __FILE__, __LINE__);
}

void* JsonAllocator::Realloc(void* block, size_t, size_t newSize)
{
    if (newSize == 0)
    {
        Free(block);
        return nullptr;
    }
    return ReallocateWithLabel(block, newSize, kJsonAlignment, kMemTempAlloc, kAllocateOptionNone, __FILE__, __LINE__);
}

void JsonAllocator::Free(void* block)
{
    FreeWithLabel(block, kMemTempAlloc);
}
