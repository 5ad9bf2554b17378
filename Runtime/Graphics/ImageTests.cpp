/*
 * Checks the image blitter, the image classes and the mip and HDR helpers against small
 * hand-computed pixel results. Most tests wrap a local array or vector in an ImageReference, run
 * one operation and compare the bytes it leaves behind, so the arrays own the memory and must
 * outlive their views. Expected values are mostly exact, which pins down rounding and channel
 * order as well as the general outcome. Where an operation should refuse its input, a LogRecorder
 * is created before the call and the test counts the messages with a given prefix.
 */
#include "Runtime/Graphics/Image.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/Graphics/ImageBlitter.h"
#include "Runtime/Math/Half.h"
#include "Runtime/Testing/LogRecorder.h"

namespace
{
// Converts one pixel by a same-size blit of 1 x 1 images.
template<class Destination, class Source>
Destination ConvertPixel(TextureFormat sourceFormat, const Source& source, TextureFormat destinationFormat)
{
    // Two elements back each 1 x 1 view, which leaves one spare pixel behind the image in case a
    // row routine touches the neighbour.
    Source sourcePixel[2] = {source, source};
    Destination destinationPixel[2] = {};
    const ImageReference sourceView(1, 1, sizeof(Source), sourceFormat, sourcePixel);
    ImageReference destinationView(1, 1, sizeof(Destination), destinationFormat, destinationPixel);
    BlitImageSimple(destinationView, sourceView, kImageBlitCopy);
    return destinationPixel[0];
}

// Four bytes without padding, so memcmp is a valid comparison and sizeof gives the row size of one
// 32-bit pixel.
struct Bytes4
{
    uint8_t v[4];
    bool operator==(const Bytes4& other) const { return memcmp(v, other.v, 4) == 0; }
};

// Lets a failed expectation print the pixel; without the int casts uint8_t would be streamed as
// characters.
std::ostream& operator<<(std::ostream& stream, const Bytes4& bytes)
{
    return stream << int(bytes.v[0]) << "," << int(bytes.v[1]) << "," << int(bytes.v[2]) << "," << int(bytes.v[3]);
}
}

TEST(ImageBlitter, ConversionKernelsWidenNarrowAndQuantise)
{
    // ARGB32 results are bytes A, R, G, B.
    EXPECT_EQ((ConvertPixel<Bytes4>(kTexFormatRGB565, uint16_t(0xffff), kTexFormatARGB32)), (Bytes4{{255, 255, 255, 255}}));
    // 0x8410 holds red 16, green 32, blue 16. Widening repeats the top bits: 16 in 5 bits gives
    // 128 + 4 = 132, and 32 in 6 bits gives 128 + 2 = 130. The format has no alpha, so that byte
    // is 255.
    EXPECT_EQ((ConvertPixel<Bytes4>(kTexFormatRGB565, uint16_t(0x8410), kTexFormatARGB32)), (Bytes4{{255, 132, 130, 132}}));
    EXPECT_EQ((ConvertPixel<Bytes4>(kTexFormatARGB4444, uint16_t(0x8f00), kTexFormatARGB32)), (Bytes4{{136, 255, 0, 0}}));
    // The next two cases differ in how absent colour channels are filled: 255 for R8, but 0 for
    // Alpha8.
    EXPECT_EQ((ConvertPixel<Bytes4>(kTexFormatR8, uint8_t(77), kTexFormatARGB32)), (Bytes4{{255, 77, 255, 255}}));
    EXPECT_EQ((ConvertPixel<Bytes4>(kTexFormatAlpha8, uint8_t(77), kTexFormatARGB32)), (Bytes4{{77, 0, 0, 0}}));
    // Narrowing keeps the top bits: alpha 128 >> 7 = 1, red 200 >> 3 = 25, green 100 >> 3 = 12,
    // blue 50 >> 3 = 6, packed as 0x8000 + 0x6400 + 0x180 + 6 = 0xe586.
    EXPECT_EQ((ConvertPixel<uint16_t>(kTexFormatARGB32, Bytes4{{128, 200, 100, 50}}, kTexFormatARGB1555)), 0xe586);
    EXPECT_EQ((ConvertPixel<Bytes4>(kTexFormatARGB32, Bytes4{{1, 2, 3, 4}}, kTexFormatRGBA32)), (Bytes4{{2, 3, 4, 1}}));
    EXPECT_EQ((ConvertPixel<Bytes4>(kTexFormatARGB32, Bytes4{{1, 2, 3, 4}}, kTexFormatBGRA32)), (Bytes4{{4, 3, 2, 1}}));
    EXPECT_EQ((ConvertPixel<Bytes4>(kTexFormatRGBA32, Bytes4{{1, 2, 3, 4}}, kTexFormatABGR32)), (Bytes4{{4, 3, 2, 1}}));

    const float rgbaFloat[4] = {-0.5f, 0.5f, 2.0f, 1.0f};
    // A struct wraps the array because ConvertPixel copies its source by value, which a bare array
    // can't do.
    struct Float4 { float v[4]; };
    Float4 source;
    memcpy(source.v, rgbaFloat, sizeof(rgbaFloat));
    // Clamping turns -0.5 into 0 and 2.0 into 255, while 0.5 gives 127.5 + 0.5 = 128. Alpha moves
    // from last to first.
    EXPECT_EQ((ConvertPixel<Bytes4>(kTexFormatRGBAFloat, source, kTexFormatARGB32)), (Bytes4{{255, 0, 128, 255}}));
    // This crosses from the integer to the float family, and byte 255 must come back as exactly
    // 1.0.
    EXPECT_EQ((ConvertPixel<float>(kTexFormatARGB32, Bytes4{{0, 255, 0, 0}}, kTexFormatRFloat)), 1.0f);
    EXPECT_EQ((ConvertPixel<float>(kTexFormatRHalf, uint16_t(0x3c00), kTexFormatRFloat)), 1.0f);
    // The largest finite half is 65504. 65520 lies midway to the next step and rounds up to
    // infinity, 0x7c00.
    EXPECT_EQ((ConvertPixel<uint16_t>(kTexFormatRFloat, 65520.0f, kTexFormatRHalf)), 0x7c00);
}

