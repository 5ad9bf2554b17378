/*
 * Checks the obstacle geometry with shapes whose results can be worked out by hand: hull order,
 * world bounds, band footprints and disc penetration. Most boxes and capsules are aligned to the
 * axes, so expected depths are plain differences of coordinates. The hull test matters to the
 * others because offsets and side tests depend on its clockwise order.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Modules/AI/carving/ConvexHull2D.h"
#include "Modules/AI/carving/ObstacleShapes.h"

namespace
{
const Vector3f kX = Vector3f::xAxis;
const Vector3f kY = Vector3f::yAxis;
const Vector3f kZ = Vector3f::zAxis;

void ExpectNear(const Vector3f& actual, const Vector3f& expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-5f);
    EXPECT_NEAR(actual.y, expected.y, 1e-5f);
    EXPECT_NEAR(actual.z, expected.z, 1e-5f);
}

TEST(ConvexHull2D, RunsClockwiseWithoutInnerOrCollinearPoints)
{
    // A square with its centre and two edge midpoints added, which the hull has to drop.
    Vector2f points[] = {{0, 0}, {2, 0}, {2, 2}, {0, 2}, {1, 1}, {1, 0}, {0, 1}};
    Vector2f hull[8];
    const int count = ConvexHull2D(points, 7, hull);
    ASSERT_EQ(count, 4);
    for (int k = 0; k < count; ++k)
    {
        const Vector2f& a = hull[k];
        const Vector2f& b = hull[(k + 1) % count];
        const Vector2f& q = hull[(k + 2) % count];
        // The comparison is strict, so a collinear point left in the hull would fail as well as a
        // wrong turn.
        EXPECT_GT((b.y - a.y) * (q.x - a.x) - (b.x - a.x) * (q.y - a.y), 0.0f) << "turn at " << k;
    }

    Vector2f one[] = {{3, 4}};
    EXPECT_EQ(ConvexHull2D(one, 1, hull), 0);
    Vector2f two[] = {{3, 4}, {1, 2}};
    // Callers treat a count of two or less as no footprint.
    EXPECT_EQ(ConvexHull2D(two, 2, hull), 2);
}

TEST(ObstacleShapes, BoundsOfUprightAndLyingCapsulesAndRotatedBox)
{
    ExpectNear(CapsuleBounds(Vector3f(0.5f, 1.0f, 0.5f), kX, kY, kZ), Vector3f(0.5f, 1.0f, 0.5f));
    // The capsule axis is the third argument, so passing kX there lays it along x.
    ExpectNear(CapsuleBounds(Vector3f(0.5f, 1.0f, 0.5f), kY, kX, kZ), Vector3f(1.0f, 0.5f, 0.5f));
    const float c = std::sqrt(0.5f);
    // Turned 45 degrees about Y, each horizontal reach is c + c, about 1.414.
    ExpectNear(BoxBounds(Vector3f(1, 2, 1), Vector3f(c, 0, c), kY, Vector3f(-c, 0, c)), Vector3f(2 * c, 2, 2 * c));
}

TEST(ObstacleShapes, BoxBandFootprints)
{
    Vector3f corners[8];
    BoxCorners(corners, Vector3f(0, 1, 0), Vector3f(1, 1, 1), kX, kY, kZ);
    ExpectNear(corners[0], Vector3f(-1, 0, -1));
    ExpectNear(corners[7], Vector3f(1, 2, 1));

    // Two offset points for each of up to 13 hull points.
    Vector2f edges[26];
    Vector2f hull[13];
    EXPECT_EQ(BoxSliceHull(edges, hull, corners, -1.0f, 3.0f, 0.5f), 4) << "band holding all corners";
    // No corner is in this band; the four upright edges give two points each, and the pairs
    // coincide in x/z.
    EXPECT_EQ(BoxSliceHull(edges, hull, corners, 0.5f, 1.5f, 0.5f), 4) << "band between the faces";
    EXPECT_NEAR(std::fabs(edges[0].x - hull[0].x) + std::fabs(edges[0].y - hull[0].y), 0.5f, 1e-5f) << "edges moved out by r";

    struct BandCase
    {
        float lo, hi;
    };
    for (const BandCase band : {BandCase {2.5f, 4.0f}, BandCase {-3.0f, -0.5f}})
    {
        EXPECT_EQ(BoxSliceHull(edges, hull, corners, band.lo, band.hi, 0.5f), 0);
        // Starts nonzero to show that a miss resets it.
        float depth = 1.0f;
        EXPECT_FALSE(PenetrationInHull(&depth, corners, Vector2f(0, 0), 0.5f, band.lo, band.hi));
        EXPECT_EQ(depth, 0.0f);
    }

    float depth = 0.0f;
    EXPECT_TRUE(PenetrationInHull(&depth, corners, Vector2f(0.7f, 0.0f), 0.5f, 0.0f, 1.8f));
    EXPECT_NEAR(depth, 0.3f + 0.5f, 1e-5f) << "inside: distance to the nearest side plus r";
    EXPECT_TRUE(PenetrationInHull(&depth, corners, Vector2f(1.2f, 0.0f), 0.5f, 0.0f, 1.8f));
    EXPECT_NEAR(depth, 0.5f - 0.2f, 1e-5f) << "outside at d < r: r - d";
    // The side is at x = 1, so the distance of 0.6 exceeds the radius of 0.5.
    EXPECT_FALSE(PenetrationInHull(&depth, corners, Vector2f(1.6f, 0.0f), 0.5f, 0.0f, 1.8f));
}

TEST(ObstacleShapes, CapsuleSlices)
{
    const Vector3f extents(0.5f, 1.0f, 0.5f);  // radius 0.5, straight half length 0.5
    Vector2f a, b;
    float rho = 0.0f;
    // Bottom of the straight part at 2.3, band top at 2.0: a gap of 0.3 below r.
    EXPECT_EQ(CapsuleSlice(&a, &b, &rho, Vector3f(1, 2.8f, 2), extents, kY, 0.0f, 2.0f), 1);
    EXPECT_NEAR(rho, std::sqrt(0.25f - 0.09f), 1e-5f);
    EXPECT_EQ(a, Vector2f(1, 2));
    EXPECT_EQ(CapsuleSlice(&a, &b, &rho, Vector3f(1, 3.1f, 2), extents, kY, 0.0f, 2.0f), 0) << "gap above r";
    // Both axis ends lie at y = 1 inside the band, so the radius is not reduced.
    EXPECT_EQ(CapsuleSlice(&a, &b, &rho, Vector3f(1, 1.0f, 2), extents, kX, 0.0f, 2.0f), 2) << "lying capsule in the band";
    EXPECT_FLOAT_EQ(rho, 0.5f);

    float depth = 0.0f;
    // The axis is upright and inside the band, so the segment has no length. The radii add up to
    // 1, giving 1 - 0.8 = 0.2 here and a miss at 1.2.
    EXPECT_TRUE(PenetrationInCapsule(&depth, Vector3f(0, 1, 0), extents, kY, Vector2f(0.8f, 0), 0.5f, 0.0f, 2.0f));
    EXPECT_NEAR(depth, 0.2f, 1e-5f);
    EXPECT_FALSE(PenetrationInCapsule(&depth, Vector3f(0, 1, 0), extents, kY, Vector2f(1.2f, 0), 0.5f, 0.0f, 2.0f));
}
}
