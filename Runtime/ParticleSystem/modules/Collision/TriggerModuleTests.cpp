/*
 * Checks the trigger step against a real sphere collider, and the module's clamping and
 * serialization without a scene. The fixture holds one particle inside the sphere and one outside;
 * each test sets the four actions, calls Step and looks at ages, situation lists and stored bits.
 * Several tests depend on consecutive steps, because entering and leaving are judged against the
 * bits the previous step left behind.
 */
#include "Runtime/ParticleSystem/modules/Collision/TriggerModule.h"

#include <gtest/gtest.h>

#include "Runtime/Dynamics/Colliders/SphereCollider.h"
#include "Runtime/Dynamics/PhysicsTestFixture.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemMainSettings.h"
#include "Runtime/ParticleSystem/Update/ParticleArrays.h"
#include "Runtime/ParticleSystem/Update/ParticleSystemUpdateJobData.h"
#include "Runtime/ParticleSystem/modules/ModuleTestParticles.h"
#include "Runtime/ParticleSystem/modules/ParticleSystemModules.h"
#include "Runtime/Testing/Serialization/SerializationTestUtilities.h"

namespace
{
// Gives the serialization helpers a root object that can be default-constructed, which
// TriggerModule cannot be because its constructor takes a memory label.
struct TriggerNode
{
    TriggerModule module { kMemParticles };
    static const char* GetTypeString() { return "TriggerModule"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { module.Transfer(transfer); }
};

// A world-space system beside a trigger sphere of radius 1 at the origin. Particle 0 sits inside
// it, particle 1 far outside; both at rest.
class TriggerModuleTest : public PhysicsTest
{
protected:
    // Only slot 2 is filled, so each step also has to pass over unset references before and after
    // it.
    TriggerModuleTest()
    {
        m_Sphere = &Add<SphereCollider>(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(2.0f, 2.0f, 2.0f));
        m_Sphere->SetIsTrigger(true);
        GameObject& owner = MakeObject(Vector3f(0.0f, 0.0f, 0.0f));
        m_System = static_cast<ParticleSystem*>(AddComponentUnchecked(owner, &ParticleSystem::s_TypeRecord));
        m_System->GetMainSettings().moveWithTransform = kSimulationSpaceWorld;
        TriggerModule& trigger = Trigger();
        trigger.enabled = true;
        // The collider's own transform names it.
        trigger.collisionShapes[2] = TransformOf(*m_Sphere).GetGameObject().QueryTransform();
        MakeTestParticles(m_System->GetParticles(), 2);
        Place(1, 10.0f);
    }

    TriggerModule& Trigger() { return m_System->GetModules().trigger; }
    ParticleArrays& Particles() { return m_System->GetParticles(); }
    // The particles are at rest, so the tested path starts and ends at the new x: a jump from 0 to
    // 20 does not sweep through the sphere.
    void Place(size_t index, float x) { Particles().position[0][index] = x; }

    // Builds new job data each time, so a change to collisionShapes counts from the next step. The
    // trigger update is called directly, without a simulation step to move the particles.
    void Step()
    {
        ParticleSystemUpdateJobData* job = CreateUpdateJobData(*m_System, 0.02f);
        Trigger().Update(*job, Particles(), 0, SplatFloat4(0.02f));
        DestroyUpdateJobData(job);
    }

