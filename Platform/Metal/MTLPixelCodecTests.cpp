#include "Platform/Metal/MTLPixelCodec.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "Platform/Metal/MTLTexture.h"

// RGB10A2 pixels, the deferred paths' normals and light buffer: red in the low ten bits, then
// green and blue, alpha in the top two. Written, read back, and averaged in their stored scale,
// as a pass clears, blends, samples and resolves them.
TEST(MTLPixelCodec, RGB10A2PixelsRoundTripInTenBitsAndAlphaInTwo)
{
    const double rgba[4] = { 0.25, 0.5, 1.0, 2.0 / 3.0 };
    uint8_t stored[4] = {};
    ASSERT_TRUE(MTLEncodePixel(MTLPixelFormatRGB10A2Unorm, rgba, stored));
    uint32_t packed = 0;
    std::memcpy(&packed, stored, 4);
    EXPECT_EQ(packed, 256u | 512u << 10 | 1023u << 20 | 2u << 30);

    double read[4] = {};
    ASSERT_TRUE(MTLDecodePixel(MTLPixelFormatRGB10A2Unorm, stored, read));
    const double expected[4] = { 256.0 / 1023.0, 512.0 / 1023.0, 1.0, 2.0 / 3.0 };
    for (int channel = 0; channel < 4; ++channel)
        EXPECT_DOUBLE_EQ(read[channel], expected[channel]) << channel;

    double channels[4] = {};
    ASSERT_TRUE(MTLDecodePixelChannels(MTLPixelFormatRGB10A2Unorm, stored, channels));
    EXPECT_EQ(channels[0], 256.0);
    EXPECT_EQ(channels[3], 2.0);
    // Half of this pixel and half of a cleared one, as a two-sample resolve stores them.
    const double averaged[4] = { channels[0] / 2, channels[1] / 2, channels[2] / 2, channels[3] / 2 };
    uint8_t resolved[4] = {};
    MTLStorePixelChannels(MTLPixelFormatRGB10A2Unorm, averaged, resolved);
    std::memcpy(&packed, resolved, 4);
    EXPECT_EQ(packed, 128u | 256u << 10 | 512u << 20 | 1u << 30);
}

// Shared-exponent RGB9E5 pixels, the GI's irradiance: three nine-bit mantissas and the exponent
// they share (bias 15), read as floats with alpha 1.
TEST(MTLPixelCodec, RGB9E5PixelsShareTheirLargestChannelsExponent)
{
    // 2 = 256 x 2^(17 - 15 - 9): exponent 17; 0.5 and 0.125 are 64 and 16 of its steps.
    const double rgba[4] = { 2.0, 0.5, 0.125, 0.0 };
    uint8_t stored[4] = {};
    ASSERT_TRUE(MTLEncodePixel(MTLPixelFormatRGB9E5Float, rgba, stored));
    uint32_t packed = 0;
    std::memcpy(&packed, stored, 4);
    EXPECT_EQ(packed, 256u | 64u << 9 | 16u << 18 | 17u << 27);
    double read[4] = {};
    ASSERT_TRUE(MTLDecodePixel(MTLPixelFormatRGB9E5Float, stored, read));
    const double expected[4] = { 2.0, 0.5, 0.125, 1.0 };
    for (int channel = 0; channel < 4; ++channel)
        EXPECT_DOUBLE_EQ(read[channel], expected[channel]) << channel;
}
