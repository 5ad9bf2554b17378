/*
 * Checks what one frame of the real-time GI update sends to the kit, and when it stops early. Each
 * test changes ambient settings or lightmap settings, calls the manager's Update, then reads the
 * step counter, the environment hash or the record the kit worker holds. The worker runs on its
 * own thread, so results are read after a flush. An invalidated hash doubles as a marker: if it is
 * still there after Update, the frame never reached its environment input.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Platform/GIKit/MultithreadCpuWorker.h"
#include "Runtime/Camera/Settings/LightmapSettings.h"
#include "Runtime/Camera/Settings/RenderSettings.h"
#include "Runtime/GI/EnlightenRuntimeManager.h"
#include "Runtime/GI/HLRTManager.h"
#include "Runtime/GI/Enlighten/Update/GIEnvironment.h"
#include "Runtime/GI/Enlighten/Update/GIInputHashes.h"
#include "Runtime/Graphics/EnlightenSceneMapping.h"
#include "Runtime/Testing/LogRecorder.h"
#include "Runtime/Testing/Managed/ManagedModuleFixture.h"
#include "Runtime/Testing/Managers/ScopedManager.h"

namespace
{
// Six faces of 8 x 8 texels with four floats each: 6 * 64 * 4 = 1536.
constexpr int32_t kCubeFloats = 8 * 8 * 24;

// A scene's ambient settings and real-time GI switched on, with a manager and a live kit of the
// test's own.
class GIFrameUpdateTest : public ::testing::Test
{
protected:
    GIFrameUpdateTest()
    {
        if (!IsEnlightenRuntimeCreated())
            CreateEnlightenRuntime();
        m_Render.Get().m_AmbientMode = kAmbientFlat;
        m_Render.Get().m_AmbientSkyColor = ColorRGBAf(0.5f, 0.5f, 0.5f, 1.0f);
        m_Manager = NewObjectWithLabel<EnlightenRuntimeManager>(kMemGI);
        m_Manager->SyncSceneGI(0, true, "");
    }
    // The body runs before the members are destroyed, so the manager goes while the settings and
    // scripting managers still exist.
    ~GIFrameUpdateTest() override { DeleteObjectWithLabel(m_Manager, kMemGI); }

    // Flushes before handing out the worker, so a reader sees everything queued so far. The wait
    // needs a running kit thread, so do not call this while the worker is paused.
    Enlighten::MultithreadCpuWorker& Worker()
    {
        m_Manager->GetUpdateManager()->QueueFlushAndWait();
        return *m_Manager->GetUpdateManager()->GetWorker();
    }
    // Null when the kit holds no record under the manager's environment id.
    const Enlighten::EnvironmentRecord* SentEnvironment() { return Worker().FindEnvironment(m_Manager->GetEnvironmentId()); }
    void SetRealtimeGI(bool enabled)
    {
        GISettings settings = m_Lightmaps.Get().GetGISettings();
        settings.m_EnableRealtimeLightmaps = enabled;
        m_Lightmaps.Get().SetGISettings(settings);
    }

    ScopedFixtureMonoManager m_Scripting;  // real-time GI on: the features support real-time lightmaps
    ScopedManager<LightmapSettings, kLightmapSettingsSlot> m_Lightmaps;
    ScopedManager<RenderSettings, kRenderSettingsSlot> m_Render;
    EnlightenRuntimeManager* m_Manager = nullptr;
};

// The power segment of the sRGB curve, without the linear part near black: 0.5 gives about 0.214,
// but 0 would not give 0.
float Linear(float value)
{
    return std::pow((value + 0.055f) / 1.055f, 2.4f);
}
}

TEST_F(GIFrameUpdateTest, FlatAndTrilightAmbientFillTheCube)
{
    // Rendering cannot produce -1 here, so a texel left unwritten fails the comparisons below.
    std::vector<float> cube(kCubeFloats, -1.0f);
    ASSERT_TRUE(RenderEnvironment(8, cube.data()));
    for (size_t i = 0; i < cube.size(); i += 4)
    {
        ASSERT_NEAR(cube[i], Linear(0.5f), 1e-6f) << i;
        ASSERT_EQ(cube[i + 1], cube[i]);
        ASSERT_EQ(cube[i + 3], 1.0f);
    }

    RenderSettings& settings = m_Render.Get();
    settings.m_AmbientMode = kAmbientTrilight;
    settings.m_AmbientSkyColor = ColorRGBAf(1, 0, 0, 1);
    settings.m_AmbientEquatorColor = ColorRGBAf(0, 1, 0, 1);
    settings.m_AmbientGroundColor = ColorRGBAf(0, 0, 1, 1);
    ASSERT_TRUE(RenderEnvironment(8, cube.data()));
    // Face 2 takes the sky colour, face 3 the ground and the four sides the equator, each uniform
    // over its face. Channels of 0 and 1 are the same in gamma and linear space, which is why the
    // comparison can be exact.
    const float expected[6][3] = { { 0, 1, 0 }, { 0, 1, 0 }, { 1, 0, 0 }, { 0, 0, 1 }, { 0, 1, 0 }, { 0, 1, 0 } };
    for (int32_t face = 0; face < 6; ++face)
        for (int32_t texel = 0; texel < 64; ++texel)
        {
            // Faces follow one another without padding: face 2, texel 3 starts at float (2 * 64 +
            // 3) * 4 = 524.
            const float* value = &cube[size_t(face * 64 + texel) * 4];
            ASSERT_EQ(value[0], expected[face][0]) << face;
            ASSERT_EQ(value[1], expected[face][1]) << face;
            ASSERT_EQ(value[2], expected[face][2]) << face;
            ASSERT_EQ(value[3], 1.0f) << face;
        }
    EXPECT_FALSE(RenderEnvironment(8, nullptr));
}

TEST_F(GIFrameUpdateTest, TheEnvironmentHashMixesTheModeAndNeverVanishes)
{
    RenderSettings& settings = m_Render.Get();
    const Hash128 flat = ComputeEnvironmentHash();
    settings.m_AmbientMode = kAmbientSkybox;  // without a skybox material: rendered and hashed as flat
    const Hash128 skyboxMode = ComputeEnvironmentHash();
    // The colours have not changed, so the mode alone makes the difference.
    EXPECT_NE(skyboxMode, flat);
    std::vector<float> cube(kCubeFloats);
    ASSERT_TRUE(RenderEnvironment(8, cube.data()));
    EXPECT_NEAR(cube[0], Linear(0.5f), 1e-6f);

    settings.m_AmbientMode = kAmbientFlat;
    settings.m_AmbientSkyColor = ColorRGBAf(0, 0, 0, 1);
    // The expected hash is built by hand: the mode goes in first, then one fixed word. The order
    // matters, as each value is mixed into the result of the one before.
    Hash128 black = ZeroHash128();
    FeedHashValue(black, settings.m_AmbientMode);
    FeedHashValue(black, uint32_t(0x0C02D526u));
    EXPECT_EQ(ComputeEnvironmentHash(), black);
    // The manager holds a zero hash once its environment is forgotten, so a black scene hashing to
    // zero would look as if it had already been sent.
    EXPECT_NE(black, ZeroHash128());
}

TEST_F(GIFrameUpdateTest, WithRealtimeGIOffTheFrameDoesNothing)
{
    SetRealtimeGI(false);
    m_Manager->InvalidateEnvironment();
    m_Manager->Update();
    EXPECT_FALSE(m_Manager->GetSystemsDataReady()) << "not even the readiness sample";
    EXPECT_EQ(m_Manager->GetUpdateSteps(), 0u);
    // The marker left by InvalidateEnvironment is untouched, so no environment was hashed or sent.
    EXPECT_EQ(m_Manager->GetEnvironmentHash().hashData.u64[0], ~uint64_t(0));

    SetRealtimeGI(true);
    m_Manager->BeginSceneLoad();
    m_Manager->Update();
    EXPECT_TRUE(m_Manager->GetSystemsDataReady()) << "sampled also while a scene loads";
    EXPECT_EQ(m_Manager->GetUpdateSteps(), 0u);
}

TEST_F(GIFrameUpdateTest, ASaturatedKitEndsTheFrameBeforeItsInputs)
{
    m_Manager->GetUpdateManager()->RunUpdateStep();  // the kit thread runs
    Worker().SetPaused(true);
    // With the worker paused nothing drains, and these two steps are enough to fill the pipeline.
    m_Manager->GetUpdateManager()->RunUpdateStep();
    m_Manager->GetUpdateManager()->RunUpdateStep();
    ASSERT_TRUE(m_Manager->GetUpdateManager()->IsUpdatePipelineFull());
    m_Manager->InvalidateEnvironment();
    m_Manager->Update();
    // The steps run directly on the update manager above do not count here; this counter covers
    // those made by Update.
    EXPECT_EQ(m_Manager->GetUpdateSteps(), 0u);
    EXPECT_EQ(m_Manager->GetEnvironmentHash().hashData.u64[0], ~uint64_t(0));
    // Taken straight from the update manager, because Worker() would first wait for a flush that
    // the paused thread cannot finish.
    m_Manager->GetUpdateManager()->GetWorker()->SetPaused(false);
    Worker();  // drained
    m_Manager->Update();
    EXPECT_EQ(m_Manager->GetEnvironmentHash(), ComputeEnvironmentHash());
}

TEST_F(GIFrameUpdateTest, ABacklogThatDoesNotShrinkIsForcedThroughAtTheFifthTimeOut)
{
    // Two renderers of two systems without data: each rebuild fails and leaves the queue.
    EnlightenSceneMapping& mapping = m_Lightmaps.Get().GetEnlightenSceneMapping();
    for (int32_t i = 0; i < 2; ++i)
    {
        // System i and renderer entry i point at each other, and the renderers' ids are 1001 and
        // 1002.
        EnlightenSystemInformation system;
        system.inputSystemHash.hashData.u64[0] = uint64_t(10 + i);
        system.inputSystemHash.hashData.u64[1] = 1;
        system.rendererIndex = uint32_t(i);
        system.rendererSize = 1;
        mapping.m_Systems.push_back(system);
        EnlightenRendererInformation renderer;
        renderer.renderer = 1001 + i;
        renderer.systemId = i;
        mapping.m_Renderers.push_back(renderer);
    }
    // Built once both lists are complete, since the index is derived from them.
    mapping.BuildRendererIndex();
    m_Manager->SetAlbedoRebuildBudget(0);  // every rebuild pass runs out of time
    std::vector<uint64_t> steps;
    for (int32_t frame = 0; frame < 6; ++frame)
    {
        // Both requests are made again before every frame, so the backlog is back at two each time
        // and never counts as shrinking.
        EXPECT_TRUE(m_Manager->RequestAlbedoUpdate(1001));
        EXPECT_TRUE(m_Manager->RequestAlbedoUpdate(1002));
        m_Manager->Update();
        steps.push_back(m_Manager->GetUpdateSteps());
    }
    // The counter is cumulative: four frames give up, the fifth forces its step, and the sixth
    // times out again without adding one.
    EXPECT_EQ(steps, (std::vector<uint64_t> { 0, 0, 0, 0, 1, 1 }));
    EXPECT_FALSE(m_Manager->RequestAlbedoUpdate(77)) << "a renderer without a system";
}

TEST_F(GIFrameUpdateTest, EnvironmentDataFromOutsideAndItsInvalidation)
{
    // 0.25 is distinct from the scene's own 0.214, so one float tells whose cube the kit holds.
    std::vector<float> data(kCubeFloats, 0.25f);
    // The length has to match exactly; 1535 floats are refused.
    EXPECT_FALSE(m_Manager->SetEnvironmentData(data.data(), kCubeFloats - 1));
    ASSERT_TRUE(m_Manager->SetEnvironmentData(data.data(), kCubeFloats));
    ASSERT_NE(SentEnvironment(), nullptr);
    EXPECT_EQ(SentEnvironment()->cube[5], 0.25f);
    // The frame keeps the caller's cube while the scene's environment does not change.
    m_Manager->Update();
    EXPECT_EQ(SentEnvironment()->cube[5], 0.25f);

    // An empty array only forgets the hash: the next frame sends the scene's.
    EXPECT_TRUE(m_Manager->SetEnvironmentData(nullptr, 0));
    EXPECT_EQ(m_Manager->GetEnvironmentHash(), ZeroHash128());
    // Forgetting the hash sends nothing by itself, so the kit still has the caller's cube until
    // the next Update.
    EXPECT_EQ(SentEnvironment()->cube[5], 0.25f);
    m_Manager->Update();
    EXPECT_NEAR(SentEnvironment()->cube[5], Linear(0.5f), 1e-6f);

    // Invalidation resends the same environment once.
    Worker().RemoveEnvironment(m_Manager->GetEnvironmentId());
    // The record was removed in the kit without the manager knowing, so it can only reappear if a
    // frame sends it again.
    m_Manager->Update();
    EXPECT_EQ(SentEnvironment(), nullptr) << "an unchanged hash sends nothing";
    m_Manager->InvalidateEnvironment();
    m_Manager->Update();
    ASSERT_NE(SentEnvironment(), nullptr);
    EXPECT_NEAR(SentEnvironment()->cube[5], Linear(0.5f), 1e-6f);
}

TEST_F(GIFrameUpdateTest, AlbedoFailuresAreLoggedAndKeepTheirEntry)
{
    LogRecorder log;
    Hash128 guid = ZeroHash128();
    guid.hashData.u64[0] = 42;
    // An unknown system is reported by the return value and a single log entry, which the recorder
    // catches because it was created before the call.
    EXPECT_FALSE(m_Manager->ApplyAlbedo(guid));
    EXPECT_EQ(log.WithPrefix("Failed to apply albedo. SystemCoreData 00000000000000000000000000000000 not found.").size(), 1u);
}
