/*
 * Checks the GI runtime's creation and destruction, its worker count and output format, the
 * rebuild after changed settings, the sending of worker properties, and its links to the light
 * probes and the log. Several tests build a local manager beside the process-wide one;
 * EnsureRuntime comes first there, because the kit's allocator and log handler are shared.
 * SyncSceneGI with an empty folder gives such a manager its kit object. The kit works on its own
 * thread, so its queue is flushed before worker state is read. Scoped helpers are declared before
 * the manager, which is therefore destroyed while their settings are still in place.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "Platform/GIKit/GeoAllocator.h"
#include "Platform/GIKit/GeoArray.h"
#include "Platform/GIKit/MultithreadCpuWorker.h"
#include "Runtime/BaseClasses/Registration/ModuleInterfaceSlots.h"
#include "Runtime/BaseClasses/Registration/ModuleRegistry.h"
#include "Runtime/Camera/Lighting/LightProbes.h"
#include "Runtime/Camera/Settings/GraphicsSettings.h"
#include "Runtime/Camera/Settings/LightmapSettings.h"
#include "Runtime/GI/EnlightenRuntimeManager.h"
#include "Runtime/GI/HLRTManager.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Misc/ComponentDependencies.h"
#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/Misc/PlayerLoop/PlayerLoop.h"
#include "Runtime/Testing/ConsoleCapture.h"
#include "Runtime/Testing/LogRecorder.h"
#include "Runtime/Testing/Managed/ManagedModuleFixture.h"
#include "Runtime/Testing/Managers/ScopedManager.h"
#include "Runtime/Testing/Rendering/ScopedGraphicsCaps.h"

namespace
{
// One test destroys and recreates the runtime, so the others ask for it instead of assuming it
// exists.
void EnsureRuntime()
{
    if (!IsEnlightenRuntimeCreated())
        CreateEnlightenRuntime();
}

// Restores the process-wide output format.
class ScopedGIOutputFormat
{
public:
    // Restoring in the destructor also covers an ASSERT that returns early from the test.
    ScopedGIOutputFormat() : m_Saved(GetGIOutputTextureFormat()) {}
    ~ScopedGIOutputFormat() { SetGIOutputTextureFormat(m_Saved); }

private:
    int32_t m_Saved;
};

// Writes to the active tier because that is the one ComputeGIWorkerThreadCount reads; a value in
// another tier would have no effect.
void SetUsage(GraphicsSettings& settings, int32_t usage)
{
    settings.GetTierSettings(GetGraphicsCaps().activeTier).realtimeGICPUUsage = usage;
}

// One frame's step, then waits until the kit worker ran what it queued.
void RunUpdateOn(EnlightenRuntimeManager& manager)
{
    manager.Update();
    // The kit object is used unchecked, so the caller must have made sure that one exists.
    manager.GetUpdateManager()->QueueFlushAndWait();
}

// Reads the worker's own properties, not the manager's mirror, so a match proves that they passed
// through the queue. Without the wait the worker might still hold the previous ones.
Enlighten::UpdateManagerWorkerProperties SentProperties(EnlightenRuntimeManager& manager)
{
    manager.GetUpdateManager()->QueueFlushAndWait();
    return manager.GetUpdateManager()->GetWorker()->GetWorkerProperties();
}
}

TEST(EnlightenRuntimeManager, LifeFromCreationToDestruction)
{
    // The engine's start-up ran the static initialisers, which created it.
    ASSERT_TRUE(IsEnlightenRuntimeCreated());
    EnlightenRuntimeManager* manager = GetEnlightenRuntimeManager();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(static_cast<IEnlighten*>(manager), GetIEnlighten());
    EXPECT_EQ(GetPlayerLoopStepTable().nativeSteps[kPlayerLoopStepEnlightenRuntimeUpdate], RunEnlightenRuntimeUpdate);
    GlobalCallbacks& callbacks = GetGlobalCallbacks();
    // This count must hold both for a repeated creation and for a destruction followed by a
    // creation: the shutdown callback is registered once and stays.
    const int32_t shutdownEntries = callbacks.beforeObjectsDestroyedAtShutdown.GetCount();
    CreateEnlightenRuntime();
    EXPECT_EQ(callbacks.beforeObjectsDestroyedAtShutdown.GetCount(), shutdownEntries);
    EXPECT_EQ(GetEnlightenRuntimeManager(), manager);

    // From here on the local pointer dangles and must not be used.
    DestroyEnlightenRuntime();
    EXPECT_EQ(GetIEnlighten(), nullptr);
    EXPECT_FALSE(IsEnlightenRuntimeCreated());
    EXPECT_FALSE(callbacks.graphicsCapsKnown.IsRegistered(UpdateGIOutputTextureFormat));
    EXPECT_EQ(GeoGetAllocator(), nullptr);
    // No live allocation may remain, as the allocator that would take it back is gone.
    EXPECT_EQ(GeoLiveAllocationCount(), 0);
    RunEnlightenRuntimeUpdate();  // without a manager: nothing

    // Also leaves a working runtime behind for the tests that follow.
    CreateEnlightenRuntime();
    EXPECT_TRUE(callbacks.graphicsCapsKnown.IsRegistered(UpdateGIOutputTextureFormat));
    EXPECT_EQ(callbacks.beforeObjectsDestroyedAtShutdown.GetCount(), shutdownEntries);
}

TEST(EnlightenRuntimeManager, WorkerCountFollowsTheTiersCPUUsage)
{
    ScopedManager<GraphicsSettings, kGraphicsSettingsSlot> graphics;
    // The rows cover truncation, the clamp and the minimum: 10 percent of 8 is 0.8 and 50 percent
    // of 1 is 0.5, which both truncate to 0 and rise to 1, while -5 and 150 act as 0 and 100.
    const struct { int32_t usage; int32_t processors; int32_t expected; } cases[] = {
        { 25, 8, 2 }, { 30, 8, 2 }, { 0, 8, 1 }, { -5, 8, 1 }, { 100, 8, 8 }, { 150, 8, 8 }, { 10, 8, 1 }, { 50, 1, 1 },
    };
    for (const auto& c : cases)
    {
        SetUsage(graphics.Get(), c.usage);
        EXPECT_EQ(ComputeGIWorkerThreadCount(c.processors), c.expected) << c.usage << " of " << c.processors;
    }
}

TEST(EnlightenRuntimeManager, OutputFormatFollowsFormat73Sampling)
{
    ScopedCaps caps;
    ScopedGIOutputFormat format;
    // With no usage bits the format cannot be sampled, so 4 is chosen; the sample bit alone is
    // enough to bring 22 back.
    GetGraphicsCaps().formatUsage[73] = 0;
    UpdateGIOutputTextureFormat();
    EXPECT_EQ(GetGIOutputTextureFormat(), 4);
    GetGraphicsCaps().formatUsage[73] = kFormatUsageSample;
    UpdateGIOutputTextureFormat();
    EXPECT_EQ(GetGIOutputTextureFormat(), 22);
}

TEST(EnlightenRuntimeManager, AChangedFormatWorkerCountOrModeRebuildsAndResendsEverything)
{
    ScopedFixtureMonoManager scripting;  // real-time GI on: the features support real-time lightmaps
    EnsureRuntime();
    ScopedGIOutputFormat format;
    ScopedManager<GraphicsSettings, kGraphicsSettingsSlot> graphics;
    ScopedManager<LightmapSettings, kLightmapSettingsSlot> lightmaps;
    // The starting mode and usage differ from what the table below sets, so each change can be
    // told apart.
    lightmaps.Get().SetLightmapsMode(0);
    SetUsage(graphics.Get(), 25);
    EnlightenRuntimeManager manager;
    // A fixed processor count makes the expected threads independent of the machine: 25 percent of
    // 8 is 2.
    manager.SetProcessorCount(8);
    manager.SyncSceneGI(0, true, "");
    ASSERT_NE(manager.GetUpdateManager(), nullptr);
    EXPECT_EQ(manager.GetWorkerThreadCount(), 2);
    // 5 is what the rebuild derives from format 22; the format change below must turn it into 6.
    EXPECT_EQ(manager.GetUpdateManager()->GetProperties().m_IrradianceOutputFormat, 5);
    EXPECT_EQ(manager.GetUpdateManager()->GetProperties().m_SolveType, 0);
    manager.Update();
    EXPECT_FALSE(manager.NeedsUpdateManagerRebuild());

    // The rebuilt kit object may take the old one's address, so each change is seen in what the
    // new object was built with.
    struct Change
    {
        const char* name;
        // Lambdas convert to plain function pointers only without captures, so each row receives
        // the settings and the manager as arguments.
        void (*apply)(GraphicsSettings&, LightmapSettings&);
        bool (*builtWithIt)(const EnlightenRuntimeManager&);
    };
    // The changes add up, as none is undone between rows; the checks after the loop expect all
    // three in the last kit object. For the workers, 50 percent of 8 processors gives 4.
    const Change changes[] = {
        { "format", [](GraphicsSettings&, LightmapSettings&) { SetGIOutputTextureFormat(4); },
          [](const EnlightenRuntimeManager& m) { return m.GetUpdateManager()->GetProperties().m_IrradianceOutputFormat == 6; } },
        { "workers", [](GraphicsSettings& g, LightmapSettings&) { SetUsage(g, 50); },
          [](const EnlightenRuntimeManager& m) { return m.GetWorkerThreadCount() == 4; } },
        { "mode", [](GraphicsSettings&, LightmapSettings& l) { l.SetLightmapsMode(1); },
          [](const EnlightenRuntimeManager& m) { return m.GetUpdateManager()->GetProperties().m_SolveType == 1; } },
    };
    for (const Change& change : changes)
    {
        // The change must not be in force yet, or the same check after the update would pass
        // without a rebuild.
        EXPECT_FALSE(change.builtWithIt(manager)) << change.name;
        // An arbitrary hash goes into both the environment hash and the light set, as if both had
        // been sent to the old kit object. The rebuild has to wipe them.
        Hash128 sent;
        sent.hashData.u64[0] = 5;
        sent.hashData.u64[1] = 6;
        manager.SetEnvironmentHash(sent);
        manager.GetLightSet().Append({ sent, 1 });
        change.apply(graphics.Get(), lightmaps.Get());
        EXPECT_TRUE(manager.NeedsUpdateManagerRebuild()) << change.name;
        manager.Update();
        ASSERT_NE(manager.GetUpdateManager(), nullptr) << change.name;
        EXPECT_TRUE(change.builtWithIt(manager)) << change.name;
        // Update carries on with the frame after rebuilding, so these checks also show that
        // nothing was entered again.
        EXPECT_TRUE(manager.GetLightSet().GetEntries().empty()) << change.name;
        EXPECT_EQ(manager.GetEnvironmentHash().hashData.u64[0], 0u) << change.name;
        EXPECT_EQ(manager.GetEnvironmentHash().hashData.u64[1], 0u) << change.name;
        EXPECT_FALSE(manager.NeedsUpdateManagerRebuild()) << change.name;
    }
    const Enlighten::UpdateManagerProperties& built = manager.GetUpdateManager()->GetProperties();
    EXPECT_EQ(built.m_IrradianceOutputFormat, 6);
    EXPECT_EQ(built.m_SolveType, 1);
    EXPECT_EQ(manager.GetWorkerThreadCount(), 4);
}

TEST(EnlightenRuntimeManager, TheFirstStepStartsTheKitThreadAndItsPool)
{
    ScopedFixtureMonoManager scripting;  // real-time GI on: the features support real-time lightmaps
    EnsureRuntime();
    ScopedManager<GraphicsSettings, kGraphicsSettingsSlot> graphics;
    ScopedManager<LightmapSettings, kLightmapSettingsSlot> lightmaps;
    SetUsage(graphics.Get(), 25);
    // Declared outside the manager's scope, so it also captures what is printed during the
    // manager's destruction.
    ConsoleCapture console;
    {
        // The inner scope ends the manager before the captured text is examined.
        EnlightenRuntimeManager manager;
        manager.SetProcessorCount(8);
        manager.SyncSceneGI(0, true, "");
        ASSERT_NE(manager.GetUpdateManager(), nullptr);
        // Waiting after each frame keeps the worker from being saturated, which would make Update
        // skip its step; so exactly 3 steps are counted.
        for (int32_t frame = 0; frame < 3; ++frame)
            RunUpdateOn(manager);
        EXPECT_EQ(manager.GetUpdateSteps(), 3u);
        // Only a lower bound, as passes are counted by the worker and need not match the frames.
        EXPECT_GE(manager.GetUpdateManager()->GetWorker()->GetPassesRun(), 1u);
    }
    EXPECT_TRUE(console.Contains("Setting up 2 worker threads for Enlighten.\n")) << console.Text();
    size_t threadLines = 0;
    // Each search starts one character past the last hit, so every thread line is counted once,
    // and npos ends the loop.
    for (size_t at = console.Text().find("  Thread -> id: "); at != std::string::npos; at = console.Text().find("  Thread -> id: ", at + 1))
        ++threadLines;
    EXPECT_EQ(threadLines, 2u);
    EXPECT_TRUE(console.Contains(" -> priority: 1 \n"));
}

TEST(EnlightenRuntimeManager, WorkerPropertiesAreSentOnlyWhenTheSettingsChange)
{
    ScopedFixtureMonoManager scripting;  // real-time GI on: the features support real-time lightmaps
    EnsureRuntime();
    ScopedManager<LightmapSettings, kLightmapSettingsSlot> lightmaps;
    GISettings gi;
    // The three values differ from each other and from the fallback of 1, so a swapped or unsent
    // field would show.
    gi.m_BounceScale = 0.5f;
    gi.m_IndirectOutputScale = 2.0f;
    gi.m_TemporalCoherenceThreshold = 0.75f;
    lightmaps.Get().SetGISettings(gi);
    EnlightenRuntimeManager manager;
    manager.SyncSceneGI(0, true, "");
    ASSERT_NE(manager.GetUpdateManager(), nullptr);

    Enlighten::UpdateManagerWorkerProperties sent = SentProperties(manager);
    EXPECT_EQ(sent.m_UpdatePassesInFlight, 2);
    EXPECT_EQ(sent.m_IndirectOutputScale, 2.0f);
    EXPECT_EQ(sent.m_BounceScale, 0.5f);
    EXPECT_EQ(sent.m_TemporalCoherenceThreshold, 0.75f);
    EXPECT_EQ(sent.m_FieldFive, 0.2f);
    // UpdateWorkerProperties does not assign these two, so they arrive with the values the mirror
    // started with. In the flags, 60 is 0x3C, which has the force bit 0x40 clear.
    EXPECT_EQ(sent.m_FieldSix, 1.0f);
    EXPECT_EQ(sent.m_FieldSeven, 0);
    EXPECT_EQ(sent.m_Flags, 60);
    EXPECT_EQ(manager.GetUpdateManager()->GetWorker()->GetCubeMapUpdateCounter(), -1);

    // Unchanged settings send nothing: the commands the queue ran stay the same.
    Enlighten::CommandQueue& queue = manager.GetUpdateManager()->GetWorker()->GetCommandQueue();
    // A whole frame is run and drained first, so that commands queued by Update itself are not
    // blamed on the unforced call below.
    manager.Update();
    manager.GetUpdateManager()->QueueFlushAndWait();
    const uint64_t committed = queue.GetCommittedCount();
    manager.UpdateWorkerProperties(false);
    EXPECT_EQ(queue.GetCommittedCount(), committed);

    // One differing value is enough for an unforced call to send the whole set.
    gi.m_BounceScale = 0.25f;
    lightmaps.Get().SetGISettings(gi);
    manager.UpdateWorkerProperties(false);
    EXPECT_EQ(SentProperties(manager).m_BounceScale, 0.25f);
}

TEST(EnlightenRuntimeManager, WithoutLightmapSettingsTheScalesAreOne)
{
    EnsureRuntime();
    ScopedManager<LightmapSettings, kLightmapSettingsSlot> lightmaps;
    EnlightenRuntimeManager manager;
    manager.SyncSceneGI(0, true, "");
    ASSERT_NE(manager.GetUpdateManager(), nullptr);
    {
        // No lightmap settings at all from here on.
        SetManagerInContext(kLightmapSettingsSlot, nullptr);
        // Forced so that the send does not depend on whether the previous settings already
        // equalled the fallback values.
        manager.UpdateWorkerProperties(true);
        const Enlighten::UpdateManagerWorkerProperties sent = SentProperties(manager);
        EXPECT_EQ(sent.m_IndirectOutputScale, 1.0f);
        EXPECT_EQ(sent.m_BounceScale, 1.0f);
        EXPECT_EQ(sent.m_TemporalCoherenceThreshold, 1.0f);
        // Put back before the manager is destroyed, as its destructor looks the settings up again.
        // The checks above are EXPECTs, which do not return, so this line is reached even when one
        // fails.
        SetManagerInContext(kLightmapSettingsSlot, &lightmaps.Get());
    }
}

TEST(EnlightenRuntimeManager, InterfaceOperations)
{
    EnsureRuntime();
    EnlightenRuntimeManager manager;
    EXPECT_EQ(manager.GetEnvironmentResolution(), 8);
    EXPECT_EQ(manager.GetEnvironmentId().A, 0u);
    EXPECT_EQ(manager.GetEnvironmentId().B, 8u);
    manager.InvalidateEnvironment();
    // All bits set is the {-1, -1} value that forces the environment to be sent again.
    EXPECT_EQ(manager.GetEnvironmentHash().hashData.u64[0], ~uint64_t(0));
    EXPECT_EQ(manager.GetEnvironmentHash().hashData.u64[1], ~uint64_t(0));
    manager.SetBlockingUpdates(true);
    EXPECT_TRUE(manager.GetBlockingUpdates());
    manager.EmptyHook();

    // The flag is raised from a second thread, as in a real load. The join makes the store visible
    // to the checks below despite its relaxed order.
    std::thread loading([&manager] { manager.BeginSceneLoad(); });
    loading.join();
    EXPECT_TRUE(manager.IsSceneLoadInProgress());
    manager.Update();
    // No step may be counted while the load flag is up.
    EXPECT_EQ(manager.GetUpdateSteps(), 0u);
    // The preload call is what lowers the flag, even with null settings.
    EXPECT_TRUE(manager.PreloadSceneGIData(10, 0, nullptr));
    EXPECT_FALSE(manager.IsSceneLoadInProgress());
}

TEST(EnlightenRuntimeManager, DestructionLeavesTheLightProbesNoRealtimeOutput)
{
    EnsureRuntime();
    ScopedManager<LightmapSettings, kLightmapSettingsSlot> lightmaps;
    LightProbes* probes = static_cast<LightProbes*>(Object::Produce(&LightProbes::s_TypeRecord, &LightProbes::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault));
    // Three positions, to match the three coefficients made below.
    probes->m_Data.m_Positions.resize_initialized(3);
    lightmaps.Get().m_LightProbes = probes;
    dynamic_array<SphericalHarmonicsL2> realtime(kMemTempAlloc);
    realtime.resize_initialized(3);
    {
        // The manager has to end while the settings still name the probes, because its destructor
        // reaches them through the settings.
        EnlightenRuntimeManager manager;
        manager.SyncSceneGI(0, true, "");
        // Set after SyncSceneGI, so that the sync cannot replace the pointer under test.
        probes->SetRealtimeCoefficients(&realtime);
        ASSERT_EQ(probes->GetRealtimeCoefficients(), &realtime);
    }
    EXPECT_EQ(probes->GetRealtimeCoefficients(), nullptr);
    // Detached before the probes are destroyed, so the settings never point at a deleted object.
    lightmaps.Get().m_LightProbes = nullptr;
    Object::DestroySingleObject(probes);
}

TEST(EnlightenRuntimeManager, KitFailuresReachTheCentralLog)
{
    // Needed for the log handler: creating the runtime is what routes kit messages to LogFromKit.
    EnsureRuntime();
    LogRecorder log;
    Geo::GeoArray<float> array;
    // INT32_MAX floats come to just under 8 GiB, a request that Init must refuse and report. The
    // report has to arrive as an error, not as a warning.
    EXPECT_FALSE(array.Init(INT32_MAX));
    const std::vector<RecordedLogEntry> errors = log.WithPrefix("Critical Error, unable to allocate ");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].message.find("objects in GeoArray::Init()"), std::string::npos);
    EXPECT_EQ(errors[0].type, kLogTypeError);
}

TEST(EnlightenRuntimeManager, TheModulesRequirementsNameRegisteredClasses)
{
    const ModuleSpec& table = GetGIStaticRegistrationTable();
    EXPECT_STREQ(table.name, "GI");
    // The count is fixed on purpose, so adding or dropping a pair in the table has to be repeated
    // here.
    ASSERT_EQ(table.dependencyCount, 12u);
    for (uint32_t i = 0; i < table.dependencyCount; ++i)
    {
        ASSERT_NE(table.dependencies[i].component, nullptr) << i;
        ASSERT_NE(table.dependencies[i].required, nullptr) << i;
        // Asks the engine's own lookup instead of the table, so a pair that is listed but was
        // never registered fails. The binary search relies on the returned set being sorted by
        // pointer.
        const ComponentClassSet& required = GetRequiredComponentClasses(table.dependencies[i].component);
        EXPECT_TRUE(std::binary_search(required.begin(), required.end(), table.dependencies[i].required)) << i;
    }
}
