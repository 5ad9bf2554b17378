#pragma once

#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/TextureFormat.h"

// A texture of six square faces.
class Cubemap : public Texture2D
{
    DECLARE_OBJECT_CLASS(Cubemap, Texture2D)
public:
    explicit Cubemap(MemLabelId label) : Texture2D(label) {}
};

void RegisterCubemapType();

// Unpacks crunch-compressed data (all levels of `faceCount` images) into plain blocks under
// `label`, writing back the unpacked size and texture format; null after a logged error.
uint8_t* DecompressCrunchTexture(const uint8_t* data, uint64_t& size, TextureFormat& format, int32_t mipCount,
    int32_t width, int32_t height, int32_t faceCount, MemLabelId label);
