#pragma once

#include <cstdint>

#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/BaseClasses/OpenHashMap.h"

class GenericSlowGarbageCollector;

// Keeps assets alive that engine code depends on outside any serialized reference: a count per
// instance id, and every counted id is reported reachable while unused assets are collected.
// Main thread only.
class AssetReferenceStorage
{
public:
    // Joins the collector's root gathering for its lifetime.
    AssetReferenceStorage();
    ~AssetReferenceStorage();

    AssetReferenceStorage(const AssetReferenceStorage&) = delete;
    AssetReferenceStorage& operator=(const AssetReferenceStorage&) = delete;

    // Counts one more reference to id; id 0 is ignored.
    void Retain(InstanceID id);
    // Drops one reference; the entry goes with its last one. Id 0 and ids without an entry
    // change nothing.
    void Release(InstanceID id);
    // Marks every counted id reachable, in bucket order.
    void MarkReferencedAssets(GenericSlowGarbageCollector& collector);

    int32_t GetReferenceCount(InstanceID id) const { return m_Counts.Get(id, 0); }
    uint32_t size() const { return m_Counts.size(); }

private:
    OpenHashMap<InstanceID, int32_t> m_Counts;
};

// Created by the start-up pass, destroyed by the shutdown pass; null outside that time.
AssetReferenceStorage* GetAssetReferenceStorage();
