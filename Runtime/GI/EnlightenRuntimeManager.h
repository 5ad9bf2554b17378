#pragma once

#include <atomic>
#include <cstdint>
#include <map>

#include "Platform/GIKit/GIKitTypes.h"
#include "Runtime/Containers/CoreString.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/GI/Enlighten/Data/GIDataCache.h"
#include "Runtime/GI/Enlighten/Update/LightSet.h"
#include "Runtime/GI/IEnlighten.h"
#include "Runtime/Math/SphericalHarmonics/SphericalHarmonicsL2.h"
#include "Runtime/Utilities/Hash128.h"

class AtlasedSystem;
struct ModuleSpec;
class EnlightenSceneMapping;
class HLRTManager;
class LightProbes;
struct OutputTextureRecord;
struct ProbeSetIndexMap;
struct VorelInputLightFalloffTable;
namespace Enlighten
{
class BaseProbeSet;
}

// The process-wide format of the real-time irradiance output: 22 (RGB9e5) until the graphics
// capabilities are known and while format 73 can be sampled, else 4 (RGBM in RGBA32).
int32_t GetGIOutputTextureFormat();
void SetGIOutputTextureFormat(int32_t format);
// The graphics-capabilities callback that chooses the format.
void UpdateGIOutputTextureFormat();

// Pool threads for a processor count: the tier's realtimeGICPUUsage share of it, at least 1.
int32_t ComputeGIWorkerThreadCount(int32_t processorCount);

// A live probe set in the kit and the output version last seen of it.
struct GIProbeSetEntry
{
    Enlighten::BaseProbeSet* probeSet = nullptr;  // the kit's
    int32_t lastOutputVersion = 0;
};

typedef std::map<Hash128, Hash128, Hash128Order> GIHashByHash;
typedef std::map<Hash128, AtlasedSystem*, Hash128Order> GISystemByGuid;
typedef std::map<Hash128, GIProbeSetEntry, Hash128Order> GIProbeSetByGuid;
typedef std::map<Hash128, OutputTextureRecord*, Hash128Order> GIOutputTextureRecords;

