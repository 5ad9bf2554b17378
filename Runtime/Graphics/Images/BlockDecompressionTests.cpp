#include "Runtime/Graphics/Images/BlockDecompression.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/Graphics/Images/TextureDecompression.h"

namespace
{
// Block words are stored big-endian.
void StoreBlock(uint64_t word, uint8_t* bytes)
{
    for (int32_t i = 0; i < 8; ++i)
        bytes[i] = uint8_t(word >> (56 - 8 * i));
}

// Sets the two index bits of texel (x, y) of an ETC block word.
uint64_t WithTexelIndex(uint64_t word, int32_t x, int32_t y, uint32_t index)
{
    const int32_t position = 4 * x + y;
    word &= ~((uint64_t(1) << (16 + position)) | (uint64_t(1) << position));
    return word | uint64_t(index >> 1) << (16 + position) | uint64_t(index & 1) << position;
}

// An individual-mode block with both sub-blocks the grey nibble `grey`, table 0, and each row
// y of texels using index y (+2, +8, -2, -8).
uint64_t GreyRowsBlock(uint32_t grey)
{
    uint64_t word = 0;
    for (int32_t shift = 40; shift < 64; shift += 4)
        word |= uint64_t(grey) << shift;
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 4; ++x)
            word = WithTexelIndex(word, x, y, uint32_t(y));
    return word;
}

// A differential-mode block of base 5-bit grey 16 (no deltas) with the opaque/differential bit
// as given and every texel index `index`.
uint64_t DifferentialGreyBlock(bool bit33, uint32_t index)
{
    uint64_t word = uint64_t(16) << 59 | uint64_t(16) << 51 | uint64_t(16) << 43;
    if (bit33)
        word |= uint64_t(1) << 33;
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 4; ++x)
            word = WithTexelIndex(word, x, y, index);
    return word;
}

const int32_t kRowModifiers[4] = {2, 8, -2, -8};
}

TEST(BlockDecompression, ImageEdgesWriteOnlyTheVisibleTexelsOfEachBlock)
{
    // 6 x 6 image: 2 x 2 blocks, the right and bottom ones 2 texels wide or high.
    uint8_t blocks[32];
    for (int32_t i = 0; i < 4; ++i)
        StoreBlock(GreyRowsBlock(uint32_t(4 + 2 * i)), blocks + 8 * i);
    std::vector<uint8_t> destination(6 * 6 * 4 + 16, 0xee);
    DecodeETC2RGBToRGBA32(destination.data(), blocks, 6, 6, 6, 6);
    for (int32_t y = 0; y < 6; ++y)
        for (int32_t x = 0; x < 6; ++x)
        {
            const int32_t block = (y / 4) * 2 + (x / 4);
            const int32_t expected = (4 + 2 * block) * 17 + kRowModifiers[y % 4];
            const uint8_t* texel = &destination[size_t((y * 6 + x) * 4)];
            EXPECT_EQ(texel[0], expected) << x << "," << y;
            EXPECT_EQ(texel[3], 255) << x << "," << y;
        }
    for (size_t i = 6 * 6 * 4; i < destination.size(); ++i)
        EXPECT_EQ(destination[i], 0xee) << i;
}

TEST(BlockDecompression, PunchthroughIndexTwoIsTransparentAndIndexZeroIsTheBase)
{
    uint8_t block[8];
    StoreBlock(DifferentialGreyBlock(false, 2), block);
    uint8_t rgba[64];
    DecodeETC2PunchthroughToRGBA32(rgba, block, 4, 4, 4, 4);
    for (int32_t i = 0; i < 64; ++i)
        EXPECT_EQ(rgba[i], 0) << i;
    uint16_t packed[16];
    memset(packed, 0xff, sizeof(packed));
    DecodeETC2PunchthroughToRGBA4444(reinterpret_cast<uint8_t*>(packed), block, 4, 4, 4, 4);
    for (uint16_t texel : packed)
        EXPECT_EQ(texel, 0x0000);

    StoreBlock(DifferentialGreyBlock(false, 0), block);
    DecodeETC2PunchthroughToRGBA32(rgba, block, 4, 4, 4, 4);
    EXPECT_EQ(rgba[0], 132);  // 16 in 5 bits, no modifier
    EXPECT_EQ(rgba[3], 255);
    // With the opaque flag set, index 2 is an ordinary -2 texel.
    StoreBlock(DifferentialGreyBlock(true, 2), block);
    DecodeETC2PunchthroughToRGBA32(rgba, block, 4, 4, 4, 4);
    EXPECT_EQ(rgba[0], 130);
    EXPECT_EQ(rgba[3], 255);
}

TEST(BlockDecompression, OverflowingRedSelectsTModeEvenForPlainETC)
{
    // R = 31 with delta +3 overflows: T mode with paint colour 0 = (255, 0, 0), 1 = grey 0 + 3.
    uint64_t word = uint64_t(31) << 59 | uint64_t(3) << 56 | uint64_t(1) << 33;
    word = WithTexelIndex(word, 1, 0, 1);
    uint8_t block[8];
    StoreBlock(word, block);
    uint8_t rgba[64];
    ASSERT_TRUE(DecompressNativeTextureFormat(kTexFormatETCRGB, kTexFormatRGBA32, 4, 4, block, 4, 4, rgba));
    EXPECT_EQ(rgba[0], 255);
    EXPECT_EQ(rgba[1], 0);
    EXPECT_EQ(rgba[4 + 0], 3);  // texel (1, 0)
    EXPECT_EQ(rgba[4 + 1], 3);

    uint16_t rgb565[16];
    ASSERT_TRUE(DecompressNativeTextureFormat(kTexFormatETCRGB, kTexFormatRGB565, 4, 4, block, 4, 4, reinterpret_cast<uint8_t*>(rgb565)));
    EXPECT_EQ(rgb565[0], 0xf800);
}

