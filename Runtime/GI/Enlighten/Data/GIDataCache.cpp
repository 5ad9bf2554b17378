#include "Runtime/GI/Enlighten/Data/GIDataCache.h"

#include "Runtime/GI/Enlighten/Data/GIDataFiles.h"

namespace
{
constexpr int32_t kCachedPlatform = -1;

void AppendAll(SortedHashSet& from, SortedHashSet& to)
{
    for (const Hash128& hash : from.Items())
        to.Append(hash);
    from.Clear();
}
}

bool GIDataCache::LoadSystemInputWorkspace(const core::string& folder, const Hash128& hash)
{
    Enlighten::InputWorkspace* workspace = nullptr;
    if (!ReadInputWorkspaceFile(workspace, folder, hash, kCachedPlatform))
        return false;
    m_SystemData[hash].inputWorkspace = workspace;
    return true;
}

bool GIDataCache::LoadSystemVisibilityData(const core::string& folder, const Hash128& hash)
{
    void* visibility = nullptr;
    if (!ReadVisibilityDataFile(visibility, folder, hash))
        return false;
    m_SystemData[hash].visibilityData = visibility;
    return true;
}

bool GIDataCache::LoadSystemCore(const core::string& folder, const Hash128& hash)
{
    Enlighten::RadSystemCore* core = nullptr;
    if (!ReadSystemCoreFile(core, folder, hash, kCachedPlatform))
        return false;
    m_SystemData[hash].system = core;
    Geo::GeoRGBXTexture* texture = nullptr;
    if (!ReadRGBXTextureFile(texture, folder, hash))
    {
        DropSystemData(hash);
        return false;
    }
    m_SystemData[hash].rgbxTexture = texture;
    ChartMap* chartMap = nullptr;
    if (!ReadChartMapFile(chartMap, folder, hash))
    {
        DropSystemData(hash);
        return false;
    }
    m_SystemData[hash].chartMap = chartMap;
    m_NewSystems.Append(hash);
    return true;
}

bool GIDataCache::LoadSystemMaterialData(const core::string& folder, const Hash128& hash)
{
    Enlighten::ClusterAlbedoWorkspaceMaterialData* material = nullptr;
    if (!ReadMaterialDataFile(material, folder, hash))
        return false;
    m_SystemData[hash].materialData = material;
    return true;
}

bool GIDataCache::LoadProbeSet(const core::string& folder, const Hash128& hash)
{
    Enlighten::RadProbeSetCore* core = nullptr;
    if (!ReadProbeSetCoreFile(core, folder, hash, kCachedPlatform))
        return false;
    m_ProbeSetData[hash].probeSet = core;
    ProbeSetPositions* positions = nullptr;
    if (!ReadProbeSetPositionsFile(positions, folder, hash))
    {
        DropProbeSetData(hash);
        return false;
    }
    m_ProbeSetData[hash].positions = positions;
    m_NewProbeSets.Append(hash);
    return true;
}

RadiosityData* GIDataCache::FindSystemData(const Hash128& hash)
{
    SystemDataMap::iterator found = m_SystemData.find(hash);
    return found != m_SystemData.end() ? &found->second : nullptr;
}

ProbeSetData* GIDataCache::FindProbeSetData(const Hash128& hash)
{
    ProbeSetDataMap::iterator found = m_ProbeSetData.find(hash);
    return found != m_ProbeSetData.end() ? &found->second : nullptr;
}

void GIDataCache::CommitNewData()
{
    AppendAll(m_NewSystems, m_LoadedSystems);
    AppendAll(m_NewProbeSets, m_LoadedProbeSets);
}

void GIDataCache::DropSystemData(const Hash128& hash)
{
    SystemDataMap::iterator found = m_SystemData.find(hash);
    if (found != m_SystemData.end())
    {
        ReleaseRadiosityData(found->second);
        m_SystemData.erase(found);
    }
    m_LoadedSystems.Remove(hash);
    m_NewSystems.Remove(hash);
}

void GIDataCache::DropProbeSetData(const Hash128& hash)
{
    ProbeSetDataMap::iterator found = m_ProbeSetData.find(hash);
    if (found != m_ProbeSetData.end())
    {
        ReleaseProbeSetData(found->second);
        m_ProbeSetData.erase(found);
    }
    m_LoadedProbeSets.Remove(hash);
    m_NewProbeSets.Remove(hash);
}

void GIDataCache::DropSystemsNotIn(SortedHashSet& wanted)
{
    HashSetDifference difference;
    if (ComputeSortedDifference(m_LoadedSystems, wanted, difference) == 0)
        return;
    for (const SortedHashMapEntry& removal : difference.removals)
        DropSystemData(removal.key);
}

void GIDataCache::DropProbeSetsNotIn(SortedHashSet& wanted)
{
    HashSetDifference difference;
    if (ComputeSortedDifference(m_LoadedProbeSets, wanted, difference) == 0)
        return;
    for (const SortedHashMapEntry& removal : difference.removals)
        DropProbeSetData(removal.key);
}
