// The runtime manager's part that decides which GI systems and probe sets are live in the kit:
// loading their data, adding and removing them, laying out the probe output and publishing the
// realtime lightmaps.
#include <algorithm>

#include "Platform/GIKit/GIKitBlocks.h"
#include "Platform/iOS/System/MachTime.h"
#include "Runtime/Camera/Lighting/LightProbes.h"
#include "Runtime/Camera/Settings/LightmapSettings.h"
#include "Runtime/GI/AtlasedSystem.h"
#include "Runtime/GI/EnlightenRuntimeManager.h"
#include "Runtime/GI/GIWorkerCommands.h"
#include "Runtime/GI/HLRTManager.h"
#include "Runtime/GI/Enlighten/GIBudgetClock.h"
#include "Runtime/GI/Enlighten/Update/GISystemTextures.h"
#include "Runtime/GI/Enlighten/OutputTextureRecord.h"
#include "Runtime/GI/Enlighten/Update/VorelGPUTexture.h"
#include "Runtime/Graphics/EnlightenSceneMapping.h"
#include "Runtime/Graphics/Textures/BuiltinTextures.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Math/Color/ColorSpaceConversion.h"
#include "Runtime/Misc/Settings/BuildSettings.h"
#include "Runtime/Paths/PathNameUtility.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"

namespace
{
// Passed by SyncSceneGI so that the loaders run through their whole list: the elapsed time doesn't
// reach this value in practice, and the return value can be ignored.
constexpr int32_t kUnlimitedBudget = 0x7fffffff;
// Bands 0 to 2 of spherical harmonics hold 1 + 3 + 5 = 9 coefficients, which is what the L2 probe
// output stores per colour channel.
constexpr int32_t kProbeCoefficients = 9;


void CollectSceneSystemHashes(const EnlightenSceneMapping& mapping, int32_t first, int32_t count, SortedHashSet& hashes)
{
    // A negative first clips the range instead of shifting it, because the end stays at first +
    // count: first -2 with count 5 visits systems 0, 1 and 2. The second bound stops a range that
    // runs past the mapping.
    for (int32_t i = std::max(first, 0); i < first + count && i < mapping.GetSystemCount(); ++i)
        hashes.Append(mapping.m_Systems[size_t(i)].radiositySystemHash);
}

void CollectSceneProbeSetHashes(const EnlightenSceneMapping& mapping, SortedHashSet& hashes)
{
    for (const Hash128& hash : mapping.m_Probesets)
        hashes.Append(hash);
}

const EnlightenSceneMapping& CurrentMapping()
{
    // Static because the function returns a reference; a local mapping would be gone on return.
    // Callers can therefore loop over the result without a null check when there are no settings.
    static const EnlightenSceneMapping kEmptyMapping;
    LightmapSettings* settings = GetLightmapSettings();
    return settings != nullptr ? settings->GetEnlightenSceneMapping() : kEmptyMapping;
}

LightProbes* SceneLightProbes()
{
    LightmapSettings* settings = GetLightmapSettings();
    return settings != nullptr ? settings->GetLightProbes() : nullptr;
}

// The path of the scene with the handle: its build-settings path when it has a build index,
// else its own; empty for an unknown handle.
core::string GetSceneAssetPath(int32_t sceneHandle)
{
    VorelScene* scene = GetSceneManager().GetSceneByHandle(sceneHandle);
    if (scene == nullptr)
        return core::string();
    BuildSettings* build = GetBuildSettings();
    if (scene->buildIndex >= 0 && build != nullptr)
        return build->GetScenePathAt(scene->buildIndex);
    return scene->path;
}

// Whether the system's input workspace and material data carry its core's GUID. The kit knows
// the system by its workspace's GUID and the manager by its core's, so pieces of different
// systems would leave the kit holding a system the manager cannot remove.
bool PiecesBelongTogether(const RadiosityData& data)
{
    // Needs a non-null data.system, which AddSystem checks first. An absent workspace or material
    // passes, since only a piece with a different GUID is a conflict.
    const Geo::GeoGuid guid = data.system->guid;
    return (data.inputWorkspace == nullptr || data.inputWorkspace->guid == guid) && (data.materialData == nullptr || data.materialData->guid == guid);
}

// Whether the system's output lies inside its atlas; the solver writes width x height texels
// from its offset, so a rectangle reaching past the atlas would write past the texture.
bool FitsItsAtlas(const Hash128& guid, const EnlightenSceneMapping& mapping, int32_t width, int32_t height)
{
    const EnlightenSystemInformation* information = mapping.FindSystem(guid);
    const EnlightenSystemAtlasInformation* atlas = mapping.GetSystemAtlas(information);
    if (information == nullptr || atlas == nullptr)
        return true;  // no atlas: no texture either
    // The sums are made in 64 bits so that a large offset cannot wrap round and pass. With an
    // atlas of 512, offset 500 and width 12 just fit (512), while width 16 gives 516 and is
    // refused.
    return information->atlasOffsetX >= 0 && information->atlasOffsetY >= 0 && width >= 0 && height >= 0
        && int64_t(information->atlasOffsetX) + width <= atlas->atlasSize && int64_t(information->atlasOffsetY) + height <= atlas->atlasSize;
}

// The kit texture over one output kind of the system's atlas texture; null when the system has
// no place in the atlas or the kit's allocator refuses.
Enlighten::IGpuTexture* CreateOutputTexture(EnlightenRuntimeManager& manager, const Hash128& guid, int32_t kind, AtlasedSystem& system,
                                            const EnlightenSceneMapping& mapping, int32_t width, int32_t height)
{
    const int32_t pitch = GetSystemOutputRowPitch(guid, kind, mapping);
    void* texels = AcquireSystemOutputTexture(manager, guid, kind, system, mapping);
    if (texels == nullptr)
        return nullptr;
    // Only kind 0 can be RGB9E5, and only when the GI output uses that format; the other kind is
    // RGBA8 in either case.
    const int32_t code = kind == 0 && IsGIOutputRGB9e5() ? Enlighten::kTextureFormatRGB9E5 : Enlighten::kTextureFormatRGBA8;
    VorelGPUTextureUpdater* updater = CreateVorelGPUTextureUpdater(code, pitch, texels, width, height, GetActiveColorSpace(), kind);
    VorelGPUTexture* texture = CreateVorelGPUTexture(updater);
    // Without a texture to go with it, the updater would have no owner, so it is released here. On
    // success the caller owns the texture, and AddSystem releases it if a later step fails.
    if (texture == nullptr && updater != nullptr)
        updater->Release();
    return texture;
}
}

