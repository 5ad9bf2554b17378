// The runtime manager's per-frame work: keeping the kit's inputs current (environment, lights,
// worker properties, albedo), running the kit and bringing its output into the engine.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "Platform/GIKit/MultithreadCpuWorker.h"
#include "Runtime/Camera/Lighting/Light.h"
#include "Runtime/Camera/Settings/LightmapSettings.h"
#include "Runtime/GI/AtlasedSystem.h"
#include "Runtime/GI/EnlightenRuntimeManager.h"
#include "Runtime/GI/HLRTManager.h"
#include "Runtime/GI/Enlighten/GIBudgetClock.h"
#include "Runtime/GI/Enlighten/Update/GIEnvironment.h"
#include "Runtime/GI/Enlighten/Update/GIInputHashes.h"
#include "Runtime/GI/Enlighten/Update/GILightInputs.h"
#include "Runtime/GI/Enlighten/OutputTextureRecord.h"
#include "Runtime/Graphics/GISettings.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Misc/GlobalCallbacks.h"

namespace
{
// 8 milliseconds per frame.
constexpr uint64_t kAlbedoIssueBudgetNanoseconds = 8000000u;
constexpr int32_t kNoBudgetMilliseconds = INT32_MAX;
constexpr uint64_t kNoBudgetNanoseconds = UINT64_MAX;
// Time-outs after which a frame may go on with albedo still waiting, provided the backlog is not
// shrinking.
constexpr uint32_t kForcedAfterTimeOuts = 5;

bool IsRealtimeGIOn()
{
    LightmapSettings* settings = GetLightmapSettings();
    return settings != nullptr && IsRealtimeGIEnabled(settings->GetGISettings());
}

// The zero hash stands for "no real-time environment lighting", which UpdateEnvironment answers by
// removing the environment from the kit.
Hash128 GetRealtimeEnvironmentHash()
{
    LightmapSettings* settings = GetLightmapSettings();
    if (settings == nullptr || !IsRealtimeEnvironmentLightingEnabled(settings->GetGISettings()))
        return ZeroHash128();
    return ComputeEnvironmentHash();
}

// 96 bytes are 24 floats, the count SetEnvironmentData expects per resolution squared: a
// resolution of 8 takes 64 x 96 = 6144 bytes, or 1536 floats.
size_t EnvironmentBytes(int32_t resolution)
{
    return size_t(resolution) * size_t(resolution) * 96u;
}
}

// Brings the inputs up to date first, then runs the kit, then collects its output, so a step works
// on this frame's environment, lights and albedo. Several early returns skip the whole frame, and
// whatever was pending waits for a later call.
void EnlightenRuntimeManager::Update()
{
    if (!IsRealtimeGIOn() || m_UpdateManager == nullptr)
        return;
    if (NeedsUpdateManagerRebuild())
        RebuildUpdateManager();
    // Asked again because the rebuild can leave no manager behind.
    if (m_UpdateManager == nullptr)
        return;
    m_SystemsDataReady = AreSystemsDataReady();
    if (m_SceneLoadInProgress.load(std::memory_order_relaxed))
        return;
    // The first frame after systems or probe sets went live waits for their solve, whatever the
    // budgets: the scene's first picture already shows its indirect light instead of popping
    // in a few frames later.
    const bool settling = m_NewOutputPending;
    // A full pipeline skips the frame, except when blocking or settling, as both of those wait for
    // the worker themselves.
    if (m_UpdateManager->IsUpdatePipelineFull() && !m_BlockingUpdates && !settling)
        return;
    // While albedo is still being rebuilt the kit is not run at all, so the remaining inputs wait
    // as well.
    if (!RebuildAlbedoWithinBudget(settling ? kNoBudgetMilliseconds : m_AlbedoRebuildBudget))
        return;
    UpdateEnvironment();
    UpdateLights();
    UpdateWorkerProperties(false);
    IssueAlbedoUpdates(settling ? kNoBudgetNanoseconds : kAlbedoIssueBudgetNanoseconds);
    if (settling)
        SettleNewOutput();
    else
        RunKitUpdate();
    const bool probesChanged = RefreshProbeOutputVersions();
    const bool texturesUpdated = UploadChangedOutputTextures();
    ReleaseUnusedOutputTextureRecords();
    (void)texturesUpdated;  // no GI-output listener module exists to tell
    // Invoked last, after the changed textures were uploaded, so listeners meet the new output.
    if (probesChanged)
        GetGlobalCallbacks().lightsAndProbesChanged.Invoke();
}

