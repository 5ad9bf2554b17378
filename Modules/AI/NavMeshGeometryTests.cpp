/*
 * Checks the geometry helpers with small inputs whose results can be worked out by hand. The tests
 * share no state; most walk a table of cases, and the path cases go through Splice, which moves
 * them between std::vector and dynamic_array. Several outputs start at a value the helper should
 * not produce, so a missing or unwanted write shows up.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Modules/AI/NavMeshGeometry.h"

namespace
{
TEST(NavMeshGeometryTests, SegmentDistances_IgnoreHeightInXZAndClampTheParameter)
{
    // The projection of x = 2 on the unit segment is t = 2, clamped to 1. In x-z that leaves a
    // distance of 1; in three dimensions the height of 5 adds 25, giving 26.
    float t = -1.0f;
    EXPECT_FLOAT_EQ(SegmentDistanceSqrXZ(Vector3f(2, 5, 0), Vector3f(0, 0, 0), Vector3f(1, 0, 0), t), 1.0f);
    EXPECT_FLOAT_EQ(t, 1.0f);
    EXPECT_FLOAT_EQ(SegmentDistanceSqrXZ(Vector3f(0.25f, 9, 2), Vector3f(0, 0, 0), Vector3f(1, 0, 0), t), 4.0f);
    EXPECT_FLOAT_EQ(t, 0.25f);
    EXPECT_FLOAT_EQ(SegmentDistanceSqr(Vector3f(2, 5, 0), Vector3f(0, 0, 0), Vector3f(1, 0, 0), t), 26.0f);
    EXPECT_FLOAT_EQ(t, 1.0f);
    // A degenerate segment measures to its start with t = 0.
    EXPECT_FLOAT_EQ(SegmentDistanceSqr(Vector3f(1, 2, 2), Vector3f(1, 0, 0), Vector3f(1, 0, 0), t), 8.0f);
    EXPECT_EQ(t, 0.0f);
    // The ends differ only in y, so the segment has no length in x-z although it is 7 long in
    // space.
    EXPECT_FLOAT_EQ(SegmentDistanceSqrXZ(Vector3f(1, 2, 2), Vector3f(1, 0, 0), Vector3f(1, 7, 0), t), 4.0f);
    EXPECT_EQ(t, 0.0f);
}

TEST(NavMeshGeometryTests, TriangleHeightAt_AcceptsPointsWithinTheMarginOnly)
{
    // u follows b (1, 2, 0), v follows c (0, 4, 1): height = 2u + 4v.
    const Vector3f a(0, 0, 0), b(1, 2, 0), c(0, 4, 1);
    // The two points just left of the triangle straddle the margin: u = -0.00005 passes and lowers
    // the height by 0.0001, while u = -0.0002 fails. The last point fails because u + v = 1.2.
    struct Case { Vector3f p; bool over; float height; } cases[] = {
        {Vector3f(0, 0, 0), true, 0.0f},
        {Vector3f(1, 0, 0), true, 2.0f},
        {Vector3f(0.25f, 0, 0.5f), true, 2.5f},
        {Vector3f(-0.00005f, 0, 0.5f), true, 2.0f - 0.0001f},
        {Vector3f(-0.0002f, 0, 0.5f), false, 0.0f},
        {Vector3f(0.6f, 0, 0.6f), false, 0.0f},
    };
    for (const Case& testCase : cases)
    {
        // The start value must survive a rejected point, since height is written only on success.
        float height = -7.0f;
        EXPECT_EQ(TriangleHeightAt(testCase.p, a, b, c, height), testCase.over) << testCase.p.x << ", " << testCase.p.z;
        if (testCase.over)
            EXPECT_NEAR(height, testCase.height, 1e-4f);
        else
            EXPECT_EQ(height, -7.0f);
    }
    float height = -7.0f;
    // With a passed twice, the x-z area is zero and the division gives no finite weights.
    EXPECT_FALSE(TriangleHeightAt(Vector3f(0, 0, 0), a, a, b, height));
    EXPECT_EQ(height, -7.0f);
}

TEST(NavMeshGeometryTests, ClipSegmentByPolygonXZ_ReportsEntryAndExitEdges)
{
    // Unit square, clockwise seen from above; the edge from vertex k: 0 at x = 0, 1 at z = 1, 2 at x = 1, 3 at z = 0.
    const Vector3f square[] = {Vector3f(0, 0, 0), Vector3f(0, 0, 1), Vector3f(1, 0, 1), Vector3f(1, 0, 0)};
    float tmin, tmax;
    int entry, exit;
    // Both ends are inside, so the edges at x = 0 and x = 1 are met at t of about -0.33 and 1.33,
    // which leaves the limits alone. The rise to y = 3 has no effect.
    ASSERT_TRUE(ClipSegmentByPolygonXZ(Vector3f(0.2f, 0, 0.5f), Vector3f(0.8f, 3, 0.5f), square, 4, tmin, tmax, entry, exit));
    EXPECT_EQ(tmin, 0.0f);
    EXPECT_EQ(tmax, 1.0f);
    EXPECT_EQ(entry, -1);
    EXPECT_EQ(exit, -1);

    ASSERT_TRUE(ClipSegmentByPolygonXZ(Vector3f(-1, 0, 0.5f), Vector3f(3, 0, 0.5f), square, 4, tmin, tmax, entry, exit));
    EXPECT_FLOAT_EQ(tmin, 0.25f);
    EXPECT_FLOAT_EQ(tmax, 0.5f);
    EXPECT_EQ(entry, 0);  // enters across the edge from vertex 0 (x = 0)
    EXPECT_EQ(exit, 2);   // leaves across the edge from vertex 2 (x = 1)

    // This segment runs parallel to the edge at z = 1 on its outer side, so it is rejected without
    // a division.
    EXPECT_FALSE(ClipSegmentByPolygonXZ(Vector3f(-1, 0, 2), Vector3f(3, 0, 2), square, 4, tmin, tmax, entry, exit));
    // This one starts beyond x = 1 and moves away: that edge gives t = -1, which pulls tmax below
    // tmin.
    EXPECT_FALSE(ClipSegmentByPolygonXZ(Vector3f(2, 0, 0.5f), Vector3f(3, 0, 0.5f), square, 4, tmin, tmax, entry, exit));
}

// Takes the path by value and returns the spliced copy, so the case tables stay as written.
std::vector<NavMeshPolyRef> Splice(bool afterMove, std::vector<NavMeshPolyRef> path, const std::vector<NavMeshPolyRef>& visited, bool* changed)
{
    dynamic_array<NavMeshPolyRef> array;
    for (NavMeshPolyRef ref : path)
        array.push_back(ref);
    *changed = afterMove ? SplicePathAfterMove(array, visited.data(), int(visited.size())) : SplicePathShortcut(array, visited.data(), int(visited.size()));
    return std::vector<NavMeshPolyRef>(array.begin(), array.end());
}

TEST(NavMeshGeometryTests, PathSplices_FollowTheLastSharedPolygon)
{
    enum : NavMeshPolyRef { A = 1, B, C, D, X, Y, Z };
    struct Case
    {
        bool afterMove;
        std::vector<NavMeshPolyRef> path, visited, expected;
        bool changed;
    } cases[] = {
        {true, {A, B, C}, {X, B, Y}, {Y, B, C}, true},
        {false, {A, B, C}, {X, Y, B}, {X, Y, B, C}, true},
        {false, {A, B, C, D}, {C}, {C, D}, true},        // j = 0 drops the entries before the shared one
        {true, {A, B}, {A, X, Y, Z}, {Z, Y, X, A, B}, true},  // grows the path
        {true, {A, B, C}, {X, Y}, {A, B, C}, false},
        {false, {}, {A}, {}, false},
    };
    for (const Case& testCase : cases)
    {
        // Starts as the opposite of the expected result, so it matches only if the splice's return
        // value is stored.
        bool changed = !testCase.changed;
        EXPECT_EQ(Splice(testCase.afterMove, testCase.path, testCase.visited, &changed), testCase.expected);
        EXPECT_EQ(changed, testCase.changed);
    }
}

TEST(NavMeshGeometryTests, ClipPolygonByPlane_KeepsThePositiveSide)
{
    // A triangle in x-z clipped by planes x >= c (normal +x, offset -c).
    const Vector3f triangle[3] = {Vector3f(0, 0, 0), Vector3f(0, 0, 2), Vector3f(2, 0, 0)};
    // With c = 1 the vertex distances are -1, -1 and 1, so both cuts fall at t = 0.5. With c = 2
    // the third vertex lies on the plane and comes out three times: from two crossings and as an
    // inside vertex.
    struct Case
    {
        const char* name;
        float c;
        std::vector<Vector3f> expected;
    } cases[] = {
        {"all inside", -1.0f, {triangle[0], triangle[1], triangle[2]}},
        {"all outside", 3.0f, {}},
        {"one vertex on the plane, two outside", 2.0f, {triangle[2], triangle[2], triangle[2]}},
        {"one corner inside", 1.0f, {Vector3f(1, 0, 0), Vector3f(1, 0, 1), triangle[2]}},
    };
    for (const Case& testCase : cases)
    {
        // One slot more than the input, as a single cut can add one vertex to a convex polygon.
        Vector3f output[4];
        const int count = ClipPolygonByPlane(triangle, 3, output, Vector3f(1, 0, 0), -testCase.c);
        ASSERT_EQ(count, int(testCase.expected.size())) << testCase.name;
        for (int k = 0; k < count; ++k)
            EXPECT_LT(Magnitude(output[k] - testCase.expected[k]), 1e-5f) << testCase.name << " " << k;
    }

    // Two corners inside (z <= 1 keeps the edge along x and cuts both others).
    Vector3f output[4];
    // The distances are 1, -1 and 1, so two corners stay and two cuts are added. All four slots
    // must be filled, because the loop below reads the whole array.
    ASSERT_EQ(ClipPolygonByPlane(triangle, 3, output, Vector3f(0, 0, -1), 1.0f), 4);
    for (const Vector3f& vertex : output)
        EXPECT_LE(vertex.z, 1.0f + 1e-6f);

    // Counts of 0 or less read nothing.
    EXPECT_EQ(ClipPolygonByPlane(nullptr, 0, nullptr, Vector3f(1, 0, 0), 0.0f), 0);
    EXPECT_EQ(ClipPolygonByPlane(nullptr, -2, nullptr, Vector3f(1, 0, 0), 0.0f), 0);
}
}
