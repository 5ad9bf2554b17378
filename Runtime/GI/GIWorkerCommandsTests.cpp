/*
 * Tests the worker commands against a real manager and kit worker. The fixture makes a new manager
 * for each test and hands out systems whose workspaces it owns. The tests rely on two states of
 * the worker: before the first RunUpdateStep a command applies inside the call, and afterwards it
 * waits in the queue. Pausing the worker holds the queue still so that the state before it is
 * drained can be checked, and QueueFlushAndWait then makes the results readable.
 */
#include <gtest/gtest.h>

#include <deque>
#include <vector>

#include "Platform/GIKit/GeoAllocator.h"
#include "Platform/GIKit/GIKitTesting.h"
#include "Platform/GIKit/MultithreadCpuWorker.h"
#include "Runtime/GI/AtlasedSystem.h"
#include "Runtime/GI/EnlightenRuntimeManager.h"
#include "Runtime/GI/GIWorkerCommands.h"
#include "Runtime/GI/HLRTManager.h"
#include "Runtime/Math/Color/ColorRGBAf.h"
#include "Runtime/Math/SphericalHarmonics/SphericalHarmonicsL2.h"

namespace
{
// An update manager with no pool: its passes run on the kit thread alone.
class GIWorkerCommandsTest : public testing::Test
{
protected:
    // The runtime is created by whichever test runs first and kept for the later ones, as TearDown
    // releases only the manager.
    void SetUp() override
    {
        if (!IsEnlightenRuntimeCreated())
            CreateEnlightenRuntime();
        m_Manager = HLRTManager::Create(Enlighten::UpdateManagerProperties());
        ASSERT_NE(m_Manager, nullptr);
        m_Worker = m_Manager->GetWorker();
    }
    void TearDown() override { HLRTManager::Release(m_Manager); }

    // The caller gets a system already queued for adding. Its workspace has to be stored first,
    // because the system is built on the address of the stored element.
    Enlighten::BaseSystem* AddSystem(Geo::GeoGuid guid)
    {
        // Systems borrow their workspace for their whole life.
        m_Workspaces.push_back(GIKitTestWorkspace(guid, 0, nullptr));
        Enlighten::BaseSystem* system = m_Manager->CreateSystemObject(&m_Workspaces.back(), nullptr, 1);
        EXPECT_TRUE(m_Manager->QueueAddSystem(system));
        return system;
    }
    // Gives -1 for an unknown light, a value no test uses as a colour. It reads the directional
    // member of the record, so it is meant for directional lights only.
    float LightRed(Geo::GeoGuid guid) const
    {
        const Enlighten::LightRecord* record = m_Worker->FindLight(guid);
        return record != nullptr ? record->directional.colour[0] : -1.0f;
    }

    // A deque keeps the addresses of its elements when push_back grows it, which a vector would
    // not. As a member it also outlives TearDown, where the manager is released.
    std::deque<Enlighten::InputWorkspace> m_Workspaces;
    HLRTManager* m_Manager = nullptr;
    Enlighten::MultithreadCpuWorker* m_Worker = nullptr;
};

Enlighten::DirectionalLight Directional(float red)
{
    Enlighten::DirectionalLight light {};
    light.colour[0] = red;
    light.direction[1] = -1.0f;
    return light;
}
}

TEST_F(GIWorkerCommandsTest, TheManagerBuildsAtlasedSystems)
{
    Enlighten::BaseSystem* system = AddSystem({ 1, 1 });
    // The assertion leaves the test when the cast fails, so the static_cast after it is reached
    // only with a real AtlasedSystem.
    ASSERT_NE(dynamic_cast<AtlasedSystem*>(system), nullptr);
    EXPECT_EQ(static_cast<AtlasedSystem*>(system)->m_OutputTextureRecord, nullptr);
    EXPECT_EQ(system->GetInputLightingPrecisionHint(), 0);
}

