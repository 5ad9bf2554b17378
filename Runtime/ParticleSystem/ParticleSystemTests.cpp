#include "Runtime/ParticleSystem/ParticleSystem.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/ComponentDependencies.h"
#include "Runtime/Misc/ObjectDestruction.h"
#include "Runtime/ParticleSystem/ParticleArrays.h"
#include "Runtime/ParticleSystem/ParticleSystemMainSettings.h"
#include "Runtime/ParticleSystem/ParticleSystemState.h"
#include "Runtime/ParticleSystem/modules/ParticleSystemModules.h"
#include "Runtime/SerializedData/RenamedFieldTable.h"

namespace
{
class ParticleSystemTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Owner = CreateGameObject("Emitter", "Transform", nullptr);
        m_System = static_cast<ParticleSystem*>(AddComponentUnchecked(*m_Owner, &ParticleSystem::s_TypeRecord));
    }
    void TearDown() override
    {
        if (m_Owner != nullptr)
            DestroyObjectImmediate(m_Owner);
    }

    GameObject* m_Owner = nullptr;
    ParticleSystem* m_System = nullptr;
};
}

TEST_F(ParticleSystemTest, ANewSystemHasTheDefaultSettingsModulesAndStorage)
{
    ASSERT_NE(nullptr, m_System);
    const ParticleSystemMainSettings& settings = m_System->GetMainSettings();
    EXPECT_EQ(5.0f, settings.lengthInSec);
    EXPECT_EQ(1.0f, settings.simulationSpeed);
    EXPECT_TRUE(settings.looping && settings.playOnAwake && settings.autoRandomSeed && settings.useRigidbodyForVelocity);
    EXPECT_FALSE(settings.prewarm || settings.useUnscaledTime);
    EXPECT_EQ(kStopActionNone, settings.stopAction);
    EXPECT_EQ(kSimulationSpaceLocal, settings.moveWithTransform);
    EXPECT_EQ(kScalingModeLocal, settings.scalingMode);
    EXPECT_EQ(kMinMaxCurveScalar, settings.startDelay.GetMode());
    EXPECT_EQ(0.0f, settings.startDelay.scalar);

    const ParticleSystemState& state = m_System->GetState();
    EXPECT_TRUE(state.m_NeedRestart && state.m_FirstUpdate && state.m_IsProcedural);
    EXPECT_EQ(Vector3f::one, state.m_ShapeScale);
    EXPECT_EQ(1, m_System->GetParticles().refCount.load());
    EXPECT_EQ(0u, m_System->GetParticleCount());
    EXPECT_EQ(-1, m_System->m_ManagerIndex);
    EXPECT_TRUE(m_System->GetModules().initial.enabled);
}

TEST_F(ParticleSystemTest, ClassSetUpRenamesSpeedAndRegistersTheTransformInterests)
{
    EXPECT_TRUE(GetRenamedFieldTable().IsFormerName("ParticleSystem", "simulationSpeed", "speed"));
    EXPECT_GE(ParticleSystem::s_TRSInterest, 0);
    EXPECT_GE(ParticleSystem::s_HierarchyInterest, 0);
}

TEST_F(ParticleSystemTest, DestructionLeavesTheSharedBlocksToTheLastGeometryJob)
{
    ParticleArrays* jobParticles = nullptr;
    ParticleSystemModules* jobModules = nullptr;
    m_System->GetParticles().Resize(4);
    m_System->AcquireSharedBlocks(jobParticles, jobModules);
    const MemLabelId label = m_System->GetMemoryLabel();

    DestroyObjectImmediate(m_Owner);
    m_Owner = nullptr;

    // The destructor runs on the deletion thread.
    ASSERT_NE(nullptr, jobParticles);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (jobParticles->refCount.load() != 1 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(1, jobParticles->refCount.load());
    EXPECT_EQ(4u, jobParticles->Count());
    EXPECT_EQ(1000, jobModules->initial.maxNumParticles);
    ReleaseSharedParticleBlocks(jobParticles, jobModules, label);
    EXPECT_EQ(nullptr, jobModules);
}
