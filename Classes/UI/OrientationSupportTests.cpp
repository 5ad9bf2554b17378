#include "Classes/UI/OrientationSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "Platform/iOS/Foundation/AssertionHandler.h"

namespace
{
TEST(OrientationSupport, OrientationAfterTransformFollowsQuarterTurns)
{
    struct Case
    {
        int32_t orientation;
        double angle;
        int32_t expected;
    };
    const Case cases[] = {
        { 1, M_PI / 2.0, 3 }, { 3, -M_PI / 2.0, 1 }, { 4, M_PI, 3 }, { 2, 0.0, 2 },
        { 1, -M_PI / 2.0, 4 }, { 2, M_PI / 2.0, 4 }, { 4, -M_PI / 2.0, 2 }, { 3, -M_PI, 4 },
        // No turn keeps any code, even one outside 1-4.
        { 0, 0.0, 0 }, { 7, 0.0, 7 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.orientation) + " by " + std::to_string(c.angle));
        EXPECT_EQ(OrientationAfterTransform(c.orientation, CGAffineTransformMakeRotation(c.angle)), c.expected);
    }
    // The zero transform is no turn.
    EXPECT_EQ(OrientationAfterTransform(2, CGAffineTransform {}), 2);
}

TEST(OrientationSupport, ATurnOfAnUnknownOrientationIsPrintedAndKept)
{
    testing::internal::CaptureStdout();
    EXPECT_EQ(OrientationAfterTransform(0, CGAffineTransformMakeRotation(M_PI / 2.0)), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "rotation unhandled: 90\n");

    ClearAssertionReports();
    EXPECT_EQ(OrientationAfterTransform(1, CGAffineTransformMakeRotation(M_PI / 4.0)), 1);
    ASSERT_EQ(GetAssertionReports().size(), 1u);
    EXPECT_EQ(GetAssertionReports()[0].message, "rotDeg == 0 || rotDeg == 90 || rotDeg == -90 || rotDeg == 180 || rotDeg == -180");
    ClearAssertionReports();
}

TEST(OrientationSupport, RotationsBetweenOrientationsComposeToTheTargetOrientation)
{
    for (int32_t from = 1; from <= 4; ++from)
    {
        for (int32_t to = 1; to <= 4; ++to)
        {
            SCOPED_TRACE(std::to_string(from) + " to " + std::to_string(to));
            EXPECT_EQ(OrientationAfterTransform(from, RotationBetweenOrientations(from, to)), to);
        }
    }
    EXPECT_EQ(ClampOrientation(5), 1);
    EXPECT_EQ(ClampOrientation(0), 0);
    EXPECT_EQ(ClampOrientation(4), 4);
}
}