// A scene at Assets/Levels/Cave.unity gets Assets/Levels/GI/Cave: a GI folder beside the scene,
// then one folder named after the scene without its extension. An empty path stays empty, so an
// unknown scene doesn't yield a stray relative folder.
core::string GetSceneGIFolder(const core::string& scenePath)
{
    if (scenePath.empty())
        return core::string();
    const core::string name = RemovePathExtension(GetLastPathComponent(scenePath));
    return AppendPath(AppendPath(GetParentPath(scenePath), core::string("GI")), name);
}

// Looks up by the GUID in the system's core, not by the data hash that the live set and the cache
// use as key. The map is filled at the end of AddSystem and cleared in RemoveSystem, so null means
// that the system is not live.
AtlasedSystem* EnlightenRuntimeManager::FindSystemByGuid(const Hash128& guid) const
{
    GISystemByGuid::const_iterator found = m_SystemByGuid.find(guid);
    return found != m_SystemByGuid.end() ? found->second : nullptr;
}

void EnlightenRuntimeManager::LoadSceneGI(int32_t sceneHandle, int32_t loadMode)
{
    const core::string folder = GetSceneGIFolder(GetSceneAssetPath(sceneHandle));
    // Modes 1 and 5 restrict the wanted systems to the scene's own range and add them without
    // removing the live systems of other scenes; the remaining modes sync against the whole
    // mapping.
    SyncSceneGI(sceneHandle, loadMode == 1 || loadMode == 5, folder.c_str());
}

