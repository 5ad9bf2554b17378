/*
 * Creates, runs and tears down the process-wide object behind real-time GI, and keeps its kit
 * update manager in step with the engine's settings. Start-up installs the kit's allocator and log
 * handler first, then the manager, its interface slot, its player-loop step and its callbacks. A
 * rebuild empties and stops the old kit object, creates a new one from the current output format,
 * lightmaps mode and worker count, and refills it from the data cache. Teardown takes the systems
 * out of the kit, then releases the kit, and only then frees the texture records that its worker
 * reads.
 */
#include "Runtime/GI/EnlightenRuntimeManager.h"

#include <algorithm>

#include "PlatformDependent/iPhonePlayer/System/DeviceInfo.h"
#include "Platform/GIKit/GeoAllocator.h"
#include "Platform/GIKit/MultithreadCpuWorker.h"
#include "Runtime/Allocator/Memory.h"
#include "Runtime/BaseClasses/Registration/ModuleInterfaceSlots.h"
#include "Runtime/BaseClasses/Registration/ModuleRegistry.h"
#include "Runtime/Callbacks/StaticInitRegistry.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Lighting/FlareLayer.h"
#include "Runtime/Camera/Lighting/Light.h"
#include "Runtime/Camera/RenderLayers/GUIElement.h"
#include "Runtime/Camera/RenderLayers/GUILayer.h"
#include "Runtime/Camera/Settings/GraphicsSettings.h"
#include "Runtime/Camera/Lighting/LightProbes.h"
#include "Runtime/Camera/Settings/LightmapSettings.h"
#include "Runtime/GI/HLRTManager.h"
#include "Runtime/GI/HLRTThreadGroup.h"
#include "Runtime/GI/Enlighten/Update/GISystemTextures.h"
#include "Runtime/GI/Enlighten/OutputTextureRecord.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/Graphics/Sprites/SpriteRenderer.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/Misc/PlayerLoop/PlayerLoop.h"

namespace
{
constexpr int32_t kFormatRGB9e5 = 22;
constexpr int32_t kFormatRGBM = 4;
constexpr int32_t kSampledGraphicsFormat = 73;
// The kit numbers its output formats differently from the engine: 22 becomes 5 and 4 becomes 6 in
// RebuildUpdateManager.
constexpr int32_t kIrradianceOutputRGB9e5 = 5;
constexpr int32_t kIrradianceOutputRGBM = 6;
constexpr int32_t kPassesInFlight = 2;
constexpr float kFieldFiveValue = 0.2f;
// While this bit is set in the mirror's flags, UpdateWorkerProperties sends even if no value
// differs; the same call clears it.
constexpr uint8_t kForceSendFlag = 0x40;

// A change here reaches the kit only at the next rebuild, when NeedsUpdateManagerRebuild finds it
// different from m_OutputFormat.
int32_t s_GIOutputTextureFormat = kFormatRGB9e5;
EnlightenRuntimeManager* s_Manager = nullptr;
// Has to outlive s_Manager, whose kit objects are freed while it is still installed.
Geo::AnsiAllocator* s_Allocator = nullptr;

void LogFromKit(int32_t level, const char* message)
{
    // Everything below the error level becomes a scripting warning, so no kit message is logged as
    // plain information.
    const int32_t mode = level >= Geo::kGeoLogError ? kLogModeError : kLogModeScriptingWarning;
    LogFormatted(mode, 0, __LINE__, "%s", message);
}

void CreateFromRegistry(void*)
{
    CreateEnlightenRuntime();
}

// Constructing this only registers the callback; the manager is made when the registry runs its
// initialisers.
StaticInitRegistration s_Registration(CreateFromRegistry, nullptr, 0);

// The component requirements the GI module registers; pairs of classes this build does not have
// are left out, as their consumer would skip them.
const ComponentDependency kGIRequirements[] = {
    { &Camera::s_TypeRecord, &Transform::s_TypeRecord },
    { &Light::s_TypeRecord, &Transform::s_TypeRecord },
    { &Light::s_TypeRecord, &Transform::s_TypeRecord },
    { &FlareLayer::s_TypeRecord, &Camera::s_TypeRecord },
    { &Renderer::s_TypeRecord, &Transform::s_TypeRecord },
    { &MeshFilter::s_TypeRecord, &Transform::s_TypeRecord },
    { &SkinnedMeshRenderer::s_TypeRecord, &Transform::s_TypeRecord },
    { &MeshRenderer::s_TypeRecord, &Transform::s_TypeRecord },
    { &GUIElement::s_TypeRecord, &Transform::s_TypeRecord },
    { &GUILayer::s_TypeRecord, &Camera::s_TypeRecord },
    { &SpriteRenderer::s_TypeRecord, &Transform::s_TypeRecord },
    { &SpriteRenderer::s_TypeRecord, &Transform::s_TypeRecord },
};

// The count follows the array, so an added pair is registered without an edit here, but the test
// that expects 12 pairs needs one.
const ModuleSpec kGIModuleSpec = { "GI", kGIRequirements, sizeof(kGIRequirements) / sizeof(kGIRequirements[0]) };

LightProbes* CurrentLightProbes()
{
    LightmapSettings* settings = GetLightmapSettings();
    return settings != nullptr ? settings->GetLightProbes() : nullptr;
}

// Missing settings count as mode 0, so the rebuild check has a definite value to compare.
int32_t CurrentLightmapsMode()
{
    LightmapSettings* settings = GetLightmapSettings();
    return settings != nullptr ? settings->GetLightmapsMode() : 0;
}
}

