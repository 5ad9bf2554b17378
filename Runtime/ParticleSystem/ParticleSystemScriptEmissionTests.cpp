#include "Runtime/ParticleSystem/ParticleSystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/ComponentDependencies.h"
#include "Runtime/Misc/ObjectDestruction.h"
#include "Runtime/ParticleSystem/ParticleSystemMainSettings.h"
#include "Runtime/ParticleSystem/ParticleSystemRenderer.h"
#include "Runtime/ParticleSystem/ParticleSystemState.h"
#include "Runtime/ParticleSystem/Update/ParticleArrays.h"
#include "Runtime/ParticleSystem/modules/ParticleSystemModules.h"
#include "Runtime/Testing/Objects/RecordingComponent.h"
#include "Runtime/Transform/Transform.h"

namespace
{
class ParticleScriptEmissionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Owner = MakeGameObject("Particles");
        m_System = AddSystem(*m_Owner);
    }
    void TearDown() override { DestroyObjectImmediate(m_Owner); }

    static ParticleSystem* AddSystem(GameObject& owner)
    {
        ParticleSystem* system = static_cast<ParticleSystem*>(AddComponentUnchecked(owner, &ParticleSystem::s_TypeRecord));
        // Stopped, as a system that did not play on awake.
        system->RemoveFromManager();
        system->GetState().m_PlayState = kStopped;
        system->GetModules().emission.enabled = false;
        return system;
    }

    ParticleRecord Exported(size_t index) const
    {
        ParticleRecord record {};
        ParticleSystem::ExportParticles(m_System->GetParticles(), &record, 1, index);
        return record;
    }

    GameObject* m_Owner = nullptr;
    ParticleSystem* m_System = nullptr;
};

ParticleRecord MakeRecord(float remaining, float start)
{
    ParticleRecord record {};
    record.startSize = Vector3f(1.0f, 1.0f, 1.0f);
    record.remainingLifetime = remaining;
    record.startLifetime = start;
    record.color = 0xFFFFFFFFu;
    return record;
}
}

TEST_F(ParticleScriptEmissionTest, EmittingByCountPlaysAStoppedSystemWithItsOwnEmissionOff)
{
    for (int32_t nothing : { 0, -3 })
    {
        m_System->EmitCount(nothing);
        EXPECT_EQ(0u, m_System->GetParticleCount()) << nothing;
        EXPECT_EQ(kStopped, m_System->GetState().m_PlayState) << nothing;
    }
    m_System->GetModules().initial.startLifetime.scalar = 4.0f;
    m_System->EmitCount(5);
    EXPECT_EQ(5u, m_System->GetParticleCount());
    EXPECT_EQ(kPlaying, m_System->GetState().m_PlayState);
    EXPECT_TRUE(m_System->GetState().m_StopEmitting);
    EXPECT_NE(-1, m_System->m_ManagerIndex);
    for (size_t index = 0; index < 5; ++index)
        EXPECT_FLOAT_EQ(4.0f, Exported(index).remainingLifetime) << index;
}

TEST_F(ParticleScriptEmissionTest, EmitParamsWithoutOverridesGiveFullLifetimesFromTheSystem)
{
    InitialModule& initial = m_System->GetModules().initial;
    initial.startLifetime.Reset(kMinMaxCurveTwoScalars, 3.0f);
    initial.startLifetime.minScalar = 1.0f;
    EmitParams params {};
    // Past the records kept on the stack.
    m_System->EmitWithParams(params, 20);
    ASSERT_EQ(20u, m_System->GetParticleCount());
    for (size_t index = 0; index < 20; ++index)
    {
        const ParticleRecord record = Exported(index);
        EXPECT_GE(record.startLifetime, 1.0f);
        EXPECT_LE(record.startLifetime, 3.0f);
        EXPECT_FLOAT_EQ(record.startLifetime, record.remainingLifetime) << index;
        EXPECT_EQ(0.0f, m_System->GetParticles().agePercent[index]);
    }
}