// The order matters: load the data, lay out the probe output, make sure there is a manager, add
// and remove objects, trim the cache, sync with what is left in it, and only then hand the results
// to the light probes and the lightmap settings.
void EnlightenRuntimeManager::SyncSceneGI(int32_t sceneHandle, bool singleScene, const char* giFolder)
{
    // Work already queued may still use the cached data and the probe output that the steps below
    // change, so it has to finish first.
    if (m_UpdateManager != nullptr)
        m_UpdateManager->QueueFlushAndWait();
    const core::string folder(giFolder != nullptr ? giFolder : "");
    const EnlightenSceneMapping& mapping = CurrentMapping();
    SortedHashSet wantedSystems(kMemTempAlloc);
    // A scene that has no range in the mapping leaves the set empty, so the single-scene path then
    // adds no systems.
    if (!singleScene)
        CollectSceneSystemHashes(mapping, 0, mapping.GetSystemCount(), wantedSystems);
    else if (const int32_t range = mapping.FindSceneRange(sceneHandle); range >= 0)
        CollectSceneSystemHashes(mapping, mapping.GetSceneRanges()[size_t(range)].first, mapping.GetSceneRanges()[size_t(range)].count, wantedSystems);
    // Probe sets are taken from the whole mapping in both modes; unlike systems, they are not
    // narrowed to the scene's range.
    SortedHashSet wantedProbeSets(kMemTempAlloc);
    CollectSceneProbeSetHashes(mapping, wantedProbeSets);

    LoadSystemsData(folder, wantedSystems, kUnlimitedBudget);
    LoadProbeSetsData(folder, wantedProbeSets, kUnlimitedBudget);
    LightProbes* probes = SceneLightProbes();
    ProbeSetIndexMap probeSetList;
    // Has to come before any probe set is added: it fills probeSetList with each set's first probe
    // and sizes m_ProbeOutput, and AddProbeSet gives the kit a pointer into that buffer.
    SyncProbeOutputBuffer(probes, probeSetList);
    if (m_UpdateManager == nullptr)
        RebuildUpdateManager();
    // Without a manager nothing can go live. The loaded data is left uncommitted and the published
    // lightmaps stay as they were.
    if (m_UpdateManager == nullptr)
        return;
    if (!singleScene)
    {
        SyncSystems(wantedSystems, true);
    }
    else
    {
        HashSetDifference difference;
        // The removals found here are live systems outside this scene's range. Passing
        // additionsOnly makes AddRemoveSystems ignore them, so the other scenes keep their
        // lighting.
        if (ComputeSortedDifference(m_LiveSystems, wantedSystems, difference) != 0)
            AddRemoveSystems(difference, mapping, true);
    }
    // In single-scene mode, sets that are no longer wanted still leave the kit, but this call
    // keeps their data in the cache.
    SyncProbeSets(wantedProbeSets, !singleScene, probeSetList);
    m_DataCache.CommitNewData();
    if (!singleScene)
    {
        // SyncWithDataCache takes the cache's loaded sets as the wanted ones, so entries outside
        // the mapping must leave the cache first or they would be kept live or brought back.
        m_DataCache.DropSystemsNotIn(wantedSystems);
        m_DataCache.DropProbeSetsNotIn(wantedProbeSets);
    }
    SyncWithDataCache(probeSetList);
    if (probes != nullptr)
        probes->SetRealtimeCoefficients(&m_ProbeOutput);
    // Goes last because the output textures of new systems are acquired in AddSystem; published
    // earlier, their atlases would show black.
    PublishRealtimeLightmaps();
}

// Meant to be called repeatedly until it returns true. Data already in the cache is skipped, so
// each call carries on where the last one stopped. With null settings there is nothing to load,
// and a positive budget succeeds on the first call.
bool EnlightenRuntimeManager::PreloadSceneGIData(int32_t budgetMilliseconds, int32_t sceneHandle, LightmapSettings* settings)
{
    const core::string folder = GetSceneGIFolder(GetSceneAssetPath(sceneHandle));
    SortedHashSet systems(kMemTempAlloc);
    SortedHashSet probeSets(kMemTempAlloc);
    if (settings != nullptr)
    {
        const EnlightenSceneMapping& mapping = settings->GetEnlightenSceneMapping();
        CollectSceneSystemHashes(mapping, 0, mapping.GetSystemCount(), systems);
        CollectSceneProbeSetHashes(mapping, probeSets);
    }
    const int32_t left = LoadSystemsData(folder, systems, budgetMilliseconds);
    // Probe sets get only the time the systems left over: with a budget of 10 ms and 4 ms spent on
    // systems, 6 remain. A result of 0 or less counts as unfinished, even if the last item was
    // just loaded, and the next call then confirms completion.
    if (left <= 0 || LoadProbeSetsData(folder, probeSets, left) <= 0)
        return false;
    m_SceneLoadInProgress.store(false, std::memory_order_relaxed);
    return true;
}

