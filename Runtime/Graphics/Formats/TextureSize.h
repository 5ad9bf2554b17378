#pragma once

#include <cstdint>

#include "Runtime/Graphics/Formats/TextureFormat.h"

class ImageReference;

// Byte sizes of texture images and mip chains by texture format. Invalid extents give 0; the
// crunched formats 28, 29, 64 and 65 give 0 (their size comes from their data).
uint64_t CalculateImageSize(int32_t width, int32_t height, TextureFormat format);
// Sum of the first `levelCount` levels, each level max(1, size >> i).
uint64_t CalculateMipChainSize(int32_t width, int32_t height, TextureFormat format, int32_t levelCount);
// Byte offset of `level` in a mip chain: the size of the levels before it.
inline uint64_t CalculateMipMapOffset(int32_t width, int32_t height, TextureFormat format, int32_t level) { return CalculateMipChainSize(width, height, format, level); }
uint64_t CalculateMipLevelSize(int32_t width, int32_t height, TextureFormat format, int32_t level);
// floor(log2(max(width, height))) + 1 levels; 1 when both are below 1.
int32_t CalculateFullMipCount(int32_t width, int32_t height);
uint64_t CalculateFullMipChainSize(int32_t width, int32_t height, TextureFormat format);
inline uint64_t CalculateImageMipMapSize(int32_t width, int32_t height, TextureFormat format) { return CalculateFullMipChainSize(width, height, format); }
// floor(log2(max(width, height, depth))) + 1; 0 when all are 0.
int32_t CalculateMipMapCount3D(int32_t width, int32_t height, int32_t depth);

// Places a compressed image into a larger allocation block row by block row; with `zeroFill` the
// rest of each destination row and the remaining block rows are zeroed.
void CopyCompressedImageRows(TextureFormat format, const uint8_t* source, int32_t sourceWidth, int32_t sourceHeight,
    uint8_t* destination, int32_t destinationWidth, int32_t destinationHeight, bool zeroFill);
// Repeats the last valid column and row of an image enlarged to a padded size into the rest of it.
void PadImageEdges(uint8_t* pixels, int32_t width, int32_t height, TextureFormat format, int32_t validWidth, int32_t validHeight);
void PadImageEdges(const ImageReference& image, int32_t validWidth, int32_t validHeight);
// The level of a chain of `mipCount` levels whose size is the smallest one still covering the
// target; 0 when even level 1 is too small.
int32_t FindBestFittingMip(int32_t width, int32_t height, int32_t mipCount, int32_t targetWidth, int32_t targetHeight);
