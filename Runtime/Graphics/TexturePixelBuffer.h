#pragma once

#include <cstdint>
#include <cstring>

#include "Runtime/Allocator/Memory.h"

// The plain pixel buffers of array and volume textures: 32-byte aligned, texture label.
inline uint8_t* AllocateTexturePixels(uint64_t size, int32_t fill)
{
    uint8_t* pixels = static_cast<uint8_t*>(AllocateWithLabel(size, 32, kMemTexture, 0, __FILE__, __LINE__));
    if (pixels != nullptr && fill >= 0)
        std::memset(pixels, fill, size_t(size));
    return pixels;
}

inline void FreeTexturePixels(uint8_t*& pixels)
{
    if (pixels != nullptr)
        FreeWithLabel(pixels, kMemTexture);
    pixels = nullptr;
}
