/*
 * Checks volume textures from allocation to reading back, mostly on a scoped test device. The
 * tests compare buffer sizes, error messages and pixels with values worked out by hand. Those that
 * need the test device skip themselves when a graphics device already exists, while the chain size
 * test is plain arithmetic and runs regardless.
 */
#include "Runtime/Graphics/Textures/Texture3D.h"

#include <gtest/gtest.h>

#include <memory>

#include "Runtime/Testing/LogRecorder.h"
#include "Runtime/Testing/Rendering/TextureTestDevice.h"
#include "Runtime/Testing/Serialization/SerializationTestUtilities.h"

TEST(Texture3D, AllocatesTheVolumeChainWithOnePixelOfSlack)
{
    if (IsGfxDevice())
        GTEST_SKIP() << "the engine runtime owns the device";
    ScopedTextureTestDevice device;
    ScopedTexture<Texture3D> texture;
    ASSERT_TRUE(texture->InitTexture(8, 8, 8, kTexFormatRGBA32, true));
    // The four levels hold 512 + 64 + 8 + 1 = 585 texels, so 2340 bytes plus 4 of slack.
    ASSERT_EQ(texture->GetDataSize(), 2344u);
    for (uint64_t i = 0; i < texture->GetDataSize(); ++i)
        ASSERT_EQ(texture->GetPixelData()[i], 0xCD);
    EXPECT_EQ(texture->GetMipmapCount(), 4);
}

TEST(Texture3D, RefusesOversizedAndCompressedVolumes)
{
    if (IsGfxDevice())
        GTEST_SKIP() << "the engine runtime owns the device";
    ScopedTextureTestDevice device;
    struct Case
    {
        int32_t width, height, depth, format, nonPowerOfTwo;
        const char* message;
    };
    // Each row must fail at its own check. 2049 is not a power of two either, so that row sets
    // support level 2 to get past the first check and reach the range check.
    const Case cases[] = {
        {2049, 1, 1, kTexFormatRGBA32, 2, "Texture3D has out of range width / height / depth (2049x1x1, max allowed 2048)"},
        {4, 4, 4, kTexFormatDXT1, 2, "Texture3D does not support compressed formats (format 10)"},
        {48, 32, 32, kTexFormatRGBA32, 0, "NPOT Texture3D is not supported (48x32x32)"},
        {4, 4, 4, 35, 2, "Invalid texture format (35) for Texture3D"},
    };
    for (const Case& test : cases)
    {
        GetGraphicsCaps().nonPowerOfTwoLevel[0] = test.nonPowerOfTwo;
        ScopedTexture<Texture3D> texture;
        LogRecorder log;
        EXPECT_FALSE(texture->InitTexture(test.width, test.height, test.depth, test.format, false));
        ASSERT_EQ(log.OfType(kLogTypeError).size(), 1u) << test.message;
        EXPECT_EQ(log.OfType(kLogTypeError)[0].message, test.message);
        // Refusal comes before allocation, so a new texture still has no buffer.
        EXPECT_EQ(texture->GetPixelData(), nullptr);
    }
}

TEST(Texture3D, ImageDataThatDisagreesWithTheSizesIsRefused)
{
    if (IsGfxDevice())
        GTEST_SKIP() << "the engine runtime owns the device";
    ScopedTextureTestDevice device;
    ScopedTexture<Texture3D> texture;
    ASSERT_TRUE(texture->InitTexture(4, 4, 4, kTexFormatRGBA32, false));
    dynamic_array<uint8_t> bytes = WriteBinaryBytes(*texture);
    ScopedTexture<Texture3D> good;
    ASSERT_TRUE(ReadBinaryBytes(*good, bytes));
    EXPECT_EQ(good->GetDataSize(), texture->GetDataSize());

    // A depth of 8 claimed over the bytes of depth 4.
    ScopedTexture<Texture3D> probe;
    ASSERT_TRUE(probe->InitTexture(4, 4, 8, kTexFormatRGBA32, false));
    const dynamic_array<uint8_t> probeBytes = WriteBinaryBytes(*probe);
    // Finds the depth by comparing two streams that differ in it: the first place holding 4 in one
    // and 8 in the other. Width and height are 4 in both, and the depth is written before the data
    // size.
    for (size_t i = 0; i < bytes.size(); ++i)
    {
        if (bytes[i] == 4 && probeBytes[i] == 8)
        {
            bytes[i] = 8;
            break;
        }
    }
    ScopedTexture<Texture3D> read;
    LogRecorder log;
    ReadBinaryBytes(*read, bytes);
    // The altered sizes need 512 bytes, or 516 with slack, but the stream still carries 260.
    EXPECT_EQ(log.OfType(kLogTypeError).size(), 1u);
    EXPECT_EQ(read->GetPixelData(), nullptr);
}

TEST(Texture3D, ExtractImageGivesTheFirstSliceOfLevelZero)
{
    if (IsGfxDevice())
        GTEST_SKIP() << "the engine runtime owns the device";
    ScopedTextureTestDevice device;
    ScopedTexture<Texture3D> texture;
    ASSERT_TRUE(texture->InitTexture(2, 2, 2, kTexFormatRGBA32, false));
    for (uint64_t i = 0; i < 16; ++i)
        texture->GetPixelData()[i] = uint8_t(i);
    Image slice(2, 2, kTexFormatRGBA32);
    ASSERT_TRUE(texture->ExtractImage(slice));
    // Rows are 8 bytes long, so the last byte of texel (1, 1) is byte 8 + 4 + 3 = 15 of the slice,
    // and each byte was set to its own index.
    EXPECT_EQ(slice.GetRowPtr(1)[4 + 3], 15);
}

TEST(Texture3D, VolumeChainSizeCountsOnlyTheLevelsTheSizeHas)
{
    struct Case
    {
        int32_t width, height, depth, mipCount;
        uint64_t bytes;
    };
    // Counts of 40, 64 and 1000 exceed the real chains and must give the same bytes as the full
    // chain; a count of 2 must stop early.
    const Case cases[] = {
        {4, 4, 4, 3, 4 * (64 + 8 + 1)},
        {4, 4, 4, 40, 4 * (64 + 8 + 1)},
        {8, 2, 1, 1000, 4 * (16 + 4 + 2 + 1)},
        {8, 2, 1, 2, 4 * (16 + 4)},
        {1, 1, 1, 64, 4},
    };
    for (const Case& test : cases)
        EXPECT_EQ(CalculateVolumeChainSize(test.width, test.height, test.depth, kTexFormatRGBA32, test.mipCount), test.bytes)
            << test.width << "x" << test.height << "x" << test.depth << " with " << test.mipCount << " mips";
}
