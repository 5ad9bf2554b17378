/*
 * Checks the format queries against values written out by hand: selected table rows, the reverse
 * lookups, the name of each id, image sizes, component classes and sample counts. Most tests loop
 * over a local case table and stream the id or input into the expectation, so a failure shows
 * which case broke. The last two tests go further and run real conversions, one blit and one block
 * decode, and capture the console to check the decompression warning.
 */
#include "Runtime/Graphics/Formats/GraphicsFormat.h"

#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/Testing/ConsoleCapture.h"

// Samples rows from different groups instead of repeating the table: plain, swizzled, depth,
// block-compressed and the ids near the end. A row edited on purpose needs its line here edited
// too if it is listed.
TEST(GraphicsFormat, DescriptionsFollowTheGroupRuleAndTheListedRows)
{
    // The columns follow this local struct, not GraphicsFormatDesc; block height, block depth,
    // channel sources, alpha format and name are not compared.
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
    // Formats 97 and 8 differ in the compressed bit, and 4 and 8 in the sRGB bit, so each helper
    // is seen to return both answers.
    EXPECT_TRUE(IsCompressedFormat(97));
    EXPECT_FALSE(IsCompressedFormat(8));
    EXPECT_TRUE(IsSRGBFormat(4));
    EXPECT_FALSE(IsSRGBFormat(8));
}

// The render flag picks which of the two lookups a case goes through. Id 0 returns real formats
// only on the render side, and render id 28 is the none value, which falls just outside its table.
TEST(GraphicsFormat, TextureAndRenderTextureFormatsMapToTheirLinearAndSRGBFormats)
{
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
        const GraphicsFormatPair pair = c.render ? GetGraphicsFormatsForRenderTextureFormat(c.id) : GetGraphicsFormatsForTextureFormat(c.id);
        EXPECT_EQ(pair.linear, c.linear) << c.render << " " << c.id;
        EXPECT_EQ(pair.sRGB, c.sRGB) << c.render << " " << c.id;
    }
}

