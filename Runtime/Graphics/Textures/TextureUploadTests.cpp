#include "Runtime/Graphics/Textures/TextureUpload.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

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
    std::mt19937 random(3);
    for (const Case& test : cases)
    {
        const size_t stored = size_t(CalculateMipChainSize(test.width, test.height, test.format, test.mipCount));
        dynamic_array<uint8_t> source(kMemTempAlloc);
        source.resize_uninitialized(stored + 64);
        for (size_t i = 0; i < stored; ++i)
            source[i] = uint8_t(random());
        // The output may not depend on the bytes after the stored levels.
        dynamic_array<uint8_t> decoded[2] = {dynamic_array<uint8_t>(kMemTempAlloc), dynamic_array<uint8_t>(kMemTempAlloc)};
        for (int32_t guard = 0; guard < 2; ++guard)
        {
            for (size_t i = stored; i < source.size(); ++i)
                source[i] = guard == 0 ? 0x00 : 0xFF;
            ASSERT_TRUE(DecompressUnsupportedTextureLevels(test.format, test.width, test.height, test.mipCount, source.data(), stored, decoded[guard]))
                << test.name;
        }
        ASSERT_EQ(decoded[0].size(), size_t(CalculateMipChainSize(test.width, test.height, kTexFormatRGBA32, test.mipCount))) << test.name;
        ASSERT_EQ(decoded[1].size(), decoded[0].size()) << test.name;
        EXPECT_EQ(std::memcmp(decoded[0].data(), decoded[1].data(), decoded[0].size()), 0) << test.name;

        // One byte short of the chain decodes nothing.
        EXPECT_FALSE(DecompressUnsupportedTextureLevels(test.format, test.width, test.height, test.mipCount, source.data(), stored - 1, decoded[0]))
            << test.name;
    }
}