TEST_F(ParticleScriptEmissionTest, RecordValuesSwitchAttributeSetsOnAndSetTheAge)
{
    // Half its lifetime left: half its age.
    ParticleRecord half = MakeRecord(1.0f, 2.0f);
    half.rotation = Vector3f(0.0f, 0.5f, 0.0f);
    m_System->EmitOld(half);
    ASSERT_EQ(1u, m_System->GetParticleCount());
    EXPECT_FLOAT_EQ(50.0f, m_System->GetParticles().agePercent[0]);
    EXPECT_TRUE(m_System->GetParticles().usesRotation3D);
    EXPECT_TRUE(m_System->GetState().m_Rotation3DRequested);
    EXPECT_FLOAT_EQ(0.5f, Exported(0).rotation.y);

    // A remaining lifetime above the start lifetime is cut to it.
    ParticleRecord overlong = MakeRecord(9.0f, 2.0f);
    m_System->EmitOld(overlong);
    EXPECT_EQ(2.0f, overlong.remainingLifetime);
    EXPECT_EQ(0.0f, m_System->GetParticles().agePercent[1]);

    ParticleRecord stretched = MakeRecord(1.0f, 1.0f);
    stretched.startSize = Vector3f(1.0f, 2.0f, 1.0f);
    m_System->EmitOld(stretched);
    EXPECT_TRUE(m_System->GetParticles().usesSize3D);
    EXPECT_EQ(2.0f, Exported(2).startSize.y);

    // A restart forgets what the records asked for.
    m_System->GetState().m_NeedRestart = true;
    m_System->Play(true);
    EXPECT_FALSE(m_System->GetState().m_Rotation3DRequested);
    EXPECT_FALSE(m_System->GetState().m_Size3DRequested);
}

TEST_F(ParticleScriptEmissionTest, ARecordWithoutLifetimeLeftBlocksCullingButEmitsNothing)
{
    ParticleRecord dead = MakeRecord(0.0f, 2.0f);
    dead.startSize = Vector3f(1.0f, 6.0f, 1.0f);
    m_System->EmitOld(dead);
    EXPECT_EQ(0u, m_System->GetParticleCount());
    EXPECT_TRUE(m_System->GetState().m_CullingBlocked);
    EXPECT_EQ(6.0f, m_System->GetState().maxScriptParticleSize);
    EXPECT_EQ(kStopped, m_System->GetState().m_PlayState);
}

TEST_F(ParticleScriptEmissionTest, AnOverriddenVelocityIsKeptUnderTheShapeWithoutStartSpeed)
{
    ParticleSystemModules& modules = m_System->GetModules();
    modules.shape.enabled = true;
    modules.initial.startSpeed.scalar = 5.0f;
    EmitParams params {};
    params.record.velocity = Vector3f(1.0f, 2.0f, 3.0f);
    params.overrideVelocity = true;
    m_System->EmitWithParams(params, 3);
    ASSERT_EQ(3u, m_System->GetParticleCount());
    for (size_t index = 0; index < 3; ++index)
        EXPECT_EQ(Vector3f(1.0f, 2.0f, 3.0f), Exported(index).velocity) << index;

    // Without the override the start speed applies to the emitter's direction.
    params.overrideVelocity = false;
    m_System->EmitWithParams(params, 1);
    EXPECT_FLOAT_EQ(5.0f, Magnitude(Exported(3).velocity));
}

TEST_F(ParticleScriptEmissionTest, AHugeCountIsCutToTheRoomLeft)
{
    m_System->GetModules().initial.maxNumParticles = 100;
    m_System->EmitCount(90);
    ASSERT_EQ(90u, m_System->GetParticleCount());
    EmitParams params {};
    m_System->EmitWithParams(params, std::numeric_limits<int32_t>::max());
    EXPECT_EQ(100u, m_System->GetParticleCount());
    m_System->EmitWithParams(params, 5);
    m_System->EmitCount(5);
    ParticleRecord more = MakeRecord(1.0f, 1.0f);
    m_System->EmitOld(more);
    EXPECT_EQ(100u, m_System->GetParticleCount());
}

