/*
 * Checks pixel reads, writes and bilinear samples against tiny images built by hand in local
 * arrays, so that each expected value can be worked out on paper. Failure tables run a fresh
 * LogRecorder per row and demand exactly one message through OnlyMessage, which also catches a
 * call that logs twice. Messages are compared whole, so rewording one in the implementation means
 * changing it here. Failing reads and writes are also checked for leaving their destination as it
 * was.
 */
#include "Runtime/Graphics/Images/PixelAccess.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Testing/LogRecorder.h"

namespace
{
const char* const kUnsupportedRead = "Unsupported texture format - needs to be ARGB32, RGBA32, BGRA32, RGB24, Alpha8, RGBAFloat, RGBAHalf or one of supported compressed formats.";
const char* const kUnsupportedWrite = "Unsupported texture format - needs to be ARGB32, RGBA32, RGB24, Alpha8 or one of float formats";
const char* const kNotPartial = "Cannot access pixel data of compressed texture formats which cannot be partially decompressed (such as Crunch).";

// Gives the sole logged text, or a count such as "(2 messages)" that matches no expected text. An
// empty log therefore fails the comparison with a readable value instead of indexing an empty
// list.
std::string OnlyMessage(const LogRecorder& log)
{
    return log.entries.size() == 1 ? log.entries[0].message : "(" + std::to_string(log.entries.size()) + " messages)";
}

// An ASTC constant-colour LDR block.
void StoreASTCConstantBlock(uint8_t* block, uint8_t grey)
{
    const uint8_t header[8] = {0xfc, 0xfd, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff};
    memcpy(block, header, 8);
    // Both bytes of every 16-bit channel get the same value, which scales 8 bits to 16 exactly: 10
    // becomes 0x0a0a = 2570 = 10 * 257, and so reads back as 10/255. Alpha gets the grey as well.
    for (int32_t i = 8; i < 16; ++i)
        block[i] = grey;
}
}

TEST(PixelAccess, ReadArgumentsAreCheckedInOrder)
{
    uint8_t pixels[16 * 4] = {};
    ColorRGBAf colors[16];
    // Rows two and four break both axes, and the expected text names y each time: y is fully
    // checked, upper bound included, before x. In row four, 3 + 2 > 4 is reported although x is
    // -1.
    const struct { int32_t x, y, width, height; const char* message; } cases[] = {
        {0, 0, 0, 1, "Width and height must be positive"},
        {-1, -2, 1, 1, "Texture rectangle is out of bounds (-2 < 0)"},
        {2, 0, 3, 1, "Texture rectangle is out of bounds (2 + 3 > 4)"},
        {-1, 3, 1, 2, "Texture rectangle is out of bounds (3 + 2 > 4)"},
    };
    for (const auto& c : cases)
    {
        LogRecorder log;
        EXPECT_FALSE(GetImagePixels(pixels, 4, 4, kTexFormatRGBA32, c.x, c.y, c.width, c.height, colors));
        EXPECT_EQ(OnlyMessage(log), c.message);
    }
}

TEST(PixelAccess, PlainPixelsReadAsFloatAndByteColours)
{
    const uint8_t alpha = 128;
    ColorRGBAf color;
    ASSERT_TRUE(GetImagePixels(&alpha, 1, 1, kTexFormatAlpha8, 0, 0, 1, 1, &color));
    EXPECT_FLOAT_EQ(color.a, 128.0f / 255.0f);
    // Alpha8 stores no colour; the absent channels read as full, not as zero.
    EXPECT_EQ(color.r, 1.0f);

    // All six green bits are set, so 63 of 63 must widen to 255; a bare shift left by two would
    // give 252. The format has no alpha, hence the opaque 255 below.
    const uint16_t green = 0x07e0;
    PackedColorRGBA bytes;
    ASSERT_TRUE(GetImagePixels32(reinterpret_cast<const uint8_t*>(&green), 1, 1, kTexFormatRGB565, 0, 0, 1, 1, &bytes));
    EXPECT_EQ(bytes.r, 0);
    EXPECT_EQ(bytes.g, 255);
    EXPECT_EQ(bytes.b, 0);
    EXPECT_EQ(bytes.a, 255);

    // A 2 x 2 rectangle of a 3 x 2 BGRA32 image, from (1, 0).
    const uint8_t bgra[24] = {0, 0, 0, 0, 3, 2, 1, 4, 7, 6, 5, 8, 0, 0, 0, 0, 11, 10, 9, 12, 15, 14, 13, 16};
    PackedColorRGBA rect[4];
    // Rows are 3 * 4 = 12 bytes with no padding, so (1, 0) starts at byte 4 and (2, 1), the last
    // pixel asked for, at byte 20. The output is packed to the requested width of 2, which puts
    // that pixel at rect[3].
    ASSERT_TRUE(GetImagePixels32(bgra, 3, 2, kTexFormatBGRA32, 1, 0, 2, 2, rect));
    EXPECT_EQ(rect[0].r, 1);
    EXPECT_EQ(rect[0].a, 4);
    EXPECT_EQ(rect[3].r, 13);
    EXPECT_EQ(rect[3].b, 15);
}

