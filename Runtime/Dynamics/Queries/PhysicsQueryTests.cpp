/*
 * Exercises the physics queries and the particle passes of IRaycast on small scenes built by the
 * test fixture. Most cases put default colliders, one unit across, on an axis, so expected
 * distances are the centre minus 0.5. Particle cases build four-lane packets with Packet and give
 * each lane a different situation, so one call covers several outcomes.
 */
#include "Runtime/Dynamics/Queries/PhysicsQuery.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "Runtime/BaseClasses/Registration/ModuleInterfaceSlots.h"
#include "Runtime/Dynamics/Colliders/BoxCollider.h"
#include "Runtime/Dynamics/Colliders/SphereCollider.h"
#include "Runtime/Dynamics/PhysicsTestFixture.h"
#include "Runtime/Dynamics/Queries/IRaycast.h"
#include "Runtime/Math/Quaternionf.h"
#include "Runtime/Math/Geometry/Ray.h"
#include "Runtime/Testing/Serialization/SerializationTestUtilities.h"

namespace
{
const Ray kAlongX(Vector3f(0, 0, 0), Vector3f(1, 0, 0));

struct OverlapRecorder : Physics::OverlapCallback
{
    void OnOverlap(Collider& collider, const PhysicsKit::OverlapHit&) override { found.push_back(&collider); }
    std::vector<Collider*> found;
};

// A packet whose lanes move from start to end with the given radius; lanes past count are unused.
ParticleTriggerPacket Packet(const Vector3f starts[4], const Vector3f ends[4], float radius)
{
    ParticleTriggerPacket packet;
    std::memset(&packet, 0, sizeof(packet));
    for (int lane = 0; lane < 4; ++lane)
    {
        packet.index[lane] = lane;
        packet.startX[lane] = starts[lane].x;
        packet.startY[lane] = starts[lane].y;
        packet.startZ[lane] = starts[lane].z;
        packet.endX[lane] = ends[lane].x;
        packet.endY[lane] = ends[lane].y;
        packet.endZ[lane] = ends[lane].z;
        packet.radius[lane] = radius;
        // The trigger test writes only 0 or 1, so a 7 found afterwards proves that the packet was
        // never written.
        packet.inside[lane] = 7;
    }
    return packet;
}

// Only the queries' trigger setting of the physics manager's stored form.
struct StoredTriggerSetting
{
    // Names the manager's type so that bytes written from this small struct can be read into the
    // real PhysicsManager, with the one field matched by its name.
    static const char* GetTypeString() { return "PhysicsManager"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(7);
        transfer.Transfer(hitTriggers, "m_QueriesHitTriggers");
    }
    bool hitTriggers;
};

class PhysicsQueryTest : public PhysicsTest
{
};
}

TEST_F(PhysicsQueryTest, ClosestHitSkipsTheColliderAroundTheOrigin)
{
    // The ray starts inside this sphere, which yields distance 0 and is dropped by postFilter. The
    // box at 5 is next, with its near face at 4.5, and the box at 9 lies behind it.
    Add<SphereCollider>(Vector3f(0, 0, 0));
    auto& box = Add<BoxCollider>(Vector3f(5, 0, 0));
    Add<BoxCollider>(Vector3f(9, 0, 0));
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(kAlongX, hit, 0xFFFFFFFFu, 0, 100.0f));
    EXPECT_EQ(hit.colliderInstanceID, box.GetInstanceID());
    EXPECT_FLOAT_EQ(hit.distance, 4.5f);
    EXPECT_EQ(hit.point, Vector3f(4.5f, 0, 0));
    EXPECT_EQ(hit.normal, Vector3f(-1, 0, 0));
    EXPECT_EQ(hit.faceID, -1);
    EXPECT_TRUE(Physics::Query_RaycastTest(kAlongX, 0xFFFFFFFFu, 0, INFINITY));
    // The ray ends at 4, half a unit short of the box's face.
    EXPECT_FALSE(Physics::Query_RaycastTest(kAlongX, 0xFFFFFFFFu, 0, 4.0f));
    EXPECT_FALSE(Physics::Raycast(kAlongX, hit, 0u, 0, 100.0f));
    // Distances that reach nothing.
    EXPECT_FALSE(Physics::Raycast(kAlongX, hit, 0xFFFFFFFFu, 0, -1.0f));
    EXPECT_FALSE(Physics::Raycast(kAlongX, hit, 0xFFFFFFFFu, 0, NAN));
}