TEST(ImageBlitter, FloatToARGB32FillsMissingChannelsForAnyRowLength)
{
    // The widths lie below, on and above multiples of four and eight, so a conversion that works
    // in groups has to get its leftover pixels right too.
    for (int32_t width : {1, 3, 4, 7, 8, 9})
    {
        std::vector<float> source(size_t(width), 0.25f);
        std::vector<Bytes4> destination(static_cast<size_t>(width));
        const ImageReference sourceView(width, 1, width * 4, kTexFormatRFloat, source.data());
        ImageReference destinationView(width, 1, width * 4, kTexFormatARGB32, destination.data());
        BlitImageSimple(destinationView, sourceView, kImageBlitCopy);
        // Red is 0.25 x 255 + 0.5 = 64.25, truncated to 64. Green, blue and alpha are missing from
        // the source and read as 1.0, hence 255.
        for (const Bytes4& pixel : destination)
            EXPECT_EQ(pixel, (Bytes4{{255, 64, 255, 255}})) << width;
    }
}

TEST(ImageBlitter, SharedExponentRoundTripKeepsExactValues)
{
    // Components of 0, 0.5 and 1 can share one exponent without loss, so a bitwise comparison is
    // fair. Alpha is 1 throughout because the packed format has no room for it and unpacking
    // supplies 1.
    const float values[3][4] = {{1.0f, 0.5f, 0.0f, 1.0f}, {0.5f, 0.0f, 1.0f, 1.0f}, {0.0f, 1.0f, 0.5f, 1.0f}};
    uint32_t packed[3];
    float back[3][4];
    const ImageReference sourceView(3, 1, 48, kTexFormatRGBAFloat, const_cast<float*>(&values[0][0]));
    ImageReference packedView(3, 1, 12, kTexFormatRGB9E5, packed);
    ImageReference backView(3, 1, 48, kTexFormatRGBAFloat, back);
    BlitImageSimple(packedView, sourceView, kImageBlitCopy);
    BlitImageSimple(backView, packedView, kImageBlitCopy);
    EXPECT_EQ(memcmp(values, back, sizeof(values)), 0);
}

