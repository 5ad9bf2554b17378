/*
 * These tests kill one hand-made parent particle and check what its death sub-emitter receives.
 * The fixture builds two real systems, writes the particle's arrays directly and links the child
 * to the parent's sub-emitter list with no inherit flags. Each test then adjusts settings, calls
 * Die, which builds an update job record and triggers the death events at once, and reads the
 * child's arrays. Neither system is played or scheduled, so what the child holds comes from Die or
 * from the test itself. Settings and optional attribute arrays therefore have to be in place
 * before Die is called.
 */
#include "Runtime/ParticleSystem/ParticleSubEmitterEmission.h"

#include <gtest/gtest.h>

#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/ComponentDependencies.h"
#include "Runtime/Misc/ObjectDestruction.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemMainSettings.h"
#include "Runtime/ParticleSystem/ParticleSystemState.h"
#include "Runtime/ParticleSystem/Update/ParticleArrays.h"
#include "Runtime/ParticleSystem/Update/ParticleSystemUpdateJobData.h"
#include "Runtime/ParticleSystem/modules/ParticleSystemModules.h"

namespace
{
// A parent with one particle at rest at the origin, and a child on its death list that bursts
// three particles per event from no shape of its own.
class ParentEventTest : public ::testing::Test
{
protected:
    // The parent's size of 3, rotation of 1 and red colour all differ from the neutral 1, 0 and
    // white, so a value that leaks into a child without its inherit flag shows up in a test.
    void SetUp() override
    {
        m_Parent = AddSystem();
        m_Child = AddSystem();
        ParticleSystemModules& child = m_Child->GetModules();
        // With no shape to give a direction, the children leave along z of their emission frame,
        // which the direction test relies on.
        child.shape.enabled = false;
        child.emission.m_BurstCount = 1;
        child.emission.bursts[0].countCurve.Reset(kMinMaxCurveScalar, 3.0f);
        SubModule& sub = m_Parent->GetModules().sub;
        sub.enabled = true;
        // The last value is the entry's properties word; 0 inherits nothing, and a test that wants
        // inheritance sets it before Die.
        sub.subEmitters.push_back({ m_Child, kSubEmitterDeath, 0 });

        ParticleArrays& particles = m_Parent->GetParticles();
        particles.Reserve(32);
        particles.Resize(1);
        for (int axis = 0; axis < 3; ++axis)
        {
            particles.position[axis][0] = 0.0f;
            particles.velocity[axis][0] = 0.0f;
            particles.animatedVelocity[axis][0] = 0.0f;
        }
        particles.rotation[2][0] = 1.0f;
        particles.startSize[0][0] = 3.0f;
        particles.color[0] = 0xFF0000FFu;  // opaque red
        particles.seed[0] = 77;
        // Just past 100 percent, the age of a particle whose life has ended. The inverse lifetime
        // of 0.5 below makes that a 2 s life.
        particles.agePercent[0] = 100.00001f;
        particles.invStartLifetime[0] = 0.5f;
    }
    void TearDown() override
    {
        for (GameObject* owner : m_Owners)
            DestroyObjectImmediate(owner);
    }

    ParticleSystem* AddSystem()
    {
        GameObject* owner = CreateGameObject("System", "Transform", nullptr);
        m_Owners.push_back(owner);
        return static_cast<ParticleSystem*>(AddComponentUnchecked(*owner, &ParticleSystem::s_TypeRecord));
    }
    // The parent particle dies with `pending` seconds of the parent's update still to run.
    void Die(float pending = 0.0f, float fixedTimestep = 0.02f)
    {
        // The pending time goes into the parent's state before the job record is built from that
        // system.
        m_Parent->GetState().accumulatedTime = pending;
        ParticleSystemUpdateJobData* job = CreateUpdateJobData(*m_Parent, 0.02f);
        job->fixedTimestep = fixedTimestep;
        // This only emits and leaves the parent particle at index 0, so a test can call Die
        // several times for the same particle.
        TriggerDeathSubEmitters(*job, m_Parent->GetParticles(), 0);
        // No update job runs here that would free the record, so the helper does it.
        DestroyUpdateJobData(job);
    }
    void SetParentVelocity(const Vector3f& velocity)
    {
        for (int axis = 0; axis < 3; ++axis)
            m_Parent->GetParticles().velocity[axis][0] = velocity[axis];
    }
    Vector3f ChildVelocity(size_t index)
    {
        const ParticleArrays& children = m_Child->GetParticles();
        return Vector3f(children.velocity[0][index], children.velocity[1][index], children.velocity[2][index]);
    }

    std::vector<GameObject*> m_Owners;
    ParticleSystem* m_Parent = nullptr;
    ParticleSystem* m_Child = nullptr;
};
}

TEST_F(ParentEventTest, WithoutInheritFlagsChildrenGetNeutralValuesAndTheParentsSeed)
{
    ParticleArrays& children = m_Child->GetParticles();
    // The optional arrays are switched on before the emission so that the new particles have
    // entries to check in them.
    children.EnableRotationAxis();
    children.EnableRibbonId();
    Die();
    ASSERT_EQ(3u, children.Count());
    for (size_t index = 0; index < 3; ++index)
    {
        EXPECT_EQ(0xFFFFFFFFu, children.color[index]);
        EXPECT_EQ(1.0f, children.startSize[0][index]);
        EXPECT_EQ(0.0f, children.rotation[2][index]);
        EXPECT_EQ(Vector3f(0.0f, 0.0f, 1.0f), Vector3f(children.rotationAxis[0][index], children.rotationAxis[1][index], children.rotationAxis[2][index]));
        EXPECT_FLOAT_EQ(0.2f, children.invStartLifetime[index]);  // the child's own 5 s, times 1
        // The ribbon id is the parent particle's seed, 77 from SetUp, so all children of one
        // parent share it.
        EXPECT_EQ(77u, children.subEmitterRibbonId[index]);
    }
    // The child's later emissions are its own again.
    const InitialModule& initial = m_Child->GetModules().initial;
    EXPECT_EQ(0u, initial.inheritedSeed);
    EXPECT_EQ(1.0f, initial.overrides.sizeMultiplier.x);
}

