#include "Runtime/ParticleSystem/ParticleSystem.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/ComponentDependencies.h"
#include "Runtime/Misc/ObjectDestruction.h"
#include "Runtime/ParticleSystem/ParticleSystemMainSettings.h"
#include "Runtime/ParticleSystem/ParticleSystemState.h"
#include "Runtime/ParticleSystem/Update/ParticleArrays.h"
#include "Runtime/ParticleSystem/modules/ParticleSystemModules.h"
#include "Runtime/SerializedData/TypeTrees/RenamedFieldTable.h"
#include "Runtime/Transform/Transform.h"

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
    EXPECT_TRUE(m_System->GetModules().initial.enabled);
    // Awake on an active game object: it plays on awake and is listed.
    EXPECT_EQ(kPlaying, state.m_PlayState);
    EXPECT_NE(-1, m_System->m_ManagerIndex);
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
    // Deactivation on the way cleared the particles; the storage itself is still the job's.
    EXPECT_EQ(0u, jobParticles->Count());
    EXPECT_LE(4u, jobParticles->Capacity());
    EXPECT_EQ(1000, jobModules->initial.maxNumParticles);
    ReleaseSharedParticleBlocks(jobParticles, jobModules, label);
    EXPECT_EQ(nullptr, jobModules);
}

namespace
{
ParticleSystem* AddSystem(GameObject& owner)
{
    return static_cast<ParticleSystem*>(AddComponentUnchecked(owner, &ParticleSystem::s_TypeRecord));
}

Transform& TransformOf(GameObject& owner)
{
    return *static_cast<Transform*>(owner.QueryComponentByType(&Transform::s_TypeRecord));
}

class ParticleEmitterTransformTest : public ParticleSystemTest
{
protected:
    void SetUp() override
    {
        ParticleSystemTest::SetUp();
        m_Parent = CreateGameObject("Parent", "Transform", nullptr);
        TransformOf(*m_Parent).SetLocalScale(Vector3f(2.0f, 2.0f, 2.0f));
        TransformOf(*m_Owner).SetParent(&TransformOf(*m_Parent), false);
        TransformOf(*m_Owner).SetLocalPosition(Vector3f(1.0f, 0.0f, 0.0f));
        TransformOf(*m_Owner).SetLocalScale(Vector3f(3.0f, 3.0f, 3.0f));
    }
    void TearDown() override
    {
        DestroyObjectImmediate(m_Parent);
        m_Owner = nullptr;
    }

    GameObject* m_Parent = nullptr;
};
}

TEST_F(ParticleEmitterTransformTest, ScalingModesShareTheHierarchyScaleOutDifferently)
{
    struct Case { int32_t mode; float matrixScale, positionX; Vector3f shapeScale, emitterScale; };
    const Case cases[] = {
        {kScalingModeHierarchy, 6.0f, 2.0f, Vector3f::one, Vector3f(6.0f, 6.0f, 6.0f)},
        {kScalingModeLocal, 3.0f, 2.0f, Vector3f::one, Vector3f(3.0f, 3.0f, 3.0f)},
        {kScalingModeShape, 1.0f, 2.0f, Vector3f(6.0f, 6.0f, 6.0f), Vector3f::one},
    };
    for (const Case& test : cases)
    {
        m_System->GetMainSettings().scalingMode = test.mode;
        m_System->UpdateEmitterTransform();
        const ParticleSystemState& state = m_System->GetState();
        EXPECT_FLOAT_EQ(test.matrixScale, state.m_EmitterMatrix.m_Data[0]) << test.mode;
        EXPECT_FLOAT_EQ(test.positionX, state.m_EmitterMatrix.m_Data[12]) << test.mode;
        EXPECT_EQ(test.shapeScale, state.m_ShapeScale) << test.mode;
        EXPECT_EQ(test.emitterScale, state.m_EmitterScale) << test.mode;
        EXPECT_FLOAT_EQ(1.0f / test.matrixScale, state.m_WorldToSimulation.m_Data[0]) << test.mode;
    }
}

TEST_F(ParticleEmitterTransformTest, ACustomSpaceWithoutTransformIsTheOwnSpace)
{
    m_System->GetMainSettings().moveWithTransform = kSimulationSpaceCustom;
    m_System->UpdateEmitterTransform();
    const ParticleSystemState& state = m_System->GetState();
    EXPECT_TRUE(state.m_EmitterToSimulation.ApproxEqual(state.m_EmitterMatrix, 0.0f));

    m_System->GetMainSettings().moveWithCustomTransform = &TransformOf(*m_Parent);
    m_System->UpdateEmitterTransform();
    EXPECT_FLOAT_EQ(2.0f, state.m_EmitterMatrix.m_Data[0]);          // the custom space
    EXPECT_FLOAT_EQ(1.0f, state.m_EmitterToSimulation.m_Data[12]);   // the emitter inside it
}

