/*
 * Runs one table of value pairs through both conversions, then checks the exact ends, the power
 * curve above 1 and the zero given for negative input.
 */
#include "Runtime/Math/Color/ColorSpaceConversion.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(ColorSpaceConversion, ActiveColorSpaceIsUnknownBeforePlayerSettingsLoad)
{
    EXPECT_EQ(-1, GetActiveColorSpace());
}

TEST(ColorSpaceConversion, ComponentsConvertBothWaysWithExactEnds)
{
    struct Case
    {
        float gamma;
        float linear;
    };
    // 0.02 is below the 0.04045 split and takes the straight piece; 0.5 takes the power piece.
    const Case cases[] = { { 0.0f, 0.0f }, { 0.02f, 0.02f / 12.92f }, { 0.5f, 0.214041f }, { 1.0f, 1.0f } };
    for (const Case& c : cases)
    {
        EXPECT_NEAR(GammaToLinearSpace(c.gamma), c.linear, 1e-6f) << c.gamma;
        EXPECT_NEAR(LinearToGammaSpace(c.linear), c.gamma, 1e-5f) << c.linear;
    }
    EXPECT_EQ(GammaToLinearSpace(1.0f), 1.0f);
    EXPECT_EQ(LinearToGammaSpace(1.0f), 1.0f);
    EXPECT_FLOAT_EQ(GammaToLinearSpace(2.0f), std::pow(2.0f, 2.2f));
    EXPECT_FLOAT_EQ(LinearToGammaSpace(std::pow(2.0f, 2.2f)), 2.0f);
    EXPECT_EQ(LinearToGammaSpace(-0.5f), 0.0f);
}
