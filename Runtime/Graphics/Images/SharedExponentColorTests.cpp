#include "Runtime/Graphics/Images/SharedExponentColor.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(SharedExponentColor, PacksClampsAndUnpacks)
{
    const uint32_t one = PackRGB9E5(1.0f, 1.0f, 1.0f);
    EXPECT_EQ(one & 0x1ff, 256u);
    EXPECT_EQ(one >> 27, 16u);
    const ColorRGBAf unpacked = UnpackRGB9E5(one);
    EXPECT_EQ(unpacked.r, 1.0f);
    EXPECT_EQ(unpacked.a, 1.0f);

    EXPECT_EQ(PackRGB9E5(0.0f, 0.0f, 0.0f), 0u);
    EXPECT_EQ(UnpackRGB9E5(0).a, 1.0f);
    const ColorRGBAf clamped = UnpackRGB9E5(PackRGB9E5(-1.0f, NAN, 1e9f));
    EXPECT_EQ(clamped.r, 0.0f);
    EXPECT_EQ(clamped.g, 0.0f);
    EXPECT_EQ(clamped.b, 65408.0f);
    // 0.5 and 0 survive beside 1.
    const ColorRGBAf mixed = UnpackRGB9E5(PackRGB9E5(1.0f, 0.5f, 0.0f));
    EXPECT_EQ(mixed.r, 1.0f);
    EXPECT_EQ(mixed.g, 0.5f);
    EXPECT_EQ(mixed.b, 0.0f);
    // A mantissa that rounds up to 512 moves to the next exponent.
    const uint32_t roundedUp = PackRGB9E5(1.999f, 0.0f, 0.0f);
    EXPECT_EQ(roundedUp & 0x1ff, 256u);
    EXPECT_EQ(roundedUp >> 27, 17u);
    EXPECT_EQ(UnpackRGB9E5(roundedUp).r, 2.0f);
    // Past the largest value: the top mantissa at the top exponent.
    const uint32_t largest = PackRGB9E5(70000.0f, 0.0f, 0.0f);
    EXPECT_EQ(largest & 0x1ff, 511u);
    EXPECT_EQ(largest >> 27, 31u);
}
