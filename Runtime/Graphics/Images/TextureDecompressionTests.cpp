#include "Runtime/Graphics/Images/TextureDecompression.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/Graphics/Formats/TextureSize.h"
#include "Runtime/Graphics/Textures/CubemapTexture.h"
#include "Runtime/Testing/LogRecorder.h"

namespace
{
// An ASTC constant-colour (void-extent) LDR block of 8-bit colour r, g, b, a.
void StoreASTCConstantBlock(uint8_t* block, uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    const uint8_t header[8] = {0xfc, 0xfd, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff};
    memcpy(block, header, 8);
    const uint8_t channels[4] = {r, g, b, a};
    for (int32_t i = 0; i < 4; ++i)
    {
        block[8 + 2 * i] = channels[i];
        block[9 + 2 * i] = channels[i];
    }
}

// A 4-bit-per-texel PVRTC block of opaque colour A and colour B and one modulation value for
// every texel (mode flag as given), stored little-endian: modulation word, then colour word.
void StorePVRTCBlock(uint8_t* block, uint16_t colourA, uint16_t colourB, uint32_t modulationValue, bool modeFlag)
{
    uint32_t modulation = 0;
    for (int32_t i = 0; i < 16; ++i)
        modulation |= modulationValue << (2 * i);
    const uint32_t colour = uint32_t(colourB) << 16 | (colourA & 0xfffeu) | (modeFlag ? 1u : 0u);
    for (int32_t i = 0; i < 4; ++i)
    {
        block[i] = uint8_t(modulation >> (8 * i));
        block[4 + i] = uint8_t(colour >> (8 * i));
    }
}

const uint16_t kOpaqueBlackA = 0x8000;
const uint16_t kOpaqueWhiteB = 0xffff;
}

TEST(TextureDecompression, FormatsWithoutADecoderFailWithoutWriting)
{
    uint8_t source[64] = {};
    uint8_t destination[64];
    const TextureFormat formats[] = {kTexFormatEACRSigned, kTexFormatEACRGSigned, kTexFormatDXT1, kTexFormatDXT5, kTexFormatBC7,
        kTexFormatDXT1Crunched, kTexFormatETCRGBCrunched, kTexFormatETC2RGBACrunched, kTexFormatRGBA32, 1000};
    for (TextureFormat format : formats)
    {
        memset(destination, 0xab, sizeof(destination));
        EXPECT_FALSE(DecompressNativeTextureFormat(format, kTexFormatRGBA32, 4, 4, source, 4, 4, destination)) << format;
        for (uint8_t byte : destination)
            ASSERT_EQ(byte, 0xab) << format;
    }
}

TEST(TextureDecompression, ASTCDecodesEveryBlockIntoItsPlace)
{
    // 25 x 25 texels in 10 x 10 blocks: 3 x 3 blocks, the last ones partly outside the image.
    uint8_t blocks[9 * 16];
    for (int32_t i = 0; i < 9; ++i)
        StoreASTCConstantBlock(blocks + 16 * i, uint8_t(10 * i), uint8_t(200 - 10 * i), 7, 255);
    ASSERT_EQ(CalculateImageSize(25, 25, 52), sizeof(blocks));
    std::vector<uint8_t> destination(25 * 25 * 4 + 16, 0xee);
    ASSERT_TRUE(DecompressNativeTextureFormat(52, kTexFormatRGBA32, 25, 25, blocks, 25, 25, destination.data()));
    for (int32_t y = 0; y < 25; ++y)
        for (int32_t x = 0; x < 25; ++x)
        {
            const int32_t block = (y / 10) * 3 + x / 10;
            const uint8_t* texel = &destination[size_t((y * 25 + x) * 4)];
            ASSERT_EQ(texel[0], 10 * block) << x << "," << y;
            ASSERT_EQ(texel[1], 200 - 10 * block) << x << "," << y;
            ASSERT_EQ(texel[3], 255) << x << "," << y;
        }
    for (size_t i = 25 * 25 * 4; i < destination.size(); ++i)
        EXPECT_EQ(destination[i], 0xee);
}

