/*
 * Feeds small images with hand-worked values to the blitter, the Image class, mip map creation,
 * the HDR decode values and the high-quality resampler, then compares the resulting memory with
 * exact bytes or a tolerance. A typical test wraps arrays or vectors in ImageReference views, runs
 * one operation and inspects the destination directly. Many buffers are longer than the view that
 * describes them, which leaves memory behind the last pixel. Refused operations are checked
 * through LogRecorder by counting messages with a given prefix, mostly together with a destination
 * that must keep its earlier values. Several tests reuse one destination for consecutive steps, so
 * the order of their statements matters.
 */
#include "Runtime/Graphics/Images/Image.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

#include "Runtime/Graphics/Images/ImageBlitter.h"
#include "Runtime/Graphics/Images/ImageResampling.h"
#include "Runtime/Graphics/Images/SharedExponentColor.h"
#include "Runtime/Math/Half.h"
#include "Runtime/Testing/LogRecorder.h"

namespace
{
// Converts one pixel by a same-size blit of 1 x 1 images.
template<class Destination, class Source>
Destination ConvertPixel(TextureFormat sourceFormat, const Source& source, TextureFormat destinationFormat)
{
    // The views cover just the first element; the second leaves one spare pixel behind it. The row
    // size is sizeof(Source) or sizeof(Destination), so the template types must have exactly the
    // pixel size of the formats passed in.
    Source sourcePixel[2] = {source, source};
    Destination destinationPixel[2] = {};
    const ImageReference sourceView(1, 1, sizeof(Source), sourceFormat, sourcePixel);
    ImageReference destinationView(1, 1, sizeof(Destination), destinationFormat, destinationPixel);
    BlitImageSimple(destinationView, sourceView, kImageBlitCopy);
    return destinationPixel[0];
}

// Holds a four-byte pixel in memory order, so expectations name bytes by address and do not depend
// on the byte order of a 32-bit word.
struct Bytes4
{
    uint8_t v[4];
    bool operator==(const Bytes4& other) const { return memcmp(v, other.v, 4) == 0; }
};

// Lets the test library print a mismatching pixel. Without the casts to int, uint8_t values would
// be streamed as characters.
std::ostream& operator<<(std::ostream& stream, const Bytes4& bytes)
{
    return stream << int(bytes.v[0]) << "," << int(bytes.v[1]) << "," << int(bytes.v[2]) << "," << int(bytes.v[3]);
}
}

TEST(ImageBlitter, ConversionKernelsWidenNarrowAndQuantise)
{
    // ARGB32 results are bytes A, R, G, B.
    EXPECT_EQ((ConvertPixel<Bytes4>(kTexFormatRGB565, uint16_t(0xffff), kTexFormatARGB32)), (Bytes4{{255, 255, 255, 255}}));
    // Narrow fields widen by repeating their top bits: 0x8410 holds red 16, green 32, blue 16,
    // giving 16 << 3 | 16 >> 2 = 132 and 32 << 2 | 32 >> 4 = 130. Alpha is absent and becomes 255.
    EXPECT_EQ((ConvertPixel<Bytes4>(kTexFormatRGB565, uint16_t(0x8410), kTexFormatARGB32)), (Bytes4{{255, 132, 130, 132}}));
    // A nibble n widens to n * 17, so alpha 8 becomes 136 and red 15 becomes 255.
    EXPECT_EQ((ConvertPixel<Bytes4>(kTexFormatARGB4444, uint16_t(0x8f00), kTexFormatARGB32)), (Bytes4{{136, 255, 0, 0}}));
    // Channels that R8 lacks are filled with 255, while the Alpha8 source below yields black
    // colour channels.
    EXPECT_EQ((ConvertPixel<Bytes4>(kTexFormatR8, uint8_t(77), kTexFormatARGB32)), (Bytes4{{255, 77, 255, 255}}));
    EXPECT_EQ((ConvertPixel<Bytes4>(kTexFormatAlpha8, uint8_t(77), kTexFormatARGB32)), (Bytes4{{77, 0, 0, 0}}));
    // Narrowing drops low bits: 128 >> 7 = 1, 200 >> 3 = 25, 100 >> 3 = 12 and 50 >> 3 = 6 pack to
    // 0x8000 | 0x6400 | 0x0180 | 0x0006 = 0xe586.
    EXPECT_EQ((ConvertPixel<uint16_t>(kTexFormatARGB32, Bytes4{{128, 200, 100, 50}}, kTexFormatARGB1555)), 0xe586);
    // Four different byte values make any swapped pair of channels visible in the reordering
    // cases.
    EXPECT_EQ((ConvertPixel<Bytes4>(kTexFormatARGB32, Bytes4{{1, 2, 3, 4}}, kTexFormatRGBA32)), (Bytes4{{2, 3, 4, 1}}));
    EXPECT_EQ((ConvertPixel<Bytes4>(kTexFormatARGB32, Bytes4{{1, 2, 3, 4}}, kTexFormatBGRA32)), (Bytes4{{4, 3, 2, 1}}));
    EXPECT_EQ((ConvertPixel<Bytes4>(kTexFormatRGBA32, Bytes4{{1, 2, 3, 4}}, kTexFormatABGR32)), (Bytes4{{4, 3, 2, 1}}));

    const float rgbaFloat[4] = {-0.5f, 0.5f, 2.0f, 1.0f};
    // A raw array could not initialise the two-element array in ConvertPixel; wrapping it in a
    // struct makes it copyable.
    struct Float4 { float v[4]; };
    Float4 source;
    memcpy(source.v, rgbaFloat, sizeof(rgbaFloat));
    // Out-of-range floats clamp, so -0.5 gives 0 and 2.0 gives 255; 0.5 * 255 = 127.5 rounds up to
    // 128. Alpha comes first in the result.
    EXPECT_EQ((ConvertPixel<Bytes4>(kTexFormatRGBAFloat, source, kTexFormatARGB32)), (Bytes4{{255, 0, 128, 255}}));
    EXPECT_EQ((ConvertPixel<float>(kTexFormatARGB32, Bytes4{{0, 255, 0, 0}}, kTexFormatRFloat)), 1.0f);
    EXPECT_EQ((ConvertPixel<float>(kTexFormatRHalf, uint16_t(0x3c00), kTexFormatRFloat)), 1.0f);
    // 65520 lies midway between 65504, the largest finite half, and 65536, so rounding carries it
    // to infinity, 0x7c00.
    EXPECT_EQ((ConvertPixel<uint16_t>(kTexFormatRFloat, 65520.0f, kTexFormatRHalf)), 0x7c00);
}