TEST_F(ParticleEmitterTransformTest, ReparentingCopiesPlayOnAwakeDownToTheFirstChildWithoutASystem)
{
    GameObject* child = CreateGameObject("Child", "Transform", nullptr);
    GameObject* gap = CreateGameObject("Gap", "Transform", nullptr);
    GameObject* belowGap = CreateGameObject("BelowGap", "Transform", nullptr);
    ParticleSystem* childSystem = AddSystem(*child);
    ParticleSystem* belowGapSystem = AddSystem(*belowGap);
    TransformOf(*belowGap).SetParent(&TransformOf(*gap), false);
    TransformOf(*gap).SetParent(&TransformOf(*m_Owner), false);

    m_System->SetTransformInterest(true);
    m_System->GetMainSettings().playOnAwake = false;
    TransformOf(*child).SetParent(&TransformOf(*m_Owner), false);
    TransformOf(*m_Owner).SetParent(nullptr, false);  // the system itself moves
    EXPECT_FALSE(childSystem->GetMainSettings().playOnAwake);
    EXPECT_TRUE(belowGapSystem->GetMainSettings().playOnAwake);
    TransformOf(*m_Owner).SetParent(&TransformOf(*m_Parent), false);
}

TEST_F(ParticleSystemTest, FinishingAReadDecidesProceduralModeAndConvertsOldInheritVelocity)
{
    struct Case
    {
        const char* name;
        int32_t storedVersion;
        bool noise;
        int32_t stopAction;
        float oldInheritVelocity;
        bool procedural, inheritEnabled;
    };
    const Case cases[] = {
        { "defaults", 5, false, kStopActionNone, 0.0f, true, false },
        { "noise", 5, true, kStopActionNone, 0.0f, false, false },
        { "stop action", 5, false, kStopActionDestroy, 0.0f, false, false },
        { "version 1 with old inherit velocity", 1, false, kStopActionNone, 0.3f, true, true },
        { "version 1 without it", 1, false, kStopActionNone, 0.0f, true, false },
        { "current version keeps the module", 5, false, kStopActionNone, 0.3f, true, false },
    };
    for (const Case& test : cases)
    {
        ParticleSystemModules& modules = m_System->GetModules();
        ParticleSystemState& state = m_System->GetState();
        modules.noise.enabled = test.noise;
        modules.inheritVelocity.enabled = false;
        modules.initial.oldInheritVelocity = test.oldInheritVelocity;
        m_System->GetMainSettings().stopAction = test.stopAction;
        state.m_IsProcedural = !test.procedural;
        state.m_CullingBlocked = false;
        m_System->FinishRead(test.storedVersion, kSimulationSpaceLocal, kScalingModeLocal);
        EXPECT_EQ(test.procedural, state.m_IsProcedural) << test.name;
        EXPECT_TRUE(state.m_CullingBlocked) << test.name;
        EXPECT_FALSE(state.m_RendererSpaceChanged) << test.name;
        EXPECT_EQ(test.inheritEnabled, modules.inheritVelocity.enabled) << test.name;
        if (test.inheritEnabled)
        {
            EXPECT_EQ(kMinMaxCurveScalar, modules.inheritVelocity.m_Curve.GetMode()) << test.name;
            EXPECT_FLOAT_EQ(test.oldInheritVelocity, modules.inheritVelocity.m_Curve.scalar) << test.name;
        }
    }
}

TEST_F(ParticleSystemTest, FinishingAReadFlagsTheRendererWhenSpaceOrScalingChanged)
{
    ParticleSystemState& state = m_System->GetState();
    m_System->FinishRead(5, kSimulationSpaceWorld, kScalingModeLocal);
    EXPECT_TRUE(state.m_RendererSpaceChanged);
    state.m_RendererSpaceChanged = false;
    m_System->FinishRead(5, kSimulationSpaceLocal, kScalingModeShape);
    EXPECT_TRUE(state.m_RendererSpaceChanged);
    // A set flag stays set, whatever the next read finds.
    m_System->FinishRead(5, kSimulationSpaceLocal, kScalingModeLocal);
    EXPECT_TRUE(state.m_RendererSpaceChanged);
}
