/*
 * Checks how a NavMeshObstacle is read from older stored data, corrected, fitted to a renderer and
 * handed between carving and crowd avoidance. The stored-version test writes a plain record with
 * the old fields and reads it into a real obstacle through the converting reader. The fixture
 * tests change fields or the transform, mostly run SyncObstacles for one pass, and then look at
 * the moving flag, the carve version or the crowd handle. State set on an obstacle reaches the
 * crowd only through such a pass, so the order of change, pass and check matters.
 */
#include "Modules/AI/NavMeshObstacle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Modules/AI/NavMeshAgent.h"
#include "Modules/AI/NavMeshAgentTestFixture.h"
#include "Modules/AI/crowd/CrowdManager.h"
#include "Runtime/BaseClasses/Messaging/MessageIdentifiers.h"
#include "Runtime/BaseClasses/Registration/EngineRegistration.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Testing/LogRecorder.h"
#include "Runtime/Testing/Serialization/ObjectRoundTrip.h"

namespace
{
// NavMeshObstacle fields of the older stored versions.
struct StoredObstacle
{
    // Goes out as the type's version and also selects the size fields: 1 writes radius and height,
    // other values write m_Size.
    int32_t version;
    int32_t shape = 0;
    float radius = 1.0f;
    float height = 4.0f;
    // A full size, not half extents: the version 2 box is expected to come out as half of it, (1,
    // 2, 3).
    Vector3f size = Vector3f(2.0f, 4.0f, 6.0f);
    // Stored as true, yet the test expects false after reading, so the old value must not simply
    // be carried over.
    bool carveOnlyStationary = true;

    static const char* GetTypeString() { return "NavMeshObstacle"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(version);
        transfer.Transfer(shape, "m_Shape");
        if (version == 1)
        {
            transfer.Transfer(radius, "m_Radius");
            transfer.Transfer(height, "m_Height");
        }
        else
            transfer.Transfer(size, "m_Size");
        transfer.Transfer(carveOnlyStationary, "m_CarveOnlyStationary");
        transfer.Align();
    }
};

class NavMeshObstacleTest : public NavMeshAgentTest
{
protected:
    NavMeshObstacle& AddObstacle(const Vector3f& position, const Vector3f& scale = Vector3f(1.0f, 1.0f, 1.0f))
    {
        NavMeshObstacle& obstacle = Add<NavMeshObstacle>(position, scale);
        Manager().SyncObstacles(0.1f);  // the first pass takes the snapshot
        return obstacle;
    }

    static Transform& TransformOf(NavMeshObstacle& obstacle) { return *obstacle.GetGameObject().QueryTransform(); }

    // Looks the obstacle up by its manager index, so it must still be registered. The tests read a
    // handle of 0 as not being in the crowd.
    uint64_t CrowdHandleOf(const NavMeshObstacle& obstacle) const
    {
        return Manager().GetObstacles()[obstacle.GetManagerIndex()].crowdHandle;
    }
};
}

TEST(NavMeshObstacleStoredTests, OlderVersionsBecomeTheCurrentShape)
{
    struct Case
    {
        const char* name;
        int32_t version;
        int32_t shape;
        int32_t expectedShape;
        Vector3f extents;
        float centerY;
    };
    // Version 1 has only a radius and a height, so it becomes a capsule although its stored shape
    // 1 means a box in version 2: radius 1 and height 4 give extents (1, 2, 1) with the centre at
    // half height, 2. In version 2 the size (2, 4, 6) is halved on each axis for a box, but only
    // in y for a capsule, giving (2, 2, 6).
    const Case cases[] = {
        { "version 1", 1, 1, NavMeshObstacle::kCapsule, Vector3f(1.0f, 2.0f, 1.0f), 2.0f },
        { "version 2 box", 2, 1, NavMeshObstacle::kBox, Vector3f(1.0f, 2.0f, 3.0f), 0.0f },
        { "version 2 capsule", 2, 0, NavMeshObstacle::kCapsule, Vector3f(2.0f, 2.0f, 6.0f), 2.0f },
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        // Only version and shape are given; the remaining members keep the defaults from the
        // struct, on which the expected extents rest.
        StoredObstacle stored = { test.version, test.shape };
        const dynamic_array<uint8_t> bytes = WriteBinaryBytes(stored);
        TypeTree tree;
        // The tree describes the old layout, which lets the converting reader match the stored
        // fields by name.
        BuildTypeTree(stored, tree);
        NavMeshObstacle* obstacle = static_cast<NavMeshObstacle*>(
            Object::Produce(&NavMeshObstacle::s_TypeRecord, &NavMeshObstacle::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault));
        ASSERT_TRUE(ReadConvertingBytes(*obstacle, bytes, tree));
        EXPECT_EQ(test.expectedShape, obstacle->m_Shape);
        EXPECT_EQ(test.extents, obstacle->m_Extents);
        EXPECT_FLOAT_EQ(test.centerY, obstacle->m_Center.y);
        EXPECT_FALSE(obstacle->m_CarveOnlyStationary);
        Object::DestroySingleObject(obstacle);
    }
}

