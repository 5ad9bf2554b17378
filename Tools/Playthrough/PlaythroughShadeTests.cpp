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

// The darkest pixel on the line between two points: a dark row it crosses is found wherever the
// line crosses it, a line beside it finds only the light pixels, and the parts of the line off the
// frame do not count.
TEST(PlaythroughShade, DarkestAlongALineFindsTheDarkRowItCrosses)
{
    HostFrameImage frame = HalfFrame(200, 200, 200);
    for (int32_t x = 8; x < 16; ++x)
    {
        uint8_t* pixel = &frame.rgba[size_t(5 * 16 + x) * 4];
        pixel[0] = pixel[1] = pixel[2] = 100;
    }
    const struct
    {
        PlaythroughTapPoint from, to;
        float darkest;
    } cases[] = {
        { { 12.0f, 0.0f }, { 12.0f, 7.0f }, 100.0f },   // straight down across the row
        { { 9.0f, 1.0f }, { 14.0f, 7.5f }, 100.0f },    // slanting across it
        { { 12.0f, 7.0f }, { 12.0f, 0.0f }, 100.0f },   // either way round
        { { 10.0f, 0.0f }, { 15.0f, 4.0f }, 200.0f },   // above it
        { { 12.0f, 6.0f }, { 12.0f, 30.0f }, 200.0f },  // below it, running off the frame
        { { 3.0f, 0.0f }, { 3.0f, 7.0f }, 0.0f },       // in the black half
        { { 20.0f, 0.0f }, { 30.0f, 4.0f }, -1.0f },    // wholly off the frame
    };
    for (const auto& test : cases)
        EXPECT_NEAR(PlaythroughDarkestAlong(frame, test.from, test.to), test.darkest, 1e-3f) << test.from.x << " " << test.from.y << " to " << test.to.x << " " << test.to.y;
}