TEST_F(ParticleScriptEmissionTest, ClearingAHierarchyClearsEachSystemOnceAndStopsOnlyThoseDoneEmitting)
{
    GameObject* childObject = MakeGameObject("Child", m_Owner);
    ParticleSystem* child = AddSystem(*childObject);
    SubModule& sub = m_System->GetModules().sub;
    sub.enabled = true;
    sub.subEmitters.push_back({ child, kSubEmitterDeath, 0 });
    m_System->GetParticles().Resize(8);
    child->GetParticles().Resize(4);
    m_System->GetState().m_PlayState = kPlaying;
    child->GetState().m_PlayState = kPlaying;
    child->GetState().m_StopEmitting = true;

    dynamic_array<ParticleSystem*> cleared(kMemTempAlloc);
    Transform& root = *static_cast<Transform*>(m_Owner->QueryComponentByType(&Transform::s_TypeRecord));
    ParticleSystem::ClearHierarchy(root, true, cleared);
    EXPECT_EQ(2u, cleared.size());
    EXPECT_EQ(1, std::count(cleared.begin(), cleared.end(), child));
    EXPECT_EQ(0u, m_System->GetParticleCount());
    EXPECT_EQ(0u, child->GetParticleCount());
    EXPECT_EQ(kPlaying, m_System->GetState().m_PlayState);
    EXPECT_EQ(kStopped, child->GetState().m_PlayState);
}

TEST_F(ParticleScriptEmissionTest, SpeedIsHeldInRangeAndTheSheetIsOneTileWhenOff)
{
    const float speeds[][2] = { { 250.0f, 100.0f }, { -1.0f, 0.0f }, { 2.5f, 2.5f } };
    for (const auto& speed : speeds)
    {
        m_System->SetSimulationSpeed(speed[0]);
        EXPECT_EQ(speed[1], m_System->GetMainSettings().simulationSpeed) << speed[0];
    }
    UVModule& uv = m_System->GetModules().uv;
    uv.tilesX = 3;
    uv.tilesY = 2;
    int32_t x = 0;
    int32_t y = 0;
    m_System->GetTextureSheetTiles(x, y);
    EXPECT_EQ(1, x);
    EXPECT_EQ(1, y);
    uv.enabled = true;
    m_System->GetTextureSheetTiles(x, y);
    EXPECT_EQ(3, x);
    EXPECT_EQ(2, y);
}

namespace
{
class ParticleMessageTest : public ParticleScriptEmissionTest
{
protected:
    void SetUp() override
    {
        RecordingComponent::EnsureRegistered();
        ParticleScriptEmissionTest::SetUp();
        m_Owner->SetName("Sparks");
        AddRecording(*m_Owner, "system");
        m_Wall = MakeGameObject("Wall");
        m_Collider = AddRecording(*m_Wall, "wall");
        RecordingComponent::Journal().clear();
    }
    void TearDown() override
    {
        if (m_Wall != nullptr)
            DestroyObjectImmediate(m_Wall);
        ParticleScriptEmissionTest::TearDown();
    }

    void AddHits(int32_t receiverId, int count)
    {
        for (int index = 0; index < count; ++index)
            m_System->GetParticles().collisionEvents.push_back({ Vector3f::zero, Vector3f(0.0f, 1.0f, 0.0f), Vector3f::zero, 5, receiverId });
    }

    GameObject* m_Wall = nullptr;
    RecordingComponent* m_Collider = nullptr;
};

uint32_t s_RestrictionsSeen = 0;
}

TEST_F(ParticleMessageTest, EachHitColliderExchangesOneMessagePairUnderRestrictions)
{
    ParticleSystemModules& modules = m_System->GetModules();
    modules.collision.enabled = true;
    modules.collision.collisionMessages = true;
    AddHits(m_Collider->GetInstanceID(), 10);
    s_RestrictionsSeen = 0;
    m_Collider->m_OnMessage = [](RecordingComponent&) { s_RestrictionsSeen = GetCallbackRestrictions(); };
    const uint32_t before = GetCallbackRestrictions();
    m_System->DeliverEvents();
    EXPECT_EQ("system:OnParticleCollision(Wall) wall:OnParticleCollision(Sparks) ", RecordingComponent::Journal());
    EXPECT_EQ(1u, s_RestrictionsSeen & 1u);
    EXPECT_EQ(before, GetCallbackRestrictions());

    // A destroyed collider, and an id naming no component, send nothing.
    const int32_t gone = m_Collider->GetInstanceID();
    DestroyObjectImmediate(m_Wall);
    m_Wall = nullptr;
    RecordingComponent::Journal().clear();
    m_System->GetParticles().collisionEvents.clear();
    AddHits(gone, 3);
    AddHits(m_Owner->GetInstanceID(), 1);
    m_System->DeliverEvents();
    EXPECT_EQ("", RecordingComponent::Journal());
}

