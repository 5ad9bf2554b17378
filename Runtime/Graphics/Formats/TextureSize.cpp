/*
 * Computes the byte sizes of images, mip levels and mip chains, and moves or extends pixels when
 * an image is placed in a larger allocation. A chain size is a sum of level sizes, and a level
 * size is the image size of the halved extents, so the layout rules sit in one function. Sizes are
 * 64-bit throughout. The functions keep no state, and the copying ones trust the caller that the
 * buffers match the extents passed.
 */
#include "Runtime/Graphics/Formats/TextureSize.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Graphics/Images/Image.h"

namespace
{
// In 64 bits, so an extent near the int range does not wrap when rounded up.
uint64_t BlockCount(int32_t extent, int32_t blockExtent)
{
    // 5 texels in blocks of 4 give (5 + 3) / 4 = 2 blocks, and a negative extent gives 0. The
    // block extent must be at least 1.
    return (uint64_t(std::max(extent, 0)) + uint64_t(blockExtent) - 1) / uint64_t(blockExtent);
}

// Counts the shifts until the value is gone: 8 gives 3, 1 gives 0, and 0 gives -1.
int32_t FloorLog2(uint32_t value)
{
    int32_t result = -1;
    while (value != 0)
    {
        value >>= 1;
        ++result;
    }
    return result;
}
}

uint64_t CalculateImageSize(int32_t width, int32_t height, TextureFormat format)
{
    if (width <= 0 || height <= 0 || IsCrunchedTextureFormat(format))
        return 0;
    switch (format)
    {
        case kTexFormatPVRTC2RGB:
        case kTexFormatPVRTC2RGBA:
            // Blocks here are 8 by 4 texels and 8 bytes, which the square block width in the table
            // cannot express. The minimum is 16 by 8 texels, so an 8 by 8 image takes 2 * 2 * 8 =
            // 32 bytes.
            return BlockCount(std::max(height, 8), 4) * BlockCount(std::max(width, 16), 8) * 8;
        case kTexFormatPVRTC4RGB:
        case kTexFormatPVRTC4RGBA:
            return BlockCount(std::max(width, 8), 4) * BlockCount(std::max(height, 8), 4) * 8;
        default:
            break;
    }
    const int32_t blockBytes = GetTextureFormatBlockBytes(format);
    // Tests the block bytes and not the compressed flag, so that 60 and 61 are sized by blocks
    // too. A 5 by 5 image in format 10 takes 2 * 2 * 8 = 32 bytes.
    if (blockBytes != 0)
    {
        const int32_t blockWidth = GetTextureFormatBlockWidth(format);
        return BlockCount(width, blockWidth) * BlockCount(height, blockWidth) * uint64_t(blockBytes);
    }
    // The casts come before the products: 32768 by 32768 at 4 bytes is 2^32, which no longer fits
    // in 32 bits.
    return uint64_t(height) * uint64_t(width) * uint64_t(GetBytesPerPixel(format));
}

uint64_t CalculateMipLevelSize(int32_t width, int32_t height, TextureFormat format, int32_t level)
{
    // A shift by 32 or more is undefined for a 32-bit int, hence the limit on the level.
    if (width <= 0 || height <= 0 || level < 0 || level > 31)
        return 0;
    return CalculateImageSize(std::max(width >> level, 1), std::max(height >> level, 1), format);
}

uint64_t CalculateMipChainSize(int32_t width, int32_t height, TextureFormat format, int32_t levelCount)
{
    uint64_t size = 0;
    // Levels past the last real one still count as 1 by 1. For 4 by 4 in format 4, three levels
    // give 64 + 16 + 4 = 84 and a fourth adds 4 more.
    for (int32_t level = 0; level < levelCount && level < 32; ++level)
        size += CalculateMipLevelSize(width, height, format, level);
    return size;
}

int32_t CalculateFullMipCount(int32_t width, int32_t height)
{
    const int32_t largest = std::max(width, height);
    // 300 by 20 gives floor(log2(300)) + 1 = 9 levels.
    return largest < 1 ? 1 : FloorLog2(uint32_t(largest)) + 1;
}

uint64_t CalculateFullMipChainSize(int32_t width, int32_t height, TextureFormat format)
{
    return CalculateMipChainSize(width, height, format, CalculateFullMipCount(width, height));
}