// The folder of a scene's GI data: "GI" beside the scene, then the scene's file name without
// its extension.
core::string GetSceneGIFolder(const core::string& scenePath);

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

    // The per-frame step: rebuilds the update manager when needed, then (unless a scene load is
    // in progress or the kit worker is saturated) rebuilds albedo within 8 ms, sends the
    // environment, lights and worker properties, issues albedo within 8 ms, runs the kit and
    // brings its output in. Nothing at all while real-time GI is off.
    void Update();
    // Sends the scene's environment when its hash changed; removes it when there is none.
    void UpdateEnvironment();
    // Brings the solver's lights in line with the scene's real-time lights.
    void UpdateLights();
    void ApplyLightChanges(const LightSetDiff& diff);
    bool NeedsUpdateManagerRebuild() const;
    void RebuildUpdateManager();
    // Sends the GI settings to the kit when they changed (always when forced).
    void UpdateWorkerProperties(bool forced);

    HLRTManager* GetUpdateManager() const { return m_UpdateManager; }
    int32_t GetWorkerThreadCount() const { return m_WorkerThreadCount; }
    int32_t GetProcessorCount() const { return m_ProcessorCount; }
    void SetProcessorCount(int32_t count) { m_ProcessorCount = count; }
    const Enlighten::UpdateManagerWorkerProperties& GetWorkerProperties() const { return m_WorkerProperties; }
    LightSet& GetLightSet() { return m_LightSet; }
    // The falloff table's holder, null until GetFalloffTable makes it.
    VorelInputLightFalloffTable*& GetFalloffTableSlot() { return m_FalloffTable; }
    const Hash128& GetEnvironmentHash() const { return m_EnvironmentHash; }
    void SetEnvironmentHash(const Hash128& hash) { m_EnvironmentHash = hash; }
    Geo::GeoGuid GetEnvironmentId() const { return m_EnvironmentId; }
    bool IsSceneLoadInProgress() const { return m_SceneLoadInProgress.load(std::memory_order_relaxed); }
    // AreSystemsDataReady as the last frame update sampled it.
    bool GetSystemsDataReady() const { return m_SystemsDataReady; }
    // The frame's time for full albedo rebuilds (8 ms unless changed).
    void SetAlbedoRebuildBudget(int32_t milliseconds) { m_AlbedoRebuildBudget = milliseconds; }
    uint64_t GetUpdateSteps() const { return m_UpdateSteps; }
    const dynamic_array<SphericalHarmonicsL2>& GetProbeOutput() const { return m_ProbeOutput; }

    GIDataCache& GetDataCache() { return m_DataCache; }
    SortedHashMap& GetLiveSystems() { return m_LiveSystems; }
    SortedHashMap& GetLiveProbeSets() { return m_LiveProbeSets; }
    const GIHashByHash& GetDataHashByGuid() const { return m_DataHashByGuid; }
    const GISystemByGuid& GetSystemByGuid() const { return m_SystemByGuid; }
    const GIProbeSetByGuid& GetProbeSetByGuid() const { return m_ProbeSetByGuid; }
    GIOutputTextureRecords& GetOutputTextureRecords() { return m_OutputTextureRecords; }
    const dynamic_array<Hash128>& GetPendingAlbedoRequests() const { return m_PendingAlbedoRequests; }
    const dynamic_array<Hash128>& GetPendingAlbedoIssues() const { return m_PendingAlbedoIssues; }
    // Rebuilds the first pending systems until the queue is empty (true) or the budget is spent
    // (false). Each request leaves the queue whatever its outcome.
    bool ProcessPendingAlbedoRequests(int32_t budgetMilliseconds, const EnlightenSceneMapping& mapping);
    // One full rebuild; on success the system waits to be issued.
    void UpdateSystemAlbedo(const Hash128& guid, const EnlightenSceneMapping& mapping);
    bool RebuildSystemAlbedo(const Hash128& guid, const EnlightenSceneMapping& mapping);
    // Refreshes the system's albedo and emissive buffers and hands them to the kit; false
    // without its data or buffers, logged unless reportFailure is off.
    bool ApplyAlbedo(const Hash128& guid, bool reportFailure = true);
    // Systems whose failed albedo issue was reported and that have not been issued since.
    const dynamic_array<Hash128>& GetReportedAlbedoFailures() const { return m_ReportedAlbedoFailures; }
    uint32_t GetAlbedoIssuePasses() const { return m_AlbedoIssuePasses; }
    uint32_t GetTextureApplyPasses() const { return m_TextureApplyPasses; }
    // Null when no live system has the GUID.
    AtlasedSystem* FindSystemByGuid(const Hash128& guid) const;

    // Caches the data files of each hash the cache does not hold yet, in sorted order, while the
    // budget lasts: the milliseconds left, or -1 once the budget is spent.
    int32_t LoadSystemsData(const core::string& folder, SortedHashSet& systems, int32_t budgetMilliseconds);
    int32_t LoadProbeSetsData(const core::string& folder, SortedHashSet& probeSets, int32_t budgetMilliseconds);
    // Hands the lightmap settings one texture triple per atlas.
    void PublishRealtimeLightmaps();