// Returns the milliseconds left, or -1 when the budget ran out inside the loop. A failed piece is
// logged and the loop goes on to the next system.
int32_t EnlightenRuntimeManager::LoadSystemsData(const core::string& folder, SortedHashSet& systems, int32_t budgetMilliseconds)
{
    const GIBudgetClock clock;
    for (const Hash128& hash : systems.Items())
    {
        if (m_DataCache.FindSystemData(hash) != nullptr)
            continue;
        // All four, whatever the earlier ones gave.
        const bool workspace = m_DataCache.LoadSystemInputWorkspace(folder, hash);
        const bool visibility = m_DataCache.LoadSystemVisibilityData(folder, hash);
        const bool core = m_DataCache.LoadSystemCore(folder, hash);
        const bool material = m_DataCache.LoadSystemMaterialData(folder, hash);
        // Tested after a system's four loads rather than before them, so a call with even the
        // smallest budget still gets through one uncached system and repeated calls advance.
        if (clock.ElapsedMilliseconds() >= budgetMilliseconds)
            return -1;
        if (!(workspace && visibility && core && material))
            LogFormatted(kLogModeError, 0, __LINE__, "Failed loading Enlighten system data for hash: 0x%s", Hash128ToString(hash).c_str());
    }
    return int32_t(budgetMilliseconds - clock.ElapsedMilliseconds());
}

int32_t EnlightenRuntimeManager::LoadProbeSetsData(const core::string& folder, SortedHashSet& probeSets, int32_t budgetMilliseconds)
{
    const GIBudgetClock clock;
    for (const Hash128& hash : probeSets.Items())
    {
        if (m_DataCache.FindProbeSetData(hash) == nullptr)
            m_DataCache.LoadProbeSet(folder, hash);
        // Also tested for sets that were already cached, unlike in LoadSystemsData. A failed load
        // is not reported here; AddRemoveProbeSets logs the set when it finds no data for it.
        if (clock.ElapsedMilliseconds() >= budgetMilliseconds)
            return -1;
    }
    return int32_t(budgetMilliseconds - clock.ElapsedMilliseconds());
}

// Makes the live systems match the wanted set. With release, the cached data of the removed ones
// is dropped too; without it, the data stays and the systems can be added again without loading.
void EnlightenRuntimeManager::SyncSystems(SortedHashSet& wanted, bool release)
{
    HashSetDifference difference;
    if (ComputeSortedDifference(m_LiveSystems, wanted, difference) == 0)
        return;
    AddRemoveSystems(difference, CurrentMapping(), false);
    if (release)
        ReleaseRemovedSystemData(difference);
}

void EnlightenRuntimeManager::RemoveSystem(const SortedHashMapEntry& live)
{
    // In a live entry the key is the data hash and the value is the GUID, as AddSystem appended
    // them. The kit and the GUID maps are addressed by the value, m_LiveSystems by the key.
    const Hash128& guid = live.value;
    // The solution space is reached through the system object, so this lookup has to happen before
    // the map entry is erased below.
    if (AtlasedSystem* system = FindSystemByGuid(guid))
    {
        Enlighten::SolutionSpace* space = system->GetSolutionSpace();
        if (space != nullptr)
            m_UpdateManager->QueueReleaseSolutionSpaces(&space, 1);
    }
    m_UpdateManager->QueueRemoveSystem(ToGeoGuid(guid), 0);
    m_DataHashByGuid.erase(guid);
    m_SystemByGuid.erase(guid);
    m_LiveSystems.Remove(live.key);
    // Old albedo records are forgotten so that a system returning under the same GUID starts
    // without them.
    EraseSortedHash(m_PendingAlbedoIssues, guid);
    EraseSortedHash(m_ReportedAlbedoFailures, guid);
}

