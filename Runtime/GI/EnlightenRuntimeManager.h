#pragma once

#include <cstdint>

#include "Platform/GIKit/GIKitTypes.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/GI/IEnlighten.h"
#include "Runtime/Math/SphericalHarmonics/SphericalHarmonicsL2.h"
#include "Runtime/Utilities/Hash128.h"

class HLRTManager;

// The process-wide format of the real-time irradiance output: 22 (RGB9e5) until the graphics
// capabilities are known and while format 73 can be sampled, else 4 (RGBM in RGBA32).
int32_t GetGIOutputTextureFormat();
void SetGIOutputTextureFormat(int32_t format);
// The graphics-capabilities callback that chooses the format.
void UpdateGIOutputTextureFormat();

// Pool threads for a processor count: the tier's realtimeGICPUUsage share of it, at least 1.
int32_t ComputeGIWorkerThreadCount(int32_t processorCount);

// The lights last sent to the kit.
struct GILightSet
{
    dynamic_array<Hash128> keys { kMemGI };
    bool unsorted = false;
    bool hashDirty = false;

    // Empties the set and marks it unsorted with a stale hash, so every light is sent again.
    void Clear();
};

// The engine's one object behind IEnlighten: it owns the kit's update manager, built on first
// need and rebuilt when the worker count, the output format or the lightmaps mode change.
class EnlightenRuntimeManager : public IEnlighten
{
public:
    EnlightenRuntimeManager();
    ~EnlightenRuntimeManager() override;

    bool UpdateRendererEmission(BaseRenderer* renderer, const float colour[4]) override;
    bool RequestAlbedoUpdate(int32_t rendererInstanceID) override;
    void LoadSceneGI(int32_t sceneHandle, int32_t loadMode) override;
    void SyncSceneGI(int32_t sceneHandle, bool singleScene, const char* giFolder) override;
    bool PreloadSceneGIData(int32_t budgetMilliseconds, int32_t sceneHandle, LightmapSettings* settings) override;
    void RequestAlbedoUpdateForAllSystems() override;
    void InvalidateEnvironment() override;
    void BeginSceneLoad() override;
    void EmptyHook() override;
    bool AreSystemsDataReady() override;
    bool GetBlockingUpdates() override { return m_BlockingUpdates; }
    void SetBlockingUpdates(bool blocking) override { m_BlockingUpdates = blocking; }
    int32_t GetEnvironmentResolution() override { return m_EnvironmentResolution; }
    bool SetEnvironmentData(const float* data, int32_t count) override;

    // The per-frame step: rebuilds the update manager when needed, sends the worker properties
    // and runs one kit update step. Paused while a scene load is in progress.
    void Update();
    bool NeedsUpdateManagerRebuild() const;
    void RebuildUpdateManager();
    // Sends the GI settings to the kit when they changed (always when forced).
    void UpdateWorkerProperties(bool forced);

    HLRTManager* GetUpdateManager() const { return m_UpdateManager; }
    int32_t GetWorkerThreadCount() const { return m_WorkerThreadCount; }
    int32_t GetProcessorCount() const { return m_ProcessorCount; }
    void SetProcessorCount(int32_t count) { m_ProcessorCount = count; }
    const Enlighten::UpdateManagerWorkerProperties& GetWorkerProperties() const { return m_WorkerProperties; }
    GILightSet& GetLightSet() { return m_LightSet; }
    const Hash128& GetEnvironmentHash() const { return m_EnvironmentHash; }
    void SetEnvironmentHash(const Hash128& hash) { m_EnvironmentHash = hash; }
    Geo::GeoGuid GetEnvironmentId() const { return m_EnvironmentId; }
    bool IsSceneLoadInProgress() const { return m_SceneLoadInProgress; }
    uint64_t GetUpdateSteps() const { return m_UpdateSteps; }
    const dynamic_array<SphericalHarmonicsL2>& GetProbeOutput() const { return m_ProbeOutput; }

private:
    // Takes every system and probe set out of the kit (none is live before the scene issues).
    void RemoveAllSystemsAndProbeSets();
    void Shutdown();

    bool m_BlockingUpdates = false;
    uint32_t m_AlbedoIssuePasses = 0;
    uint32_t m_TextureApplyPasses = 0;
    int32_t m_WorkerThreadCount = 1;
    HLRTManager* m_UpdateManager = nullptr;  // kit object; null until first needed
    Enlighten::UpdateManagerWorkerProperties m_WorkerProperties;  // mirror of the last send
    GILightSet m_LightSet;
    dynamic_array<SphericalHarmonicsL2> m_ProbeOutput { kMemDynamicArray };  // one per light probe
    Hash128 m_EnvironmentHash;  // {-1, -1} forces a resend
    int32_t m_EnvironmentResolution = 8;
    float* m_EnvironmentBuffer = nullptr;  // label GI, 16-byte aligned
    size_t m_EnvironmentBufferSize = 0;
    Geo::GeoGuid m_EnvironmentId { 0, 8 };
    bool m_SceneLoadInProgress = false;  // written by the loading thread
    bool m_SystemsDataReady = false;
    uint64_t m_UpdateSteps = 0;
    int32_t m_ProcessorCount;
    int32_t m_OutputFormat = 22;
    int32_t m_BuiltLightmapsMode = 0;
};

// Null before CreateEnlightenRuntime and after DestroyEnlightenRuntime.
EnlightenRuntimeManager* GetEnlightenRuntimeManager();
bool IsEnlightenRuntimeCreated();

// Start-up and shutdown of the GI module: the kit's allocator and log, the manager, its slot,
// its player-loop step and its callbacks.
void CreateEnlightenRuntime();
void DestroyEnlightenRuntime();
// Enters the GI module in the module registry at start-up, before the static initialisers run
// (which create the manager).
void RegisterGIModuleStatics();
// The native function of the player-loop step "PostLateUpdate/EnlightenRuntimeUpdate".
void RunEnlightenRuntimeUpdate();