TEST(BlockDecompression, EACValuesAndTheirOutputLayouts)
{
    // Multiplier 0: every texel is the base byte whatever its index.
    const uint64_t flat = uint64_t(0x7b) << 56 | uint64_t(5) << 48 | 0x0000123456789abcull;
    // Base 100, multiplier 2, table 0, every index 3 (-15): 70.
    uint64_t scaled = uint64_t(100) << 56 | uint64_t(2) << 52;
    for (int32_t i = 0; i < 16; ++i)
        scaled |= uint64_t(3) << (3 * i);
    uint8_t blocks[16];
    StoreBlock(flat, blocks);
    StoreBlock(scaled, blocks + 8);

    uint8_t r8[16];
    DecodeEACRToR8(r8, blocks, 4, 4, 4, 4);
    for (uint8_t value : r8)
        EXPECT_EQ(value, 0x7b);
    uint8_t rgba[64];
    DecodeEACRToRGBA32(rgba, blocks, 4, 4, 4, 4);
    EXPECT_EQ(rgba[0], 0x7b);
    EXPECT_EQ(rgba[1], 0);
    EXPECT_EQ(rgba[2], 0);
    EXPECT_EQ(rgba[3], 255);

    uint8_t rg[32];
    DecodeEACRGToRG16(rg, blocks, 4, 4, 4, 4);
    EXPECT_EQ(rg[0], 0x7b);
    EXPECT_EQ(rg[1], 70);
    DecodeEACRGToRGBA32(rgba, blocks, 4, 4, 4, 4);
    EXPECT_EQ(rgba[60], 0x7b);
    EXPECT_EQ(rgba[61], 70);
    EXPECT_EQ(rgba[62], 0);
    EXPECT_EQ(rgba[63], 255);

    // ETC2 RGBA: the first half is alpha, the second the colour.
    uint8_t rgbaBlock[16];
    StoreBlock(flat, rgbaBlock);
    StoreBlock(GreyRowsBlock(4), rgbaBlock + 8);
    DecodeETC2RGBA8ToRGBA32(rgba, rgbaBlock, 4, 4, 4, 4);
    EXPECT_EQ(rgba[0], 68 + 2);
    EXPECT_EQ(rgba[3], 0x7b);
    uint16_t packed[16];
    DecodeETC2RGBA8ToRGBA4444(reinterpret_cast<uint8_t*>(packed), rgbaBlock, 4, 4, 4, 4);
    EXPECT_EQ(packed[0], ((70 >> 4) << 12) | ((70 >> 4) << 8) | ((70 >> 4) << 4) | (0x7b >> 4));
}

namespace
{
uint64_t WithBits(uint64_t word, int32_t high, int32_t count, uint64_t value)
{
    const int32_t low = high - count + 1;
    const uint64_t mask = ((uint64_t(1) << count) - 1) << low;
    return (word & ~mask) | ((value << low) & mask);
}
}

TEST(BlockDecompression, HAndPlanarModesReadTheirColourFields)
{
    // H mode (green overflows: G 31 + 1): colour 1 = (0, 1, 10) and colour 2 = 0 in 4 bits,
    // distance index from the set bits and colour 1 above colour 2: distance 6; index 0 = colour 1 + 6.
    uint64_t h = uint64_t(1) << 33;
    h = WithBits(h, 55, 3, 7);  // unused bits of H mode that make up G
    h = WithBits(h, 52, 1, 1);  // G1 low bit
    h = WithBits(h, 51, 1, 1);  // B1 high bit
    h = WithBits(h, 49, 3, 2);  // B1 low bits; also dG = +1
    uint8_t block[8];
    StoreBlock(h, block);
    uint8_t rgba[64];
    DecodeETC2RGBToRGBA32(rgba, block, 4, 4, 4, 4);
    EXPECT_EQ(rgba[0], 6);
    EXPECT_EQ(rgba[1], 17 + 6);
    EXPECT_EQ(rgba[2], 170 + 6);

    // Planar mode (blue overflows: B 31 + 1): origin (32, 0, 26), horizontal red 48, vertical the
    // origin, in 6/7/6 bits.
    uint64_t planar = uint64_t(1) << 33;
    planar = WithBits(planar, 62, 6, 32);     // RO
    planar = WithBits(planar, 47, 3, 7);      // unused bits that make up B
    planar = WithBits(planar, 44, 2, 3);      // BO middle bits
    planar = WithBits(planar, 41, 3, 2);      // BO low bits; also dB = +1
    planar = WithBits(planar, 38, 5, 48 >> 1);  // RH
    planar = WithBits(planar, 24, 6, 26);     // BH
    planar = WithBits(planar, 18, 6, 32);     // RV
    planar = WithBits(planar, 5, 6, 26);      // BV
    StoreBlock(planar, block);
    DecodeETC2RGBToRGBA32(rgba, block, 4, 4, 4, 4);
    EXPECT_EQ(rgba[0], 130);
    EXPECT_EQ(rgba[1], 0);
    EXPECT_EQ(rgba[2], 105);
    EXPECT_EQ(rgba[1 * 4], 146);   // texel (1, 0): a quarter of the way to 195
    EXPECT_EQ(rgba[3 * 4], 179);
    EXPECT_EQ(rgba[12 * 4], 130);  // texel (0, 3): no vertical change
    EXPECT_EQ(rgba[12 * 4 + 2], 105);
}