// Takes a system from cached data to a live kit object with textures and a solution space. The
// maps are written only once everything has succeeded, so after a failure the manager doesn't list
// the system as live.
bool EnlightenRuntimeManager::AddSystem(const Hash128& dataHash, const EnlightenSceneMapping& mapping)
{
    const core::string hashText = Hash128ToString(dataHash);
    RadiosityData* data = m_DataCache.FindSystemData(dataHash);
    if (data == nullptr || data->system == nullptr)
    {
        LogFormatted(kLogModeError, 0, __LINE__, "Error adding Enlighten system data: %s. RadiosityData is missing.", hashText.c_str());
        return false;
    }
    const Hash128 guid = ToHash128(data->system->guid);
    // Pieces of another system, or the GUID of an object already live, are refused as the kit
    // would refuse a system it cannot make.
    const bool belongs = PiecesBelongTogether(*data) && m_DataHashByGuid.count(guid) == 0;
    // Systems and probe sets share m_DataHashByGuid, so a GUID used by a live probe set is refused
    // as well. The cast is unchecked and relies on the update manager creating AtlasedSystem
    // objects.
    AtlasedSystem* system = belongs ? static_cast<AtlasedSystem*>(m_UpdateManager->CreateSystemObject(data->inputWorkspace, data->visibilityData, 1)) : nullptr;
    if (system == nullptr)
    {
        LogFormatted(kLogModeError, 0, __LINE__, "Error adding Enlighten system %s: Failed to allocate system.", hashText.c_str());
        return false;
    }
    if (!m_UpdateManager->QueueAddSystem(system))
    {
        m_UpdateManager->QueueRemoveSystem(ToGeoGuid(guid), 0);
        // The kit never took the refused object, so it would be lost.
        system->Release();
        LogFormatted(kLogModeError, 0, __LINE__, "Error adding Enlighten system %s: Failed to add system to manager.", hashText.c_str());
        return false;
    }
    const int32_t width = data->system->m_MetaData.outputWidth;
    const int32_t height = data->system->m_MetaData.outputHeight;
    // Null is a valid value here: a system with no atlas, or one that doesn't fit, still goes
    // live, only without output textures.
    Enlighten::IGpuTexture* textures[2] = { nullptr, nullptr };
    if (FitsItsAtlas(guid, mapping, width, height))
    {
        for (int32_t kind = 0; kind < 2; ++kind)
            textures[kind] = CreateOutputTexture(*this, guid, kind, *system, mapping, width, height);
    }
    else
    {
        LogFormatted(kLogModeError, 0, __LINE__, "GI system %s of %dx%d texels does not fit its atlas; it gets no output textures.", hashText.c_str(), width, height);
    }
    // Chosen by the same test that CreateOutputTexture applies to kind 0, so the solver's format
    // and the texture's format change together. Changing one means changing the other.
    const int32_t irradianceFormat = IsGIOutputRGB9e5() ? 5 : 6;
    Enlighten::SolutionSpace* space = m_UpdateManager->AllocateSystemSolutionSpace(data->system, textures, irradianceFormat);
    if (space == nullptr)
    {
        // Out of the kit again: a system the maps do not know would be lit from data the cache
        // may free.
        m_UpdateManager->QueueRemoveSystem(ToGeoGuid(guid), 0);
        // The system object has not been given the textures yet, so they would leak if they were
        // not released here.
        for (Enlighten::IGpuTexture* texture : textures)
            if (texture != nullptr)
                texture->Release();
        LogFormatted(kLogModeError, 0, __LINE__, "Error adding Enlighten system %s: Failed to allocate system solution space.", hashText.c_str());
        return false;
    }
    // From here the system object carries the space and the textures; RemoveSystem later fetches
    // the space from it to queue its release.
    system->SetSolutionSpace(space);
    system->m_OutputTextures[0] = textures[0];
    system->m_OutputTextures[1] = textures[1];
    // The object already belongs to the manager's queue, so the environment is set by a command
    // that names the GUID instead of by a direct call.
    EnqueueSystemGuidCommand(m_UpdateManager, ToGeoGuid(guid), &Enlighten::BaseSystem::SetSystemEnvironmentId, m_EnvironmentId);
    // These three records must stay in step, as RemoveSystem relies on them: data hash to GUID,
    // GUID to object, and GUID back to data hash.
    m_LiveSystems.Append({ dataHash, guid });
    m_SystemByGuid[guid] = system;
    m_DataHashByGuid[guid] = dataHash;
    InsertSortedHash(m_PendingAlbedoRequests, guid);
    return true;
}