int32_t GetGIOutputTextureFormat()
{
    return s_GIOutputTextureFormat;
}

void SetGIOutputTextureFormat(int32_t format)
{
    s_GIOutputTextureFormat = format;
}

void UpdateGIOutputTextureFormat()
{
    const bool sampled = GetGraphicsCaps().IsFormatSupported(kSampledGraphicsFormat, 0, 0);
    s_GIOutputTextureFormat = sampled ? kFormatRGB9e5 : kFormatRGBM;
}

// The product is truncated, not rounded: 30 percent of 8 processors is 2.4 and gives 2 threads.
// The share is clamped before the multiplication, so a negative usage acts as 0 and one above 100
// as 100. Missing graphics settings count as a usage of 0 and so give one thread.
int32_t ComputeGIWorkerThreadCount(int32_t processorCount)
{
    const GraphicsSettings* settings = GetGraphicsSettings();
    const int32_t usage = settings != nullptr ? settings->GetTierSettings(GetGraphicsCaps().activeTier).realtimeGICPUUsage : 0;
    const float share = std::clamp(static_cast<float>(usage) / 100.0f, 0.0f, 1.0f);
    int32_t count = static_cast<int32_t>(static_cast<float>(processorCount) * share);
    count = std::min(count, processorCount);
    return count > 1 ? count : 1;
}

// The leading :: matters: inside the class the plain name would find the member GetProcessorCount,
// which reads the very field being initialised. No kit object is made here, so m_UpdateManager
// stays null until a rebuild.
EnlightenRuntimeManager::EnlightenRuntimeManager()
    : m_ProcessorCount(::GetProcessorCount())
{
    m_EnvironmentHash.hashData.u64[0] = 0;
    m_EnvironmentHash.hashData.u64[1] = 0;
}

EnlightenRuntimeManager::~EnlightenRuntimeManager()
{
    // The light probes can outlive this object and hold only a pointer to the coefficients, so it
    // is cleared while the manager's output array still exists.
    LightmapSettings* settings = GetLightmapSettings();
    LightProbes* probes = settings != nullptr ? settings->GetLightProbes() : nullptr;
    if (probes != nullptr)
        probes->SetRealtimeCoefficients(nullptr);
    Shutdown();
    HLRTManager::Release(m_UpdateManager);
    m_UpdateManager = nullptr;
    // After the kit: systems it still held give their record uses back as it frees them.
    for (GIOutputTextureRecords::value_type& entry : m_OutputTextureRecords)
    {
        // Set outright instead of counted down: with the kit released, no system is left to use
        // the record.
        entry.second->userCount.store(0);
        entry.second->ReleaseTextures();
        DeleteObjectWithLabel(entry.second, kMemGI);
    }
    // The map holds plain owning pointers, so each record is deleted in the loop before the
    // entries go.
    m_OutputTextureRecords.clear();
    FreeWithLabel(m_EnvironmentBuffer, kMemGI);
    m_EnvironmentBuffer = nullptr;
    if (m_FalloffTable != nullptr)
        m_FalloffTable->Release();
    m_FalloffTable = nullptr;
}