TEST(ImageBlitter, FloatToARGB32FillsMissingChannelsForAnyRowLength)
{
    // The widths lie below, at and above 4 and 8, so a kernel that converts pixels in groups has
    // to handle rows with and without a remainder.
    for (int32_t width : {1, 3, 4, 7, 8, 9})
    {
        // 0.25 * 255 = 63.75 rounds to the expected 64.
        std::vector<float> source(size_t(width), 0.25f);
        std::vector<Bytes4> destination(static_cast<size_t>(width));
        const ImageReference sourceView(width, 1, width * 4, kTexFormatRFloat, source.data());
        ImageReference destinationView(width, 1, width * 4, kTexFormatARGB32, destination.data());
        BlitImageSimple(destinationView, sourceView, kImageBlitCopy);
        for (const Bytes4& pixel : destination)
            EXPECT_EQ(pixel, (Bytes4{{255, 64, 255, 255}})) << width;
    }
}

TEST(ImageBlitter, SharedExponentRoundTripKeepsExactValues)
{
    // With a largest channel of 1.0 the shared exponent gives steps of 1/256, so 1.0 and 0.5 are
    // stored exactly as 256 and 128. The channel order changes from pixel to pixel to expose
    // swaps, and alpha has to be 1 because the packed format cannot carry another value.
    const float values[3][4] = {{1.0f, 0.5f, 0.0f, 1.0f}, {0.5f, 0.0f, 1.0f, 1.0f}, {0.0f, 1.0f, 0.5f, 1.0f}};
    uint32_t packed[3];
    float back[3][4];
    const ImageReference sourceView(3, 1, 48, kTexFormatRGBAFloat, const_cast<float*>(&values[0][0]));
    ImageReference packedView(3, 1, 12, kTexFormatRGB9E5, packed);
    ImageReference backView(3, 1, 48, kTexFormatRGBAFloat, back);
    BlitImageSimple(packedView, sourceView, kImageBlitCopy);
    BlitImageSimple(backView, packedView, kImageBlitCopy);
    // Compares bit patterns, so even a rounding difference in the last place fails.
    EXPECT_EQ(memcmp(values, back, sizeof(values)), 0);
}