void EnlightenRuntimeManager::AddRemoveSystems(const HashSetDifference& difference, const EnlightenSceneMapping& mapping, bool additionsOnly)
{
    size_t processed = 0;
    // Removals come before additions because data with a new hash may carry the GUID of a live
    // system. AddSystem refuses a GUID still in m_DataHashByGuid, so the old system has to go
    // first.
    if (!additionsOnly)
    {
        for (const SortedHashMapEntry& removal : difference.removals)
            RemoveSystem(removal);
        processed += difference.removals.size();
    }
    // AddSystem stands on the left of the || so that it runs for every addition; the other way
    // round, it would be skipped once the flag is true.
    for (const Hash128& addition : difference.additions)
        m_NewOutputPending = AddSystem(addition, mapping) || m_NewOutputPending;
    // Failed additions count too, so the update counters are reset after any attempt, not only
    // after a success.
    processed += difference.additions.size();
    if (processed != 0)
        m_UpdateManager->QueueSetUpdateCounters(Enlighten::kUpdateAlways);
}

void EnlightenRuntimeManager::ReleaseRemovedSystemData(const HashSetDifference& difference)
{
    for (const SortedHashMapEntry& removal : difference.removals)
    {
        // The removal was only queued, and the kit may read the data until the queue has run.
        // Dropping it without this wait could free memory still in use.
        m_UpdateManager->QueueFlushAndWait();
        m_DataCache.DropSystemData(removal.key);
    }
}

// The counterpart of SyncSystems for probe sets. It also needs the layout, because a set can only
// be added when its first probe in the output is known.
void EnlightenRuntimeManager::SyncProbeSets(SortedHashSet& wanted, bool release, const ProbeSetIndexMap& probeSetList)
{
    HashSetDifference difference;
    if (ComputeSortedDifference(m_LiveProbeSets, wanted, difference) == 0)
        return;
    AddRemoveProbeSets(difference, probeSetList);
    if (release)
        ReleaseRemovedProbeSetData(difference);
}

void EnlightenRuntimeManager::AddRemoveProbeSets(const HashSetDifference& difference, const ProbeSetIndexMap& probeSetList)
{
    // Removals go first here as well: if an addition with the same GUID came earlier, erasing by
    // GUID would throw away the new set's entries.
    for (const SortedHashMapEntry& removal : difference.removals)
    {
        m_UpdateManager->QueueRemoveProbeSet(ToGeoGuid(removal.value), 0);
        m_DataHashByGuid.erase(removal.value);
        m_ProbeSetByGuid.erase(removal.value);
        m_LiveProbeSets.Remove(removal.key);
    }
    for (const Hash128& addition : difference.additions)
    {
        ProbeSetData* data = m_DataCache.FindProbeSetData(addition);
        if (data == nullptr || data->probeSet == nullptr)
        {
            LogFormatted(kLogModeError, 0, __LINE__, "Error adding Enlighten probeset %s: Data not available.", Hash128ToString(addition).c_str());
            continue;
        }
        if (!AddProbeSet(addition, *data, probeSetList))
            continue;
        // AddProbeSet files the set under the GUID its kit object reports. This entry takes the
        // GUID from the data, and a later removal finds the maps through it, so the two must be
        // equal.
        m_LiveProbeSets.Append({ addition, ToHash128(data->probeSet->guid) });
        m_NewOutputPending = true;
    }
    if (difference.Count() != 0)
        m_UpdateManager->QueueSetUpdateCounters(Enlighten::kUpdateAlways);
}

