#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Math/Color/PackedColorRGBA.h"

class Texture2D;

// Makes texture a size x size RGBA32 texture with every mip level, level k one flat colour
// (levels[k], or the last colour past the list), whose pixels the player streams: the whole mip
// chain is appended to streamed, the bytes of a ".resS" file, at a 16-byte aligned offset, and the
// texture's stream data names that offset, size and path (the file as the player opens it). The
// texture is not readable and streams its mips, so the serialized texture keeps no pixels. False
// for a size that is not a power of two from 1 to 4096, or an empty colour list.
bool FillStreamedFlatMipTexture(Texture2D& texture, int32_t size, const std::vector<PackedColorRGBA>& levels, const std::string& path,
    std::vector<uint8_t>& streamed);