private:
    // Takes every system and probe set out of the kit, dropping their cached data with release.
    void RemoveAllSystemsAndProbeSets(bool release);
    void Shutdown();
    void SyncSystems(SortedHashSet& wanted, bool release);
    void AddRemoveSystems(const HashSetDifference& difference, const EnlightenSceneMapping& mapping, bool additionsOnly);
    // Builds a live system from its cached data; false (logged) when the kit refuses a step.
    bool AddSystem(const Hash128& dataHash, const EnlightenSceneMapping& mapping);
    void RemoveSystem(const SortedHashMapEntry& live);
    void SyncProbeSets(SortedHashSet& wanted, bool release, const ProbeSetIndexMap& probeSetList);
    void AddRemoveProbeSets(const HashSetDifference& difference, const ProbeSetIndexMap& probeSetList);
    bool AddProbeSet(const Hash128& dataHash, ProbeSetData& data, const ProbeSetIndexMap& probeSetList);
    void SyncProbeOutputBuffer(LightProbes* probes, ProbeSetIndexMap& probeSetList);
    void ResizeProbeOutput(int32_t count);
    void SyncWithDataCache(const ProbeSetIndexMap& probeSetList);
    // The albedo rebuild under its backlog rule; false ends the frame's work.
    bool RebuildAlbedoWithinBudget(int32_t budgetMilliseconds);
    void IssueAlbedoUpdates(uint64_t budgetNanoseconds);
    void RunKitUpdate();
    // Waits for the kit to solve what was sent so far and brings the output in, on the main
    // thread: the frame after new systems or probe sets went live.
    void SettleNewOutput();
    // Whether any probe set's output changed since the last frame.
    bool RefreshProbeOutputVersions();
    // Uploads each atlas texture the kit marked, once; whether any was marked.
    bool UploadChangedOutputTextures();
    void ReleaseUnusedOutputTextureRecords();
    bool EnsureEnvironmentBuffer();
    void ReleaseRemovedSystemData(const HashSetDifference& difference);
    void ReleaseRemovedProbeSetData(const HashSetDifference& difference);

    bool m_BlockingUpdates = false;
    dynamic_array<Hash128> m_PendingAlbedoRequests { kMemGI };  // sorted GUIDs
    dynamic_array<Hash128> m_PendingAlbedoIssues { kMemGI };    // sorted GUIDs
    dynamic_array<Hash128> m_ReportedAlbedoFailures { kMemGI };  // sorted GUIDs, a subset of the issues
    uint32_t m_AlbedoIssuePasses = 0;
    size_t m_AlbedoBacklog = 0;     // m_PendingAlbedoRequests' size at the last frame
    uint32_t m_AlbedoTimeOuts = 0;
    int32_t m_AlbedoRebuildBudget = 8;  // milliseconds
    uint32_t m_TextureApplyPasses = 0;
    GIDataCache m_DataCache;
    int32_t m_WorkerThreadCount = 1;
    HLRTManager* m_UpdateManager = nullptr;  // kit object; null until first needed
    Enlighten::UpdateManagerWorkerProperties m_WorkerProperties;  // mirror of the last send
    GIHashByHash m_DataHashByGuid;  // every live system and probe set
    GISystemByGuid m_SystemByGuid;  // the kit owns the systems
    GIOutputTextureRecords m_OutputTextureRecords;  // owned, label GI
    LightSet m_LightSet { kMemDefault };
    VorelInputLightFalloffTable* m_FalloffTable = nullptr;  // one reference held
    GIProbeSetByGuid m_ProbeSetByGuid;
    dynamic_array<SphericalHarmonicsL2> m_ProbeOutput { kMemDynamicArray };  // one per light probe
    SortedHashMap m_LiveSystems { kMemDefault };    // data hash -> GUID
    SortedHashMap m_LiveProbeSets { kMemDefault };  // data hash -> GUID
    Hash128 m_EnvironmentHash;  // {-1, -1} forces a resend
    int32_t m_EnvironmentResolution = 8;
    float* m_EnvironmentBuffer = nullptr;  // label GI, 16-byte aligned
    size_t m_EnvironmentBufferSize = 0;
    Geo::GeoGuid m_EnvironmentId { 0, 8 };
    // Raised by the loading thread as a load begins, read and lowered on the main thread; it
    // guards no data of its own.
    std::atomic<bool> m_SceneLoadInProgress { false };
    bool m_SystemsDataReady = false;
    bool m_NewOutputPending = false;  // systems or probe sets went live and were never solved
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
// The GI module's component requirements (component class, class it requires).
const ModuleSpec& GetGIStaticRegistrationTable();
// Enters the GI module in the module registry at start-up, before the static initialisers run
// (which create the manager).
void RegisterGIModuleStatics();
// The native function of the player-loop step "PostLateUpdate/EnlightenRuntimeUpdate".
void RunEnlightenRuntimeUpdate();