int32_t CalculateMipMapCount3D(int32_t width, int32_t height, int32_t depth)
{
    const int32_t largest = std::max(std::max(width, height), depth);
    return largest < 1 ? 0 : FloorLog2(uint32_t(largest)) + 1;
}

void CopyCompressedImageRows(TextureFormat format, const uint8_t* source, int32_t sourceWidth, int32_t sourceHeight,
    uint8_t* destination, int32_t destinationWidth, int32_t destinationHeight, bool zeroFill)
{
    const int32_t blockWidth = GetTextureFormatBlockWidth(format);
    const int32_t blockBytes = GetTextureFormatBlockBytes(format);
    // Apart from bad input this also guards the subtractions below, which are unsigned and would
    // wrap if the destination were smaller than the source.
    if (blockBytes == 0 || sourceWidth <= 0 || sourceHeight <= 0 || destinationWidth < sourceWidth || destinationHeight < sourceHeight)
        return;
    // Pitches count whole blocks. Format 10 from 10 by 10 into 16 by 16 copies 3 rows of 24 bytes
    // into rows of 32; zero filling then clears 8 bytes per row and the fourth row.
    const uint64_t sourcePitch = BlockCount(sourceWidth, blockWidth) * blockBytes;
    const uint64_t destinationPitch = BlockCount(destinationWidth, blockWidth) * blockBytes;
    const uint64_t sourceRows = BlockCount(sourceHeight, blockWidth);
    const uint64_t destinationRows = BlockCount(destinationHeight, blockWidth);
    for (uint64_t row = 0; row < sourceRows; ++row)
    {
        uint8_t* destinationRow = destination + row * destinationPitch;
        memcpy(destinationRow, source + row * sourcePitch, sourcePitch);
        if (zeroFill)
            memset(destinationRow + sourcePitch, 0, destinationPitch - sourcePitch);
    }
    if (zeroFill)
        memset(destination + sourceRows * destinationPitch, 0, (destinationRows - sourceRows) * destinationPitch);
}

namespace
{
void PadEdges(uint8_t* pixels, int32_t width, int32_t height, int64_t rowBytes, int32_t pixelBytes, int32_t validWidth, int32_t validHeight)
{
    // A pixel size of 0 covers block formats, whose edge texels cannot be copied one by one.
    if (pixels == nullptr || pixelBytes == 0 || validWidth <= 0 || validHeight <= 0 || validWidth > width || validHeight > height)
        return;
    for (int32_t y = 0; y < validHeight; ++y)
    {
        uint8_t* row = pixels + y * rowBytes;
        const uint8_t* edge = row + int64_t(validWidth - 1) * pixelBytes;
        for (int32_t x = validWidth; x < width; ++x)
            memcpy(row + int64_t(x) * pixelBytes, edge, pixelBytes);
    }
    // Has to follow the column pass: the last valid row is then filled to its full width, so
    // copying it down fills the corner as well.
    const uint8_t* lastRow = pixels + int64_t(validHeight - 1) * rowBytes;
    for (int32_t y = validHeight; y < height; ++y)
        memcpy(pixels + y * rowBytes, lastRow, size_t(int64_t(width) * pixelBytes));
}
}

// For tightly packed rows; the overload below takes the row pitch from the image instead.
void PadImageEdges(uint8_t* pixels, int32_t width, int32_t height, TextureFormat format, int32_t validWidth, int32_t validHeight)
{
    const int32_t pixelBytes = GetBytesPerPixel(format);
    PadEdges(pixels, width, height, int64_t(width) * pixelBytes, pixelBytes, validWidth, validHeight);
}

void PadImageEdges(const ImageReference& image, int32_t validWidth, int32_t validHeight)
{
    PadEdges(image.GetImageData(), image.GetWidth(), image.GetHeight(), image.GetRowBytes(), GetBytesPerPixel(image.GetFormat()), validWidth, validHeight);
}

int32_t FindBestFittingMip(int32_t width, int32_t height, int32_t mipCount, int32_t targetWidth, int32_t targetHeight)
{
    int32_t best = 0;
    for (int32_t level = 1; level < mipCount; ++level)
    {
        // Levels only shrink, so the first one below the target in either direction ends the
        // search. For 256 by 256 and a target of 60 by 60, level 2 is 64 and level 3 is 32, so the
        // result is 2.
        if (std::max(1, width >> level) < targetWidth || std::max(1, height >> level) < targetHeight)
            break;
        best = level;
    }
    return best;
}