bool EnlightenRuntimeManager::AddProbeSet(const Hash128& dataHash, ProbeSetData& data, const ProbeSetIndexMap& probeSetList)
{
    // A set missing from the layout is skipped without a log message; with no light probes the
    // layout is empty and no set is added.
    const int32_t first = probeSetList.FindOffset(dataHash);
    if (first < 0)
        return false;
    const core::string hashText = Hash128ToString(dataHash);
    // The set fills count entries starting at first: 40 probes from entry 100 need an output of at
    // least 140 entries.
    const int32_t count = Enlighten::GetProbeCount(*data.probeSet);
    // A set reaching past the output would have the kit write beyond it; one with another count
    // of positions would have it read past them.
    const bool fits = count >= 0 && uint64_t(first) + uint64_t(count) <= m_ProbeOutput.size() && data.positions != nullptr
        && data.positions->size() == size_t(count);
    // An empty set passes null pointers and a size of 0, because element 0 of the positions or
    // element first of the output may not exist.
    const float* positions = fits && count > 0 ? &(*data.positions)[0].x : nullptr;
    Enlighten::BaseProbeSet* probeSet = fits ? m_UpdateManager->CreateProbeSetObject(data.probeSet, 0, positions, kProbeCoefficients,
        count > 0 ? m_ProbeOutput[size_t(first)].sh : nullptr, uint32_t(count) * uint32_t(sizeof(SphericalHarmonicsL2))) : nullptr;
    if (probeSet == nullptr)
    {
        LogFormatted(kLogModeError, 0, __LINE__, "Error adding Enlighten probe set: Failed to allocate probe set %s.", hashText.c_str());
        return false;
    }
    if (!m_UpdateManager->QueueAddProbeSet(probeSet))
    {
        // The manager refused the object, so it is still ours to release. No map has been touched
        // yet.
        probeSet->Release();
        LogFormatted(kLogModeError, 0, __LINE__, "Error adding Enlighten probe set: Failed to add probe set %s to update manager.", hashText.c_str());
        return false;
    }
    const Hash128 guid = ToHash128(probeSet->GetGuid());
    EnqueueProbeSetGuidCommand(m_UpdateManager, probeSet->GetGuid(), &Enlighten::BaseProbeSet::SetProbeSetEnvironmentId, m_EnvironmentId);
    GIProbeSetEntry& entry = m_ProbeSetByGuid[guid];
    entry.probeSet = probeSet;
    m_DataHashByGuid[guid] = dataHash;
    return true;
}

void EnlightenRuntimeManager::ReleaseRemovedProbeSetData(const HashSetDifference& difference)
{
    for (const SortedHashMapEntry& removal : difference.removals)
    {
        // As with systems, the queued removal has to be carried out before the data it uses is
        // dropped.
        m_UpdateManager->QueueFlushAndWait();
        m_DataCache.DropProbeSetData(removal.key);
    }
}

// Fills the layout from the light probes and decides whether m_ProbeOutput can be resized now.
// Live sets hold pointers into that buffer, so it must not move or shrink beneath them. Null
// probes give an empty layout and a count of 0.
void EnlightenRuntimeManager::SyncProbeOutputBuffer(LightProbes* probes, ProbeSetIndexMap& probeSetList)
{
    int32_t count = 0;
    SortedHashSet wanted(kMemTempAlloc);
    if (probes != nullptr)
    {
        probes->m_Data.BuildProbeSetLookup(probeSetList);
        count = probes->m_Data.GetProbeCount();
        for (const ProbeSetIndexMap::Entry& entry : probeSetList.entries)
            wanted.Append(entry.key);
    }
    HashSetDifference difference;
    ComputeSortedDifference(m_LiveProbeSets, wanted, difference);
    if (!difference.removals.empty())
    {
        // Each set writes at its first probe: the survivors come back in the caller's sync,
        // laid out afresh.
        SortedHashSet none(kMemTempAlloc);
        // Every set is taken out, not just those that are gone, since a departing set can shift
        // the others: if one with 100 probes leaves, the next may start at 0 instead of 100.
        // Release is false so that the survivors' data is still cached when they are added again.
        if (m_UpdateManager != nullptr)
            SyncProbeSets(none, false, probeSetList);
        ResizeProbeOutput(count);
    }
    else if (!difference.additions.empty() && (m_ProbeOutput.empty() || m_LiveProbeSets.Size() == 0))
    {
        // Reached when sets are only being added and the buffer is empty or no set is live.
        // Otherwise the buffer is left alone, because live sets are writing into it.
        ResizeProbeOutput(count);
    }
    else if (difference.Count() == 0 && wanted.Size() == 0)
    {
        // No sets are live or wanted, but the probes may still exist; they get a zeroed entry
        // each, and null probes shrink the output to nothing.
        ResizeProbeOutput(count);
    }
}

// Resizing may move the storage, so callers must first have removed the sets that point into it.
// All entries are zeroed, including those that were there before, so no probe shows a value from
// the old layout.
void EnlightenRuntimeManager::ResizeProbeOutput(int32_t count)
{
    if (m_UpdateManager != nullptr)
        m_UpdateManager->QueueFlushAndWait();
    const size_t size = size_t(std::max(count, 0));
    if (m_ProbeOutput.capacity() < size)
        m_ProbeOutput.reserve(size);
    m_ProbeOutput.resize_uninitialized(size);
    // An empty array may have a null data pointer, which memset must not be given even for zero
    // bytes.
    if (size != 0)
        std::memset(m_ProbeOutput.data(), 0, size * sizeof(SphericalHarmonicsL2));
}