// Returns whether the frame may go on. It may when the queue was finished in time, or when there
// were at least five time-outs and the backlog is no smaller than at the call before. With
// backlogs of 10 and then 8 the frame waits, as progress is being made; if new requests hold it at
// 8 on the fifth time-out, the frame goes on and the count starts again.
bool EnlightenRuntimeManager::RebuildAlbedoWithinBudget(int32_t budgetMilliseconds)
{
    const size_t backlog = m_PendingAlbedoRequests.size();
    const size_t previous = m_AlbedoBacklog;
    m_AlbedoBacklog = backlog;
    LightmapSettings* settings = GetLightmapSettings();
    if (settings == nullptr || ProcessPendingAlbedoRequests(budgetMilliseconds, settings->GetEnlightenSceneMapping()))
        return true;
    ++m_AlbedoTimeOuts;
    if (backlog < previous || m_AlbedoTimeOuts < kForcedAfterTimeOuts)
        return false;
    m_AlbedoTimeOuts = 0;
    return true;
}

void EnlightenRuntimeManager::IssueAlbedoUpdates(uint64_t budgetNanoseconds)
{
    if (m_PendingAlbedoIssues.empty())
        return;
    const GIBudgetClock clock;
    // One attempt per system and frame: a system that cannot be issued waits for the next frame
    // rather than spending this one's time or holding up the systems behind it, and its failure
    // is reported once until it is issued.
    for (size_t index = 0; index < m_PendingAlbedoIssues.size();)
    {
        const Hash128 guid = m_PendingAlbedoIssues[index];
        const bool reported = std::binary_search(m_ReportedAlbedoFailures.begin(), m_ReportedAlbedoFailures.end(), guid, Hash128Less);
        if (ApplyAlbedo(guid, !reported))
        {
            m_PendingAlbedoIssues.erase(m_PendingAlbedoIssues.begin() + std::ptrdiff_t(index));
            // Forgotten on success, so that a later failure of the same system is reported again.
            EraseSortedHash(m_ReportedAlbedoFailures, guid);
        }
        else
        {
            if (!reported)
                LogFormatted(kLogModeError, 0, __LINE__, "Failed to issue albedo update.");
            InsertSortedHash(m_ReportedAlbedoFailures, guid);
            ++index;
        }
        // Read after the attempt, so at least one system gets its turn each frame however long it
        // takes.
        if (clock.ElapsedNanoseconds() >= budgetNanoseconds)
            break;
    }
    // The refresh waits until the queue has drained, so one covers the whole batch.
    if (m_PendingAlbedoIssues.empty())
        m_UpdateManager->QueueRefreshAll();
    ++m_AlbedoIssuePasses;
}

void EnlightenRuntimeManager::RunKitUpdate()
{
    if (!m_BlockingUpdates)
    {
        m_UpdateManager->RunUpdateStep();
        ++m_UpdateSteps;
        return;
    }
    // Waits here until the worker consumed every requested update; counters are read only
    // while the worker is idle after a flush.
    m_UpdateManager->QueueSetUpdateCounters(1);
    // Each round steps the kit and waits for the worker before reading the counters; the loop ends
    // when no system has a counter above zero, or when there are no systems.
    for (;;)
    {
        m_UpdateManager->RunUpdateStep();
        ++m_UpdateSteps;
        m_UpdateManager->QueueFlushAndWait();
        bool pending = false;
        for (const GISystemByGuid::value_type& entry : m_SystemByGuid)
            pending = pending || entry.second->GetUpdateCounter() > 0;
        if (m_SystemByGuid.empty() || !pending)
            return;
    }
}