TEST_F(GIWorkerCommandsTest, LightCommandsApplyAtOnceBeforeTheKitThreadAndLaterOnlyWhenDrained)
{
    const Geo::GeoGuid sun { 10, 1 };
    // No update step has run yet, so the light can be read back without a flush.
    QueueLightCommand(m_Manager, Directional(0.25f), sun);
    EXPECT_EQ(LightRed(sun), 0.25f);
    const Enlighten::LightRecord* record = m_Worker->FindLight(sun);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->kind, Enlighten::kLightDirectional);

    m_Manager->RunUpdateStep();  // starts the kit thread
    ASSERT_TRUE(m_Worker->IsWorkerThreadRunning());
    // Pausing makes the next check deterministic: a running worker could drain the commands before
    // the old colour is read.
    m_Worker->SetPaused(true);
    QueueLightCommand(m_Manager, Directional(1.0f), sun);
    Enlighten::Spotlight spot {};
    spot.colour[0] = 3.0f;
    QueueLightCommand(m_Manager, spot, { 10, 2 });
    // A second update of the same GUID while the first is still queued. Colours 1.0 and 2.0 both
    // wait, the light still reads 0.25, and after the flush the later 2.0 stands, which shows that
    // the order of queueing is kept.
    QueueLightCommand(m_Manager, Directional(2.0f), sun);
    EXPECT_EQ(LightRed(sun), 0.25f);
    m_Worker->SetPaused(false);
    m_Manager->QueueFlushAndWait();
    EXPECT_EQ(LightRed(sun), 2.0f);
    ASSERT_NE(m_Worker->FindLight({ 10, 2 }), nullptr);
    EXPECT_EQ(m_Worker->FindLight({ 10, 2 })->kind, Enlighten::kLightSpot);
}

TEST_F(GIWorkerCommandsTest, GuidCommandsReachOnlyObjectsTheWorkerStillHolds)
{
    const Geo::GeoGuid environment { 0, 8 };
    Enlighten::BaseSystem* system = AddSystem({ 2, 1 });
    const Enlighten::RadProbeSetCore core = GIKitTestProbeSetCore({ 2, 2 }, 0);
    Enlighten::BaseProbeSet* probeSet = m_Manager->CreateProbeSetObject(&core, 0, nullptr, 9, nullptr, 0);
    ASSERT_TRUE(m_Manager->QueueAddProbeSet(probeSet));
    m_Manager->RunUpdateStep();
    m_Worker->SetPaused(true);

    EnqueueSystemGuidCommand(m_Manager, system->GetGuid(), &Enlighten::BaseSystem::SetSystemEnvironmentId, environment);
    Enlighten::SystemAlbedoData albedo;
    // The halves 2 and 1 form the GUID { 2, 1 } of the system added above. The albedo data is a
    // local that lives until after the flush, as a queued command may need what it refers to.
    EnqueueSystemAlbedoCommand(m_Manager, 2, 1, &Enlighten::BaseSystem::SetAlbedoData, &albedo);
    // The removal is queued ahead of the setter for the same probe set, so the GUID no longer
    // resolves when the setter runs. The command after it uses a GUID that was never added;
    // neither may disturb the worker.
    m_Manager->QueueRemoveProbeSet(core.guid, 0);
    EnqueueProbeSetGuidCommand(m_Manager, core.guid, &Enlighten::BaseProbeSet::SetProbeSetEnvironmentId, environment);
    EnqueueSystemGuidCommand(m_Manager, { 99, 99 }, &Enlighten::BaseSystem::SetSystemEnvironmentId, environment);
    m_Worker->SetPaused(false);
    m_Manager->QueueFlushAndWait();

    EXPECT_EQ(system->GetEnvironmentId(), environment);
    EXPECT_TRUE(system->IsAlbedoChanged());
    EXPECT_EQ(m_Worker->GetProbeSets().GetSize(), 0);
}

TEST_F(GIWorkerCommandsTest, CopyingTheInputLightingBufferGivesACopyOrNullWithoutAllocating)
{
    Enlighten::BaseSystem* system = AddSystem({ 3, 1 });
    ASSERT_TRUE(system->PrepareInputLighting(4));
    m_Manager->RunUpdateStep();

    void* copy = nullptr;
    QueueCopyInputLightingBuffer(m_Manager, system->GetGuid(), &copy);
    m_Manager->QueueFlushAndWait();
    ASSERT_NE(copy, nullptr);
    // PrepareInputLighting was asked for 4, and index 3 checks the far end of the copy and not
    // just its start.
    EXPECT_EQ(static_cast<const float*>(copy)[3], 0.0f);
    GeoFree(copy, "inputBuffer");

    const int64_t live = GeoLiveAllocationCount();
    // Starts from a non-null value, which is never dereferenced, so that the null seen later
    // proves the receiver was written.
    void* unknown = reinterpret_cast<void*>(1);
    QueueCopyInputLightingBuffer(m_Manager, { 77, 77 }, &unknown);
    m_Manager->QueueFlushAndWait();
    EXPECT_EQ(unknown, nullptr);
    // Equal counts before and after show that a request for an unknown system leaves no allocation
    // behind.
    EXPECT_EQ(GeoLiveAllocationCount(), live);
}