void EnlightenRuntimeManager::SyncWithDataCache(const ProbeSetIndexMap& probeSetList)
{
    if (m_UpdateManager == nullptr)
        RebuildUpdateManager();
    if (m_UpdateManager == nullptr)
        return;
    // The cache's own list is the wanted set, so loaded systems that are not live yet are added
    // and live ones that the cache no longer lists are removed.
    SyncSystems(m_DataCache.m_LoadedSystems, true);
    SyncProbeSets(m_DataCache.m_LoadedProbeSets, true, probeSetList);
}

void EnlightenRuntimeManager::RemoveAllSystemsAndProbeSets(bool release)
{
    if (m_UpdateManager == nullptr)
        return;
    // Syncing against an empty set turns everything live into a removal. An empty layout is enough
    // for the probe sets, since nothing is added.
    SortedHashSet none(kMemTempAlloc);
    const ProbeSetIndexMap noProbeSets;
    SyncSystems(none, release);
    SyncProbeSets(none, release, noProbeSets);
}

// Builds one triple per atlas, in atlas order. An atlas without textures still gets its black
// triple; leaving it out would shift the index of every atlas after it.
void EnlightenRuntimeManager::PublishRealtimeLightmaps()
{
    const EnlightenSceneMapping& mapping = CurrentMapping();
    dynamic_array<LightmapTextureIDs> triples(kMemTempAlloc);
    for (const EnlightenSystemAtlasInformation& atlas : mapping.m_SystemAtlases)
    {
        LightmapTextureIDs ids { GetBlackTextureID(), GetBlackTextureID(), GetBlackTextureID() };
        if (atlas.firstSystemId >= 0 && atlas.firstSystemId < mapping.GetSystemCount())
        {
            // The atlas's first system stands for the whole atlas when its textures are looked up.
            const EnlightenSystemInformation& system = mapping.m_Systems[size_t(atlas.firstSystemId)];
            TextureID* slots[3] = { &ids.lightmap, &ids.directional, &ids.shadowMask };
            for (int32_t kind = 0; kind < 3; ++kind)
            {
                Texture2D* texture = GetSystemOutputTexture(*this, system.radiositySystemHash, kind);
                // Only a missing kind 0 is worth a warning; the other two kinds may be absent, and
                // black stays in their slots.
                if (texture != nullptr)
                    *slots[kind] = texture->GetTextureID();
                else if (kind == 0)
                    LogFormatted(kLogModeScriptingWarning, 0, __LINE__, "GI output for inputsystem: %s (%s) is missing.",
                                 Hash128ToString(system.inputSystemHash).c_str(), Hash128ToString(system.radiositySystemHash).c_str());
            }
        }
        triples.push_back(ids);
    }
    if (LightmapSettings* settings = GetLightmapSettings())
        settings->SetRealtimeLightmaps(triples.data(), int32_t(triples.size()));
}

// Returns false at the first system that still has work outstanding, and true when no systems are
// live.
bool EnlightenRuntimeManager::AreSystemsDataReady()
{
    for (const GISystemByGuid::value_type& entry : m_SystemByGuid)
    {
        const AtlasedSystem& system = *entry.second;
        // A system without an input lighting buffer has nothing to validate and goes straight on
        // to the output check.
        if (system.GetInputLightingBuffer() != nullptr && !system.IsInputLightingValid())
            return false;
        const OutputTextureRecord* record = system.m_OutputTextureRecord;
        if (record == nullptr)
            continue;
        for (int32_t kind = 0; kind < OutputTextureRecord::kKindCount; ++kind)
        {
            // Kinds without a texture are not waited for, nor is kind 1 while m_BuiltLightmapsMode
            // is 0.
            if (record->texture[kind] == 0 || (kind == 1 && m_BuiltLightmapsMode == 0))
                continue;
            // Both conditions are needed: a texture with nothing pending may simply never have
            // been written, and one written before may have a newer update on its way.
            if (record->pending[kind] != 0 || record->written[kind] == 0)
                return false;
        }
    }
    return true;
}
