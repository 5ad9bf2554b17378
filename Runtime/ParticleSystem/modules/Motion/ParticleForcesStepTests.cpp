// The force modules inside a whole system update: their order in the step, the inherited
// velocity at birth and the wind records the update's job record takes.
#include <gtest/gtest.h>

#include "Modules/Wind/WindZones.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/ComponentDependencies.h"
#include "Runtime/Misc/ObjectDestruction.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemMainSettings.h"
#include "Runtime/ParticleSystem/ParticleSystemState.h"
#include "Runtime/ParticleSystem/Update/ParticleArrays.h"
#include "Runtime/ParticleSystem/Update/ParticleSystemUpdate.h"
#include "Runtime/ParticleSystem/Update/ParticleSystemUpdateJobData.h"
#include "Runtime/ParticleSystem/modules/ParticleSystemModules.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// A zone linked into the process-wide active list for as long as it lives.
struct ActiveZone
{
    // Inserts the node just before the list head, that is at the tail of the circular list.
    // active.previous is read before it is overwritten. The list then points into this object, so
    // it must not be copied or moved while linked.
    explicit ActiveZone(const WindZoneDescription& description) : zone(description)
    {
        node.zone = &zone;
        ActiveWindZoneNode& active = GetActiveWindZones();
        node.previous = active.previous;
        node.next = &active;
        active.previous->next = &node;
        active.previous = &node;
    }
    ~ActiveZone() { Unlink(); }
    // Leaves the node linked to itself, so the destructor can unlink again after a test has done
    // so by hand; the second call then touches nothing but this node.
    void Unlink()
    {
        node.previous->next = node.next;
        node.next->previous = node.previous;
        node.previous = node.next = &node;
    }

    WindZoneDescription zone;
    ActiveWindZoneNode node;
};

class ParticleForcesStepTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Start speed 0 and no shape leave the particles without a velocity of their own, so what
        // the tests read comes from the module they switch on. A rate of 10 gives about five
        // particles per 0.5 s update.
        m_Owner = CreateGameObject("Emitter", "Transform", nullptr);
        m_System = static_cast<ParticleSystem*>(AddComponentUnchecked(*m_Owner, &ParticleSystem::s_TypeRecord));
        ParticleSystemModules& modules = m_System->GetModules();
        modules.emission.rateOverTime.scalar = 10.0f;
        modules.initial.startSpeed.scalar = 0.0f;
        modules.shape.enabled = false;
    }
    void TearDown() override { DestroyObjectImmediate(m_Owner); }

    void Update(float delta)
    {
        ParticleSystemUpdateJobData* job = CreateUpdateJobData(*m_System, delta);
        // Above the 0.5 s the tests pass, so that the update runs as one step and the expected
        // values follow from a single multiplication.
        job->maximumParticleTimestep = 1.0f;
        UpdateSystem(*job, 0, 0);
        DestroyUpdateJobData(job);
    }
    // The index must be below the particle count, which is why the tests assert a non-zero count
    // before calling this.
    Vector3f Velocity(size_t index) const
    {
        const ParticleArrays& p = m_System->GetParticles();
        return Vector3f(p.velocity[0][index], p.velocity[1][index], p.velocity[2][index]);
    }

    GameObject* m_Owner = nullptr;
    ParticleSystem* m_System = nullptr;
};
}

TEST_F(ParticleForcesStepTest, TheLimitActsAfterTheForce)
{
    ParticleSystemModules& modules = m_System->GetModules();
    modules.force.enabled = true;
    modules.force.y.Reset(kMinMaxCurveScalar, -10.0f);
    modules.clampVelocity.enabled = true;
    modules.clampVelocity.dampen = 1.0f;
    modules.clampVelocity.magnitude.Reset(kMinMaxCurveScalar, 1.0f);
    // The force adds -10 x 0.5 = -5 per update, and the limit with full dampening cuts that to -1.
    // In the opposite order the second update would start from -1 and end at -6.
    Update(0.5f);
    Update(0.5f);
    ASSERT_GT(m_System->GetParticleCount(), 0u);
    EXPECT_NEAR(-1.0f, Velocity(0).y, 1e-4f);
    EXPECT_EQ(0.0f, Velocity(0).x);
}