TEST_F(NavMeshObstacleTest, ConsistencyCheckMakesUnknownShapesCapsulesAndFittingRefusesThem)
{
    NavMeshObstacle& obstacle = Add<NavMeshObstacle>(Vector3f::zero);
    // Neither a box nor a capsule. Fitting only reports it and returns; the shape itself is
    // corrected by CheckConsistency further down.
    obstacle.m_Shape = 7;
    obstacle.m_Extents = Vector3f(0.3f, 0.4f, 0.5f);
    LogRecorder log;
    obstacle.FitToRenderer();
    const std::vector<RecordedLogEntry> errors = log.WithPrefix("Unknown NavMeshObstacle shape");
    ASSERT_EQ(1u, errors.size());
    EXPECT_EQ(obstacle.GetInstanceID(), errors[0].instanceID);
    EXPECT_EQ(Vector3f(0.3f, 0.4f, 0.5f), obstacle.m_Extents) << "nothing changes";

    // One zero, one negative and one valid extent: the first two are raised to 1e-5 and the third
    // has to pass unchanged.
    obstacle.m_Extents = Vector3f(0.0f, -1.0f, 2.0f);
    obstacle.m_MoveThreshold = -1.0f;
    obstacle.CheckConsistency();
    EXPECT_EQ(NavMeshObstacle::kCapsule, obstacle.m_Shape);
    EXPECT_EQ(Vector3f(1e-5f, 1e-5f, 2.0f), obstacle.m_Extents);
    EXPECT_EQ(0.0f, obstacle.m_MoveThreshold);

    // Without a renderer each shape takes its default size.
    obstacle.FitToRenderer();
    EXPECT_EQ(Vector3f(0.5f, 1.0f, 0.5f), obstacle.m_Extents);
    obstacle.m_Shape = NavMeshObstacle::kBox;
    obstacle.FitToRenderer();
    EXPECT_EQ(Vector3f(0.5f, 0.5f, 0.5f), obstacle.m_Extents);
    // Fitting must also raise the shape flag, not just write the extents.
    EXPECT_NE(0u, obstacle.GetChangeFlags() & NavMeshObstacle::kChangedShape);
}

TEST_F(NavMeshObstacleTest, SmallMovesAddUpAgainstTheSnapshotAndAStillFrameEndsTheMove)
{
    NavMeshObstacle& obstacle = AddObstacle(Vector3f::zero);
    obstacle.m_Carve = true;
    obstacle.m_TimeToStationary = 0.0f;
    // Takes in the carving fields set after the first pass; the checks below depend on them having
    // been seen.
    Manager().SyncObstacles(0.1f);
    Transform& transform = TransformOf(obstacle);
    EXPECT_FALSE(obstacle.IsMoving());
    EXPECT_EQ(0u, CrowdHandleOf(obstacle)) << "a standing carving obstacle is no crowd obstacle";
    // Only differences from this value are checked, since the passes so far may already have
    // raised it.
    const int32_t version = obstacle.GetCarveVersion();

    transform.SetPosition(Vector3f(0.06f, 0.0f, 0.0f));
    Manager().SyncObstacles(0.1f);
    EXPECT_FALSE(obstacle.IsMoving()) << "0.06 is below the threshold";
    // This step is again only 0.06 from the last position. It counts as a move because the
    // distance is taken from the snapshot, which the smaller move before it left in place.
    transform.SetPosition(Vector3f(0.12f, 0.0f, 0.0f));
    Manager().SyncObstacles(0.1f);
    EXPECT_TRUE(obstacle.IsMoving()) << "0.12 from the snapshot is beyond it";
    // One whole move raises the version twice, once when it starts and once when it ends.
    EXPECT_EQ(version + 1, obstacle.GetCarveVersion());
    EXPECT_NE(0u, CrowdHandleOf(obstacle)) << "a moving carving obstacle is avoided";

    Manager().SyncObstacles(0.1f);
    EXPECT_FALSE(obstacle.IsMoving()) << "time to stationary 0: the first still frame";
    EXPECT_EQ(version + 2, obstacle.GetCarveVersion());
    EXPECT_EQ(0u, CrowdHandleOf(obstacle));
}

