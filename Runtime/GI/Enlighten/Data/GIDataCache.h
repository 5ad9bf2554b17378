#pragma once

#include <map>

#include "Runtime/Containers/CoreString.h"
#include "Runtime/GI/Enlighten/Data/ProbeSetData.h"
#include "Runtime/GI/Enlighten/Data/RadiosityData.h"
#include "Runtime/GI/Enlighten/SortedHashSet.h"

// The precomputed data of every GI system and probe set read from disk, by the data hash that
// names its files. A record lives from its first successful load until it is dropped; an entry
// may exist outside both sets (loads in progress or failed), a hash in a set always has one.
// Main thread only. Destroying the cache does not free the records: drop them first.
class GIDataCache
{
public:
    typedef std::map<Hash128, RadiosityData, Hash128Order> SystemDataMap;
    typedef std::map<Hash128, ProbeSetData, Hash128Order> ProbeSetDataMap;

    // Each reads one piece into the hash's entry (made when missing); false, cache unchanged,
    // when the file could not be read (the read logged why).
    bool LoadSystemInputWorkspace(const core::string& folder, const Hash128& hash);
    bool LoadSystemVisibilityData(const core::string& folder, const Hash128& hash);
    // The core, its RGBX texture and its chart map; the system is dropped when either of the
    // last two fails, and marked newly loaded when all three arrived.
    bool LoadSystemCore(const core::string& folder, const Hash128& hash);
    bool LoadSystemMaterialData(const core::string& folder, const Hash128& hash);
    // The core and the positions; the probe set is dropped when the positions fail.
    bool LoadProbeSet(const core::string& folder, const Hash128& hash);

    RadiosityData* FindSystemData(const Hash128& hash);
    ProbeSetData* FindProbeSetData(const Hash128& hash);

    // Moves the newly loaded hashes into the loaded sets.
    void CommitNewData();
    // Releases and erases the entry (when there is one) and takes the hash out of both sets.
    void DropSystemData(const Hash128& hash);
    void DropProbeSetData(const Hash128& hash);
    // Drops every loaded system (probe set) that is not wanted; nothing when the sets match.
    void DropSystemsNotIn(SortedHashSet& wanted);
    void DropProbeSetsNotIn(SortedHashSet& wanted);
    // Drops every cached entry the test reports as not live.
    template<class IsLive>
    void DropUnusedSystemData(IsLive isLive) { DropUnused(m_SystemData, isLive, &GIDataCache::DropSystemData); }
    template<class IsLive>
    void DropUnusedProbeSetData(IsLive isLive) { DropUnused(m_ProbeSetData, isLive, &GIDataCache::DropProbeSetData); }

    SortedHashSet m_LoadedSystems;
    SortedHashSet m_NewSystems;
    SystemDataMap m_SystemData;
    SortedHashSet m_LoadedProbeSets;
    SortedHashSet m_NewProbeSets;
    ProbeSetDataMap m_ProbeSetData;

private:
    template<class Map, class IsLive>
    void DropUnused(Map& map, IsLive& isLive, void (GIDataCache::*drop)(const Hash128&))
    {
        // Collected first, so that the walk stays valid while entries go.
        SortedHashSet unused(kMemTempAlloc);
        for (const auto& entry : map)
            if (!isLive(entry.first))
                unused.Append(entry.first);
        for (const Hash128& hash : unused.Items())
            (this->*drop)(hash);
    }
};