TEST(PixelAccess, SingleChannelPixelsUnpackWithTheOtherChannelsFull)
{
    // The last row tells rounding from truncation: 4854 / 257 is about 18.9 and must give 19,
    // while its high byte alone is 18. For R8 just the first stored byte counts, the low one on a
    // little-endian host.
    const struct { TextureFormat format; uint16_t stored; float red; uint8_t redByte; } cases[] = {
        {kTexFormatR8, 0x00FF, 1.0f, 255},
        {kTexFormatR8, 0x0080, 128.0f / 255.0f, 128},
        {kTexFormatR16, 0x0000, 0.0f, 0},
        {kTexFormatR16, 0xFFFF, 1.0f, 255},
        {kTexFormatR16, 0x8000, 32768.0f / 65535.0f, 128},
        {kTexFormatR16, 4854, 4854.0f / 65535.0f, 19},
    };
    for (const auto& c : cases)
    {
        uint8_t pixel[2];
        memcpy(pixel, &c.stored, 2);
        LogRecorder log;
        const ColorRGBAf color = UnpackPixelRGBAf(pixel, c.format);
        const PackedColorRGBA bytes = UnpackPixelRGBA32(pixel, c.format);
        EXPECT_TRUE(log.entries.empty()) << c.format << " " << c.stored;
        EXPECT_FLOAT_EQ(color.r, c.red) << c.format << " " << c.stored;
        EXPECT_EQ(color.g, 1.0f);
        EXPECT_EQ(color.a, 1.0f);
        EXPECT_EQ(bytes.r, c.redByte) << c.format << " " << c.stored;
        EXPECT_EQ(bytes.b, 255);
    }
}

TEST(PixelAccess, BlockImagesDecodeTheBlocksThatCoverTheRequest)
{
    // 16 x 16 ASTC 8x8: 2 x 2 blocks of greys 10, 20, 30, 40.
    uint8_t blocks[64];
    for (int32_t i = 0; i < 4; ++i)
        StoreASTCConstantBlock(blocks + 16 * i, uint8_t(10 * (i + 1)));
    PackedColorRGBA colors[4];
    // Pixels 5 and 6 on both axes stay inside the first 8 x 8 block.
    ASSERT_TRUE(GetImagePixels32(blocks, 16, 16, 51, 5, 5, 2, 2, colors));
    for (const PackedColorRGBA& color : colors)
        EXPECT_EQ(color.r, 10);
    // This request straddles a block edge: row 9 is in the second block row, and columns 7 and 8
    // fall in blocks 2 and 3, giving 30 and 40.
    ASSERT_TRUE(GetImagePixels32(blocks, 16, 16, 51, 7, 9, 2, 1, colors));
    EXPECT_EQ(colors[0].r, 30);
    EXPECT_EQ(colors[1].r, 40);
    ColorRGBAf whole[256];
    ASSERT_TRUE(GetImagePixels(blocks, 16, 16, 51, 0, 0, 16, 16, whole));
    EXPECT_FLOAT_EQ(whole[255].r, 40.0f / 255.0f);
}

TEST(PixelAccess, UndecodableFormatsNeverAnswerPixels)
{
    uint8_t blocks[256] = {};
    // The DXT5 row asks for the whole 8 x 8 image and still expects the partial-access message;
    // the PVRTC row gets it for asking for half the width.
    const struct { TextureFormat format; int32_t x, width; const char* message; } cases[] = {
        {kTexFormatPVRTC4RGB, 0, 4, kNotPartial},      // part of a PVRTC image
        {kTexFormatDXT5, 0, 8, kNotPartial},
        {kTexFormatEACRSigned, 0, 4, kUnsupportedRead},
        {kTexFormatEACRGSigned, 0, 8, kUnsupportedRead},
        {kTexFormatETCRGBCrunched, 0, 8, kUnsupportedRead},
        {kTexFormatETC2RGBACrunched, 0, 8, kUnsupportedRead},
        {kTexFormatRGBA4444, 0, 8, kUnsupportedRead},
        {35, 0, 8, kUnsupportedRead},
    };
    for (const auto& c : cases)
    {
        LogRecorder log;
        PackedColorRGBA colors[64];
        // A filler that is neither zero nor full shows up any write, even of black or white.
        memset(colors, 0x5a, sizeof(colors));
        EXPECT_FALSE(GetImagePixels32(blocks, 8, 8, c.format, c.x, 0, c.width, 8, colors)) << c.format;
        EXPECT_EQ(OnlyMessage(log), c.message) << c.format;
        EXPECT_EQ(colors[0].r, 0x5a) << c.format;
    }
    // The PVRTC format refused above for half the width is accepted for the whole image. Success
    // and silence are what is checked here, not the decoded colours.
    LogRecorder log;
    ColorRGBAf whole[64];
    EXPECT_TRUE(GetImagePixels(blocks, 8, 8, kTexFormatPVRTC4RGB, 0, 0, 8, 8, whole));
    EXPECT_TRUE(log.entries.empty());
}

