/*
 * Copies and frees byte buffers through the labelled allocator, so storage is released under the
 * label it was allocated with.
 */
#include "Runtime/Containers/AlignedByteBuffer.h"

#include <cstring>

#include "Runtime/Allocator/Memory.h"

namespace
{
constexpr uint64_t kAlignment = 64;
}

bool CopyAlignedByteBuffer(AlignedByteBuffer& target, const AlignedByteBuffer& source)
{
    // Frees nothing, so storage still held by target would be lost.
    target = AlignedByteBuffer();
    target.label = source.label;
    if (source.capacity > 0)
    {
        target.storage = static_cast<uint8_t*>(AllocateWithLabel(source.capacity, kAlignment, source.label, 0, __FILE__, __LINE__));
        if (target.storage == nullptr)
            return false;
    }
    // Set after the allocation succeeded, so a failed copy never claims bytes it lacks.
    target.capacity = source.capacity;
    target.length = source.length < source.capacity ? source.length : source.capacity;
    target.userWord = source.userWord;
    if (target.length > 0)
        memcpy(target.storage, source.storage, target.length);
    return true;
}

void DestroyAlignedByteBuffer(AlignedByteBuffer& buffer)
{
    FreeWithLabel(buffer.storage, buffer.label);
    const MemLabelId label = buffer.label;
    buffer = AlignedByteBuffer();
    buffer.label = label;
}
