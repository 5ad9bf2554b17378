#include "Runtime/Animation/Blobs/ControllerMemory.h"

#include <cstring>

#include "Runtime/Animation/Blobs/RuntimeBaseAllocator.h"

namespace
{
template<class T>
T* CloneBlob(const T& source, RuntimeBaseAllocator& destination, uint64_t& size)
{
    dynamic_array<uint8_t> image(kMemDynamicArray);
    BuildBlob(const_cast<T&>(source), image);
    size = image.size();
    void* block = destination.Allocate(image.size(), 16);
    if (block == nullptr)
        return nullptr;
    memcpy(block, image.data(), image.size());
    return static_cast<T*>(block);
}
}

ControllerMemory* CloneControllerMemory(const ControllerMemory& source, RuntimeBaseAllocator& destination, uint64_t& size)
{
    return CloneBlob(source, destination, size);
}

AvatarMemory* CloneAvatarMemory(const AvatarMemory& source, RuntimeBaseAllocator& destination, uint64_t& size)
{
    return CloneBlob(source, destination, size);
}
