/*
 * Checks gradient evaluation mostly as packed bytes, with four times per call so that lanes
 * settling at different keys are tested together. The cases cover blending, holding, clamping at
 * both ends and unusual keys or counts. Several tests set only some fields of a gradient and rely
 * on its default counts and times for the rest.
 */
#include "Runtime/ParticleSystem/Parameters/GradientEvaluation.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
// Red at 0.25, green at 0.5, blue at 0.75; alpha 1 up to 0.5, then falling to 0 at 1.
Gradient MakeThreeColourGradient(int32_t mode)
{
    Gradient gradient;
    gradient.m_Mode = mode;
    gradient.m_NumColorKeys = 3;
    gradient.m_Keys[0] = ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f);
    gradient.m_Keys[1] = ColorRGBAf(0.0f, 1.0f, 0.0f, 1.0f);
    // The alpha here belongs to the third alpha key, at 65535, and not to the blue key's time of
    // 49151, because the two tracks share the array but not the times.
    gradient.m_Keys[2] = ColorRGBAf(0.0f, 0.0f, 1.0f, 0.0f);
    gradient.m_ColorTimes[0] = 16384;
    gradient.m_ColorTimes[1] = 32768;
    gradient.m_ColorTimes[2] = 49151;
    gradient.m_NumAlphaKeys = 3;
    gradient.m_AlphaTimes[0] = 0;
    gradient.m_AlphaTimes[1] = 32768;
    gradient.m_AlphaTimes[2] = 65535;
    return gradient;
}

struct Expected
{
    float time;
    uint8_t r, g, b, a;
};

void ExpectColours(const Gradient& gradient, const Expected (&cases)[4])
{
    const float times[4] = {cases[0].time, cases[1].time, cases[2].time, cases[3].time};
    PackedColorRGBA colors[4];
    // Goes through the packed entry point, so the gradient's m_Mode decides between blending and
    // holding. Bytes are compared exactly, rounding included.
    EvaluateGradientPacked4(gradient, times, colors);
    for (int lane = 0; lane < 4; ++lane)
    {
        EXPECT_EQ(cases[lane].r, colors[lane].r) << "t " << times[lane];
        EXPECT_EQ(cases[lane].g, colors[lane].g) << "t " << times[lane];
        EXPECT_EQ(cases[lane].b, colors[lane].b) << "t " << times[lane];
        EXPECT_EQ(cases[lane].a, colors[lane].a) << "t " << times[lane];
    }
}
}

TEST(GradientEvaluation, BlendInterpolatesBetweenKeysAndHoldsTheEnds)
{
    const Gradient gradient = MakeThreeColourGradient(kGradientModeBlend);
    // 0 and 0.1 lie before the red key and clamp to it. 0.375 lands just under halfway between red
    // and green, so red rounds to 128 and green to 127.
    const Expected first[4] = {
        {0.0f, 255, 0, 0, 255},
        {0.1f, 255, 0, 0, 255},
        {0.375f, 128, 127, 0, 255},
        {0.5f, 0, 255, 0, 255},
    };
    ExpectColours(gradient, first);
    // Alpha falls from 0.5 on its own times: at 0.625 it is about 0.75, and 0.75 * 255 + 0.5 =
    // 191.75 truncates to 191. Blue holds past its key while alpha keeps falling.
    const Expected second[4] = {
        {0.625f, 0, 128, 127, 191},
        {0.75f, 0, 0, 255, 128},
        {0.9f, 0, 0, 255, 51},
        {1.0f, 0, 0, 255, 0},
    };
    ExpectColours(gradient, second);
}

TEST(GradientEvaluation, FixedTakesTheFirstKeyAtOrAfterTheTime)
{
    const Gradient gradient = MakeThreeColourGradient(kGradientModeFixed);
    // 0.3 is past red at 0.25, so it already takes green. The third time sits on the green key
    // itself and still takes it. At 0.9 the colour clamps to blue, while alpha takes its last key,
    // 0.
    const Expected cases[4] = {
        {0.0f, 255, 0, 0, 255},
        {0.3f, 0, 255, 0, 255},
        {32768 / 65535.0f, 0, 255, 0, 255},
        {0.9f, 0, 0, 255, 0},
    };
    ExpectColours(gradient, cases);
}

