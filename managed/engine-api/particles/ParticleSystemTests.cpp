/*
 * Runs the managed particle-system wrapper against real engine objects and compares the results
 * with the native particle counts and record bytes. The fixture builds a parent and a child
 * system, so clearing with and without children can be told apart. ManagedSystem is the scripting
 * type, and ::ParticleSystem is the engine's own component. The last test also destroys an object
 * under a living wrapper.
 */
#include "managed/engine-api/particles/ParticleSystem.h"

#include <cstring>

#include <gtest/gtest.h>

#include "Platform/ManagedRuntime/ClassLibrary/Exceptions/RaisedException.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/ComponentDependencies.h"
#include "Runtime/Misc/ObjectDestruction.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemBindings.h"
#include "Runtime/ParticleSystem/ParticleSystemRenderer.h"
#include "Runtime/ParticleSystem/Update/ParticleArrays.h"
#include "Runtime/Scripting/Objects/ScriptingObjectWrapper.h"
#include "Runtime/Testing/Managed/ManagedModuleFixture.h"
#include "Runtime/Transform/Transform.h"

namespace
{
using ManagedSystem = VorelEngine::ParticleSystem;
using VorelEngine::Color32;
using VorelEngine::Vector3;

// A parent and a child game object, each with a particle system, and the parent's wrapper.
class ManagedParticleSystemTest : public ::testing::Test
{
protected:
    ManagedParticleSystemTest()
    {
        RegisterParticleSystemBindings();
        parentObject = CreateGameObject("Sparks", "Transform", "ParticleSystem", "ParticleSystemRenderer", nullptr);
        childObject = CreateGameObject("Embers", "Transform", "ParticleSystem", nullptr);
        Transform* childTransform = static_cast<Transform*>(childObject->QueryComponentByType(&Transform::s_TypeRecord));
        // This link is what lets a clear with children on the parent reach the child's system.
        childTransform->SetParent(static_cast<Transform*>(parentObject->QueryComponentByType(&Transform::s_TypeRecord)), false);
        parent = System(parentObject);
        child = System(childObject);
        wrapper = reinterpret_cast<ManagedSystem*>(GetOrCreateScriptingWrapper(parent));
    }
    // The child hangs below the parent's transform and goes with it. One test destroys the child
    // early, so childObject must not be touched here.
    ~ManagedParticleSystemTest() override { DestroyObjectImmediate(parentObject); }

    static ::ParticleSystem* System(GameObject* gameObject)
    {
        return static_cast<::ParticleSystem*>(gameObject->QueryComponentByType(&::ParticleSystem::s_TypeRecord));
    }

    // Declared first, so the runtime is up before the constructor body makes objects and is still
    // up while the destructor removes them.
    ScopedFixtureMonoManager scripting;
    GameObject* parentObject;
    GameObject* childObject;
    ::ParticleSystem* parent;
    ::ParticleSystem* child;
    ManagedSystem* wrapper;
};
}

