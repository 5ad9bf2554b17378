#include <gtest/gtest.h>

#include "Platform/iOS/Host/PresentedFrame.h"
#include "Tools/Playthrough/PlaythroughShade.h"
#include "Tools/Playthrough/PlaythroughTarget.h"

namespace
{
// A 16 x 8 frame: its left half black, its right half the colour, top row first.
HostFrameImage HalfFrame(uint8_t red, uint8_t green, uint8_t blue)
{
    HostFrameImage frame;
    frame.width = 16;
    frame.height = 8;
    frame.rgba.assign(16 * 8 * 4, 0);
    for (int32_t y = 0; y < 8; ++y)
    {
        for (int32_t x = 8; x < 16; ++x)
        {
            uint8_t* pixel = &frame.rgba[size_t(y * 16 + x) * 4];
            pixel[0] = red;
            pixel[1] = green;
            pixel[2] = blue;
            pixel[3] = 255;
        }
    }
    return frame;
}
}

// The shade is the mean luma of the square around the point, counting only the pixels inside the
// frame; a point whose square misses the frame, or a frame without its pixels, has none.
TEST(PlaythroughShade, MeanLumaOfTheSquareInsideTheFrame)
{
    const HostFrameImage frame = HalfFrame(255, 255, 255);
    const struct
    {
        float x, y;
        float shade;
    } cases[] = {
        { 12.5f, 4.0f, 255.0f },         // wholly in the white half
        { 3.0f, 4.0f, 0.0f },            // wholly in the black half
        { 8.0f, 4.0f, 255.0f * 4 / 7 },  // columns 5 ... 11: four of seven white
        { 15.0f, 0.0f, 255.0f },         // a corner: only the 4 x 4 pixels inside count
        { 30.0f, 4.0f, -1.0f },          // far off the frame
    };
    for (const auto& test : cases)
        EXPECT_NEAR(PlaythroughShade(frame, PlaythroughTapPoint { test.x, test.y }), test.shade, 1e-3f) << test.x << " " << test.y;

    EXPECT_NEAR(PlaythroughShade(HalfFrame(255, 0, 0), PlaythroughTapPoint { 12.0f, 4.0f }), 0.299f * 255.0f, 1e-3f);
    EXPECT_NEAR(PlaythroughShade(HalfFrame(0, 0, 255), PlaythroughTapPoint { 12.0f, 4.0f }), 0.114f * 255.0f, 1e-3f);
    HostFrameImage cut = frame;
    cut.rgba.resize(cut.rgba.size() - 4);
    EXPECT_EQ(PlaythroughShade(cut, PlaythroughTapPoint { 12.0f, 4.0f }), -1.0f);
}