TEST_F(PhysicsQueryTest, TriggerInteractionOverridesTheSetting)
{
    auto& trigger = Add<BoxCollider>(Vector3f(3, 0, 0));
    trigger.SetIsTrigger(true);
    // Stands behind the trigger, so the ray hits something in every case and the id tells whether
    // the trigger was skipped.
    auto& solid = Add<SphereCollider>(Vector3f(6, 0, 0));
    struct Case
    {
        bool queriesHitTriggers;
        int32_t interaction;
        bool hitsTrigger;
    };
    // Interaction 0 follows the stored setting, while 1 and 2 give the same result under both
    // settings.
    const Case cases[] = {
        { true, 0, true }, { false, 0, false }, { true, 1, false }, { false, 2, true }, { true, 2, true }, { false, 1, false },
    };
    for (const Case& c : cases)
    {
        // The setting comes from stored data only.
        const StoredTriggerSetting settings { c.queriesHitTriggers };
        StoredTriggerSetting stored = settings;
        dynamic_array<uint8_t> bytes = WriteBinaryBytes(stored);
        TypeTree tree;
        BuildTypeTree(stored, tree);
        ASSERT_TRUE(ReadConvertingBytes(Manager(), bytes, tree));
        ASSERT_EQ(Manager().GetQueriesHitTriggers(), c.queriesHitTriggers);

        RaycastHit hit;
        ASSERT_TRUE(Physics::Raycast(kAlongX, hit, 0xFFFFFFFFu, c.interaction, 100.0f));
        EXPECT_EQ(hit.colliderInstanceID, (c.hitsTrigger ? static_cast<Collider&>(trigger) : static_cast<Collider&>(solid)).GetInstanceID())
            << c.queriesHitTriggers << " " << c.interaction;
    }
}

TEST_F(PhysicsQueryTest, AllHitsGoPastTheTouchBuffer)
{
    // 200 hits do not fit the 128 entries of the touch buffer, so the kit must deliver them in
    // more than one batch.
    for (int i = 0; i < 200; ++i)
        Add<BoxCollider>(Vector3f(float(i + 2), 0, 0), Vector3f(0.5f, 0.5f, 0.5f));
    dynamic_array<RaycastHit> hits(kMemTempAlloc);
    Physics::RaycastAll(kAlongX, 0xFFFFFFFFu, 0, INFINITY, hits);
    ASSERT_EQ(hits.size(), 200u);
    for (const RaycastHit& hit : hits)
        EXPECT_EQ(hit.faceID, -1);
    hits.clear();
    // Box centres start at 2. Those from 2 to 10 begin before distance 10 and the one at 11 begins
    // after it, which leaves nine.
    Physics::RaycastAll(kAlongX, 0xFFFFFFFFu, 0, 10.0f, hits);
    EXPECT_EQ(hits.size(), 9u);
}