TEST_F(NavMeshObstacleTest, CrowdMembershipFollowsCarvingAndMotion)
{
    NavMeshObstacle& avoided = AddObstacle(Vector3f(3.0f, 0.0f, 0.0f));
    NavMeshObstacle& carving = AddObstacle(Vector3f(6.0f, 0.0f, 0.0f));
    carving.m_Carve = true;
    carving.m_CarveOnlyStationary = false;
    Manager().SyncObstacles(0.1f);
    // Set after the obstacle has joined the crowd; the passes in the loop carry the new values on
    // to the crowd state checked below.
    avoided.m_Shape = NavMeshObstacle::kCapsule;
    avoided.m_Extents = Vector3f(0.5f, 1.0f, 0.5f);
    // Each step is a whole unit, far beyond the move threshold, so both passes see the obstacle in
    // motion.
    for (float x : { 7.0f, 8.0f })
    {
        TransformOf(carving).SetPosition(Vector3f(x, 0.0f, 0.0f));
        Manager().SyncObstacles(0.1f);
        EXPECT_EQ(0u, CrowdHandleOf(carving)) << "a carving obstacle that carves while moving is never avoided";
    }
    const NavObstacleState* state = Manager().GetCrowd()->GetObstacle(CrowdHandleOf(avoided));
    ASSERT_NE(nullptr, state);
    EXPECT_EQ(Vector3f(3.0f, 0.0f, 0.0f), state->position);
    EXPECT_EQ(Vector3f(0.5f, 1.0f, 0.5f), state->extents);

    // Physics reports a velocity; the next pass hands it to the crowd.
    Vector3f velocity(1.0f, 0.0f, 2.0f);
    MessageData data;
    data.SetData(&velocity, &PlainTypes::Vector3f);
    avoided.GetGameObject().SendMessageAny(kDidVelocityChange, data);
    // The component holds the velocity as soon as the message is sent, before any pass.
    EXPECT_EQ(velocity, avoided.GetVelocity());
    Manager().SyncObstacles(0.1f);
    EXPECT_EQ(velocity, Manager().GetCrowd()->GetObstacle(CrowdHandleOf(avoided))->velocity);

    // Fetched before disabling, because CrowdHandleOf relies on the manager index of a registered
    // obstacle.
    const uint64_t handle = CrowdHandleOf(avoided);
    avoided.SetEnabled(false);
    EXPECT_EQ(nullptr, Manager().GetCrowd()->GetObstacle(handle)) << "a disabled obstacle leaves the crowd";
}

TEST_F(NavMeshObstacleTest, TurningABoxInPlaceCountsByItsScaledSize)
{
    struct Case
    {
        float scale;
        bool moved;
    };
    // With box extents of 0.5 on each axis, scale 1 gives 0.0009 x 3 x 0.75 = 0.002025, below
    // 0.01. Scale 2 gives 0.0009 x 12 x 3 = 0.0324, above it, so the same turn counts only for the
    // larger box.
    for (const Case& test : { Case { 1.0f, false }, Case { 2.0f, true } })
    {
        NavMeshObstacle& obstacle = AddObstacle(Vector3f::zero, Vector3f(test.scale, test.scale, test.scale));
        // 0.03 radians: 0.03^2 x |scale|^2 x |scaled extents|^2 against 0.1^2.
        TransformOf(obstacle).SetRotation(Quaternionf(0.0f, std::sin(0.015f), 0.0f, std::cos(0.015f)));
        // No pass runs before the check, so the test itself marks the transform as changed.
        obstacle.MarkTransformChanged();
        EXPECT_EQ(test.moved, obstacle.HasMovedBeyond(0.1f)) << test.scale;
        obstacle.m_Shape = NavMeshObstacle::kCapsule;
        EXPECT_EQ(test.scale * 0.5f, obstacle.GetScaledExtents().x);
    }
}

TEST_F(NavMeshObstacleTest, ObstaclesAndAgentsFitTheRendererBounds)
{
    NavMeshObstacle& obstacle = Add<NavMeshObstacle>(Vector3f::zero);
    MeshRenderer& renderer = AddTo<MeshRenderer>(obstacle.GetGameObject());
    // Centre and half extents. The extra 0.0004 shows where a value is rounded, and the different
    // x and z show which one a capsule takes.
    renderer.m_LocalAABB = AABB(Vector3f(0.0f, 1.0004f, 0.0f), Vector3f(0.3f, 1.0f, 0.6f));

    obstacle.m_Shape = NavMeshObstacle::kBox;
    obstacle.FitToRenderer();
    EXPECT_NEAR(1.0f, obstacle.m_Center.y, 1e-6f) << "rounded to a thousandth";
    EXPECT_NEAR(0.3f, obstacle.m_Extents.x, 1e-6f);
    EXPECT_NEAR(0.6f, obstacle.m_Extents.z, 1e-6f);
    obstacle.m_Shape = NavMeshObstacle::kCapsule;
    obstacle.FitToRenderer();
    EXPECT_NEAR(0.6f, obstacle.m_Extents.x, 1e-6f) << "the wider of x and z is the radius";
    EXPECT_NEAR(1.0f, obstacle.m_Extents.y, 1e-6f);

    LogRecorder quiet;
    NavMeshAgent& agent = AddTo<NavMeshAgent>(obstacle.GetGameObject());
    agent.SmartReset();
    EXPECT_NEAR(0.6f, agent.m_Radius, 1e-6f);
    // The agent's values are not rounded to a thousandth. They match the top of the bounds, 1.0004
    // + 1.0 = 2.0004, as the offset, and twice that, 4.0008, as the height.
    EXPECT_NEAR(2.0004f, agent.m_BaseOffset, 1e-5f);
    EXPECT_NEAR(4.0008f, agent.m_Height, 1e-5f);
}