// Rebuilds the name of each id and compares whole strings, so a change to the suffix order, the
// channel letters or the bit count shows up here. Names are not unique: 66, 142 and 143 all read
// RGBA4 UNorm, so a name cannot be turned back into an id.
TEST(GraphicsFormat, ReadableNamesFollowTheNameRuleForEveryId)
{
    // Position is the id, and the trailing comment gives the id of the first name on its line. The
    // explicit size rejects extra names at compile time, while a missing one would leave a null
    // pointer that EXPECT_STREQ reports as a mismatch.
    static const char* const kNames[kGraphicsFormatCount] = {
        "None", "R8 sRGB", "RG8 sRGB", "RGB8 sRGB",  // 0
        "RGBA8 sRGB", "R8 UNorm", "RG8 UNorm", "RGB8 UNorm",  // 4
        "RGBA8 UNorm", "R8 SNorm", "RG8 SNorm", "RGB8 SNorm",  // 8
        "RGBA8 SNorm", "R8 UInt", "RG8 UInt", "RGB8 UInt",  // 12
        "RGBA8 UInt", "R8 SInt", "RG8 SInt", "RGB8 SInt",  // 16
        "RGBA8 SInt", "R16 UNorm", "RG16 UNorm", "RGB16 UNorm",  // 20
        "RGBA16 UNorm", "R16 SNorm", "RG16 SNorm", "RGB16 SNorm",  // 24
        "RGBA16 SNorm", "R16 UInt", "RG16 UInt", "RGB16 UInt",  // 28
        "RGBA16 UInt", "R16 SInt", "RG16 SInt", "RGB16 SInt",  // 32
        "RGBA16 SInt", "R32 UInt", "RG32 UInt", "RGB32 UInt",  // 36
        "RGBA32 UInt", "R32 SInt", "RG32 SInt", "RGB32 SInt",  // 40
        "RGBA32 SInt", "R16 SFloat", "RG16 SFloat", "RGB16 SFloat",  // 44
        "RGBA16 SFloat", "R32 SFloat", "RG32 SFloat", "RGB32 SFloat",  // 48
        "RGBA32 SFloat", "Luminance8 UNorm", "Alpha8 UNorm", "Alpha16 UNorm",  // 52
        "BGR8 sRGB", "BGRA8 sRGB", "BGR8 UNorm", "BGRA8 UNorm",  // 56
        "BGR8 SNorm", "BGRA8 SNorm", "BGR8 UInt", "BGRA8 UInt",  // 60
        "BGR8 SInt", "BGRA8 SInt", "RGBA4 UNorm", "BGRA4 UNorm",  // 64
        "R5G6B5 UNorm", "B5G6B5 UNorm", "RGB5A1 UNorm", "BGR5A1 UNorm",  // 68
        "A1RGB5 UNorm", "RGB9E5 UFloat", "RG11B10 UFloat", "RGB10A2 UNorm",  // 72
        "RGB10A2 UInt", "RGB10A2 SInt", "BGR10A2 UNorm", "BGR10A2 UInt",  // 76
        "BGR10A2 SInt", "BGR10A2XR sRGB", "BGR10A2XR UNorm", "BGR10XR sRGB",  // 80
        "BGR10XR UNorm", "BGRA10XR sRGB", "BGRA10XR UNorm", "ARGB8 sRGB",  // 84
        "ARGB8 UNorm", "ARGB32 SFloat", "D16 UNorm", "D24 UNorm",  // 88
        "D24 UNorm S8 UInt", "D32 SFloat", "D32 SFloat S8 UInt", "S8 UInt",  // 92
        "RGB Compressed DXT1 sRGB", "RGB Compressed DXT1 UNorm", "RGBA Compressed DXT3 sRGB", "RGBA Compressed DXT3 UNorm",  // 96
        "RGBA Compressed DXT5 sRGB", "RGBA Compressed DXT5 UNorm", "R Compressed BC4 UNorm", "R Compressed BC4 SNorm",  // 100
        "RG Compressed BC5 UNorm", "RG Compressed BC5 SNorm", "RGB Compressed BC6H UFloat", "RGB Compressed BC6H SFloat",  // 104
        "RGBA Compressed BC7 sRGB", "RGBA Compressed BC7 UNorm", "RGB Compressed PVRTC 2BPP sRGB", "RGB Compressed PVRTC 2BPP UNorm",  // 108
        "RGB Compressed PVRTC 4BPP sRGB", "RGB Compressed PVRTC 4BPP UNorm", "RGBA Compressed PVRTC 2BPP sRGB", "RGBA Compressed PVRTC 2BPP UNorm",  // 112
        "RGBA Compressed PVRTC 4BPP sRGB", "RGBA Compressed PVRTC 4BPP UNorm", "RGB Compressed ETC UNorm", "RGB Compressed ETC2 sRGB",  // 116
        "RGB Compressed ETC2 UNorm", "RGBA Compressed ETC2 punchthrough sRGB", "RGBA Compressed ETC2 punchthrough UNorm", "RGBA Compressed ETC2 sRGB",  // 120
        "RGBA Compressed ETC2 UNorm", "R Compressed EAC UNorm", "R Compressed EAC SNorm", "RG Compressed EAC UNorm",  // 124
        "RG Compressed EAC SNorm", "RGBA Compressed ASTC4X4 sRGB", "RGBA Compressed ASTC4X4 UNorm", "RGBA Compressed ASTC5X5 sRGB",  // 128
        "RGBA Compressed ASTC5X5 UNorm", "RGBA Compressed ASTC6X6 sRGB", "RGBA Compressed ASTC6X6 UNorm", "RGBA Compressed ASTC8X8 sRGB",  // 132
        "RGBA Compressed ASTC8X8 UNorm", "RGBA Compressed ASTC10X10 sRGB", "RGBA Compressed ASTC10X10 UNorm", "RGBA Compressed ASTC12X12 sRGB",  // 136
        "RGBA Compressed ASTC12X12 UNorm", "YUV", "RGBA4 UNorm", "RGBA4 UNorm",  // 140
        "RGBA4", "RGBA4", "YUV",  // 144
    };
    for (int32_t format = 0; format < kGraphicsFormatCount; ++format)
        EXPECT_STREQ(GetGraphicsFormatString(format).c_str(), kNames[format]) << format;
}

// Covers both sides of the range, with the first id past the end and the extremes of int32_t, and
// checks that the derived queries inherit the None result.
TEST(GraphicsFormat, IdsOutsideTheTableReadAsNone)
{
    // The cast gives all elements the type int32_t, which the braced list needs for its element
    // type to be deduced.
    for (int32_t format : {-1, int32_t(kGraphicsFormatCount), 1000, INT32_MIN, INT32_MAX})
    {
        // Comparing addresses shows that the very same row is returned, not merely one with equal
        // values.
        EXPECT_EQ(&GetGraphicsFormatDesc(format), &GetGraphicsFormatDesc(0)) << format;
        EXPECT_EQ(GetTextureFormat(format), 0u) << format;
        // The expected value is 28 and not 0, because 0 is a valid render-texture format.
        EXPECT_EQ(GetRenderTextureFormat(format), 28u) << format;
        EXPECT_FALSE(IsCompressedFormat(format)) << format;
        EXPECT_EQ(ComputeImageSize(4, 4, format), 0u) << format;
        EXPECT_EQ(GetRowSize(4, format), 0) << format;
        EXPECT_STREQ(GetGraphicsFormatString(format).c_str(), "None") << format;
    }
    // Index 4 is the first one past the sample table. Both this and -1 fall back to the entry {3,
    // 1}, each line checking one half of it.
    EXPECT_EQ(GetSampleCountUsage(4).samples, 1);
    EXPECT_EQ(GetSampleCountUsage(-1).usage, 3);
}