// Empties the manager while the kit object still exists; the destructor releases that object
// afterwards.
void EnlightenRuntimeManager::Shutdown()
{
    // The kit gives up every system and probe set and its worker finishes what it was given
    // before any cached record is freed: the worker reads the records while it lights.
    // A kit whose worker never started ran the removals at once; an update step would start it,
    // and its threads, during shutdown.
    RemoveAllSystemsAndProbeSets(true);
    const Enlighten::MultithreadCpuWorker* worker = m_UpdateManager != nullptr ? m_UpdateManager->GetWorker() : nullptr;
    if (worker != nullptr && worker->IsWorkerThreadRunning())
    {
        // The first wait covers the removals queued above, the second whatever the update step
        // queues in turn.
        m_UpdateManager->QueueFlushAndWait();
        m_UpdateManager->RunUpdateStep();
        m_UpdateManager->QueueFlushAndWait();
    }
    // Must follow the removals, since data is kept for any hash that still counts as live.
    m_DataCache.DropUnusedSystemData([this](const Hash128& hash) { return IsSystemLive(*this, hash); });
    m_DataCache.DropUnusedProbeSetData([this](const Hash128& hash) { return IsProbeSetLive(*this, hash); });
    m_PendingAlbedoRequests.clear();
    m_PendingAlbedoIssues.clear();
    m_ReportedAlbedoFailures.clear();
    m_LightSet.Clear();
    m_EnvironmentHash.hashData.u64[0] = 0;
    m_EnvironmentHash.hashData.u64[1] = 0;
}

// Compares the current settings with those stored by the last rebuild. On 8 processors, raising
// the usage from 25 to 50 percent moves the count from 2 to 4 and asks for a rebuild, while 25 to
// 30 stays at 2 and does not. It says nothing about a null m_UpdateManager, which a caller has to
// check separately.
bool EnlightenRuntimeManager::NeedsUpdateManagerRebuild() const
{
    return ComputeGIWorkerThreadCount(m_ProcessorCount) != m_WorkerThreadCount
        || GetGIOutputTextureFormat() != m_OutputFormat
        || CurrentLightmapsMode() != m_BuiltLightmapsMode;
}

void EnlightenRuntimeManager::RebuildUpdateManager()
{
    // Passing false keeps the cached data, from which SyncWithDataCache below builds the systems
    // and probe sets again.
    RemoveAllSystemsAndProbeSets(false);
    if (m_UpdateManager != nullptr)
    {
        // A running worker still has the removals in its queue; they must be carried out before
        // its threads stop.
        m_UpdateManager->QueueFlushAndWait();
        m_UpdateManager->StopWorkerThreads();
        HLRTManager::Release(m_UpdateManager);
        m_UpdateManager = nullptr;
    }
    // These record what the old kit object was sent. Left as they were, unchanged lights and an
    // unchanged environment would not be sent to the new one.
    m_LightSet.Clear();
    m_EnvironmentHash.hashData.u64[0] = 0;
    m_EnvironmentHash.hashData.u64[1] = 0;

    // Stored before the creation is tried, so after a failure NeedsUpdateManagerRebuild stays
    // false until a setting changes again.
    m_OutputFormat = GetGIOutputTextureFormat();
    m_BuiltLightmapsMode = CurrentLightmapsMode();
    m_WorkerThreadCount = ComputeGIWorkerThreadCount(m_ProcessorCount);

    Enlighten::UpdateManagerProperties properties;
    // Any format other than 22 selects the RGBM output, and any lightmaps mode other than 1
    // selects solve type 0.
    properties.m_IrradianceOutputFormat = m_OutputFormat == kFormatRGB9e5 ? kIrradianceOutputRGB9e5 : kIrradianceOutputRGBM;
    properties.m_SolveType = m_BuiltLightmapsMode == 1 ? 1 : 0;
    properties.m_ThreadGroup = CreateGIThreadGroup(m_WorkerThreadCount);
    m_UpdateManager = HLRTManager::Create(properties);
    if (m_UpdateManager == nullptr)
    {
        // Only a failed creation leaves the thread group to be released here.
        properties.m_ThreadGroup->Release();
        LogFormatted(kLogModeError, 0, __LINE__, "Unable to create the GI update manager");
        return;
    }
    // Forced because the mirror may still match the settings: an unforced call would then skip the
    // new kit object.
    UpdateWorkerProperties(true);
    // Stays empty without light probes.
    ProbeSetIndexMap probeSetList;
    if (LightProbes* probes = CurrentLightProbes())
        probes->m_Data.BuildProbeSetLookup(probeSetList);
    SyncWithDataCache(probeSetList);
    // The systems write into new atlas textures: the lightmap settings must name them.
    if (!m_SystemByGuid.empty())
        PublishRealtimeLightmaps();
}

