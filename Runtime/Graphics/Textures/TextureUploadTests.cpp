/*
 * Checks three parts of the texture upload path: the software decoder for block formats, the
 * choice of mip levels to drop, and the format that block data is decoded to. The decoder test
 * compares two runs that differ only in the bytes after the stored levels, so a read past the end
 * shows up as different output. The other two tests depend on the process-wide graphics caps, so
 * they change them through a scoped guard that puts the old values back before the next case or
 * test runs.
 */
#include "Runtime/Graphics/Textures/TextureUpload.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Formats/TextureSize.h"

TEST(TextureUpload, SoftwareFallbackDecodesOnlyTheStoredBlocks)
{
    struct Case
    {
        const char* name;
        TextureFormat format;
        int32_t width;
        int32_t height;
        int32_t mipCount;
    };
    // The PVRTC levels are smaller than the 2 x 2 blocks they store; the last two are not
    // whole powers of two.
    const Case cases[] = {
        {"2-bit PVRTC level under 16 high", kTexFormatPVRTC2RGB, 4, 4, 1},
        {"2-bit PVRTC chain down to 1 x 1", kTexFormatPVRTC2RGBA, 16, 8, 5},
        {"4-bit PVRTC level under 8", kTexFormatPVRTC4RGBA, 4, 2, 1},
        {"2-bit PVRTC of 3 x 3 blocks", kTexFormatPVRTC2RGB, 20, 12, 1},
        {"ETC2 of partial blocks", kTexFormatETC2RGB, 6, 6, 2},
    };
    // A fixed seed gives the same source bytes on each run, so a failure can be repeated.
    std::mt19937 random(3);
    for (const Case& test : cases)
    {
        // The exact byte size of the stored chain; it is passed as the source size, while the
        // buffer itself is 64 bytes longer to hold the guard bytes.
        const size_t stored = size_t(CalculateMipChainSize(test.width, test.height, test.format, test.mipCount));
        dynamic_array<uint8_t> source(kMemTempAlloc);
        source.resize_uninitialized(stored + 64);
        for (size_t i = 0; i < stored; ++i)
            source[i] = uint8_t(random());
        // The output may not depend on the bytes after the stored levels.
        dynamic_array<uint8_t> decoded[2] = {dynamic_array<uint8_t>(kMemTempAlloc), dynamic_array<uint8_t>(kMemTempAlloc)};
        for (int32_t guard = 0; guard < 2; ++guard)
        {
            // The first pass sets the tail to 0x00 and the second to 0xFF, while the stored bytes
            // stay the same. A decoder that used even one tail byte would most likely give two
            // different results.
            for (size_t i = stored; i < source.size(); ++i)
                source[i] = guard == 0 ? 0x00 : 0xFF;
            ASSERT_TRUE(DecompressUnsupportedTextureLevels(test.format, test.width, test.height, test.mipCount, source.data(), stored, decoded[guard]))
                << test.name;
        }
        // The sizes are asserted before the comparison, because memcmp reads decoded[0].size()
        // bytes from both buffers.
        ASSERT_EQ(decoded[0].size(), size_t(CalculateMipChainSize(test.width, test.height, kTexFormatRGBA32, test.mipCount))) << test.name;
        ASSERT_EQ(decoded[1].size(), decoded[0].size()) << test.name;
        EXPECT_EQ(std::memcmp(decoded[0].data(), decoded[1].data(), decoded[0].size()), 0) << test.name;

        // One byte short of the chain decodes nothing.
        EXPECT_FALSE(DecompressUnsupportedTextureLevels(test.format, test.width, test.height, test.mipCount, source.data(), stored - 1, decoded[0]))
            << test.name;
    }
}

