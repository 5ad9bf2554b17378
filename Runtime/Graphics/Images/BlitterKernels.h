#pragma once

#include <cstdint>

#include "Runtime/Graphics/Formats/TextureFormat.h"

// The row kernels of the image blitter. Formats fall into two families, each with a hub that
// every member converts to and from: integer formats through ARGB32 (bytes A, R, G, B) and float
// formats (6, 15-20, 22, 23) through RGBAFloat. Widening repeats a channel's bits from the top,
// narrowing keeps its top bits, missing alpha is opaque, missing colour channels are all ones
// (zero for Alpha8); floats quantise to 8 bits by clamping to [0, 1], x 255, + 0.5, truncation.
bool IsFloatFamilyFormat(TextureFormat format);
// False for formats without a channel layout (21), which only copy and point-scale to themselves.
bool HasBlitterChannels(TextureFormat format);

void ConvertRowToARGB32(TextureFormat format, const uint8_t* source, uint8_t* argb, int32_t count);
void ConvertRowFromARGB32(TextureFormat format, const uint8_t* argb, uint8_t* destination, int32_t count);
void ConvertRowToRGBAFloat(TextureFormat format, const uint8_t* source, float* rgba, int32_t count);
void ConvertRowFromRGBAFloat(TextureFormat format, const float* rgba, uint8_t* destination, int32_t count);
void ConvertARGB32RowToRGBAFloat(const uint8_t* argb, float* rgba, int32_t count);
void ConvertRGBAFloatRowToARGB32(const float* rgba, uint8_t* argb, int32_t count);

// One row of a scaled blit. x start and step are 16.16 fixed point; the y weight is a 16-bit
// fraction (integer kernels) or a float in [0, 1) (float kernels).
struct BlitRowJob
{
    uint8_t* destination;
    const uint8_t* source;
    const uint8_t* secondSource;  // lower source row, bilinear kernels only
    uint8_t destinationPixelSize;
    uint8_t sourcePixelSize;
    uint64_t count;
    uint32_t xStart;
    uint32_t xStep;
    uint32_t yWeight;
    float yWeightFloat;
};

// Point sampling copies whole pixels of 1 to 4 bytes (and of any size for the float path).
void PointSampleRow(const BlitRowJob& job);
// Integer bilinear kernels exist for 5, 1000, 14, 4 (four 8-bit channels), 3, 8 (three), 1, 63
// (one), 7 (5-6-5, weights of 5 bits), 2, 13 (4-4-4-4, 4 bits) and 62 (two 8-bit channels, 16
// bits); false for any other format. Reads one pixel past each sample.
bool HasIntegerBilinearKernel(TextureFormat format);
void BilinearSampleIntegerRow(TextureFormat format, const BlitRowJob& job);
// Float bilinear over RGBAFloat rows (the float path converts to and from the hub).
void BilinearSampleFloatRow(const BlitRowJob& job);