TEST_F(GIWorkerCommandsTest, ProbeOutputIsTheEnvironmentsProjectionWrittenOnlyByTheMainThreadCommit)
{
    // Each face one colour, so that the engine's per-face projection is the reference.
    constexpr int32_t kResolution = 8;
    const float faces[6][3] = { { 1, 0, 0 }, { 0, 1, 0 }, { 0, 0, 1 }, { 1, 1, 0 }, { 0, 1, 1 }, { 0.5f, 0.25f, 2 } };
    std::vector<float> cube(static_cast<size_t>(Enlighten::EnvironmentFloatCount(kResolution)));
    // A texel has four floats and a face 8 * 8 = 64 texels, so texel / 64 is the face: texel 130
    // lies on face 2 and gets { 0, 0, 1 }. The fourth float stays 0.
    for (size_t texel = 0; texel < cube.size() / 4; ++texel)
        for (int32_t channel = 0; channel < 3; ++channel)
            cube[texel * 4 + static_cast<size_t>(channel)] = faces[texel / (kResolution * kResolution)][channel];
    Enlighten::UpdateManagerWorkerProperties properties;
    properties.m_IndirectOutputScale = 2.0f;
    properties.m_UpdatePassesInFlight = 2;
    m_Manager->QueueWorkerProperties(properties);

    const Geo::GeoGuid environment { 0, 8 };
    m_Manager->QueueEnvironmentUpdate(environment, kResolution, cube.data());
    // Room for two probes of 27 floats each. The fill of -1 marks values that have not been
    // written yet.
    std::vector<float> output(2 * 27, -1.0f);
    const Enlighten::RadProbeSetCore core = GIKitTestProbeSetCore({ 4, 4 }, 2);
    Enlighten::BaseProbeSet* probeSet = m_Manager->CreateProbeSetObject(&core, 0, nullptr, 9, output.data(), 2 * 27 * sizeof(float));
    ASSERT_TRUE(m_Manager->QueueAddProbeSet(probeSet));
    EnqueueProbeSetGuidCommand(m_Manager, core.guid, &Enlighten::BaseProbeSet::SetProbeSetEnvironmentId, environment);

    m_Manager->RunUpdateStep();
    m_Manager->QueueFlushAndWait();
    EXPECT_EQ(output[0], -1.0f);  // solved, but not yet committed
    // The version already counts the solve, although the output array is still untouched.
    EXPECT_EQ(m_Worker->GetProbeOutputVersion(core.guid), 1u);
    // The second step commits the first solve to the output array and also solves again with
    // unchanged input.
    m_Manager->RunUpdateStep();
    m_Manager->QueueFlushAndWait();

    // The reference is built from one solid colour for each face. It is doubled in the comparison
    // because m_IndirectOutputScale is 2.
    SphericalHarmonicsL2 expected;
    expected.SetZero();
    for (int32_t face = 0; face < 6; ++face)
        AddSolidColorCubeFace(expected, face, kResolution, ColorRGBAf(faces[face][0], faces[face][1], faces[face][2], 1.0f));
    for (int32_t probe = 0; probe < 2; ++probe)
        for (int32_t i = 0; i < 27; ++i)
            EXPECT_NEAR(output[static_cast<size_t>(probe * 27 + i)], expected.sh[i] * 2.0f, 1e-4f) << probe << " " << i;
    EXPECT_EQ(m_Worker->GetProbeOutputVersion(core.guid), 1u);  // the same solve again: no change

    // Raises red in the first texel from 1 to 5. One changed texel is enough for the next solve to
    // differ, so the version goes from 1 to 2.
    cube[0] = 5.0f;
    m_Manager->QueueEnvironmentUpdate(environment, kResolution, cube.data());
    m_Manager->RunUpdateStep();
    m_Manager->QueueFlushAndWait();
    EXPECT_EQ(m_Worker->GetProbeOutputVersion(core.guid), 2u);
}