TEST(GradientEvaluation, ChannelsAreClampedAndRoundedToBytes)
{
    Gradient gradient;
    // Blue gives 0.501 + 0.5 = 1.001, which truncates to 1, and alpha gives 0.499 + 0.5 = 0.999,
    // which truncates to 0.
    gradient.m_Keys[0] = ColorRGBAf(2.0f, -1.0f, 0.501f / 255.0f, 0.499f / 255.0f);
    // Equal keys make the result independent of time, so only the packing is under test; the time
    // 2 clamps to the last key.
    gradient.m_Keys[1] = gradient.m_Keys[0];
    const Expected cases[4] = {{0.0f, 255, 0, 1, 0}, {0.5f, 255, 0, 1, 0}, {1.0f, 255, 0, 1, 0}, {2.0f, 255, 0, 1, 0}};
    ExpectColours(gradient, cases);
}

TEST(GradientEvaluation, DegenerateInputStaysInsideTheKeys)
{
    Gradient gradient;
    gradient.m_Keys[0] = ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f);
    gradient.m_Keys[1] = ColorRGBAf(0.0f, 0.0f, 1.0f, 1.0f);
    // Two keys at the same time (the first holds there), a NaN time, and a key count beyond the keys.
    gradient.m_ColorTimes[0] = 30000;
    gradient.m_ColorTimes[1] = 30000;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // With both keys at 30000 each time clamps to that point, the NaN included, and the left key,
    // red, is the result.
    const Expected equalTimes[4] = {{0.2f, 255, 0, 0, 255}, {0.46f, 255, 0, 0, 255}, {0.6f, 255, 0, 0, 255}, {nan, 255, 0, 0, 255}};
    ExpectColours(gradient, equalTimes);

    // The count is capped before the keys are read. Only alpha is checked: with no alpha keys it
    // stays 1, packed as 255.
    gradient.m_NumColorKeys = 200;
    gradient.m_NumAlphaKeys = 0;
    const float times[4] = {0.0f, 0.5f, 1.0f, nan};
    PackedColorRGBA colors[4];
    EvaluateGradientPacked4(gradient, times, colors);
    EXPECT_EQ(255, colors[0].a);
}

TEST(GradientEvaluation, RedToBlueBlendsAndHolds)
{
    Gradient gradient;
    gradient.m_Keys[0] = ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f);
    gradient.m_Keys[1] = ColorRGBAf(0.0f, 0.0f, 1.0f, 1.0f);
    // In fixed mode 0.001 is already past the red key, so it takes blue, just as 0.5 and 1 do.
    const Float4 times = {0.5f, 0.0f, 0.001f, 1.0f};
    const ColorRGBAf4 blend = EvaluateGradient4(gradient, times);
    EXPECT_NEAR(0.5f, blend.r[0], 1e-6f);
    EXPECT_EQ(0.0f, blend.g[0]);
    EXPECT_NEAR(0.5f, blend.b[0], 1e-6f);
    const ColorRGBAf4 fixed = EvaluateGradientFixed4(gradient, times);
    EXPECT_EQ(1.0f, fixed.r[1]);  // red only at exactly 0
    for (int lane : {0, 2, 3})
    {
        EXPECT_EQ(0.0f, fixed.r[lane]);
        EXPECT_EQ(1.0f, fixed.b[lane]);
    }
}

TEST(GradientEvaluation, FewerThanTwoKeysLeaveWhite)
{
    Gradient gradient;
    gradient.m_Keys[0] = ColorRGBAf(1.0f, 0.0f, 0.0f, 0.25f);
    // One colour key is too few, so its red is ignored, while the alpha track still has enough
    // keys to give 0.25 at time 0.
    gradient.m_NumColorKeys = 1;
    const ColorRGBAf4 colors = EvaluateGradient4(gradient, Float4 {0.0f, 0.5f, 1.0f, 0.2f});
    EXPECT_EQ(1.0f, colors.r[1]);
    EXPECT_EQ(1.0f, colors.g[1]);
    EXPECT_EQ(1.0f, colors.b[1]);
    EXPECT_EQ(0.25f, colors.a[0]);

    gradient.m_NumAlphaKeys = 0;
    gradient.m_NumColorKeys = 0;
    const ColorRGBAf4 none = EvaluateGradientFixed4(gradient, SplatFloat4(0.5f));
    EXPECT_EQ(1.0f, none.r[0]);
    EXPECT_EQ(1.0f, none.a[0]);
}