void EnlightenRuntimeManager::SettleNewOutput()
{
    // The passes queued before run first, so that the one queued next solves this frame's
    // inputs; the step after it brings that solve's output in.
    m_UpdateManager->QueueFlushAndWait();
    m_UpdateManager->RunUpdateStep();
    m_UpdateManager->QueueFlushAndWait();
    m_UpdateManager->RunUpdateStep();
    m_UpdateSteps += 2;
    // Cleared here, so the next frame goes back to its normal budgets and does not wait.
    m_NewOutputPending = false;
}

// Reads and stores the version of each probe set, even after a change was found, so that one
// change is not announced again next frame.
bool EnlightenRuntimeManager::RefreshProbeOutputVersions()
{
    bool changed = false;
    for (GIProbeSetByGuid::value_type& entry : m_ProbeSetByGuid)
    {
        const Geo::GeoGuid guid { entry.first.hashData.u64[0], entry.first.hashData.u64[1] };
        const int32_t version = int32_t(m_UpdateManager->GetWorker()->GetProbeOutputVersion(guid));
        // Any difference counts, not just a higher number, so a version that starts over is
        // noticed too.
        changed = changed || version != entry.second.lastOutputVersion;
        entry.second.lastOutputVersion = version;
    }
    return changed;
}

bool EnlightenRuntimeManager::UploadChangedOutputTextures()
{
    bool updated = false;
    for (GIOutputTextureRecords::value_type& entry : m_OutputTextureRecords)
    {
        OutputTextureRecord& record = *entry.second;
        for (int32_t kind = 0; kind < OutputTextureRecord::kKindCount; ++kind)
        {
            if (record.pending[kind] == 0)
                continue;
            // Cleared even if the texture is gone by now, so a destroyed texture is not looked up
            // again every frame.
            record.pending[kind] = 0;
            updated = true;
            if (Texture2D* texture = dynamic_cast<Texture2D*>(Object::IDToPointer(record.texture[kind])))
                texture->UploadTexture();
        }
    }
    if (updated)
        ++m_TextureApplyPasses;
    return updated;
}

void EnlightenRuntimeManager::ReleaseUnusedOutputTextureRecords()
{
    for (GIOutputTextureRecords::iterator it = m_OutputTextureRecords.begin(); it != m_OutputTextureRecords.end();)
    {
        OutputTextureRecord* record = it->second;
        // Either count keeps the record alive; it goes only when both are down to zero.
        if (record->userCount.load() > 0 || record->secondCount.load() > 0)
        {
            ++it;
            continue;
        }
        // The textures go before the record that holds their ids, and the map entry last, which
        // also yields the next iterator.
        record->ReleaseTextures();
        DeleteObjectWithLabel(record, kMemGI);
        it = m_OutputTextureRecords.erase(it);
    }
}

// Keeps a buffer of the right size and otherwise replaces it without preserving its contents. The
// worker must have no queued update that still reads the old one.
bool EnlightenRuntimeManager::EnsureEnvironmentBuffer()
{
    const size_t bytes = EnvironmentBytes(m_EnvironmentResolution);
    if (m_EnvironmentBuffer != nullptr && m_EnvironmentBufferSize == bytes)
        return true;
    FreeWithLabel(m_EnvironmentBuffer, kMemGI);
    // Reset before the allocation, so that a failure does not leave the old size recorded beside a
    // null buffer.
    m_EnvironmentBufferSize = 0;
    m_EnvironmentBuffer = static_cast<float*>(AllocateWithLabel(bytes, 16, kMemGI, 0, __FILE__, __LINE__));
    if (m_EnvironmentBuffer == nullptr)
        return false;
    m_EnvironmentBufferSize = bytes;
    return true;
}

void EnlightenRuntimeManager::UpdateEnvironment()
{
    const Hash128 hash = GetRealtimeEnvironmentHash();
    if (hash == m_EnvironmentHash)
        return;
    // An environment update still queued reads the buffer when it runs: never rewrite it under it.
    m_UpdateManager->QueueFlushAndWait();
    // Rendering is tried only with lighting on and a buffer at hand; if any of the three fails,
    // the kit's environment is removed.
    const bool rendered = hash != ZeroHash128() && EnsureEnvironmentBuffer() && RenderEnvironment(m_EnvironmentResolution, m_EnvironmentBuffer);
    if (rendered)
        m_UpdateManager->QueueEnvironmentUpdate(m_EnvironmentId, m_EnvironmentResolution, m_EnvironmentBuffer);
    else
        m_UpdateManager->QueueEnvironmentRemoval(m_EnvironmentId);
    m_UpdateManager->QueueRefreshAll();
    // Stored even when rendering failed, so a failure is not repeated each frame but waits until
    // the hash changes or is invalidated.
    m_EnvironmentHash = hash;
}