TEST_F(ParticleMessageTest, ATriggerHandlerCannotAgeParticlesFarPastTheirEnd)
{
    m_System->GetModules().trigger.enabled = true;
    m_System->GetParticles().Resize(3);
    for (size_t index = 0; index < 3; ++index)
        m_System->GetParticles().agePercent[index] = 20.0f;
    RecordingComponent* handler = static_cast<RecordingComponent*>(m_Owner->QueryComponentByType(&RecordingComponent::s_TypeRecord));
    handler->m_OnMessage = [](RecordingComponent& component) {
        ParticleSystem* system = static_cast<ParticleSystem*>(component.GetGameObject().QueryComponentByType(&ParticleSystem::s_TypeRecord));
        system->GetParticles().agePercent[1] = 1000.0f;
    };
    m_System->DeliverEvents();
    EXPECT_EQ("system:OnParticleTrigger ", RecordingComponent::Journal());
    EXPECT_EQ(20.0f, m_System->GetParticles().agePercent[0]);
    EXPECT_FLOAT_EQ(100.000008f, m_System->GetParticles().agePercent[1]);
    EXPECT_GT(m_System->GetParticles().agePercent[1], 100.0f);
}

TEST_F(ParticleScriptEmissionTest, EachResetDrawsANewSeedAndAddsARenderer)
{
    // Adding the system brought a renderer; without one, the reset adds it again.
    Component* added = m_Owner->QueryComponentByType(&ParticleSystemRenderer::s_TypeRecord);
    ASSERT_NE(nullptr, added);
    DestroyObjectImmediate(added);
    ASSERT_EQ(nullptr, m_Owner->QueryComponentByType(&ParticleSystemRenderer::s_TypeRecord));
    m_System->GetMainSettings().lengthInSec = 9.0f;
    m_System->GetModules().emission.rateOverTime.scalar = 77.0f;
    m_System->Reset();
    const uint32_t first = m_System->GetMainSettings().randomSeed;
    EXPECT_NE(nullptr, m_Owner->QueryComponentByType(&ParticleSystemRenderer::s_TypeRecord));
    EXPECT_EQ(5.0f, m_System->GetMainSettings().lengthInSec);
    EXPECT_EQ(10.0f, m_System->GetModules().emission.rateOverTime.scalar);
    m_System->Reset();
    EXPECT_NE(first, m_System->GetMainSettings().randomSeed);
}

TEST_F(ParticleScriptEmissionTest, LinearRenderColoursDecodeEachChannelButAlpha)
{
    ParticleArrays& particles = m_System->GetParticles();
    particles.Resize(2);
    particles.color[0] = 0xBCBCBCBCu;  // 188 in every channel
    particles.color[1] = 0x00FF00FFu;  // 255 and 0 stay
    uint32_t colors[2] = {};
    ParticleSystem::ComputeRenderColors(m_System->GetModules(), particles, colors, nullptr, true);
    for (int channel = 0; channel < 3; ++channel)
        EXPECT_NEAR(128.0, double((colors[0] >> (8 * channel)) & 0xFF), 1.0) << channel;
    EXPECT_EQ(0xBCu, colors[0] >> 24);
    EXPECT_EQ(0x00FF00FFu, colors[1]);
    ParticleSystem::ComputeRenderColors(m_System->GetModules(), particles, colors, nullptr, false);
    EXPECT_EQ(0xBCBCBCBCu, colors[0]);
}
