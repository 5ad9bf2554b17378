/*
 * Compares Gradient::EvaluateFour with colours worked out by hand for blend mode, fixed mode,
 * channel packing and degenerate keys. Times go through in groups of four, as the method takes
 * them, and are compared byte by byte. Key times are 16-bit fractions in which 65535 means 1.0.
 */
#include "Runtime/Math/Color/Gradient.h"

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
    // Entry i holds both colour key i and alpha key i, though the two have separate times: entry
    // 0's red sits at 0.25, while its alpha sits at 0.
    gradient.m_Keys[0] = ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f);
    gradient.m_Keys[1] = ColorRGBAf(0.0f, 1.0f, 0.0f, 1.0f);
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
    gradient.EvaluateFour(times, colors);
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
    // 0.375 lies just under halfway between red and green because 16384 / 65535 is slightly above
    // 0.25. The fraction of about 0.49998 gives red 127.506, rounded to 128, and green 127.494,
    // rounded to 127.
    const Expected first[4] = {
        {0.0f, 255, 0, 0, 255},
        {0.1f, 255, 0, 0, 255},
        {0.375f, 128, 127, 0, 255},
        {0.5f, 0, 255, 0, 255},
    };
    ExpectColours(gradient, first);
    // At 0.625 alpha is a quarter of the way from 1 to 0, and 0.75 * 255 = 191.25 rounds to 191,
    // while the colour is halfway from green to blue.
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
    // 0.9 is past the last colour key, so blue holds, but the next alpha key is the one at 1.0, so
    // alpha is already 0.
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
    // 2 and -1 clamp to 255 and 0. The other two straddle a rounding step: 0.501 + 0.5 truncates
    // to 1, and 0.499 + 0.5 to 0.
    gradient.m_Keys[0] = ColorRGBAf(2.0f, -1.0f, 0.501f / 255.0f, 0.499f / 255.0f);
    gradient.m_Keys[1] = gradient.m_Keys[0];
    const Expected cases[4] = {{0.0f, 255, 0, 1, 0}, {0.5f, 255, 0, 1, 0}, {1.0f, 255, 0, 1, 0}, {2.0f, 255, 0, 1, 0}};
    ExpectColours(gradient, cases);
}

TEST(GradientEvaluation, DegenerateInputStaysInsideTheKeys)
{
    Gradient gradient;
    gradient.m_Keys[0] = ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f);
    gradient.m_Keys[1] = ColorRGBAf(0.0f, 0.0f, 1.0f, 1.0f);
    // Two keys at the same time, a NaN time, and a key count beyond the keys.
    gradient.m_ColorTimes[0] = 30000;
    gradient.m_ColorTimes[1] = 30000;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Both keys sit at about 0.458: 0.2 takes the first, 0.46 and 0.6 the last. NaN fails the
    // comparison with the first key's time and takes that key.
    const Expected equalTimes[4] = {{0.2f, 255, 0, 0, 255}, {0.46f, 0, 0, 255, 255}, {0.6f, 0, 0, 255, 255}, {nan, 255, 0, 0, 255}};
    ExpectColours(gradient, equalTimes);

    gradient.m_NumColorKeys = 200;
    gradient.m_NumAlphaKeys = 0;
    const float times[4] = {0.0f, 0.5f, 1.0f, nan};
    PackedColorRGBA colors[4];
    gradient.EvaluateFour(times, colors);
    // An alpha count of 0 is evaluated as one key, so entry 0's alpha of 1 comes back as 255.
    EXPECT_EQ(255, colors[0].a);
}