TEST_F(PhysicsQueryTest, TapQueryThroughTheRaycastInterface)
{
    IRaycast* raycast = GetIRaycast();
    ASSERT_NE(raycast, nullptr);
    Add<BoxCollider>(Vector3f(0, 0, 3), Vector3f(1, 1, 1), 2);  // layer 2 is left out of the tap mask
    auto& target = Add<SphereCollider>(Vector3f(0, 0, 6), Vector3f(1, 1, 1), 9);
    const IRaycast::RaycastRay ray { { 0, 0, 0 }, { 0, 0, 1 } };
    IRaycast::RaycastHit hit;
    // As unsigned bits, -5 is 0xFFFFFFFB with only bit 2 clear, so the nearer box on layer 2 is
    // passed over and the sphere on layer 9 is hit at 6 - 0.5.
    ASSERT_TRUE(raycast->Raycast(ray, uint32_t(-5), 0, hit, 100.0f));
    EXPECT_EQ(hit.colliderInstanceID, target.GetInstanceID());
    EXPECT_FLOAT_EQ(hit.distance, 5.5f);
    EXPECT_EQ(raycast->GetGameObject(hit), &target.GetGameObject());

    // No explicit sync follows the move: the query itself must bring the new position into the
    // kit, which puts the sphere beyond the range of 100.
    TransformOf(target).SetPosition(Vector3f(0, 0, 120));
    EXPECT_FALSE(raycast->Raycast(ray, uint32_t(-5), 0, hit, 100.0f));
    dynamic_array<RaycastHit> all(kMemTempAlloc);
    // The full mask and infinite range bring back both the box on layer 2 and the moved sphere.
    raycast->RaycastAll(ray, 0xFFFFFFFFu, 0, INFINITY, all);
    EXPECT_EQ(all.size(), 2u);

    hit.colliderInstanceID = 0;
    EXPECT_EQ(raycast->GetGameObject(hit), nullptr);
}

TEST_F(PhysicsQueryTest, BoxOverlapHandsEveryColliderToTheCallback)
{
    auto& trigger = Add<BoxCollider>(Vector3f(1, 0, 0), Vector3f(1, 1, 1), 2);
    trigger.SetIsTrigger(true);
    auto& sphere = Add<SphereCollider>(Vector3f(-1, 0, 0));
    Add<SphereCollider>(Vector3f(10, 0, 0));
    OverlapRecorder recorder;
    // Mask 0 and interaction 1 would refuse both near colliders if the filter rules applied. Both
    // are still expected, in either order, because this query runs without the prefilter.
    Physics::OverlapBoxWithCallback(Vector3f(0, 0, 0), Vector3f(1, 1, 1), Quaternionf::identity, 0u, 1, recorder);
    ASSERT_EQ(recorder.found.size(), 2u);
    EXPECT_TRUE((recorder.found[0] == &trigger && recorder.found[1] == &sphere) || (recorder.found[0] == &sphere && recorder.found[1] == &trigger));
}