TEST(ImageBlitter, ScalingSamplesPointOrBilinearly)
{
    // Halving 8 pixels to 4 bilinearly averages pixel pairs.
    uint8_t row[8] = {0, 10, 20, 30, 40, 50, 60, 70};
    uint8_t halved[4] = {};
    const ImageReference source(8, 1, 8, kTexFormatAlpha8, row);
    ImageReference destination(4, 1, 4, kTexFormatAlpha8, halved);
    BlitImageSimple(destination, source, kImageBlitBilinearScale);
    const uint8_t expectedHalves[4] = {5, 25, 45, 65};
    EXPECT_EQ(memcmp(halved, expectedHalves, 4), 0);

    uint8_t pointSampled[4] = {};
    ImageReference pointView(4, 1, 4, kTexFormatAlpha8, pointSampled);
    BlitImageSimple(pointView, source, kImageBlitPointScale);
    // Point sampling takes the source pixel under each destination centre: (i + 0.5) x 2 gives 1,
    // 3, 5 and 7, so the odd pixels are picked.
    const uint8_t expectedPoints[4] = {10, 30, 50, 70};
    EXPECT_EQ(memcmp(pointSampled, expectedPoints, 4), 0);

    // 5-6-5 red between 0 and 31 at weight 16 of 32 gives 15.
    uint16_t pair[3] = {0x0000, 0xf800, 0};
    uint16_t middle[3] = {};
    const ImageReference pairView(2, 1, 4, kTexFormatRGB565, pair);
    ImageReference middleView(3, 1, 6, kTexFormatRGB565, middle);
    BlitImageSimple(middleView, pairView, kImageBlitBilinearScale);
    EXPECT_EQ(middle[1] >> 11, 15);
    // The third sample falls beyond the centre of the last source pixel. It must stay at 31 and
    // not blend with the 0 stored behind the row.
    EXPECT_EQ(middle[2] >> 11, 31);

    // Scaling between two float formats is refused; nothing is written.
    LogRecorder log;
    uint16_t halves[4] = {1, 2, 3, 4};
    float floats[16] = {};
    const ImageReference halfView(1, 1, 8, kTexFormatRGBAHalf, halves);
    // The 2 x 2 target makes this a real scale of the 1 x 1 source, not a plain conversion between
    // the two formats.
    ImageReference floatView(2, 2, 32, kTexFormatRGBAFloat, floats);
    BlitImageSimple(floatView, halfView, kImageBlitBilinearScale);
    EXPECT_EQ(log.WithPrefix("Bilinear floating-point blitter is not supported for different pixel formats").size(), 1u);
    EXPECT_EQ(floats[0], 0.0f);
}

TEST(ImageBlitter, OffsetClearAndFlip)
{
    uint8_t source[4] = {1, 2, 3, 4};
    uint8_t destination[4] = {};
    const ImageReference sourceView(4, 1, 4, kTexFormatAlpha8, source);
    ImageReference destinationView(4, 1, 4, kTexFormatAlpha8, destination);
    BlitImage(destinationView, -2, 0, sourceView, false, kImageBlitBilinearScale, false);
    // An x offset of -2 puts source pixel 2 at destination 0. The last two pixels have no source
    // and stay 0.
    const uint8_t expected[4] = {3, 4, 0, 0};
    EXPECT_EQ(memcmp(destination, expected, 4), 0);

    uint16_t pixels[2] = {0x1234, 0x1234};
    ImageReference pixelsView(2, 1, 4, kTexFormatRGB565, pixels);
    const uint8_t colour[4] = {255, 128, 0, 255};
    // With 2 as second argument the 5-6-5 pixels must stay untouched; with 3 they take the colour,
    // red 31 << 11 plus green 32 << 5, which is 0xfc00.
    pixelsView.ClearImage(colour, 2);
    EXPECT_EQ(pixels[0], 0x1234);
    pixelsView.ClearImage(colour, 3);
    EXPECT_EQ(pixels[1], 0xfc00);

    // An odd number of rows checks that the middle one stays in place while the outer two swap.
    uint8_t rows[3] = {1, 2, 3};
    ImageReference rowsView(1, 3, 1, kTexFormatAlpha8, rows);
    rowsView.FlipImageY();
    EXPECT_EQ(rows[0], 3);
    EXPECT_EQ(rows[1], 2);
    EXPECT_EQ(rows[2], 1);

    LogRecorder log;
    float floats[4] = {};
    ImageReference floatView(1, 1, 16, kTexFormatRGBAFloat, floats);
    floatView.ClearImage(colour, 3);
    EXPECT_EQ(log.WithPrefix("Clearing float images not supported in player").size(), 1u);
}

TEST(Image, ViewsKeepDataOnlyForPlainPixelsAndClipToTheImage)
{
    uint8_t pixels[128] = {};
    // The first and third views differ in nothing but the format number, so the format alone
    // decides there. The second has zero row bytes and the fourth zero width.
    EXPECT_FALSE(ImageReference(4, 4, 8, 9, pixels).IsValidImage());
    EXPECT_FALSE(ImageReference(4, 4, 0, 10, pixels).IsValidImage());
    EXPECT_TRUE(ImageReference(4, 4, 8, 21, pixels).IsValidImage());
    EXPECT_FALSE(ImageReference(0, 4, 8, 4, pixels).IsValidImage());

    const ImageReference image(8, 4, 32, kTexFormatRGBA32, pixels);
    // The negative x moves to 0 without shortening the width, so 4 columns remain, not 1. The
    // height of 10 is cut to 4 - 1 = 3, and the data starts one 32-byte row in.
    const ImageReference clipped = image.ClipImage(-3, 1, 4, 10);
    EXPECT_EQ(clipped.GetWidth(), 4);
    EXPECT_EQ(clipped.GetHeight(), 3);
    EXPECT_EQ(clipped.GetImageData(), pixels + 32);
}

