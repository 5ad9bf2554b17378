/*
 * Checks the four-lane trigonometry and floor against the standard library's scalar functions or
 * known values, sweeping ranges of arguments within small error bounds.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Math/Float4Trig.h"

TEST(Float4Trig, SineCosineAndTangentFollowTheLibraryOverManyTurns)
{
    for (float angle = -20.0f; angle <= 20.0f; angle += 0.0137f)
    {
        Float4 sine, cosine;
        // Each lane gets a different angle, so results written to the wrong lane show up.
        const Float4 angles = {angle, -angle, 0.5f * angle, 0.0f};
        SinCosFloat4(angles, sine, cosine);
        for (int lane = 0; lane < 4; ++lane)
        {
            EXPECT_NEAR(std::sin(angles[lane]), sine[lane], 2e-6f) << angles[lane];
            EXPECT_NEAR(std::cos(angles[lane]), cosine[lane], 2e-6f) << angles[lane];
        }
    }
    // The bound grows with 1 + tan², the slope of the tangent: near 1.5, where tan is about 14.1,
    // it allows about 4e-4.
    for (float angle = -1.5f; angle <= 1.5f; angle += 0.01f)
        EXPECT_NEAR(std::tan(angle), TanFloat4(SplatFloat4(angle))[0], 2e-6f * (1.0f + std::tan(angle) * std::tan(angle))) << angle;
}

TEST(Float4Trig, ArcTangentsCoverEveryQuadrant)
{
    for (float u = -30.0f; u <= 30.0f; u += 0.05f)
        EXPECT_NEAR(std::atan(u), AtanFloat4(SplatFloat4(u))[0], 1e-6f) << u;
    const float pairs[][2] = {{1.0f, 1.0f}, {1.0f, -1.0f}, {-1.0f, -1.0f}, {-1.0f, 1.0f}, {0.0f, -1.0f}, {2.0f, 0.0f}};
    for (const auto& pair : pairs)
        EXPECT_NEAR(std::atan2(pair[0], pair[1]), Atan2Float4(SplatFloat4(pair[0]), SplatFloat4(pair[1]))[0], 1e-6f) << pair[0] << ", " << pair[1];
    // -2.5 truncates to -2, which lies above it, so the comparison mask adds -1 and gives -3.
    EXPECT_EQ(-3.0f, FloorFloat4(SplatFloat4(-2.5f))[0]);
    EXPECT_EQ(2.0f, FloorFloat4(SplatFloat4(2.0f))[0]);
}