namespace
{
// Sets the device's largest texture and the sampleable bit of one graphics format for a test,
// and puts both back after it.
class ScopedUploadCaps
{
public:
    // The initializers save the old size and usage word before the body overwrites them.
    ScopedUploadCaps(int32_t maxTextureSize, int32_t graphicsFormat, bool sampleable)
        : m_MaxTextureSize(GetGraphicsCaps().maxTextureSize)
        , m_Format(graphicsFormat)
        , m_Usage(GetGraphicsCaps().formatUsage[graphicsFormat])
    {
        GraphicsCaps& caps = GetGraphicsCaps();
        caps.maxTextureSize = maxTextureSize;
        // Only the lowest bit changes; the other usage bits of the format keep their values.
        caps.formatUsage[graphicsFormat] = sampleable ? (m_Usage | 1u) : (m_Usage & ~1u);
    }
    // Runs on leaving the scope, also when a failed ASSERT returns from the test early, so changed
    // caps do not leak into later tests.
    ~ScopedUploadCaps()
    {
        GetGraphicsCaps().maxTextureSize = m_MaxTextureSize;
        GetGraphicsCaps().formatUsage[m_Format] = m_Usage;
    }

private:
    int32_t m_MaxTextureSize;
    int32_t m_Format;
    uint32_t m_Usage;
};
}

TEST(TextureUpload, SkipTextureMipsDropsTheQualitySkipAndWhatTheSizeLimitDemands)
{
    struct Case
    {
        const char* name;
        int32_t maxTextureSize;
        int32_t width, height, mipCount, requestedSkip, extraSkip;
        int32_t expectedWidth, expectedHeight, expectedSkipped;
        bool expectedFits;
    };
    // In the 4096 x 1024 row the quality skip of one gives 2048 x 512; that is still above the
    // limit of 1024, so a second level goes and 1024 x 256 remains. In the 64 x 64 row the three
    // levels end at 16 x 16, above the limit of 2, so the result is false with two levels skipped.
    const Case cases[] = {
        {"quality skip of two", 4096, 2048, 2048, 12, 2, 0, 512, 512, 2, true},
        {"skip limited by the 8 x 8 floor", 4096, 16, 16, 5, 2, 0, 8, 8, 1, true},
        {"extra skip lowers the quality skip", 4096, 2048, 2048, 12, 2, 1, 1024, 1024, 1, true},
        {"one level cannot be skipped", 1024, 2048, 2048, 1, 3, 0, 2048, 2048, 0, false},
        {"size limit adds to the quality skip", 1024, 4096, 1024, 13, 1, 0, 1024, 256, 2, true},
        {"size limit alone", 2048, 4096, 1024, 13, 0, 0, 2048, 512, 1, true},
        {"size limit past the chain's end", 2, 64, 64, 3, 0, 0, 16, 16, 2, false},
        {"nothing to skip", 4096, 256, 128, 9, 0, 0, 256, 128, 0, true},
    };
    for (const Case& test : cases)
    {
        ScopedUploadCaps caps(test.maxTextureSize, 0, true);
        // Starting at 100 instead of 0 shows that the skipped bytes are added to the caller's
        // offset and do not replace it. The 16 x 16 row drops one level of 16 * 16 * 4 = 1024
        // bytes and ends at 1124.
        uint64_t offset = 100;
        int32_t width = test.width;
        int32_t height = test.height;
        // No row expects -1, so the check also proves that the count is written when nothing is
        // skipped.
        int32_t skipped = -1;
        const bool fits = SkipTextureMips(test.requestedSkip, kTexFormatRGBA32, test.mipCount, &offset, &width, &height, &skipped, test.extraSkip);
        EXPECT_EQ(fits, test.expectedFits) << test.name;
        EXPECT_EQ(width, test.expectedWidth) << test.name;
        EXPECT_EQ(height, test.expectedHeight) << test.name;
        EXPECT_EQ(skipped, test.expectedSkipped) << test.name;
        EXPECT_EQ(offset, 100 + CalculateMipMapOffset(test.width, test.height, kTexFormatRGBA32, test.expectedSkipped)) << test.name;
    }
}

TEST(TextureUpload, DecompressionTargetKeepsHalfFloatRangeOnlyWhereItCanBeSampled)
{
    const int32_t kRGBA16Float = 48;
    for (bool sampleable : {false, true})
    {
        // Both settings are tried, as only BC6H may react to the bit; the other two formats must
        // give RGBA32 either way.
        ScopedUploadCaps caps(2048, kRGBA16Float, sampleable);
        EXPECT_EQ(GetDecompressionTargetFormat(kTexFormatBC6H), sampleable ? kTexFormatRGBAHalf : kTexFormatRGBA32);
        EXPECT_EQ(GetDecompressionTargetFormat(kTexFormatETC2RGB), kTexFormatRGBA32);
        EXPECT_EQ(GetDecompressionTargetFormat(kTexFormatBC7), kTexFormatRGBA32);
    }
}