void EnlightenRuntimeManager::UpdateWorkerProperties(bool forced)
{
    float bounce = 1.0f;
    float indirect = 1.0f;
    float threshold = 1.0f;
    if (LightmapSettings* settings = GetLightmapSettings())
    {
        settings->MakeSharedDataUnique();
        const GISettings& gi = settings->GetGISettings();
        bounce = gi.m_BounceScale;
        indirect = gi.m_IndirectOutputScale;
        threshold = gi.m_TemporalCoherenceThreshold;
    }
    Enlighten::UpdateManagerWorkerProperties& mirror = m_WorkerProperties;
    // Exact comparison suits copied values, as no arithmetic lies between the settings and the
    // mirror. A NaN would differ from itself and be sent at each call.
    const bool unchanged = bounce == mirror.m_BounceScale && indirect == mirror.m_IndirectOutputScale
        && threshold == mirror.m_TemporalCoherenceThreshold && (mirror.m_Flags & kForceSendFlag) == 0
        && mirror.m_UpdatePassesInFlight == kPassesInFlight;
    if (!forced && unchanged)
        return;
    mirror.m_FieldFive = kFieldFiveValue;
    // Clears only the force bit; the other flags, and the fields not assigned here, go out as the
    // mirror already holds them.
    mirror.m_Flags = static_cast<uint8_t>(mirror.m_Flags & ~kForceSendFlag);
    mirror.m_IndirectOutputScale = indirect;
    mirror.m_BounceScale = bounce;
    mirror.m_TemporalCoherenceThreshold = threshold;
    mirror.m_UpdatePassesInFlight = kPassesInFlight;
    // The mirror is up to date even without a kit object; the forced call in RebuildUpdateManager
    // sends it later.
    if (m_UpdateManager == nullptr)
        return;
    m_UpdateManager->QueueWorkerProperties(mirror);
    m_UpdateManager->QueueSetUpdateCounters(Enlighten::kUpdateAlways);
}

void EnlightenRuntimeManager::BeginSceneLoad()
{
    // Relaxed order suffices for a lone flag, but a reader must not conclude from it that anything
    // the loading thread wrote is visible.
    m_SceneLoadInProgress.store(true, std::memory_order_relaxed);
}

void EnlightenRuntimeManager::EmptyHook()
{
}

EnlightenRuntimeManager* GetEnlightenRuntimeManager()
{
    return s_Manager;
}

bool IsEnlightenRuntimeCreated()
{
    return s_Manager != nullptr;
}

// Can be called again: existing parts are kept and no callback is registered twice.
void CreateEnlightenRuntime()
{
    if (s_Allocator == nullptr)
    {
        s_Allocator = NewObjectWithLabel<Geo::AnsiAllocator>(kMemGI);
        GeoSetAllocator(s_Allocator);
        GeoSetLogHandler(LogFromKit);
    }
    if (s_Manager == nullptr)
    {
        s_Manager = NewObjectWithLabel<EnlightenRuntimeManager>(kMemGI);
        SetIEnlighten(s_Manager);
    }
    GlobalCallbacks& callbacks = GetGlobalCallbacks();
    // DestroyEnlightenRuntime leaves this entry in place, so a later creation has to look for it.
    if (!callbacks.beforeObjectsDestroyedAtShutdown.IsRegistered(DestroyEnlightenRuntime))
        callbacks.beforeObjectsDestroyedAtShutdown.Register(DestroyEnlightenRuntime);
    GetPlayerLoopStepTable().nativeSteps[kPlayerLoopStepEnlightenRuntimeUpdate] = RunEnlightenRuntimeUpdate;
    if (!callbacks.graphicsCapsKnown.IsRegistered(UpdateGIOutputTextureFormat))
        callbacks.graphicsCapsKnown.Register(UpdateGIOutputTextureFormat);
}

void DestroyEnlightenRuntime()
{
    // Emptied first, so that GetIEnlighten no longer hands out the manager while it is being
    // destroyed.
    SetIEnlighten(nullptr);
    DeleteObjectWithLabel(s_Manager, kMemGI);
    s_Manager = nullptr;
    // The manager's destructor still frees kit objects and may log, so both hooks stay until it is
    // done. The allocator is uninstalled before it is deleted, so the kit never holds a dangling
    // pointer to it.
    GeoSetLogHandler(nullptr);
    GeoSetAllocator(nullptr);
    DeleteObjectWithLabel(s_Allocator, kMemGI);
    s_Allocator = nullptr;
    GlobalCallbacks& callbacks = GetGlobalCallbacks();
    callbacks.graphicsCapsKnown.Unregister(UpdateGIOutputTextureFormat);
    PlayerLoopNativeFunction& step = GetPlayerLoopStepTable().nativeSteps[kPlayerLoopStepEnlightenRuntimeUpdate];
    // A function that something else put into this step is left alone.
    if (step == RunEnlightenRuntimeUpdate)
        step = nullptr;
}

const ModuleSpec& GetGIStaticRegistrationTable()
{
    return kGIModuleSpec;
}

void RegisterGIModuleStatics()
{
    GetModuleRegistry().AddModule(kGIModuleSpec, nullptr, nullptr);
}

void RunEnlightenRuntimeUpdate()
{
    // The step may run without a manager, for example after DestroyEnlightenRuntime, and then does
    // nothing.
    if (s_Manager != nullptr)
        s_Manager->Update();
}
