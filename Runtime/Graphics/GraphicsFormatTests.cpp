/*
 * Checks chosen rows of the format description table, then the reverse lookup from serialized
 * texture and render-texture ids to a linear and sRGB pair. The two tests overlap on purpose-built
 * ids such as 4 and 8, so a changed row can fail both.
 */
#include "Runtime/Graphics/GraphicsFormat.h"

#include <gtest/gtest.h>

TEST(GraphicsFormat, DescriptionsFollowTheGroupRuleAndTheListedRows)
{
    // Flags are sums of GraphicsFormatFlags: 0x101c is usage 7, unsigned, normalized and sRGB, and
    // 0x1018 is the same without sRGB (0x4). A renderTextureFormat of 28 means none, while 0 is a
    // real render-texture id.
    const struct
    {
        int32_t format;
        uint8_t blockSize, blockWidth, colorComponents, alphaComponents;
        uint32_t fallback, textureFormat, renderTextureFormat, flags;
    } cases[] = {
        {0, 0, 0, 0, 0, 0, 0, 28, 0},
        {1, 1, 1, 1, 0, 4, 63, 16, 0x1c},
        {4, 4, 1, 3, 1, 0, 4, 0, 0x101c},
        {8, 4, 1, 3, 1, 0, 4, 0, 0x1018},
        {39, 12, 1, 3, 0, 0, 0, 28, 0x50},     // 32-bit UInt rows never fall back
        {48, 8, 1, 3, 1, 52, 17, 2, 0x10a0},
        {51, 12, 1, 3, 0, 52, 23, 28, 0xa0},
        {59, 4, 1, 3, 1, 8, 14, 20, 0x18},
        {92, 4, 1, 2, 0, 0, 0, 28, 0x30a},
        {101, 16, 4, 3, 1, 8, 12, 28, 0x19},
        {112, 32, 8, 3, 0, 4, 32, 28, 0x41d},
        {144, 2, 1, 3, 1, 66, 13, 1, 0x11a},
        {146, 2, 2, 3, 0, 0, 0, 21, 0},
    };
    for (const auto& c : cases)
    {
        const GraphicsFormatDesc& desc = GetGraphicsFormatDesc(c.format);
        EXPECT_EQ(desc.blockSize, c.blockSize) << c.format;
        EXPECT_EQ(desc.blockWidth, c.blockWidth) << c.format;
        EXPECT_EQ(desc.colorComponents, c.colorComponents) << c.format;
        EXPECT_EQ(desc.alphaComponents, c.alphaComponents) << c.format;
        EXPECT_EQ(desc.fallbackFormat, c.fallback) << c.format;
        EXPECT_EQ(desc.textureFormat, c.textureFormat) << c.format;
        EXPECT_EQ(desc.renderTextureFormat, c.renderTextureFormat) << c.format;
        EXPECT_EQ(desc.flags, c.flags) << c.format;
    }
    // 97 is the linear DXT1 format; 4 and 8 are the sRGB and linear halves of the RGBA8 pair.
    EXPECT_TRUE(IsCompressedFormat(97));
    EXPECT_FALSE(IsCompressedFormat(8));
    EXPECT_TRUE(IsSRGBFormat(4));
    EXPECT_FALSE(IsSRGBFormat(8));
}

TEST(GraphicsFormat, TextureAndRenderTextureFormatsMapToTheirLinearAndSRGBFormats)
{
    // Texture format 13 is also stored by row 144, yet the lookup gives 66 because the lowest id
    // wins. Ids 66 for textures, and 28 and -1 for render textures, lie just outside the tables
    // and give 0 for both halves.
    const struct { bool render; int32_t id, linear, sRGB; } cases[] = {
        {false, 4, 8, 4},       // RGBA8
        {false, 14, 59, 57},    // BGRA8
        {false, 1, 54, 0},      // Alpha8
        {false, 10, 97, 96},    // DXT1
        {false, 13, 66, 0},     // RGBA4: the first of its rows
        {false, 28, 0, 0},      // no graphics format
        {false, 66, 0, 0},      // out of range
        {true, 0, 8, 4},
        {true, 2, 48, 0},
        {true, 20, 59, 57},
        {true, 24, 32, 0},
        {true, 28, 0, 0},
        {true, -1, 0, 0},
    };
    for (const auto& c : cases)
    {
        // The two id ranges overlap, so the flag must choose the lookup: id 14 names BGRA8 as a
        // texture format, while render-texture id 20 reaches the same pair.
        const GraphicsFormatPair pair = c.render ? GetGraphicsFormatsForRenderTextureFormat(c.id) : GetGraphicsFormatsForTextureFormat(c.id);
        EXPECT_EQ(pair.linear, c.linear) << c.render << " " << c.id;
        EXPECT_EQ(pair.sRGB, c.sRGB) << c.render << " " << c.id;
    }
}