TEST_F(ParticleForcesStepTest, InitialModeInheritsTheBirthVelocityOnce)
{
    m_System->GetMainSettings().moveWithTransform = kSimulationSpaceWorld;
    ParticleSystemModules& modules = m_System->GetModules();
    modules.inheritVelocity.enabled = true;
    modules.inheritVelocity.m_Curve.Reset(kMinMaxCurveScalar, 0.5f);
    modules.emission.rateOverTime.scalar = 0.0f;
    // A first update without emission records where the emitter is, so that the next one can
    // derive a velocity from the move: 5 units in 0.5 s is 10, and the curve's 0.5 passes on 5.
    Update(0.5f);
    m_System->GetState().m_EmitterMatrix.SetTranslate(Vector3f(5.0f, 0.0f, 0.0f));
    modules.emission.rateOverTime.scalar = 10.0f;
    Update(0.5f);  // the emitter moved at (10, 0, 0)
    ASSERT_GT(m_System->GetParticleCount(), 0u);
    EXPECT_NEAR(5.0f, Velocity(0).x, 1e-4f);
    // Emission stops so that index 0 is still the particle born before. The 20-unit move makes the
    // emitter velocity 40; inheriting again would give the particle another 20.
    modules.emission.rateOverTime.scalar = 0.0f;
    m_System->GetState().m_EmitterMatrix.SetTranslate(Vector3f(25.0f, 0.0f, 0.0f));
    Update(0.5f);  // now at (40, 0, 0): the particle keeps what it had
    EXPECT_NEAR(5.0f, Velocity(0).x, 1e-4f);
}

TEST_F(ParticleForcesStepTest, TheUpdateTakesTheActiveZones)
{
    GameObject* zoneObject = CreateGameObject("Zone", "Transform", nullptr);
    ActiveZone zone(WindZoneDescription { zoneObject->QueryTransform(), 0, 0.0f, 2.0f });

    ParticleSystemModules& modules = m_System->GetModules();
    modules.externalForces.enabled = true;
    modules.externalForces.multiplier = 0.5f;
    Update(0.5f);
    // With no further births, index 0 is the same particle in both readings. Taking the difference
    // also leaves out whatever wind it gained in the update that created it.
    modules.emission.rateOverTime.scalar = 0.0f;
    ASSERT_GT(m_System->GetParticleCount(), 0u);
    const float before = Velocity(0).z;
    Update(0.5f);
    EXPECT_NEAR(0.5f, Velocity(0).z - before, 1e-4f);  // 0.5 s x 2 x 0.5
    // The zone leaves the active list before its object is destroyed, since the description still
    // holds that object's transform.
    zone.Unlink();
    DestroyObjectImmediate(zoneObject);
}

TEST_F(ParticleForcesStepTest, SphericalZonesSeeTheBoundsOfEveryStep)
{
    GameObject* zoneObject = CreateGameObject("Zone", "Transform", nullptr);
    // Puts the zone 2 units from the origin, where the particles are born, well inside the 5 given
    // in its description.
    zoneObject->QueryTransform()->SetPosition(Vector3f(0.0f, 0.0f, 2.0f));
    ActiveZone zone(WindZoneDescription { zoneObject->QueryTransform(), 1, 5.0f, 1.0f });
    ParticleSystemModules& modules = m_System->GetModules();
    modules.externalForces.enabled = true;
    Update(0.5f);
    modules.emission.rateOverTime.scalar = 0.0f;
    ASSERT_GT(m_System->GetParticleCount(), 0u);
    // Bounds left far away by an earlier frame: the step takes the particles' own.
    m_System->GetState().boundsMin = Vector3f(100.0f, 100.0f, 100.0f);
    // Taken from this box, the distance to the zone would be over 170 and the wind would not reach
    // the particles. A growing z velocity therefore shows that the step measured their real
    // bounds.
    m_System->GetState().boundsMax = Vector3f(101.0f, 101.0f, 101.0f);
    const float before = Velocity(0).z;
    Update(0.5f);
    EXPECT_GT(Velocity(0).z, before);
    zone.Unlink();
    DestroyObjectImmediate(zoneObject);
}
