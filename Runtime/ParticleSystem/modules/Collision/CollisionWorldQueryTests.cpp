#include "Runtime/ParticleSystem/modules/Collision/CollisionModule.h"

#include <gtest/gtest.h>

#include "Runtime/Core/SpatialHashCache.h"
#include "Runtime/Dynamics/Colliders/BoxCollider.h"
#include "Runtime/Dynamics/PhysicsTestFixture.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemMainSettings.h"
#include "Runtime/ParticleSystem/ParticleSystemState.h"
#include "Runtime/ParticleSystem/Update/ParticleArrays.h"
#include "Runtime/ParticleSystem/Update/ParticleSystemUpdateJobData.h"
#include "Runtime/ParticleSystem/modules/ModuleTestParticles.h"
#include "Runtime/ParticleSystem/modules/ParticleSystemModules.h"

namespace
{
constexpr float kQueryStep = 0.1f;

// A world-type system beside a unit box at (5, 0, 0); its particles move along +x at 10 per
// second, so one step carries them 1 further.
class CollisionWorldQueryTest : public PhysicsTest
{
protected:
    CollisionWorldQueryTest()
    {
        m_Box = &Add<BoxCollider>(Vector3f(5.0f, 0.0f, 0.0f));
        GameObject& owner = MakeObject(Vector3f(0.0f, 0.0f, 0.0f));
        m_System = static_cast<ParticleSystem*>(AddComponentUnchecked(owner, &ParticleSystem::s_TypeRecord));
        m_System->GetMainSettings().moveWithTransform = kSimulationSpaceWorld;
        CollisionModule& collision = Collision();
        collision.enabled = true;
        collision.type = kCollisionTypeWorld;
        collision.radiusScale = 0.2f;  // radius 0.1
    }

    CollisionModule& Collision() { return m_System->GetModules().collision; }
    ParticleArrays& Particles() { return m_System->GetParticles(); }
    ParticleSystemState& State() { return m_System->GetState(); }

    // `count` particles at x = `x` (after the step), y = index * 0.01, moving along +x.
    void MakeParticles(size_t count, float x, float speed = 10.0f)
    {
        MakeTestParticles(Particles(), count);
        for (size_t index = 0; index < count; ++index)
        {
            Particles().position[0][index] = x;
            Particles().position[1][index] = float(index) * 0.01f;
            Particles().velocity[0][index] = speed;
        }
    }

    // The contacts one step's detection finds, before any response.
    dynamic_array<ParticleContact> Detect(uint64_t budget)
    {
        ParticleSystemUpdateJobData* job = CreateUpdateJobData(*m_System, kQueryStep);
        CollisionStepParams params = Collision().MakeStepParams();
        const uint64_t cursor = State().queryCursor;
        const size_t count = Particles().Count();
        params.windowStart = cursor < count ? size_t(cursor) : 0;
        params.queryBudget = budget;
        dynamic_array<ParticleContact> contacts(kMemTempAlloc);
        Collision().QueryWorldContacts(contacts, *job, Particles(), params, 0, kQueryStep);
        DestroyUpdateJobData(job);
        return contacts;
    }

    BoxCollider* m_Box = nullptr;
    ParticleSystem* m_System = nullptr;
};
}

TEST(CollisionWorldQuery, OnlyQualityZeroConsidersMovingBodies)
{
    struct Case { int32_t quality; bool collidesWithDynamic; bool withDynamic; };
    const Case cases[] = { { 0, true, true }, { 0, false, false }, { 1, true, false }, { 2, true, false } };
    for (const Case& c : cases)
    {
        CollisionModule module(kMemParticles);
        module.type = kCollisionTypeWorld;
        module.quality = c.quality;
        module.collidesWithDynamic = c.collidesWithDynamic;
        EXPECT_EQ(c.withDynamic, module.MakeStepParams().query.collidesWithDynamic) << "quality " << c.quality;
    }
}

TEST_F(CollisionWorldQueryTest, QualityZeroSweepsEveryParticleAlongItsPath)
{
    MakeParticles(5, 4.8f);
    Particles().position[0][4] = 2.0f;  // still short of the box
    const dynamic_array<ParticleContact> contacts = Detect(5);
    ASSERT_EQ(4u, contacts.size());
    for (const ParticleContact& contact : contacts)
    {
        EXPECT_LT(contact.particleIndex, 4u);
        EXPECT_EQ(int32_t(m_Box->GetInstanceID()), contact.colliderId);
        EXPECT_NEAR(-1.0f, contact.normal.x, 1e-4f);
    }
    EXPECT_EQ(nullptr, Collision().GetQueryCache());

    Collision().maxCollisionShapes = 0;
    EXPECT_TRUE(Detect(5).empty());
}

TEST_F(CollisionWorldQueryTest, TheWindowWalksThroughTheParticlesAndTheCacheAnswersTheRest)
{
    Collision().quality = 1;
    dynamic_array<CollisionPlane> planes(kMemTempAlloc);
    Collision().PreparePlanes(planes);  // makes the cache
    ASSERT_NE(nullptr, Collision().GetQueryCache());
    MakeParticles(20, 4.8f);

    // Window [0, 8): eight fresh sweeps of one cell and direction, one cache entry; the twelve
    // others share that entry.
    EXPECT_EQ(20u, Detect(8).size());
    EXPECT_EQ(1, Collision().GetQueryCache()->GetCount());
    EXPECT_EQ(8u, State().queryCursor);

    // One moving the other way finds nothing in the cache.
    Particles().velocity[0][19] = -10.0f;
    State().queryCursor = 0;
    const dynamic_array<ParticleContact> contacts = Detect(8);
    EXPECT_EQ(19u, contacts.size());
    for (const ParticleContact& contact : contacts)
        EXPECT_NE(19u, contact.particleIndex);
}