TEST(ImageBlitter, ScalingSamplesPointOrBilinearly)
{
    // Halving 8 pixels to 4 bilinearly averages pixel pairs.
    uint8_t row[8] = {0, 10, 20, 30, 40, 50, 60, 70};
    // The step is 8 / 4 = 2 and the first sample sits at 2 / 2 - 0.5 = 0.5, so the samples fall
    // halfway between pixels 0 and 1, 2 and 3, and so on: (0 + 10) / 2 = 5.
    uint8_t halved[4] = {};
    const ImageReference source(8, 1, 8, kTexFormatAlpha8, row);
    ImageReference destination(4, 1, 4, kTexFormatAlpha8, halved);
    BlitImageSimple(destination, source, kImageBlitBilinearScale);
    const uint8_t expectedHalves[4] = {5, 25, 45, 65};
    EXPECT_EQ(memcmp(halved, expectedHalves, 4), 0);

    uint8_t pointSampled[4] = {};
    ImageReference pointView(4, 1, 4, kTexFormatAlpha8, pointSampled);
    BlitImageSimple(pointView, source, kImageBlitPointScale);
    // Point sampling starts at half a step, here pixel 1, and advances by 2, which picks pixels 1,
    // 3, 5 and 7.
    const uint8_t expectedPoints[4] = {10, 30, 50, 70};
    EXPECT_EQ(memcmp(pointSampled, expectedPoints, 4), 0);

    // 5-6-5 red between 0 and 31 at weight 16 of 32 gives 15.
    uint16_t pair[3] = {0x0000, 0xf800, 0};
    // Growing aligns the end pixels: the step is (2 - 1) / (3 - 1) = 0.5, so the samples fall at
    // 0, 0.5 and 1. The last one hits source pixel 1 exactly and its right neighbour, the spare
    // third element, has weight zero. The middle one is 31 * 16 / 32 = 15.5, cut to 15.
    uint16_t middle[3] = {};
    const ImageReference pairView(2, 1, 4, kTexFormatRGB565, pair);
    ImageReference middleView(3, 1, 6, kTexFormatRGB565, middle);
    BlitImageSimple(middleView, pairView, kImageBlitBilinearScale);
    EXPECT_EQ(middle[1] >> 11, 15);
    EXPECT_EQ(middle[2] >> 11, 31);

    // Scaling between two float formats is refused; nothing is written.
    LogRecorder log;
    // Both the size and the format differ here, so the blit would have to convert and scale at
    // once.
    uint16_t halves[4] = {1, 2, 3, 4};
    float floats[16] = {};
    const ImageReference halfView(1, 1, 8, kTexFormatRGBAHalf, halves);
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
    // Destination column 0 takes source column 2, so the values 3 and 4 arrive and the last two
    // bytes keep their zeros. The part that overlaps is copied at its own size although a scaling
    // mode is passed.
    BlitImage(destinationView, -2, 0, sourceView, false, kImageBlitBilinearScale, false);
    const uint8_t expected[4] = {3, 4, 0, 0};
    EXPECT_EQ(memcmp(destination, expected, 4), 0);
    // Offsets near the integer limits place the source outside: nothing is written.
    BlitImage(destinationView, INT32_MAX - 1, 0, sourceView);
    BlitImage(destinationView, 0, INT32_MIN + 1, sourceView);
    // The buffer still holds the outcome of the first offset copy, so a write from either extreme
    // call would show up. Adding the width 4 to INT32_MAX - 1 would not fit in 32 bits.
    EXPECT_EQ(memcmp(destination, expected, 4), 0);

    uint16_t pixels[2] = {0x1234, 0x1234};
    ImageReference pixelsView(2, 1, 4, kTexFormatRGB565, pixels);
    const uint8_t colour[4] = {255, 128, 0, 255};
    // With 2 as the second argument the 5-6-5 pixels stay as they were; with 3 they are
    // overwritten. The colour packs as 255 >> 3 = 31 and 128 >> 2 = 32, giving 0xf800 | 0x0400 =
    // 0xfc00.
    pixelsView.ClearImage(colour, 2);
    EXPECT_EQ(pixels[0], 0x1234);
    pixelsView.ClearImage(colour, 3);
    EXPECT_EQ(pixels[1], 0xfc00);

    uint8_t rows[3] = {1, 2, 3};
    ImageReference rowsView(1, 3, 1, kTexFormatAlpha8, rows);
    // With an odd number of rows the outer two swap and the middle one stays in place.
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
    // The format is passed as a number in these views. The formats 9 and 10 give an invalid image
    // even though the pointer is set, 21 gives a valid one, and a width of zero is enough to make
    // a view invalid.
    uint8_t pixels[128] = {};
    EXPECT_FALSE(ImageReference(4, 4, 8, 9, pixels).IsValidImage());
    EXPECT_FALSE(ImageReference(4, 4, 0, 10, pixels).IsValidImage());
    EXPECT_TRUE(ImageReference(4, 4, 8, 21, pixels).IsValidImage());
    EXPECT_FALSE(ImageReference(0, 4, 8, 4, pixels).IsValidImage());

    const ImageReference image(8, 4, 32, kTexFormatRGBA32, pixels);
    // A negative x moves to 0 without shortening the width, so 4 columns remain rather than 1. The
    // height is cut to the 4 - 1 = 3 rows below y = 1, and the data pointer advances by one row of
    // 32 bytes.
    const ImageReference clipped = image.ClipImage(-3, 1, 4, 10);
    EXPECT_EQ(clipped.GetWidth(), 4);
    EXPECT_EQ(clipped.GetHeight(), 3);
    EXPECT_EQ(clipped.GetImageData(), pixels + 32);
    // Sizes near the integer limit clip to the image rather than wrapping.
    const ImageReference rest = image.ClipImage(2, 0, INT32_MAX, INT32_MAX);
    // Starting at column 2 leaves 8 - 2 = 6 columns. A plain 32-bit sum of 2 and INT32_MAX would
    // turn negative.
    EXPECT_EQ(rest.GetWidth(), 6);
    EXPECT_EQ(rest.GetHeight(), 4);
}