TEST_F(ManagedParticleSystemTest, LegacyEmitBuildsTheEngineRecord)
{
    ASSERT_NE(wrapper, nullptr);
    // The wrapper is obtained through a reinterpret_cast, so its class is checked before members
    // are called on it.
    ASSERT_EQ(wrapper->klass, OrvaneClassOf<ManagedSystem>());
    wrapper->Emit(Vector3 { 1.0f, 2.0f, 3.0f }, Vector3 { 4.0f, 5.0f, 6.0f }, 0.5f, 2.5f, Color32 { 10, 20, 30, 40 });
    ASSERT_EQ(parent->GetParticleCount(), 1u);
    ParticleRecord record {};
    ::ParticleSystem::ExportParticles(parent->GetParticles(), &record, 1, 0);
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&record);
    // Copies the bytes out instead of casting the pointer, which avoids alignment and aliasing
    // trouble at arbitrary offsets.
    auto floatAt = [bytes](size_t offset) {
        float value;
        std::memcpy(&value, bytes + offset, sizeof(value));
        return value;
    };
    // The offsets follow the record's layout in 12-byte vectors: velocity starts at 12, so its z
    // is at 12 + 8 = 20, and the start size is the eighth vector at 7 * 12 = 84.
    EXPECT_EQ(floatAt(0), 1.0f);
    EXPECT_EQ(floatAt(20), 6.0f);
    for (size_t offset : { 84u, 88u, 92u })
        EXPECT_EQ(floatAt(offset), 0.5f) << offset;
    // The color follows the eight vectors at 8 * 12 = 96; the hex bytes are 10, 20, 30 and 40 in
    // r, g, b, a order.
    EXPECT_EQ(std::memcmp(bytes + 96, "\x0a\x14\x1e\x28", 4), 0);
    uint32_t seed;
    std::memcpy(&seed, bytes + 100, sizeof(seed));
    EXPECT_EQ(seed, 5u);
    // Remaining lifetime at 104 and start lifetime at 108 both hold the single value passed in.
    EXPECT_FLOAT_EQ(floatAt(104), 2.5f);
    EXPECT_FLOAT_EQ(floatAt(108), 2.5f);

    // Without lifetime the engine emits nothing.
    wrapper->Emit(Vector3 {}, Vector3 {}, 1.0f, 0.0f, Color32 {});
    EXPECT_EQ(parent->GetParticleCount(), 1u);
}

TEST_F(ManagedParticleSystemTest, RotationsAreStoredInRadians)
{
    ManagedSystem::Particle particle {};
    particle.set_rotation3D(Vector3 { 0.0f, 90.0f, 0.0f });
    particle.set_angularVelocity3D(Vector3 { 180.0f, 0.0f, 0.0f });
    // Zero times the factor is exact, so plain equality works here; the converted values below
    // need the comparison that tolerates rounding.
    EXPECT_EQ(particle.m_Rotation.x, 0.0f);
    EXPECT_FLOAT_EQ(particle.m_Rotation.y, 1.5707963f);
    EXPECT_FLOAT_EQ(particle.m_AngularVelocity.x, 3.1415926f);
}

TEST_F(ManagedParticleSystemTest, EmitAddsParticlesAndClearReachesChildSystems)
{
    wrapper->Emit(5);
    EXPECT_EQ(parent->GetParticleCount(), 5u);
    ManagedSystem::EmitParams emitParams {};
    emitParams.m_Particle.m_StartLifetime = 1.0f;
    // The value in m_Particle overrides the system's setting because its switch is on. Two more
    // particles bring the count from 5 to 7.
    emitParams.m_StartLifetimeSet = true;
    wrapper->Emit(emitParams, 2);
    EXPECT_EQ(parent->GetParticleCount(), 7u);
    // Fills the child directly, without an emit, so it holds a known 4 particles for both clears
    // below.
    child->GetParticles().Resize(4);

    wrapper->Clear(false);
    EXPECT_EQ(parent->GetParticleCount(), 0u);
    EXPECT_EQ(child->GetParticleCount(), 4u);
    // The first clear left the parent empty, so one particle is added to give the second clear
    // something to remove in both systems.
    wrapper->Emit(1);
    wrapper->Clear();
    EXPECT_EQ(parent->GetParticleCount(), 0u);
    EXPECT_EQ(child->GetParticleCount(), 0u);

    auto* renderer = reinterpret_cast<VorelEngine::ParticleSystemRenderer*>(
        GetOrCreateScriptingWrapper(parentObject->QueryComponentByType(&::ParticleSystemRenderer::s_TypeRecord)));
    // No mesh was assigned to this renderer, so none of its slots counts.
    EXPECT_EQ(renderer->Internal_GetMeshCount(), 0);

    // The wrapper must be fetched while the child still exists. It then outlives the native
    // object, and calls through it raise the managed exception instead of reaching freed memory.
    ManagedSystem* childWrapper = reinterpret_cast<ManagedSystem*>(GetOrCreateScriptingWrapper(child));
    DestroyObjectImmediate(childObject);
    EXPECT_EQ(RaisedExceptionClass([&] { childWrapper->Emit(1); }), "System.NullReferenceException");
    EXPECT_EQ(RaisedExceptionClass([&] { childWrapper->Clear(); }), "System.NullReferenceException");
}