TEST_F(CollisionWorldQueryTest, AWindowThatReachesTheEndKeepsItsLeftoverAndStartsOverNextTime)
{
    Collision().quality = 1;
    dynamic_array<CollisionPlane> planes(kMemTempAlloc);
    Collision().PreparePlanes(planes);
    MakeParticles(18, 0.0f);  // nothing to hit: only the window matters
    State().queryCursor = 16;
    ParticleSystemUpdateJobData* job = CreateUpdateJobData(*m_System, kQueryStep);
    State().raycastBudget = 8;
    Collision().Update(*job, Particles(), 0, SplatFloat4(kQueryStep));
    // Window [16, 18): 2 used, (8 - 2 + 3) rounded down to 4s left.
    EXPECT_EQ(8u, State().raycastBudget);
    EXPECT_EQ(24u, State().queryCursor);
    Collision().Update(*job, Particles(), 0, SplatFloat4(kQueryStep));
    // Past the end: the next window starts at the range start, [0, 8).
    EXPECT_EQ(0u, State().raycastBudget);
    EXPECT_EQ(8u, State().queryCursor);
    DestroyUpdateJobData(job);
}

TEST_F(CollisionWorldQueryTest, ALocalSystemKeepsContactsLocalAndCacheKeysInTheWorld)
{
    Collision().quality = 1;
    dynamic_array<CollisionPlane> planes(kMemTempAlloc);
    Collision().PreparePlanes(planes);
    m_System->GetMainSettings().moveWithTransform = 0;
    // The simulation's origin sits at world x = 4.
    State().m_EmitterMatrix = Matrix4x4f::identity;
    State().m_EmitterMatrix.Get(0, 3) = 4.0f;
    State().m_WorldToSimulation = Matrix4x4f::identity;
    State().m_WorldToSimulation.Get(0, 3) = -4.0f;
    MakeParticles(1, 0.8f);

    const dynamic_array<ParticleContact> fresh = Detect(4);
    ASSERT_EQ(1u, fresh.size());
    EXPECT_LT(fresh[0].contactPoint.x, 0.5f);  // the box face at world 4.5 is local 0.5
    EXPECT_GT(fresh[0].contactPoint.x, 0.3f);
    EXPECT_NEAR(-1.0f, fresh[0].normal.x, 1e-4f);
    EXPECT_NEAR(3.8f, fresh[0].queryStart.x, 1e-4f);  // the world start

    // A look-up from the same world cell finds it; the same local place in a world system would not.
    Vector3f normal, point;
    int32_t collider = 0, receiver = 0;
    EXPECT_TRUE(Collision().GetQueryCache()->Lookup(Vector3f(3.8f, 0.0f, 0.0f), Vector3f(1.0f, 0.0f, 0.0f), normal, point, collider, receiver, 0.5f));
    EXPECT_FALSE(Collision().GetQueryCache()->Lookup(Vector3f(-0.2f, 0.0f, 0.0f), Vector3f(1.0f, 0.0f, 0.0f), normal, point, collider, receiver, 0.5f));
    EXPECT_NEAR(fresh[0].contactPoint.x, point.x, 1e-5f);
}

TEST_F(CollisionWorldQueryTest, WithoutAQueryInterfaceNothingIsFound)
{
    Collision().collisionMode = kCollisionMode2D;  // no 2D physics is installed
    MakeParticles(4, 4.8f);
    ParticleSystemUpdateJobData* job = CreateUpdateJobData(*m_System, kQueryStep);
    State().raycastBudget = 4;
    Collision().Update(*job, Particles(), 0, SplatFloat4(kQueryStep));
    DestroyUpdateJobData(job);
    EXPECT_EQ(4.8f, Particles().position[0][0]);
    EXPECT_EQ(10.0f, Particles().velocity[0][0]);
}

TEST_F(CollisionWorldQueryTest, HitsOnABodyQueueForcesThatTheFrameAppliesOnce)
{
    GameObject& moving = MakeObject(Vector3f(5.0f, 3.0f, 0.0f));
    Rigidbody& body = *static_cast<Rigidbody*>(AddComponentByType(moving, &Rigidbody::s_TypeRecord, nullptr, nullptr));
    body.SetUseGravity(false);
    AddComponentByType(moving, &BoxCollider::s_TypeRecord, nullptr, nullptr);
    CollisionModule& collision = Collision();
    collision.colliderForce = 10.0f;
    collision.multiplyColliderForceByCollisionAngle = true;
    collision.multiplyColliderForceByParticleSpeed = true;
    collision.multiplyColliderForceByParticleSize = true;
    MakeParticles(2, 4.8f);
    Particles().position[1][1] = 3.0f;  // particle 1 flies into the body, particle 0 into the static box

    const dynamic_array<ParticleContact> contacts = Detect(2);
    ASSERT_EQ(2u, contacts.size());
    const dynamic_array<ParticleForce>& forces = State().m_ColliderForces;
    ASSERT_EQ(1u, forces.size());  // the static box takes none
    EXPECT_EQ(&body, forces[0].body);
    // Head-on at speed 10 with radius 0.1: 10 x 1 x 10 x 4.1887903 x 0.1^3.
    EXPECT_NEAR(0.41887903f, forces[0].force.x, 1e-5f);
    EXPECT_NEAR(0.0f, forces[0].force.y, 1e-6f);

    m_System->AddToManager();
    ParticleSystem::ApplyColliderForces();
    EXPECT_TRUE(State().m_ColliderForces.empty());
    m_System->RemoveFromManager();
}