// Supplies the environment directly instead of rendering it. Null or empty data drops the stored
// hash, so UpdateEnvironment renders again once it sees a different one. A count that does not
// match the resolution is refused before anything changes.
bool EnlightenRuntimeManager::SetEnvironmentData(const float* data, int32_t count)
{
    if (data == nullptr || count == 0)
    {
        m_EnvironmentHash = ZeroHash128();
        return true;
    }
    const int32_t expected = m_EnvironmentResolution * m_EnvironmentResolution * 24;
    if (count != expected || m_UpdateManager == nullptr)
        return false;
    // A queued update may still be reading the buffer that is about to be overwritten.
    m_UpdateManager->QueueFlushAndWait();
    if (m_EnvironmentBuffer == nullptr)
    {
        m_EnvironmentBuffer = static_cast<float*>(AllocateWithLabel(EnvironmentBytes(m_EnvironmentResolution), 16, kMemGI, 0, __FILE__, __LINE__));
        if (m_EnvironmentBuffer == nullptr)
            return false;
        m_EnvironmentBufferSize = EnvironmentBytes(m_EnvironmentResolution);
    }
    std::memcpy(m_EnvironmentBuffer, data, size_t(count) * sizeof(float));
    m_UpdateManager->QueueEnvironmentUpdate(m_EnvironmentId, m_EnvironmentResolution, m_EnvironmentBuffer);
    m_UpdateManager->QueueRefreshAll();
    // Taking the current hash makes UpdateEnvironment see no change, so the supplied data stays
    // until the scene's environment changes.
    m_EnvironmentHash = GetRealtimeEnvironmentHash();
    return true;
}

void EnlightenRuntimeManager::InvalidateEnvironment()
{
    // All bits set differs from the zero hash too, so the next update acts even when environment
    // lighting is off.
    m_EnvironmentHash.hashData.u64[0] = ~uint64_t(0);
    m_EnvironmentHash.hashData.u64[1] = ~uint64_t(0);
}

void EnlightenRuntimeManager::UpdateLights()
{
    dynamic_array<Light*> lights { kMemTempAlloc };
    // With real-time GI off the list stays empty, and the comparison then removes all lights known
    // so far.
    if (IsRealtimeGIOn())
        CollectRealtimeGILights(lights);
    LightSet current { kMemTempAlloc };
    for (Light* light : lights)
    {
        LightSetEntry entry;
        entry.key = ComputeGILightKey(*light);
        entry.instanceID = light->GetInstanceID();
        current.Append(entry);
    }
    LightSetDiff diff;
    if (LightSet::Diff(m_LightSet, current, diff) != 0)
        ApplyLightChanges(diff);
}

void EnlightenRuntimeManager::ApplyLightChanges(const LightSetDiff& diff)
{
    dynamic_array<Hash128> removed { kMemTempAlloc };
    removed.reserve(diff.removed.size());
    for (const LightSetEntry& entry : diff.removed)
    {
        // Without a manager only the light set is brought up to date.
        if (m_UpdateManager != nullptr)
            m_UpdateManager->QueueRemoveLight({ entry.key.hashData.u64[0], entry.key.hashData.u64[1] });
        removed.push_back(entry.key);
    }
    m_LightSet.RemoveKeys(removed.data(), removed.size());
    for (const LightSetEntry& entry : diff.added)
    {
        // Recorded before the light is looked up, so an entry whose light is gone is not found as
        // new again on each frame.
        m_LightSet.Append(entry);
        Light* light = FindLightById(entry.instanceID);
        if (light == nullptr)
            continue;
        // Pending transform changes have to reach the light before its data is read for the kit.
        light->SyncTransformChanges();
        QueueLightUpdate(entry, light->GetLightData(), m_UpdateManager);
    }
}