TEST(Image, OwnedBuffersArePaddedAndReusedWhenLargeEnough)
{
    Image image(3, 2, kTexFormatRGB24);
    // Rows are packed without alignment: 3 pixels x 3 bytes = 9. The pixels end at byte 18, and
    // the 16 zeroed bytes behind them are the padding.
    EXPECT_EQ(image.GetRowBytes(), 9);
    ASSERT_TRUE(image.IsValidImage());
    for (int32_t i = 18; i < 34; ++i)
        EXPECT_EQ(image.GetImageData()[i], 0) << i;

    Image square(4, 4, kTexFormatRGBA32);
    uint8_t* buffer = square.GetImageData();
    // 2 x 2 needs 16 bytes and the buffer was made for 64, so the same pointer has to survive.
    square.ReformatImage(2, 2, kTexFormatRGBA32);
    EXPECT_EQ(square.GetImageData(), buffer);
    square.ReformatImage(4, 4, kTexFormatRGBA32);
    square.ReformatImage(2, 2, kTexFormatRGBA32, true);
    EXPECT_EQ(square.GetWidth(), 2);

    Image copy(1, 1, kTexFormatAlpha8);
    // Assigning an image to itself must do no harm. The next assignment then has to change size
    // and format as well as the pixels.
    copy.Assign(copy);
    square.GetImageData()[0] = 42;
    copy.Assign(square);
    EXPECT_EQ(copy.GetWidth(), 2);
    EXPECT_EQ(copy.GetFormat(), kTexFormatRGBA32);
    EXPECT_EQ(copy.GetImageData()[0], 42);
}

TEST(Image, MipMapsHalveEachLevelFromTheOneAbove)
{
    // 5 x 3 x 1 gives levels 2 x 1 and 1 x 1 of one constant value.
    std::vector<uint8_t> chain(15 + 2 + 1 + 16, 0);
    std::fill(chain.begin(), chain.begin() + 15, 80);
    CreateMipMap(chain.data(), 5, 3, 1, kTexFormatAlpha8);
    EXPECT_EQ(chain[15], 80);
    EXPECT_EQ(chain[16], 80);
    EXPECT_EQ(chain[17], 80);

    // 2 x 2 RGBA32 averages its four pixels.
    uint8_t square[16 + 4 + 16] = {0, 0, 0, 0, 100, 100, 100, 100, 200, 200, 200, 200, 100, 100, 100, 100};
    CreateMipMap(square, 2, 2, 1, kTexFormatRGBA32);
    // (0 + 100 + 200 + 100) / 4 = 100, found at byte 16, right behind the 2 x 2 level.
    EXPECT_EQ(square[16], 100);

    // 2 x 2 x 2 volume: the next level averages the two scaled slices.
    uint8_t volume[8 + 1 + 16] = {10, 10, 10, 10, 30, 30, 30, 30};
    CreateMipMap(volume, 2, 2, 2, kTexFormatAlpha8);
    // The slices average to 10 and 30, and their mean is 20.
    EXPECT_EQ(volume[8], 20);

    LogRecorder log;
    CreateMipMap(chain.data(), 0, 4, 1, kTexFormatAlpha8);
    EXPECT_EQ(log.WithPrefix("Invalid width (0) or height (4) used for creating mipmaps.").size(), 1u);
}

TEST(Image, TextureHDRDecodeValuesByEncoding)
{
    struct Case
    {
        int32_t encoding;
        bool sRGBInLinear;
        float values[4];
    };
    // 34.493244 is 5 to the power 2.2 and 4.5947938 is 2 to the power 2.2. Encodings 0, 6 and 12
    // expect the neutral 1, 1, 0, 0.
    const Case cases[] = {
        { 2, true, { 34.493244f, 2.2f, 0, 1 } }, { 5, false, { 5, 1, 0, 1 } }, { 7, false, { 2, 1, 0, 0 } },
        { 1, true, { 4.5947938f, 1, 0, 0 } }, { 4, true, { 2, 1, -1, 0 } }, { 12, false, { 1, 1, 0, 0 } }, { 0, true, { 1, 1, 0, 0 } },
        { 9, true, { 34.493244f, 2.2f, 0, 1 } }, { 6, false, { 1, 1, 0, 0 } },
    };
    for (const Case& c : cases)
    {
        float values[4];
        GetTextureHDRDecodeValues(c.encoding, c.sRGBInLinear, values);
        for (int i = 0; i < 4; ++i)
            EXPECT_FLOAT_EQ(values[i], c.values[i]) << c.encoding << " component " << i;
    }
}