TEST(TextureDecompression, PVRTCMixesTheBlockColoursByModulation)
{
    // 8 x 8 at 4 bits: 2 x 2 blocks, all black A and white B.
    const struct { uint32_t value; bool modeFlag; uint8_t grey; uint8_t alpha; } cases[] = {
        {0, false, 0, 255}, {3, false, 255, 255}, {1, false, 95, 255}, {2, true, 127, 0}, {1, true, 127, 255},
    };
    for (const auto& c : cases)
    {
        uint8_t blocks[32];
        for (int32_t i = 0; i < 4; ++i)
            StorePVRTCBlock(blocks + 8 * i, kOpaqueBlackA, kOpaqueWhiteB, c.value, c.modeFlag);
        uint8_t rgba[8 * 8 * 4];
        ASSERT_TRUE(DecompressNativeTextureFormat(kTexFormatPVRTC4RGBA, kTexFormatRGBA32, 8, 8, blocks, 8, 8, rgba));
        for (int32_t i = 0; i < 64; ++i)
        {
            ASSERT_EQ(rgba[i * 4], c.grey) << c.value << " " << i;
            ASSERT_EQ(rgba[i * 4 + 3], c.alpha) << c.value << " " << i;
        }
    }
}

TEST(TextureDecompression, PVRTCTwoBitModesSelectColourB)
{
    // 16 x 8 at 2 bits: 2 x 2 blocks of 8 x 4. Direct mode: one bit per texel; interpolated mode:
    // stored 2-bit values on the checkerboard, the others averaged from their neighbours.
    for (bool interpolated : {false, true})
    {
        uint8_t blocks[32];
        for (int32_t i = 0; i < 4; ++i)
            StorePVRTCBlock(blocks + 8 * i, kOpaqueBlackA, kOpaqueWhiteB, 3, interpolated);
        uint8_t rgba[16 * 8 * 4];
        ASSERT_TRUE(DecompressNativeTextureFormat(kTexFormatPVRTC2RGB, kTexFormatRGBA32, 16, 8, blocks, 16, 8, rgba));
        for (int32_t i = 0; i < 16 * 8; ++i)
            ASSERT_EQ(rgba[i * 4], 255) << interpolated << " " << i;
    }
}

TEST(TextureDecompression, PVRTCBlendsNeighbouringBlocksBetweenTheirCentres)
{
    // Left blocks black, right blocks white, colour A only: a texel mixes the blocks whose centres
    // (x = 2 and x = 6) surround it, wrapping around the image edge.
    const uint16_t kOpaqueWhiteA = 0xfffe;
    uint8_t blocks[32];
    StorePVRTCBlock(blocks + 0, kOpaqueBlackA, kOpaqueBlackA, 0, false);   // block (0, 0)
    StorePVRTCBlock(blocks + 8, kOpaqueBlackA, kOpaqueBlackA, 0, false);   // block (0, 1)
    StorePVRTCBlock(blocks + 16, kOpaqueWhiteA, kOpaqueWhiteB, 0, false);  // block (1, 0)
    StorePVRTCBlock(blocks + 24, kOpaqueWhiteA, kOpaqueWhiteB, 0, false);  // block (1, 1)
    uint8_t rgba[8 * 8 * 4];
    ASSERT_TRUE(DecompressNativeTextureFormat(kTexFormatPVRTC4RGB, kTexFormatRGBA32, 8, 8, blocks, 8, 8, rgba));
    const uint8_t expectedRow[8] = {128, 64, 0, 64, 128, 191, 255, 191};
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 8; ++x)
            EXPECT_EQ(rgba[(y * 8 + x) * 4], expectedRow[x]) << x << "," << y;

    // A 2 x 2 image still reads its 2 x 2 blocks and writes only its own texels.
    uint8_t small[2 * 2 * 4 + 4];
    memset(small, 0xee, sizeof(small));
    ASSERT_TRUE(DecompressNativeTextureFormat(kTexFormatPVRTC4RGB, kTexFormatRGBA32, 2, 2, blocks, 2, 2, small));
    EXPECT_EQ(small[0], 128);
    EXPECT_EQ(small[4], 64);
    EXPECT_EQ(small[16], 0xee);
}

TEST(TextureDecompression, CrunchedDataWithoutADecoderIsReportedAndNotUnpacked)
{
    LogRecorder log;
    const uint8_t data[64] = {};
    uint64_t size = sizeof(data);
    TextureFormat format = kTexFormatDXT1Crunched;
    EXPECT_EQ(DecompressCrunchTexture(data, size, format, 1, 4, 4, 1, kMemTempAlloc), nullptr);
    EXPECT_EQ(log.WithPrefix("Failed getting crunch texture info.").size(), 1u);
    EXPECT_EQ(size, sizeof(data));
    EXPECT_EQ(format, kTexFormatDXT1Crunched);
}