// The parent's start size of 3 is stored on one axis only. Its size module has separate axes, but
// only the x factor counts: 3 * 2 = 6 on each axis of the child, where a per-axis result would be
// 6, 9 and 12.
TEST_F(ParentEventTest, AnInheritedSizeIsUniformWhenTheParentHasNoSizePerAxis)
{
    m_Parent->GetModules().sub.subEmitters[0].properties = kSubEmitterInheritSize;
    SizeModule& size = m_Parent->GetModules().size;
    size.enabled = true;
    size.separateAxes = true;
    size.x.Reset(kMinMaxCurveScalar, 2.0f);
    size.y.Reset(kMinMaxCurveScalar, 3.0f);
    size.z.Reset(kMinMaxCurveScalar, 4.0f);
    m_Child->GetModules().initial.size3D = true;
    m_Child->GetParticles().EnableSize3D();
    Die();
    const ParticleArrays& children = m_Child->GetParticles();
    ASSERT_EQ(3u, children.Count());
    for (int axis = 0; axis < 3; ++axis)
        EXPECT_FLOAT_EQ(6.0f, children.startSize[axis][0]) << axis;
}

// Only the direction of the parent's motion is taken over. Its speeds of 2, 3 and 4 must not show
// in the result, which is the unit direction times the child's own start speed.
TEST_F(ParentEventTest, ChildrenLeaveAlongTheParentsMotion)
{
    struct Case { Vector3f parentVelocity, childDirection; };
    const Case cases[] = {
        { Vector3f(2.0f, 0.0f, 0.0f), Vector3f(1.0f, 0.0f, 0.0f) },
        { Vector3f(0.0f, -3.0f, 0.0f), Vector3f(0.0f, -1.0f, 0.0f) },
        { Vector3f(0.0f, 0.0f, 4.0f), Vector3f(0.0f, 0.0f, 1.0f) },  // along z: up is the reference
        { Vector3f::zero, Vector3f(0.0f, 0.0f, 1.0f) },              // at rest: the child's own frame
    };
    const float startSpeed = m_Child->GetModules().initial.startSpeed.scalar;
    for (const Case& test : cases)
    {
        SCOPED_TRACE(testing::Message() << test.parentVelocity.x << " " << test.parentVelocity.y << " " << test.parentVelocity.z);
        // Children of the previous case are dropped, so the count of 3 and index 0 refer to this
        // case alone.
        m_Child->GetParticles().Resize(0);
        SetParentVelocity(test.parentVelocity);
        Die();
        ASSERT_EQ(3u, m_Child->GetParticleCount());
        const Vector3f velocity = ChildVelocity(0);
        for (int axis = 0; axis < 3; ++axis)
            EXPECT_NEAR(test.childDirection[axis] * startSpeed, velocity[axis], 1e-4f) << axis;
    }
}

TEST_F(ParentEventTest, TheParentsPendingTimeIsRunInFixedStepsOverTheNewChildrenOnly)
{
    Die();
    ParticleArrays& children = m_Child->GetParticles();
    ASSERT_EQ(3u, children.Count());
    // The first three children get an age of 30 percent by hand. If the second Die advanced them
    // as well, they would end at 40 percent and away from z = 0.
    for (size_t index = 0; index < 3; ++index)
        children.agePercent[index] = 30.0f;

    // 0.5 s still to run in steps of 0.125 s: four steps, at the child's start speed along z.
    Die(0.5f, 0.125f);
    ASSERT_EQ(6u, children.Count());
    const float startSpeed = m_Child->GetModules().initial.startSpeed.scalar;
    for (size_t index = 0; index < 6; ++index)
    {
        const bool isNew = index >= 3;
        SCOPED_TRACE(index);
        // 0.5 s of a 5 s life is 10 percent for the new children; the old ones keep their 30.
        EXPECT_NEAR(isNew ? 10.0f : 30.0f, children.agePercent[index], 1e-3f);  // 0.5 s of a 5 s life
        EXPECT_NEAR(isNew ? 0.5f * startSpeed : 0.0f, children.position[2][index], 1e-4f);
    }
}

TEST_F(ParentEventTest, AChildThatWouldDieBeforeTheParentsUpdateEndsReceivesNothing)
{
    struct Case { float lifetime, pending; size_t children; };
    const Case cases[] = { { 0.5f, 0.5f, 0 }, { 0.5f, 0.75f, 0 }, { 0.5f, 0.4f, 3 } };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.pending);
        m_Child->GetParticles().Resize(0);
        m_Child->GetModules().initial.startLifetime.Reset(kMinMaxCurveScalar, test.lifetime);
        // The fixed step of 1 s is longer than each pending time in the table, so no case contains
        // a whole step.
        Die(test.pending, 1.0f);
        EXPECT_EQ(test.children, m_Child->GetParticleCount());
    }
}
