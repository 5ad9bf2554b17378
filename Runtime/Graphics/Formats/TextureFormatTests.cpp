/*
 * Pins the format queries to literal ids and numbers, then checks them against the graphics format
 * and pixel layout tables. The tests share no state and can run in any order. The expected values
 * are written out, not computed from the table, so a deliberate change to a row has to be repeated
 * here.
 */
#include "Runtime/Graphics/Formats/TextureFormat.h"

#include <gtest/gtest.h>

#include "Runtime/Graphics/Formats/GraphicsFormat.h"
#include "Runtime/Graphics/Images/PixelFormatLayout.h"

// Samples each kind of query on ids where classes part ways, such as block formats, gaps in the
// numbering and crunched formats.
TEST(TextureFormat, BytesRowsAndClassesFollowTheTable)
{
    // 7 pixels of 3 bytes make 21: rows are not rounded up to an alignment.
    EXPECT_EQ(GetRowBytesFromWidthAndFormat(7, 3), 21);
    EXPECT_EQ(GetRowBytesFromWidthAndFormat(7, 10), 0);
    EXPECT_EQ(GetRowBytesFromWidthAndFormat(4, 1002), 8);
    // Ids 35 to 40 have rows in the table, but without kValid.
    EXPECT_EQ(GetBytesPerPixel(35), 0);
    EXPECT_FALSE(IsValidTextureFormat(35));
    EXPECT_TRUE(IsValidTextureFormat(65));
    EXPECT_EQ(GetMinimumDecodeDimension(28), 1);  // crunched data is unpacked before decoding
    EXPECT_EQ(GetMinimumDecodeDimension(30), 16);
    EXPECT_EQ(GetMinimumDecodeDimension(61), 8);
    EXPECT_EQ(GetMinimumDecodeDimension(47), 4);
    EXPECT_EQ(GetTextureSizeRoundingBlock(48), 1);
    EXPECT_EQ(GetTextureSizeRoundingBlock(34), 4);
    EXPECT_TRUE(IsCompressedTextureFormat(64));
    EXPECT_FALSE(IsCompressedTextureFormat(60));
    EXPECT_EQ(GetPlainBytesPerPixel(12), 0);
    EXPECT_TRUE(HasAlphaChannel(61));
    EXPECT_FALSE(HasAlphaChannel(3));
    EXPECT_TRUE(IsHighDynamicRangeFormat(24));
    EXPECT_TRUE(IsReadPixelsFormat(7, 11));
    EXPECT_FALSE(IsReadPixelsFormat(7, 17));
    EXPECT_EQ(GetUncrunchedFormat(65), 47);
    EXPECT_EQ(GetUncrunchedFormat(5), 5);
    EXPECT_TRUE(IsDepthRenderTextureFormat(3));
    EXPECT_TRUE(IsHDRRenderTextureFormat(22));
    EXPECT_FALSE(IsHDRRenderTextureFormat(0));
}

// The ids sit just outside both ends of each table, and the int extremes show that no index is
// formed from them.
TEST(TextureFormat, IdsOutsideTheTablesReadAsFormatZero)
{
    for (TextureFormat format : {-1, 66, 999, 1003, INT32_MAX, INT32_MIN})
    {
        EXPECT_EQ(GetBytesPerPixel(format), 0) << format;
        EXPECT_FALSE(IsValidTextureFormat(format)) << format;
        EXPECT_FALSE(IsCompressedTextureFormat(format)) << format;
        EXPECT_FALSE(HasPlainPixels(format)) << format;
        EXPECT_EQ(GetGraphicsFormatForTextureFormat(format, true), 0) << format;
    }
}

TEST(TextureFormat, GraphicsFormatsAreTheLinearOrSRGBColumn)
{
    // Includes formats without an sRGB variant, such as 1 and 60, which must fall back to the
    // linear number even for index 1.
    const struct { TextureFormat format; int32_t sRGBIndex; int32_t graphicsFormat; } cases[] = {
        {4, 1, 4}, {4, 0, 8}, {1, 1, 54}, {14, 1, 57}, {29, 1, 100}, {55, 1, 131}, {60, 1, 118}, {65, 0, 124}, {21, 0, 141}, {35, 1, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetGraphicsFormat(c.format, c.sRGBIndex), c.graphicsFormat) << c.format << " " << c.sRGBIndex;
    // The texture formats the graphics formats store map back to a graphics format of their own.
    for (int32_t graphicsFormat = 1; graphicsFormat < kGraphicsFormatCount; ++graphicsFormat)
    {
        // 0 means that the graphics format has no texture format, so there is nothing to map back.
        const TextureFormat format = TextureFormat(GetTextureFormat(graphicsFormat));
        if (format == 0)
            continue;
        // Compares texture formats, not graphics formats, because the trip may end on a different
        // graphics format that stores the same texture format.
        EXPECT_EQ(GetTextureFormat(GetGraphicsFormatForTextureFormat(format, IsSRGBFormat(graphicsFormat))), uint32_t(format)) << graphicsFormat;
    }
}

TEST(TextureFormat, PixelLayoutsPlaceEachChannel)
{
    const PixelFormatLayout& argb = GetPixelFormatLayout(kTexFormatARGB32);
    // Alpha is the first byte in memory, so it is the lowest byte of a little-endian 32-bit pixel
    // and blue is the highest.
    EXPECT_EQ(argb.alpha.shift, 0u);
    EXPECT_EQ(argb.blue.mask, 0xff000000u);
    const PixelFormatLayout& packed = GetPixelFormatLayout(1002);
    EXPECT_EQ(packed.alpha.mask, 0x8000u);
    EXPECT_EQ(packed.red.mask, 0x7c00u);
    const PixelFormatLayout& rgbaHalf = GetPixelFormatLayout(kTexFormatRGBAHalf);
    EXPECT_EQ(rgbaHalf.halfChannels, 1);
    // For half channels the expected shift is 3, the index of the fourth channel; a bit offset
    // would be 48.
    EXPECT_EQ(rgbaHalf.alpha.shift, 3u);
    const PixelFormatLayout& shared = GetPixelFormatLayout(kTexFormatRGB9E5);
    EXPECT_EQ(shared.integerChannels + shared.floatChannels + shared.halfChannels, 0);
    // Formats without a record answer with the RGBA32 one.
    EXPECT_EQ(&GetPixelFormatLayout(9), &GetPixelFormatLayout(kTexFormatRGBA32));
    // Comparing addresses proves that the same record is returned, not just an equal one.
    EXPECT_EQ(&GetPixelFormatLayout(1001), &GetPixelFormatLayout(kTexFormatRGBA32));
    EXPECT_EQ(GetPixelFormatLayout(kTexFormatRGBA32).alpha.shift, 24u);
}
