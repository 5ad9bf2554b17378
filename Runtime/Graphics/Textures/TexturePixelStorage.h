#pragma once

#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class Texture;

// The plain pixel buffer of array and volume textures with its upload state.
struct TexturePixelStorage
{
    TexturePixelStorage() = default;
    TexturePixelStorage(const TexturePixelStorage&) = delete;
    TexturePixelStorage& operator=(const TexturePixelStorage&) = delete;
    ~TexturePixelStorage() { Free(); }

    // A new 32-byte aligned buffer under the texture label, each byte `fill` unless it is negative;
    // the old buffer is freed.
    void Allocate(uint64_t bytes, int32_t fill);
    // As Allocate, but a request the allocator cannot serve fails quietly and keeps the old buffer.
    bool TryAllocate(uint64_t bytes, int32_t fill);
    void Free();
    // Deletes the device texture once uploaded; a discarded texture only when forced.
    void Unload(TextureID id, bool force);
    // What follows the device upload: the id map, the settings and the name; the CPU buffer goes
    // unless readable.
    void FinishUpload(Texture& texture);

    uint8_t* data = nullptr;
    uint64_t size = 0;
    bool uploaded = false;
    bool readable = true;
    bool discarded = false;   // the CPU data was given up: neither unloaded nor reloaded
};
