/*
 * These tests cook a cube and a small floor into memory streams, make meshes from the bytes and
 * check what comes out. Vertex and triangle counts show what the cooking kept, and two tests drop
 * a ball on the finished mesh to show that the shape also carries a body. The rest feed in bad
 * points or damaged bytes and expect a refusal. Stepping, the ball and the error record come from
 * the shared fixture.
 */
#include "Platform/PhysicsKit/PhysicsKitCooking.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

#include <gtest/gtest.h>

#include "Platform/PhysicsKit/PhysicsKitTesting.h"

using namespace PhysicsKit;
using namespace PhysicsKitTesting;

namespace
{
// A unit cube's corners plus its centre, which no hull keeps.
const Vec3 kCubePoints[] = {
    { -0.5f, -0.5f, -0.5f }, { 0.5f, -0.5f, -0.5f }, { -0.5f, 0.5f, -0.5f }, { 0.5f, 0.5f, -0.5f },
    { -0.5f, -0.5f, 0.5f }, { 0.5f, -0.5f, 0.5f }, { -0.5f, 0.5f, 0.5f }, { 0.5f, 0.5f, 0.5f }, { 0.0f, 0.0f, 0.0f },
};

// A 2 x 2 floor of two triangles, its first corner given twice, with one degenerate and one
// out-of-range triangle.
const Vec3 kFloorPoints[] = { { -1, 0, -1 }, { 1, 0, -1 }, { 1, 0, 1 }, { -1, 0, 1 }, { -1, 0, -1 } };
// Point 4 repeats point 0, so after merging the second triangle uses the same corner as the first.
// The third names point 0 twice and has no area; the fourth asks for point 9 of only five.
const uint32_t kFloorTriangles[] = { 0, 2, 1, 4, 3, 2, 0, 0, 1, 0, 9, 1 };

class PhysicsKitCookingTest : public PhysicsKitTest
{
protected:
    PhysicsKitCookingTest() : cooking(DefaultCookingParams(TolerancesScale())) {}
    static TriangleMeshDesc FloorDesc()
    {
        TriangleMeshDesc desc;
        desc.points = { 5, sizeof(Vec3), kFloorPoints };
        // Four triangles, 12 bytes apart: three 32-bit indices each.
        desc.triangles = { 4, 12, kFloorTriangles };
        return desc;
    }
    Cooking cooking;
};

TEST_F(PhysicsKitCookingTest, ConvexHullKeepsTheCornersAndRoundTripsThroughTheStream)
{
    ConvexMeshDesc desc;
    desc.points = { 9, sizeof(Vec3), kCubePoints };
    desc.flags = kConvexComputeHull;
    VectorStream stream;
    ASSERT_TRUE(CookConvexMesh(cooking, desc, stream));
    ConvexMesh* mesh = CreateConvexMesh(*physics, stream);
    ASSERT_NE(mesh, nullptr);
    // Nine points go in and eight come out, because the centre lies inside the hull.
    EXPECT_EQ(mesh->getNbVertices(), 8u);
    EXPECT_FLOAT_EQ(mesh->getLocalBounds().maximum.y, 0.5f);

    // Inflated by the skin width; a limit below the hull's vertices fails without inflation.
    desc.flags = kConvexComputeHull | kConvexInflateHull;
    VectorStream inflated;
    ASSERT_TRUE(CookConvexMesh(cooking, desc, inflated));
    ConvexMesh* grown = CreateConvexMesh(*physics, inflated);
    EXPECT_GT(grown->getLocalBounds().maximum.y, 0.5f);
    grown->release();
    desc.flags = kConvexComputeHull;
    // The cube needs all eight corners, so six cannot hold it; inflation is switched off because
    // it may reduce the hull to fit.
    desc.vertexLimit = 6;
    VectorStream limited;
    EXPECT_FALSE(CookConvexMesh(cooking, desc, limited));

    // A ball dropped on a static convex box rests on its top.
    RigidStatic* box = physics->createRigidStatic({});
    // The scale widens the unit cube to 4 x 4 but leaves its height alone, so the top is at y =
    // 0.5 and the ball's centre comes to rest 0.5 above that, at 1.0.
    box->attachShape(*physics->createShape(ConvexMeshGeometry(mesh, { { 4.0f, 1.0f, 4.0f }, {} }), *material));
    // The mesh starts with one reference and the shape takes a second, so this release leaves one.
    mesh->release();
    EXPECT_EQ(mesh->getReferenceCount(), 1u) << "the shape holds it";
    scene->addActor(*box);
    actors.push_back(box);
    RigidDynamic* ball = AddBall(2.0f);
    Step(200);
    EXPECT_NEAR(ball->getGlobalPose().p.y, 1.0f, 0.06f);
}

TEST_F(PhysicsKitCookingTest, NonFinitePointsAreRefusedBeforeCooking)
{
    for (float bad : { NAN, INFINITY, -INFINITY })
    {
        Vec3 cube[9];
        // Each round spoils a single coordinate in a fresh copy, leaving the shared constants
        // intact for the other tests.
        std::copy(std::begin(kCubePoints), std::end(kCubePoints), cube);
        cube[0].y = bad;
        ConvexMeshDesc convex;
        convex.points = { 9, sizeof(Vec3), cube };
        convex.flags = kConvexComputeHull | kConvexInflateHull;
        VectorStream hull;
        EXPECT_FALSE(CookConvexMesh(cooking, convex, hull)) << bad;
        // The refusal has to come before the first write, so not even a header may be in the
        // stream.
        EXPECT_TRUE(hull.data.empty()) << bad;

        Vec3 floor[5];
        std::copy(std::begin(kFloorPoints), std::end(kFloorPoints), floor);
        floor[2].x = bad;
        TriangleMeshDesc triangles = FloorDesc();
        triangles.points.data = floor;
        VectorStream cooked;
        EXPECT_FALSE(CookTriangleMesh(cooking, triangles, cooked)) << bad;
    }
}

TEST_F(PhysicsKitCookingTest, TriangleMeshIsCleanedAndCarriesABall)
{
    VectorStream stream;
    ASSERT_TRUE(CookTriangleMesh(cooking, FloorDesc(), stream));
    TriangleMesh* mesh = CreateTriangleMesh(*physics, stream);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->getNbVertices(), 4u) << "the repeated corner is merged";
    EXPECT_EQ(mesh->getNbTriangles(), 2u) << "degenerate and out-of-range triangles are dropped";

