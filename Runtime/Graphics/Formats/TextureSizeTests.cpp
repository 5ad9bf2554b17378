/*
 * Pins the size arithmetic for images and mip chains to hand-worked values, then checks the two
 * helpers that move pixel bytes. The size tests need no buffers. The copy and padding tests
 * compare each byte of a small buffer, so a wrong row stride shows up as a shifted value.
 */
#include "Runtime/Graphics/Formats/TextureSize.h"

#include <gtest/gtest.h>

#include <vector>

TEST(TextureSize, ImageSizesByFormat)
{
    // Block formats round each side up: 5 x 5 in format 10 is 2 x 2 blocks of 8 bytes, hence 32. A
    // width of 0x7FFFFFFF gives 2^29 blocks, hence 2^32 bytes, which needs the 64-bit result.
    const struct { int32_t width, height; TextureFormat format; uint64_t size; } cases[] = {
        {5, 5, 10, 32}, {5, 5, 12, 64}, {1, 1, 30, 32}, {1, 1, 32, 32}, {12, 12, 49, 144}, {4, 4, 21, 32}, {0, 4, 4, 0},
        {4, 4, 28, 0}, {4, 4, 64, 0}, {8, 8, 60, 32}, {25, 25, 52, 144}, {3, 2, 1002, 12}, {2, 2, 35, 0}, {2, 2, -5, 0},
        // Extents near the int range round up to whole blocks without wrapping.
        {0x7FFFFFFF, 1, 10, 4294967296ull}, {0x7FFFFFFF, 8, 30, 4294967296ull}, {1, 0x7FFFFFFF, 32, 8589934592ull},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CalculateImageSize(c.width, c.height, c.format), c.size) << c.width << "x" << c.height << " " << c.format;
}

TEST(TextureSize, MipChains)
{
    // Three levels at four bytes a pixel: 64 + 16 + 4 = 84.
    EXPECT_EQ(CalculateMipChainSize(4, 4, 4, 3), 84u);
    EXPECT_EQ(CalculateMipChainSize(0, 4, 4, 3), 0u);
    EXPECT_EQ(CalculateMipMapOffset(4, 4, 4, 2), 80u);
    // At level 2 the height 2 would shift to 0; it counts as 1, leaving one four-byte pixel.
    EXPECT_EQ(CalculateMipLevelSize(4, 2, 4, 2), 4u);
    EXPECT_EQ(CalculateFullMipChainSize(4, 4, 4), 84u);
    EXPECT_EQ(CalculateFullMipCount(0, 0), 1);
    EXPECT_EQ(CalculateMipMapCount3D(1, 1, 1), 1);
    // The longest side decides: 256 halves down to 1 in nine levels.
    EXPECT_EQ(CalculateMipMapCount3D(256, 64, 1), 9);
    EXPECT_EQ(CalculateMipMapCount3D(0, 0, 0), 0);
}

TEST(TextureSize, CompressedRowsMoveIntoALargerAllocation)
{
    // A 4 x 8 DXT1 image (2 block rows of 8 bytes) into an 8 x 12 allocation.
    std::vector<uint8_t> source(16);
    for (size_t i = 0; i < source.size(); ++i)
        source[i] = uint8_t(i + 1);
    // The 0xcd fill proves that the bytes outside the copied blocks are really written as zero.
    std::vector<uint8_t> destination(48, 0xcd);
    CopyCompressedImageRows(10, source.data(), 4, 8, destination.data(), 8, 12, true);
    for (int32_t row = 0; row < 3; ++row)
        for (int32_t i = 0; i < 16; ++i)
        {
            const uint8_t expected = row < 2 && i < 8 ? uint8_t(row * 8 + i + 1) : 0;
            EXPECT_EQ(destination[size_t(row * 16 + i)], expected) << row << " " << i;
        }
}

TEST(TextureSize, PaddedEdgesRepeatTheLastValidPixel)
{
    // 2 x 2 valid pixels of a one-byte format in a 3 x 3 image.
    uint8_t pixels[9] = {1, 2, 0, 3, 4, 0, 0, 0, 0};
    PadImageEdges(pixels, 3, 3, kTexFormatAlpha8, 2, 2);
    const uint8_t expected[9] = {1, 2, 2, 3, 4, 4, 3, 4, 4};
    for (int32_t i = 0; i < 9; ++i)
        EXPECT_EQ(pixels[i], expected[i]) << i;
}
