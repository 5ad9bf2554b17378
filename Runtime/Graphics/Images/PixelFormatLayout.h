#pragma once

#include <cstdint>

#include "Runtime/Graphics/Formats/TextureFormat.h"

// Where each channel of a plain texture format sits in one pixel, as the image blitter reads it.
// Integer channels: bit count, lowest bit and mask within the pixel read as one little-endian
// integer of its size. Float and half channels: present 1, component index, 1 << index.
struct PixelFormatChannel
{
    uint32_t bits;
    uint32_t shift;
    uint32_t mask;
};

struct PixelFormatLayout
{
    uint8_t integerChannels;  // unsigned normalised integer channels
    uint8_t floatChannels;    // 32-bit float channels
    uint8_t halfChannels;     // 16-bit float channels
    uint32_t bytesPerPixel;
    PixelFormatChannel luminance;  // zero in every record
    PixelFormatChannel alpha;
    PixelFormatChannel red;
    PixelFormatChannel green;
    PixelFormatChannel blue;
};

// The record of a plain format; every format without one (block formats, 9, 1001, unknown ids)
// answers with the RGBA32 record. Constant, readable from any thread.
const PixelFormatLayout& GetPixelFormatLayout(TextureFormat format);