TEST(Image, OwnedBuffersArePaddedAndReusedWhenLargeEnough)
{
    // Rows are tightly packed at 3 * 3 = 9 bytes, so the pixels end at byte 18. The 16 bytes after
    // them belong to the buffer and must be zero.
    Image image(3, 2, kTexFormatRGB24);
    EXPECT_EQ(image.GetRowBytes(), 9);
    ASSERT_TRUE(image.IsValidImage());
    for (int32_t i = 18; i < 34; ++i)
        EXPECT_EQ(image.GetImageData()[i], 0) << i;

    Image square(4, 4, kTexFormatRGBA32);
    // Reformatting to a smaller image has to keep the same allocation, which the pointer
    // comparison below proves.
    uint8_t* buffer = square.GetImageData();
    square.ReformatImage(2, 2, kTexFormatRGBA32);
    EXPECT_EQ(square.GetImageData(), buffer);
    square.ReformatImage(4, 4, kTexFormatRGBA32);
    // With the last argument set only the new width is checked; the old pointer is not compared
    // again after this call.
    square.ReformatImage(2, 2, kTexFormatRGBA32, true);
    EXPECT_EQ(square.GetWidth(), 2);

    Image copy(1, 1, kTexFormatAlpha8);
    // Assigning an image to itself must leave it usable, since the same object takes another image
    // right afterwards.
    copy.Assign(copy);
    // A marker byte shows that Assign brings over the pixels too, and not just the size and
    // format, into an image that began as a single Alpha8 pixel.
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
    // Level 0 takes 5 * 3 = 15 bytes, so the 2 x 1 level lies at 15 and 16 and the last level at
    // 17. Those bytes start at zero, so a level that was not written cannot pass.
    std::fill(chain.begin(), chain.begin() + 15, 80);
    CreateMipMap(chain.data(), 5, 3, 1, kTexFormatAlpha8);
    EXPECT_EQ(chain[15], 80);
    EXPECT_EQ(chain[16], 80);
    EXPECT_EQ(chain[17], 80);

    // 2 x 2 RGBA32 averages its four pixels.
    uint8_t square[16 + 4 + 16] = {0, 0, 0, 0, 100, 100, 100, 100, 200, 200, 200, 200, 100, 100, 100, 100};
    // In each channel (0 + 100 + 200 + 100) / 4 = 100. The result starts right behind the 16 bytes
    // of level 0.
    CreateMipMap(square, 2, 2, 1, kTexFormatRGBA32);
    EXPECT_EQ(square[16], 100);

    // 2 x 2 x 2 volume: the next level averages the two scaled slices.
    uint8_t volume[8 + 1 + 16] = {10, 10, 10, 10, 30, 30, 30, 30};
    CreateMipMap(volume, 2, 2, 2, kTexFormatAlpha8);
    // The slices are constant, so halving them leaves 10 and 30, whose mean is 20.
    EXPECT_EQ(volume[8], 20);

    LogRecorder log;
    // One zero dimension is enough for a refusal, and the message reports both values.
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
    // The first two values are a multiplier and an exponent. With the flag set, encodings 2 and 9
    // give 5^2.2 = 34.493244 with exponent 2.2, and encoding 1 gives 2^2.2 = 4.5947938; encoding 4
    // gives 2 and -1 in spite of the flag. Encodings 0, 6 and 12 give the neutral 1, 1.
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

TEST(ImageBlitter, SmallScalingCases)
{
    struct Case
    {
        std::vector<uint8_t> source;
        int32_t width;
        int32_t mode;
        std::vector<uint8_t> expected;
    };
    // Bilinear results are cut, not rounded: the mean of 10 and 13 is 11.5 and gives 11, and the
    // midpoint of 10 and 21 is 15.5 and gives 15. The point case takes pixels 1 and 3.
    const Case cases[] = {
        {{10, 13}, 1, kImageBlitBilinearScale, {11}},
        {{10, 21}, 3, kImageBlitBilinearScale, {10, 15, 21}},
        {{1, 2, 3, 4}, 2, kImageBlitPointScale, {2, 4}},
    };
    for (const Case& c : cases)
    {
        std::vector<uint8_t> source = c.source;
        // When growing, the last sample sits on the last pixel, and this extra byte keeps its
        // right neighbour inside the vector.
        source.push_back(0);
        // The 0xee filling makes an unwritten pixel differ from the expected values. The
        // additional byte is dropped before the comparison.
        std::vector<uint8_t> destination(size_t(c.width) + 1, 0xee);
        const ImageReference sourceView(int32_t(c.source.size()), 1, int32_t(c.source.size()), kTexFormatAlpha8, source.data());
        ImageReference destinationView(c.width, 1, c.width, kTexFormatAlpha8, destination.data());
        BlitImageSimple(destinationView, sourceView, c.mode);
        destination.pop_back();
        EXPECT_EQ(destination, c.expected) << c.source.size() << " -> " << c.width;
    }
}

TEST(ImageBlitter, FourByteBilinearMatchesPerChannelWeights)
{
    // Source 5 x 3 of every byte pattern scaled to 7 x 4 and 2 x 2: the packed kernel must equal
    // the per-channel formula, with no carries between neighbouring bytes.
    uint8_t source[5 * 3 * 4 + 16] = {};
    // The products wrap modulo 256, so the bytes begin 0, 96, 194, 34 and neighbouring channels
    // differ widely. A carry from one packed channel into the next would therefore change a
    // result.
    for (int32_t i = 0; i < 5 * 3 * 4; ++i)
        source[i] = uint8_t(i * 97 + 255 * (i & 1));
    const ImageReference sourceView(5, 3, 20, kTexFormatRGBA32, source);
    struct Size { int32_t width, height; };
    for (const Size size : {Size{7, 4}, Size{2, 2}})
    {
        std::vector<uint8_t> destination(size_t(size.width * size.height * 4), 0);
        ImageReference destinationView(size.width, size.height, size.width * 4, kTexFormatRGBA32, destination.data());
        BlitImageSimple(destinationView, sourceView, kImageBlitBilinearScale);
        // Computes sample positions in 16.16 fixed point, where 65536 is one source pixel.
        // Shrinking 5 to 2 gives a step of 2.5 and a start of 2.5 / 2 - 0.5 = 0.75, which centres
        // the samples.
        const auto stepping = [](int32_t from, int32_t to, uint32_t& start, uint32_t& step) {
            if (to < from)
            {
                step = uint32_t(from) * 65536u / uint32_t(to);
                start = step / 2 - 32768u;
            }
            else
            {
                // Growing maps the first pixel to the first and the last to the last: 5 to 7 gives
                // 4 * 65536 / 6 = 43690. The division rounds down, so the final position is
                // 262140, just under pixel 4. The guard on `to` avoids dividing by zero for a
                // single pixel.
                step = (uint32_t(from) * 65536u - 65536u) / uint32_t(to > 1 ? to - 1 : 1);
                start = 0;
            }
        };
        uint32_t xStart, xStep, yStart, yStep;
        stepping(5, size.width, xStart, xStep);
        stepping(3, size.height, yStart, yStep);
        for (int32_t row = 0; row < size.height; ++row)
            for (int32_t column = 0; column < size.width; ++column)
                for (int32_t c = 0; c < 4; ++c)
                {
                    const uint32_t y = yStart + uint32_t(row) * yStep;
                    const uint32_t x = xStart + uint32_t(column) * xStep;
                    const int32_t upper = int32_t(y >> 16);
                    const int32_t lower = std::min(upper + 1, 2);
                    // The weights keep the top 8 bits of the fraction and run from 0 to 255, so a
                    // weight and its complement add up to 256. For these sizes the largest `left`
                    // is 3, which keeps left + 1 inside the five columns.
                    const uint32_t wx = (x & 0xffff) >> 8, wy = (y & 0xffff) >> 8;
                    const auto at = [&](int32_t r, int32_t px) { return uint32_t(source[r * 20 + px * 4 + c]); };
                    const int32_t left = int32_t(x >> 16);
                    // The order and the cuts are part of the expected result: each row is blended
                    // horizontally and shifted down first, then the two rows are blended. One
                    // combined shift at the end could give values one higher.
                    const uint32_t top = (at(upper, left) * (256 - wx) + at(upper, left + 1) * wx) >> 8;
                    const uint32_t bottom = (at(lower, left) * (256 - wx) + at(lower, left + 1) * wx) >> 8;
                    const uint32_t expected = (top * (256 - wy) + bottom * wy) >> 8;
                    ASSERT_EQ(destination[size_t((row * size.width + column) * 4 + c)], expected) << size.width << " " << row << "," << column << " channel " << c;
                }
    }
}

TEST(ImageBlitter, PairsWithoutDirectKernelGoThroughTheHub)
{
    const uint16_t rgba4444[4] = {0x1234, 0xf0a5, 0x0f5a, 0};
    uint16_t direct[4] = {};
    uint8_t argb[16] = {};
    uint16_t throughHub[4] = {};
    // The view takes a writable pointer, hence the cast; the array serves only as a source.
    const ImageReference source(3, 1, 6, kTexFormatRGBA4444, const_cast<uint16_t*>(rgba4444));
    ImageReference directView(3, 1, 6, kTexFormatRGB565, direct);
    ImageReference hubView(3, 1, 12, kTexFormatARGB32, argb);
    ImageReference hubOutView(3, 1, 6, kTexFormatRGB565, throughHub);
    BlitImageSimple(directView, source, kImageBlitCopy);
    BlitImageSimple(hubView, source, kImageBlitCopy);
    BlitImageSimple(hubOutView, hubView, kImageBlitCopy);
    // The comparison covers all four elements, so a write past the third pixel in one output would
    // show against the zero in the other.
    EXPECT_EQ(memcmp(direct, throughHub, sizeof(direct)), 0);
}

TEST(ImageBlitter, ScalingSizesOf32768OrMoreAreRefused)
{
    // In the 16.16 arithmetic above, 65538 * 65536 modulo 2^32 equals 2 * 65536, so that width
    // would look like a width of 2. 32768 is the smallest refused size.
    for (const int32_t width : {32768, 65536 + 2})
    {
        std::vector<uint8_t> wide(size_t(width) + 16, 7);
        uint8_t small[2 + 16] = {1, 2};
        const ImageReference wideView(width, 1, width, kTexFormatAlpha8, wide.data());
        ImageReference smallView(2, 1, 2, kTexFormatAlpha8, small);
        LogRecorder log;
        BlitImageSimple(smallView, wideView, kImageBlitBilinearScale);
        BlitImageSimple(smallView, wideView, kImageBlitPointScale);
        // The bilinear and the point call each log one message, and the two marker pixels stay as
        // they were.
        EXPECT_EQ(log.WithPrefix("Scaling images of").size(), 2u) << width;
        EXPECT_EQ(small[0], 1);
        EXPECT_EQ(small[1], 2);
        // Copies are not limited.
        BlitImageSimple(smallView, wideView, kImageBlitCopy);
        // A copy between different sizes takes just the overlapping part, here two pixels.
        EXPECT_EQ(small[1], 7);
    }
}

TEST(ImageBlitter, FormatWithoutChannelsOnlyCopiesAndPointScales)
{
    const uint16_t source[4 + 8] = {0x1111, 0x2222, 0x3333, 0x4444};
    uint16_t destination[2 + 8] = {};
    const ImageReference sourceView(4, 1, 8, kTexFormatVideoYUV, const_cast<uint16_t*>(source));
    ImageReference destinationView(2, 1, 4, kTexFormatVideoYUV, destination);
    BlitImageSimple(destinationView, sourceView, kImageBlitPointScale);
    // Point scaling moves whole 16-bit pixels 1 and 3, while the copy below takes pixels 0 and 1.
    // Neither has to know what the bits mean.
    EXPECT_EQ(destination[0], 0x2222);
    EXPECT_EQ(destination[1], 0x4444);
    BlitImageSimple(destinationView, sourceView, kImageBlitCopy);
    EXPECT_EQ(destination[1], 0x2222);

    LogRecorder log;
    // Cleared so that the checks below notice a write. Blending and converting both need separate
    // channels, so both calls are refused with the same message.
    destination[0] = destination[1] = 0;
    BlitImageSimple(destinationView, sourceView, kImageBlitBilinearScale);
    uint16_t rgb565[2] = {};
    ImageReference otherFormat(2, 1, 4, kTexFormatRGB565, rgb565);
    BlitImageSimple(otherFormat, sourceView, kImageBlitCopy);
    EXPECT_EQ(log.WithPrefix("Remapping between formats").size(), 2u);
    EXPECT_EQ(destination[0], 0);
    EXPECT_EQ(rgb565[0], 0);
}

TEST(Image, VolumeMipsAverageSlicesChannelByChannel)
{
    // 4 x 4 x 3: level 1 is 2 x 2 x 1 from slices 0 and 1 (slice 2 unused), then 1 x 1 x 1.
    std::vector<uint8_t> volume(48 + 4 + 1 + 16, 0);
    std::fill(volume.begin(), volume.begin() + 16, 20);
    std::fill(volume.begin() + 16, volume.begin() + 32, 40);
    std::fill(volume.begin() + 32, volume.begin() + 48, 200);
    CreateMipMap(volume.data(), 4, 4, 3, kTexFormatAlpha8);
    // Bytes 48 to 51 hold the 2 x 2 level and byte 52 the last one. All are (20 + 40) / 2 = 30;
    // any share of the 200 in slice 2 would raise them.
    EXPECT_EQ(std::vector<uint8_t>(volume.begin() + 48, volume.begin() + 53), std::vector<uint8_t>(5, 30));

    // Packed formats average each field on its own; a byte average would mix their bits.
    struct Case
    {
        TextureFormat format;
        uint16_t first, second, expected;
    };
    // Each field is averaged and cut: nibbles 15 and 0 give 7, so 0x0f0f and 0x1010 give 0x0707,
    // where a byte average would give 0x0f0f. In 5-6-5, 31 and 0 give 15 while 63 and 0 give 31,
    // packing to 0x7bef. Two single bits, 1 and 0, give 0.
    const Case cases[] = {
        {kTexFormatRGBA4444, 0x0f0f, 0x1010, 0x0707},
        {kTexFormatARGB4444, 0x1f00, 0x0000, 0x0700},
        {kTexFormatRGB565, 0xf81f, 0x07e0, 0x7bef},
        {kTexFormatARGB1555, 0x8000, 0x0400, 0x0000},
    };
    for (const Case& c : cases)
    {
        // A volume of 1 x 1 x 2 holds two pixels, so its one further level lands at index 2.
        uint16_t pixels[3 + 8] = {c.first, c.second};
        CreateMipMap(reinterpret_cast<uint8_t*>(pixels), 1, 1, 2, c.format);
        EXPECT_EQ(pixels[2], c.expected) << c.format;
    }

    // The means are taken of the unpacked colours: red (1 + 0) / 2, green (0 + 1) / 2 and blue
    // (0.5 + 0.5) / 2 all come to 0.5.
    uint32_t shared[3 + 4] = {PackRGB9E5(1.0f, 0.0f, 0.5f), PackRGB9E5(0.0f, 1.0f, 0.5f)};
    CreateMipMap(reinterpret_cast<uint8_t*>(shared), 1, 1, 2, kTexFormatRGB9E5);
    const ColorRGBAf mean = UnpackRGB9E5(shared[2]);
    EXPECT_FLOAT_EQ(mean.r, 0.5f);
    EXPECT_FLOAT_EQ(mean.g, 0.5f);
    EXPECT_FLOAT_EQ(mean.b, 0.5f);
}

TEST(Image, HighQualityResamplingWorkingFormats)
{
    // A constant image stays constant whatever the filters; format 13 works through RGBA32.
    Image source(8, 8, kTexFormatRGBA4444);
    // The four nibbles 9, 10, 5 and 15 all differ, so a channel swapped on the way to the working
    // format and back would show.
    for (int32_t i = 0; i < 64; ++i)
        reinterpret_cast<uint16_t*>(source.GetImageData())[i] = 0x9a5f;
    Image destination(4, 4, kTexFormatRGBA4444);
    BlitImage(destination, 0, 0, source, false, kImageBlitHighQuality, false);
    for (int32_t i = 0; i < 16; ++i)
        EXPECT_EQ(reinterpret_cast<uint16_t*>(destination.GetImageData())[i], 0x9a5f) << i;

    // No working format for half formats: nothing is written.
    Image halfSource(4, 4, kTexFormatRHalf);
    Image halfDestination(2, 2, kTexFormatRHalf);
    // The source bytes are nonzero and the destination is zero, so even a partial write would be
    // noticed.
    memset(halfSource.GetImageData(), 0x3c, 32);
    memset(halfDestination.GetImageData(), 0, 8);
    BlitImage(halfDestination, 0, 0, halfSource, false, kImageBlitHighQuality, false);
    EXPECT_EQ(halfDestination.GetImageData()[0], 0);

    // Flip turns the resampled result upside down: top rows dark, bottom rows bright.
    Image gradient(4, 8, kTexFormatAlpha8);
    for (int32_t y = 0; y < 8; ++y)
        memset(gradient.GetRowPtr(y), y < 4 ? 0 : 255, 4);
    Image upright(2, 4, kTexFormatAlpha8);
    Image flipped(2, 4, kTexFormatAlpha8);
    BlitImage(upright, 0, 0, gradient, false, kImageBlitHighQuality, false);
    BlitImage(flipped, 0, 0, gradient, false, kImageBlitHighQuality, true);
    // The filter reaches past the two source rows under a result row, so the end rows are bounded
    // rather than required to be exactly 0 and 255.
    EXPECT_LT(upright.GetRowPtr(0)[0], 20);
    EXPECT_GT(upright.GetRowPtr(3)[0], 235);
    // Both runs use the same filter, so row y of the flipped image must equal row 3 - y of the
    // upright one exactly.
    for (int32_t y = 0; y < 4; ++y)
        EXPECT_EQ(flipped.GetRowPtr(y)[1], upright.GetRowPtr(3 - y)[1]) << y;

    // sRGB filters in linear light, so a black/white edge lands brighter than in linear mode.
    const uint8_t edgeValues[4] = {0, 0, 255, 255};
    Image rgbEdge(4, 1, kTexFormatRGB24);
    for (int32_t x = 0; x < 4; ++x)
        memset(rgbEdge.GetImageData() + x * 3, edgeValues[x], 3);
    Image linearHalf(2, 1, kTexFormatRGB24);
    Image sRGBHalf(2, 1, kTexFormatRGB24);
    Image wide(3, 1, kTexFormatRGB24);
    BlitImage(linearHalf, 0, 0, rgbEdge, false, kImageBlitHighQuality, false);
    BlitImage(sRGBHalf, 0, 0, rgbEdge, true, kImageBlitHighQuality, false);
    EXPECT_GT(sRGBHalf.GetImageData()[0], linearHalf.GetImageData()[0]);
    BlitImage(wide, 0, 0, rgbEdge, false, kImageBlitHighQuality, false);
    // Byte 3 is the red of the middle pixel. Its centre falls on the black and white edge, so it
    // has to mix both sides.
    EXPECT_GT(wide.GetImageData()[3], 0);
    EXPECT_LT(wide.GetImageData()[3], 255);
}

TEST(Image, FloatShrinkingUsesThePositiveMitchellPass)
{
    // A step of HDR values shrunk 16 -> 6: plain Mitchell rings below zero next to the step, the
    // positive filter never does.
    Image step(16, 4, kTexFormatRGBAFloat);
    float* values = reinterpret_cast<float*>(step.GetImageData());
    // Columns 0 to 9 are zero and 10 to 15 hold 40, the same in all rows and channels, so negative
    // lobes can only come from filtering along x.
    for (int32_t i = 0; i < 16 * 4; ++i)
        for (int32_t c = 0; c < 4; ++c)
            values[i * 4 + c] = (i % 16) < 10 ? 0.0f : 40.0f;
    Image resampled(6, 3, kTexFormatRGBAFloat);
    BlitImage(resampled, 0, 0, step, false, kImageBlitHighQuality, false);
    const float* out = reinterpret_cast<const float*>(resampled.GetImageData());
    for (int32_t i = 0; i < 6 * 3 * 4; ++i)
        EXPECT_GE(out[i], 0.0f) << i;
    Image plain(6, 3, kTexFormatRGBAFloat);
    // The vertical B-spline has no negative weights, so a negative result must come from the
    // horizontal Mitchell filter.
    ASSERT_TRUE(ResampleWithLibrary(step, plain, ResampleFilter::kMitchell, ResampleFilter::kCubicBSpline, false));
    // Starting from zero means the check below passes only if some output is really negative.
    float lowest = 0.0f;
    for (int32_t i = 0; i < 6 * 3 * 4; ++i)
        lowest = std::min(lowest, reinterpret_cast<const float*>(plain.GetImageData())[i]);
    EXPECT_LT(lowest, 0.0f);

    // The own pass, given the library's filters, gives the library's results, in both colour
    // spaces, shrinking and growing.
    Image noise(13, 7, kTexFormatRGBFloat);
    float* noiseValues = reinterpret_cast<float*>(noise.GetImageData());
    // The values range from 0 to 2, so the comparison includes samples above 1.
    for (int32_t i = 0; i < 13 * 7 * 3; ++i)
        noiseValues[i] = float((i * 37) % 101) / 50.0f;
    struct Size { int32_t width, height; };
    // From 13 x 7 these sizes shrink both axes, grow both, and shrink the width while growing the
    // height.
    for (const Size size : {Size{5, 3}, Size{20, 9}, Size{4, 11}})
        for (const bool sRGB : {false, true})
        {
            // Both routes get the same filters, picked per axis by whether it shrinks. Plain
            // Mitchell stands in for the positive variant, which the library does not offer.
            const ResampleFilter horizontal = size.width < 13 ? ResampleFilter::kMitchell : ResampleFilter::kCubicBSpline;
            const ResampleFilter vertical = size.height < 7 ? ResampleFilter::kMitchell : ResampleFilter::kCubicBSpline;
            Image library(size.width, size.height, kTexFormatRGBFloat);
            Image own(size.width, size.height, kTexFormatRGBFloat);
            ASSERT_TRUE(ResampleWithLibrary(noise, library, horizontal, vertical, sRGB));
            ASSERT_TRUE(ResampleFloatSeparable(noise, own, horizontal, vertical, sRGB));
            for (int32_t i = 0; i < size.width * size.height * 3; ++i)
                ASSERT_NEAR(reinterpret_cast<float*>(own.GetImageData())[i], reinterpret_cast<float*>(library.GetImageData())[i], 1e-4f)
                    << size.width << "x" << size.height << " sRGB " << sRGB << " at " << i;
        }
}

TEST(Image, TextureHDRDecodeValuesWithIntensity)
{
    struct Case
    {
        int32_t encoding;
        bool sRGBInLinear;
        int32_t colorSpace;
        float intensity;
        float values[4];
    };
    // Encoding 0 with colour space 1 turns an intensity of 0.5 from sRGB to linear, 0.214041,
    // whereas encoding 7 there uses it as it is: 2 * 0.25 = 0.5. Encoding 2 multiplies 5 by 2 to
    // get 10. Encodings 4 and 12 ignore the intensity of 3.
    const Case cases[] = {
        {0, false, 1, 0.5f, {0.214041f, 1, 0, 0}},
        {2, false, 0, 2.0f, {10, 1, 0, 1}},
        {2, true, 0, 1.0f, {34.493244f, 2.2f, 0, 1}},
        {7, false, 1, 0.25f, {0.5f, 1, 0, 0}},
        {4, false, 0, 3.0f, {2, 1, -1, 0}},
        {12, true, 1, 3.0f, {1, 1, 0, 0}},
    };
    for (const Case& c : cases)
    {
        float values[4];
        GetTextureHDRDecodeValuesWithIntensity(c.encoding, c.sRGBInLinear, c.colorSpace, c.intensity, values);
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(values[i], c.values[i], 1e-5f) << c.encoding << " component " << i;
    }
}
