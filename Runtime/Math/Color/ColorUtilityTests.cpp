/*
 * Checks the temperature fit against tabulated colours and the text parser against accepted and
 * rejected spellings. The input is added to the failure messages, so a failing table row can be
 * told from the others.
 */
#include "Runtime/Math/Color/ColorUtility.h"

#include <gtest/gtest.h>

TEST(ColorUtility, ColorTemperatureFollowsTheBlackBodyFit)
{
    struct Case
    {
        float kelvin;
        float r, g, b;
    };
    // The first and last rows are the ends of the accepted range. From 10000 kelvin on, blue is
    // exactly 1 because no fit is applied to it there.
    const Case cases[] = {
        {1000.0f, 1.0f, 0.0416116f, 0.0033367f},
        {3000.0f, 1.0f, 0.4577983f, 0.1478392f},
        {6500.0f, 1.0f, 0.9433625f, 0.9827903f},
        {6570.0f, 1.0f, 0.9517204f, 0.9983156f},  // red and green switch fits here, blue not yet
        {10000.0f, 0.6028888f, 0.7100564f, 1.0f},
        {40000.0f, 0.3291131f, 0.5027520f, 1.0f},
    };
    for (const Case& c : cases)
    {
        const ColorRGBAf color = ColorTemperatureToRGB(c.kelvin);
        EXPECT_NEAR(c.r, color.r, 1e-5f) << c.kelvin;
        EXPECT_NEAR(c.g, color.g, 1e-5f) << c.kelvin;
        EXPECT_NEAR(c.b, color.b, 1e-5f) << c.kelvin;
        EXPECT_EQ(1.0f, color.a) << c.kelvin;
    }
}

TEST(ColorUtility, ColorTemperatureClampsItsRange)
{
    // Exact equality is right here, since a clamped temperature enters the fit as the same number
    // as the edge.
    const float pairs[][2] = {{500.0f, 1000.0f}, {-20.0f, 1000.0f}, {50000.0f, 40000.0f}};
    for (const auto& pair : pairs)
    {
        const ColorRGBAf outside = ColorTemperatureToRGB(pair[0]);
        const ColorRGBAf edge = ColorTemperatureToRGB(pair[1]);
        EXPECT_EQ(edge.r, outside.r) << pair[0];
        EXPECT_EQ(edge.g, outside.g) << pair[0];
        EXPECT_EQ(edge.b, outside.b) << pair[0];
    }
}

TEST(ColorUtility, ParseHtmlColorReadsHexAndNames)
{
    struct Case
    {
        const char* text;
        uint8_t r, g, b, a;
    };
    // Short forms double each digit: in "#f80c" the 8 becomes 0x88 = 136 and the c becomes 0xcc =
    // 204.
    const Case cases[] = {
        {"red", 255, 0, 0, 255},
        {"RED", 255, 0, 0, 255},
        {"Red", 255, 0, 0, 255},
        {"lightBlue", 173, 216, 230, 255},
        {"magenta", 255, 0, 255, 255},
        {"black", 0, 0, 0, 255},
        {"#F80", 255, 136, 0, 255},
        {"#f80c", 255, 136, 0, 204},
        {"#12aBeF", 0x12, 0xab, 0xef, 255},
        {"#11223344", 0x11, 0x22, 0x33, 0x44},
    };
    for (const Case& c : cases)
    {
        // Starts from values that none of the rows expect, so a channel left unwritten would be
        // noticed.
        PackedColorRGBA color(1, 2, 3, 4);
        ASSERT_TRUE(ParseHtmlColor(c.text, &color)) << c.text;
        EXPECT_EQ(c.r, color.r) << c.text;
        EXPECT_EQ(c.g, color.g) << c.text;
        EXPECT_EQ(c.b, color.b) << c.text;
        EXPECT_EQ(c.a, color.a) << c.text;
    }
}

TEST(ColorUtility, ParseHtmlColorRejectsMalformedText)
{
    // Covers digit counts other than 3, 4, 6 and 8, characters that are not hex digits in a text
    // of valid length, and names that are too short, too long or followed by a space.
    const char* texts[] = {"", "#", "#1", "#12", "#12345", "#1234567", "#GG0000", "#12 456", "#1122334455", "reds", "re", "rosso", "red "};
    for (const char* text : texts)
    {
        PackedColorRGBA color;
        EXPECT_FALSE(ParseHtmlColor(text, &color)) << '"' << text << '"';
    }
    // A null output fails even for a valid name.
    EXPECT_FALSE(ParseHtmlColor("red", nullptr));
}
