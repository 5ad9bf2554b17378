#pragma once

// Builds cube maps for the data builder: six square faces given at full size, each face's mip
// chain built from it. The cube map is written like any other object.
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Graphics/Formats/TextureFormat.h"

class Cubemap;

struct CubemapDescription
{
    std::string name;
    int32_t width = 0;                   // edge of every face
    TextureFormat format = kTexFormatRGBA32;  // a format with plain pixels
    bool mipChain = false;
    bool readable = true;
    // Level 0 of each face in device order (+x, -x, +y, -y, +z, -z), width x width pixels.
    std::vector<uint8_t> faces[6];
};

// Null when the description cannot be stored: a size or format the cube map refuses, a block
// format, or a face whose bytes are not one full level.
Cubemap* CreateCubemap(const CubemapDescription& description);