TEST(PixelAccess, WritesCheckTheirArgumentsAndQuantise)
{
    uint8_t pixels[16] = {};
    const ColorRGBAf colors[4] = {ColorRGBAf(1, 0, 0, 0.5f), ColorRGBAf(0, 1, 0, 1), ColorRGBAf(0, 0, 1, 1), ColorRGBAf(1, 1, 1, 1)};
    // Each row breaks one rule, so the table does not fix the order of the checks. Height is 2
    // throughout: 3 colours are fewer than 2 * 2, and x = 1 with width 2 passes the image's edge.
    // BGRA32 can be read but not written.
    const struct { TextureFormat format; int32_t x, width, count; const char* message; } failures[] = {
        {kTexFormatETC2RGB, 0, 2, 4, kUnsupportedWrite},
        {kTexFormatRGBA32, 0, 0, 4, "Width and height must be positive"},
        {kTexFormatRGBA32, 0, 2, 3, "Array size must be at least width*height"},
        {kTexFormatRGBA32, 1, 2, 4, "Texture rectangle is out of bounds"},
        {kTexFormatBGRA32, 0, 2, 4, kUnsupportedWrite},
    };
    for (const auto& c : failures)
    {
        LogRecorder log;
        EXPECT_FALSE(SetImagePixels(pixels, 2, 2, c.format, c.x, 0, c.width, 2, colors, c.count)) << c.message;
        EXPECT_EQ(OnlyMessage(log), c.message);
        for (uint8_t byte : pixels)
            EXPECT_EQ(byte, 0);
    }
    // 0.5 * 255 = 127.5 rounds up to 128.
    ASSERT_TRUE(SetImagePixels(pixels, 2, 2, kTexFormatAlpha8, 0, 0, 1, 1, colors, 1));
    EXPECT_EQ(pixels[0], 128);
    // Red fills the top five bits, giving 0xf800; its alpha of 0.5 has nowhere to go and is
    // dropped.
    ASSERT_TRUE(SetImagePixels(pixels, 2, 2, kTexFormatRGB565, 0, 0, 2, 2, colors, 4));
    uint16_t words[4];
    memcpy(words, pixels, sizeof(words));
    EXPECT_EQ(words[0], 0xf800);
    EXPECT_EQ(words[1], 0x07e0);
    EXPECT_EQ(words[3], 0xffff);
    float value = 0;
    ASSERT_TRUE(SetImagePixels(reinterpret_cast<uint8_t*>(&value), 1, 1, kTexFormatRFloat, 0, 0, 1, 1, colors, 1));
    EXPECT_EQ(value, 1.0f);
}

TEST(PixelAccess, BilinearSamplesClampOrRepeat)
{
    const float pixels[2] = {0.0f, 1.0f};
    const uint8_t* image = reinterpret_cast<const uint8_t*>(pixels);
    // u is scaled by the width: 0.25 * 2 = 0.5, halfway between the pixels 0 and 1. With no
    // half-pixel offset, u = 0 hits the first pixel exactly.
    EXPECT_FLOAT_EQ(GetImagePixelBilinear(image, 2, 1, kTexFormatRFloat, true, true, 0.5f / 2.0f, 0.0f).r, 0.5f);
    EXPECT_FLOAT_EQ(GetImagePixelBilinear(image, 2, 1, kTexFormatRFloat, true, true, 0.0f, 0.0f).r, 0.0f);
    // u = -0.25 lands at x = -0.5: halfway between the last pixel (wrapped) and the first.
    EXPECT_FLOAT_EQ(GetImagePixelBilinear(image, 2, 1, kTexFormatRFloat, false, false, -0.25f, 0.0f).r, 0.5f);
    // The same u with clamping never reaches the last pixel, so the result stays at the first
    // pixel's 0.
    EXPECT_FLOAT_EQ(GetImagePixelBilinear(image, 2, 1, kTexFormatRFloat, true, true, -0.25f, 0.0f).r, 0.0f);

    LogRecorder log;
    uint8_t blocks[32] = {};
    // Sampling refuses this format even though a whole-image read accepts it. A sample blends up
    // to four pixels, yet one message is expected for the entire call.
    const ColorRGBAf white = GetImagePixelBilinear(blocks, 8, 8, kTexFormatPVRTC4RGB, true, true, 0.5f, 0.5f);
    EXPECT_EQ(white.r, 1.0f);
    EXPECT_EQ(OnlyMessage(log), kUnsupportedRead);
}