    SphereCollider* m_Sphere = nullptr;
    ParticleSystem* m_System = nullptr;
};

// Copies into a std::vector so that a whole list can be compared with an expected one.
std::vector<uint32_t> ListOf(const dynamic_array<uint32_t>& list)
{
    return std::vector<uint32_t>(list.begin(), list.end());
}
}

TEST_F(TriggerModuleTest, DefaultsKillWhatIsInsideAListedCollider)
{
    Step();
    EXPECT_EQ(100.0f, Particles().agePercent[0]);
    EXPECT_EQ(0.0f, Particles().agePercent[1]);
    // Killing is not reporting, so the inside list stays empty.
    EXPECT_TRUE(Particles().triggerInside.empty());
}

TEST_F(TriggerModuleTest, WithNoActionsOnlyTheInsideAndOutsideListsAreEmptied)
{
    TriggerModule& trigger = Trigger();
    trigger.inside = trigger.outside = trigger.enter = trigger.exit = kTriggerActionNone;
    Particles().triggerInside.push_back(0);
    Particles().triggerOutside.push_back(1);
    // Update returns early without touching this list, so the entry must survive the step.
    Particles().triggerEnter.push_back(0);
    Step();
    EXPECT_TRUE(Particles().triggerInside.empty());
    EXPECT_TRUE(Particles().triggerOutside.empty());
    EXPECT_EQ(1u, Particles().triggerEnter.size());
    EXPECT_EQ(0.0f, Particles().agePercent[0]);
}

TEST_F(TriggerModuleTest, ReportsFillTheSituationLists)
{
    TriggerModule& trigger = Trigger();
    trigger.inside = kTriggerActionReport;
    trigger.outside = kTriggerActionReport;
    trigger.enter = kTriggerActionReport;
    trigger.exit = kTriggerActionReport;
    // No bits are set before this step, so a particle that starts inside counts as entering.
    Step();
    EXPECT_EQ(std::vector<uint32_t>{ 0 }, ListOf(Particles().triggerInside));
    EXPECT_EQ(std::vector<uint32_t>{ 1 }, ListOf(Particles().triggerOutside));
    EXPECT_EQ(std::vector<uint32_t>{ 0 }, ListOf(Particles().triggerEnter));
    // The enter list is not cleared between steps, so a second enter would show up as { 0, 0 }.
    Step();  // still inside: no second enter
    EXPECT_EQ(std::vector<uint32_t>{ 0 }, ListOf(Particles().triggerEnter));
    EXPECT_TRUE(Particles().triggerExit.empty());
    Place(0, 20.0f);
    // The first of these steps reports the exit and clears the bit; the second finds no bit and
    // adds nothing. The outside list is rebuilt each step, hence { 0, 1 } without repeats.
    Step();
    Step();
    EXPECT_EQ(std::vector<uint32_t>{ 0 }, ListOf(Particles().triggerExit));  // once
    EXPECT_EQ((std::vector<uint32_t>{ 0, 1 }), ListOf(Particles().triggerOutside));
    EXPECT_EQ(0.0f, Particles().agePercent[0]);
}

TEST_F(TriggerModuleTest, ExitKillingKillsOnTheStepOfLeaving)
{
    TriggerModule& trigger = Trigger();
    trigger.inside = kTriggerActionNone;
    trigger.exit = kTriggerActionKill;
    // Records particle 0 as inside; without this step there would be nothing to leave. Particle 1
    // was never inside, so being outside does not kill it.
    Step();
    EXPECT_EQ(0.0f, Particles().agePercent[0]);
    Place(0, 20.0f);
    Step();
    EXPECT_EQ(100.0f, Particles().agePercent[0]);
    EXPECT_EQ(0.0f, Particles().agePercent[1]);
}

TEST_F(TriggerModuleTest, LosingEveryColliderReportsTheParticlesInsideAsLeaving)
{
    TriggerModule& trigger = Trigger();
    trigger.inside = kTriggerActionNone;
    trigger.exit = kTriggerActionReport;
    Step();
    ASSERT_TRUE(Particles().triggerInsideBits.Get(0));
    // Leaves the collider list empty, which sends Update down its branch without a query, where
    // the stored bits alone decide who leaves.
    trigger.collisionShapes[2] = PPtr<Component>();
    Step();
    EXPECT_EQ(std::vector<uint32_t>{ 0 }, ListOf(Particles().triggerExit));
    EXPECT_FALSE(Particles().triggerInsideBits.Get(0));
    // The bits were cleared by the step before, so the exit is not reported again.
    Step();
    EXPECT_EQ(1u, Particles().triggerExit.size());
}

TEST_F(TriggerModuleTest, AReferenceWithoutAColliderAddsNothing)
{
    Trigger().collisionShapes[2] = m_System;  // the system's own object carries no collider
    dynamic_array<int32_t> colliders(kMemTempAlloc);
    Trigger().CollectColliders(colliders);
    EXPECT_TRUE(colliders.empty());
    // A reference may also be the collider itself, and its slot number does not matter. The
    // reference in slot 2 still adds nothing.
    Trigger().collisionShapes[4] = m_Sphere;
    Trigger().CollectColliders(colliders);
    ASSERT_EQ(1u, colliders.size());
    EXPECT_EQ(int32_t(m_Sphere->GetInstanceID()), colliders[0]);
}

TEST(TriggerModule, StoredValuesAreClampedAndKept)
{
    TriggerNode stored;
    // Transfer clamps only after passing the fields on, so the bytes hold 5 and -1 and it is the
    // reading side that brings them to 2 and 0.
    stored.module.inside = 5;
    stored.module.outside = -1;
    stored.module.enter = kTriggerActionReport;
    stored.module.exit = kTriggerActionKill;
    stored.module.radiusScale = 0.0f;
    const dynamic_array<uint8_t> bytes = WriteBinaryBytes(stored);
    TriggerNode read;
    ASSERT_TRUE(ReadBinaryBytes(read, bytes));
    EXPECT_EQ(kTriggerActionReport, read.module.inside);
    EXPECT_EQ(kTriggerActionNone, read.module.outside);
    EXPECT_EQ(kTriggerActionReport, read.module.enter);
    EXPECT_EQ(kTriggerActionKill, read.module.exit);
    EXPECT_EQ(0.0001f, read.module.radiusScale);
    // These values are already in range, so clamping leaves them alone and each round trip must
    // return them exactly.
    CheckThroughEverySerializer(read, [](const TriggerNode& a, const TriggerNode& b) {
        EXPECT_EQ(a.module.inside, b.module.inside);
        EXPECT_EQ(a.module.exit, b.module.exit);
        EXPECT_EQ(a.module.radiusScale, b.module.radiusScale);
    });
}