TEST_F(PhysicsQueryTest, ParticlesCollideWithSolidCollidersOnly)
{
    auto& wall = Add<BoxCollider>(Vector3f(5, 0, 0));
    Add<BoxCollider>(Vector3f(5, 10, 0)).SetIsTrigger(true);
    // Lane 0 runs into the wall, lane 1 crosses only the trigger at y 10, lane 2 meets nothing at
    // y 20, and lane 3 rests inside the wall. Two collisions are therefore expected, in lane
    // order.
    const Vector3f starts[4] = { Vector3f(0, 0, 0), Vector3f(0, 10, 0), Vector3f(0, 20, 0), Vector3f(4.9f, 0, 0) };
    const Vector3f ends[4] = { Vector3f(10, 0, 0), Vector3f(10, 10, 0), Vector3f(10, 20, 0), Vector3f(4.9f, 0, 0) };
    const ParticlePacket packet = Packet(starts, ends, 0.1f);
    ParticleCollisionSettings settings;
    settings.colliderForce = 1.0f;
    dynamic_array<ParticleCollision> collisions(kMemTempAlloc);
    dynamic_array<ParticleForce> forces(kMemTempAlloc);

    IRaycast& raycast = *GetIRaycast();
    raycast.ParticleCollision(0.02f, &packet, 1, 4, settings, collisions, forces);
    ASSERT_EQ(collisions.size(), 2u);
    const ParticleCollision& moving = collisions[0];
    EXPECT_EQ(moving.particleIndex, 0);
    EXPECT_EQ(moving.colliderInstanceID, wall.GetInstanceID());
    // The wall has no rigidbody, so the collider's own id is reported in its place.
    EXPECT_EQ(moving.rigidbodyInstanceID, wall.GetInstanceID());
    EXPECT_NEAR(moving.normal.x, -1.0f, 1e-4f);
    // The swept sphere has 0.849 of the radius 0.1, so its centre stops 0.0849 before the face.
    EXPECT_NEAR(moving.position.x, 4.5f - 0.0849f, 1e-3f);
    EXPECT_EQ(moving.direction, Vector3f(1, 0, 0));
    // The particle that starts inside leaves through the nearest face.
    const ParticleCollision& inside = collisions[1];
    EXPECT_EQ(inside.particleIndex, 3);
    EXPECT_EQ(inside.direction, Vector3f(0, 0, 0));
    EXPECT_NEAR(inside.normal.x, -1.0f, 1e-4f);
    EXPECT_NEAR(inside.position.x, 4.5f - 0.0849f, 1e-3f);
    // Static colliders take no force.
    EXPECT_TRUE(forces.empty());

    collisions.clear();
    settings.maxCollisionShapes = 0;
    raycast.ParticleCollision(0.02f, &packet, 1, 4, settings, collisions, forces);
    EXPECT_TRUE(collisions.empty());
    settings.maxCollisionShapes = 8;
    // With a particle count of 1, lanes 1 to 3 no longer count, so the collision of lane 3
    // disappears.
    raycast.ParticleCollision(0.02f, &packet, 1, 1, settings, collisions, forces);
    EXPECT_EQ(collisions.size(), 1u);
}

TEST_F(PhysicsQueryTest, ParticleTriggerTestMarksParticlesInsideTheColliders)
{
    auto& trigger = Add<SphereCollider>(Vector3f(0, 0, 0), Vector3f(2, 2, 2));
    trigger.SetIsTrigger(true);
    auto& disabled = Add<BoxCollider>(Vector3f(0, 5, 0));
    disabled.SetEnabled(false);
    // Lane 0 rests inside the sphere, lane 1 starts and ends outside but crosses it, lane 2 rests
    // about 4.2 from its centre, and lane 3 rests inside the disabled box, which must not count.
    const Vector3f starts[4] = { Vector3f(0.5f, 0, 0), Vector3f(-5, 0, 0), Vector3f(3, 3, 0), Vector3f(0, 5, 0) };
    const Vector3f ends[4] = { Vector3f(0.5f, 0, 0), Vector3f(5, 0, 0), Vector3f(3, 3, 0), Vector3f(0, 5, 0) };
    ParticleTriggerPacket packets[2] = { Packet(starts, ends, 0.1f), Packet(starts, ends, 0.1f) };
    for (int lane = 0; lane < 4; ++lane)
    {
        // Indices 4 to 7 are below the count of 8, so these lanes are valid. The packet stays
        // unwritten purely because its boxes at x 50 meet no collider.
        packets[1].startX[lane] = packets[1].endX[lane] = 50.0f;
        packets[1].index[lane] = 4 + lane;
    }
    // The last id resolves to no object and must be skipped without disturbing the others.
    const int32_t colliders[] = { trigger.GetInstanceID(), disabled.GetInstanceID(), 0 };
    GetIRaycast()->ParticleTriggerTest(packets, 2, 8, colliders, 3);
    EXPECT_EQ(packets[0].inside[0], 1);
    EXPECT_EQ(packets[0].inside[1], 1);  // passes through on its way
    EXPECT_EQ(packets[0].inside[2], 0);
    EXPECT_EQ(packets[0].inside[3], 0);
    EXPECT_EQ(packets[1].inside[0], 7);  // far from every collider: left as it was
}