// The cases reach each size rule: plain texels, block-padded formats below their minimum,
// whole-block rounding, and empty or negative dimensions.
TEST(GraphicsFormat, ImageSizesFollowBlocksAndMinimumDimensions)
{
    const struct { int32_t width, height, format; uint64_t size; } cases[] = {
        {2, 2, 112, 32},   // PVRTC 4BPP raised to 8 x 8 texels at 4 bits
        {1, 1, 97, 8},     // one DXT1 block
        {5, 3, 97, 16},    // two DXT1 blocks
        {0, 16, 8, 0},
        {3, 5, 8, 60},
        {-1, 4, 8, 0},
        {1, 1, 110, 64},   // PVRTC 2BPP raised to 16 x 16 texels at 2 bits
        {4, 4, 118, 8},    // ETC
        {25, 25, 138, 144},  // ASTC 10x10: 3 x 3 blocks
    };
    for (const auto& c : cases)
        EXPECT_EQ(ComputeImageSize(c.width, c.height, c.format), c.size) << c.width << "x" << c.height << " " << c.format;
    // One 3 x 5 image in format 8 takes 3 * 5 * 4 = 60 bytes, so six of them take 360.
    EXPECT_EQ(ComputeImageSetSize(3, 5, 6, 8), 360u);
    // Format 110 has 16 x 8 blocks, and the larger extent counts. ASTC in the next line has 4 x 4
    // blocks but no block-padded flag, so its minimum stays 1.
    EXPECT_EQ(GetMinimumImageDimension(110), 16u);
    EXPECT_EQ(GetMinimumImageDimension(129), 1u);
    // 10 texels * 8 bytes / 4 texels per block = 20.
    EXPECT_EQ(GetRowSize(10, 97), 20);
}

// Formats 48 and 52 have the same four components and differ only in block size, 8 against 16
// bytes, which separates half from 32-bit float.
TEST(GraphicsFormat, ComponentClassesAndSampleCounts)
{
    EXPECT_TRUE(IsHalfFormat(48));
    EXPECT_TRUE(IsFloat32Format(52));
    EXPECT_FALSE(IsFloat32Format(48));
    EXPECT_FALSE(IsHalfFormat(73));  // 4 bytes over 3 components
    for (int32_t format = 66; format <= 72; ++format)
        EXPECT_TRUE(IsPacked16BitColorFormat(format)) << format;
    // These four have the same 2-byte layout and component counts as format 66, so only the id
    // range in IsPacked16BitColorFormat keeps them out.
    for (int32_t format = 142; format <= 145; ++format)
        EXPECT_FALSE(IsPacked16BitColorFormat(format)) << format;
    EXPECT_TRUE(IsDepthFormat(92));
    EXPECT_TRUE(IsStencilFormat(92));
    EXPECT_TRUE(IsIntegerFormat(16));
    // Four samples sit at index 2. Three samples match no entry and give 0, the index of the
    // single-sample pair.
    EXPECT_EQ(FindSampleCountIndex(4), 2);
    EXPECT_EQ(FindSampleCountIndex(3), 0);
    EXPECT_EQ(GetSampleCountUsage(3).usage, 11);
}

TEST(GraphicsFormat, ConversionBlitsPlainImagesAndDecodesCompressedOnes)
{
    // RGBA8 to BGRA8, two 1 x 1 images.
    const uint8_t source[8] = {10, 20, 30, 40, 50, 60, 70, 80};
    uint8_t destination[8] = {};
    // The tight pitch is 1 * 4 / 1 = 4 bytes, and the second image starts at byte 4 on both sides,
    // so the count of 2 exercises the step between images. Only red and blue change places within
    // each texel.
    ConvertImageFormatDefaultPitch(8, source, 59, destination, 1, 1, 2);
    const uint8_t expected[8] = {30, 20, 10, 40, 70, 60, 50, 80};
    EXPECT_EQ(memcmp(destination, expected, 8), 0);

    // An ETC2 block whose indices all pick +2 from the grey base 0x44, into RGBA8.
    const uint8_t block[8] = {0x44, 0x44, 0x44, 0x00, 0, 0, 0, 0};
    // Room for one 4 x 4 block decoded to RGBA8: 16 texels of 4 bytes.
    uint8_t decoded[64] = {};
    ConvertImageFormatDefaultPitch(120, block, 8, decoded, 4, 4, 1);
    // Byte 0 is the red of the first texel. Byte 63 is the alpha of the last one, which has to be
    // opaque because format 120 stores no alpha.
    EXPECT_EQ(decoded[0], 0x44 + 2);
    EXPECT_EQ(decoded[63], 255);
}

// Format 120 is compressed, so the message contains a name made of channel letters, the stored
// short name and the suffix.
TEST(GraphicsFormat, DecompressionWarningNamesTheFormat)
{
    // The capture is created before the warning is printed so that its text can be read back
    // afterwards.
    ConsoleCapture console;
    WarnDecompressingFormat(120);
    // Searching for the message instead of comparing the whole text lets other console output
    // surround it, while the closing newline is still checked.
    EXPECT_NE(console.Text().find("WARNING: RGB Compressed ETC2 UNorm format is not supported, decompressing texture\n"), std::string::npos);
}
