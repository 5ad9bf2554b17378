/*
 * Checks the four-against-many box test with single boxes that hit or miss on a chosen axis, then
 * with lists of different lengths.
 */
#include <gtest/gtest.h>

#include "Runtime/Math/Geometry/BoxOverlap.h"

TEST(BoxOverlap, ABoxMustOverlapOneOfTheFourOnEveryAxis)
{
    // Unit boxes (half-extent 0.5) at x = 0, 10, 20, 30.
    const FourBoxes four = {
        Float4 { 0, 10, 20, 30 }, SplatFloat4(0.0f), SplatFloat4(0.0f),
        SplatFloat4(0.5f), SplatFloat4(0.5f), SplatFloat4(0.5f),
    };
    struct Case
    {
        const char* what;
        BoxCenterExtent box;
        bool expected;
    };
    // Touching counts as overlap: 31 is 1 from 30, exactly 0.5 + 0.5. The box at 5 is 5 away from
    // both 0 and 10, more than 1 + 0.5.
    const Case cases[] = {
        { "inside the second", { { 10, 0, 0 }, { 0.1f, 0.1f, 0.1f } }, true },
        { "touching the last", { { 31, 0, 0 }, { 0.5f, 0.5f, 0.5f } }, true },
        { "between two", { { 5, 0, 0 }, { 1, 1, 1 } }, false },
        { "beside on y only", { { 20, 2, 0 }, { 0.5f, 0.5f, 0.5f } }, false },
        { "beside on z only", { { 0, 0, -3 }, { 1, 1, 1 } }, false },
    };
    for (const Case& row : cases)
        EXPECT_EQ(AnyBoxOverlapsFourBoxes(four, &row.box, 1), row.expected) << row.what;

    // The only hit comes last, so a count of 2 must miss it.
    const BoxCenterExtent list[] = { cases[2].box, cases[3].box, cases[0].box };
    EXPECT_TRUE(AnyBoxOverlapsFourBoxes(four, list, 3));
    EXPECT_FALSE(AnyBoxOverlapsFourBoxes(four, list, 2));
    EXPECT_FALSE(AnyBoxOverlapsFourBoxes(four, list, 0));
}