    // Without cleaning the repeated corner stays, but a missing vertex is still refused.
    CookingParams params = cooking.getParams();
    params.meshPreprocessParams = kMeshDisableCleanMesh;
    cooking.setParams(params);
    TriangleMesh* raw = CreateTriangleMesh(cooking, FloorDesc(), *physics);
    ASSERT_NE(raw, nullptr);
    EXPECT_EQ(raw->getNbVertices(), 5u);
    // Four triangles less the one naming point 9; the one without area stays when cleaning is off.
    EXPECT_EQ(raw->getNbTriangles(), 3u);
    raw->release();

    RigidStatic* floor = physics->createRigidStatic({});
    floor->attachShape(*physics->createShape(TriangleMeshGeometry(mesh, { { 3.0f, 1.0f, 3.0f }, {} }), *material));
    mesh->release();
    scene->addActor(*floor);
    actors.push_back(floor);
    RigidDynamic* ball = AddBall(1.0f);
    // The unscaled floor ends at x = 1, so a ball at 2.5 lands only if the scale of 3 stretches it
    // to x = 3.
    ball->setGlobalPose({ { 2.5f, 1.0f, 0.0f }, {} });
    Step(200);
    EXPECT_NEAR(ball->getGlobalPose().p.y, 0.5f, 0.06f) << "the scaled floor reaches x = 2.5";
}

TEST_F(PhysicsKitCookingTest, DamagedStreamsAreRefusedAndReported)
{
    VectorStream good;
    ASSERT_TRUE(CookTriangleMesh(cooking, FloorDesc(), good));
    struct Case
    {
        const char* name;
        size_t keep;            // bytes kept of the good stream
        size_t corruptOffset;   // 0: nothing corrupted
        uint32_t corruptValue;
    };
    const Case cases[] = {
        { "empty", 0, 0, 0 },
        { "truncated triangles", good.data.size() - 4, 0, 0 },
        { "huge vertex count", good.data.size(), 8, 0x7FFFFFFF },
        { "index past the vertices", good.data.size(), good.data.size() - 4, 4 },
        { "wrong magic", good.data.size(), 0, 0x30303030 },
    };
    for (const Case& c : cases)
    {
        VectorStream damaged;
        damaged.data.assign(good.data.begin(), good.data.begin() + long(c.keep));
        // Offset 0 is a real target, the magic, so a non-zero value alone also counts as
        // corruption. The empty case has both at zero and skips the copy, as it has no bytes to
        // overwrite.
        if (c.corruptOffset || c.corruptValue)
            std::memcpy(damaged.data.data() + c.corruptOffset, &c.corruptValue, 4);
        // Cleared for each case so that the count below belongs to this stream alone.
        errors.reports.clear();
        EXPECT_EQ(CreateTriangleMesh(*physics, damaged), nullptr) << c.name;
        EXPECT_EQ(errors.reports.size(), 1u) << c.name;
    }
    good.position = 0;
    EXPECT_EQ(CreateConvexMesh(*physics, good), nullptr) << "a triangle mesh is no convex mesh";
}
}
