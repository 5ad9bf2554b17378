#pragma once

#include <cstdint>

#include "Runtime/Graphics/Formats/TextureFormat.h"
#include "Runtime/Math/Color/ColorRGBAf.h"
#include "Runtime/Math/Color/PackedColorRGBA.h"

// Pixel reads, writes and bilinear samples of one image (one mip level): plain formats directly,
// block formats by decoding the blocks that cover the request. Each takes the image as pixels
// (never null), width, height and texture format; failures log an error and return false (the
// sample returns white) without writing.
bool GetImagePixels(const uint8_t* image, int32_t imageWidth, int32_t imageHeight, TextureFormat format,
    int32_t x, int32_t y, int32_t width, int32_t height, ColorRGBAf* colors);
bool GetImagePixels32(const uint8_t* image, int32_t imageWidth, int32_t imageHeight, TextureFormat format,
    int32_t x, int32_t y, int32_t width, int32_t height, PackedColorRGBA* colors);
bool SetImagePixels(uint8_t* image, int32_t imageWidth, int32_t imageHeight, TextureFormat format,
    int32_t x, int32_t y, int32_t width, int32_t height, const ColorRGBAf* colors, int32_t colorCount);
// Clamp flags come from the wrap modes: true clamps, false repeats. No half-pixel offset.
ColorRGBAf GetImagePixelBilinear(const uint8_t* image, int32_t imageWidth, int32_t imageHeight, TextureFormat format,
    bool clampU, bool clampV, float u, float v);
ColorRGBAf GetImagePixelWrapped(const uint8_t* image, int32_t imageWidth, int32_t imageHeight, TextureFormat format,
    bool clampU, bool clampV, int32_t x, int32_t y);

// One plain pixel.
ColorRGBAf UnpackPixelRGBAf(const uint8_t* pixel, TextureFormat format);
PackedColorRGBA UnpackPixelRGBA32(const uint8_t* pixel, TextureFormat format);
// Each channel clamped to 0..1 and rounded to a byte.
PackedColorRGBA ToColorRGBA32(const ColorRGBAf& color);
void PackPixelRGBAf(uint8_t* pixel, const ColorRGBAf& color, TextureFormat format);
