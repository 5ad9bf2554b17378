/*
 * Counts references to assets by instance id and marks every counted id when the garbage collector
 * gathers its roots. The storage registers itself for that on construction and unregisters on
 * destruction with the same function and pointer. Id 0 is ignored throughout.
 */
#include "Runtime/Misc/Resources/AssetReferenceStorage.h"

#include "Runtime/Misc/GenericSlowGarbageCollector.h"
#include "Runtime/Utilities/LazyGlobal.h"

namespace
{
LazyGlobal<AssetReferenceStorage> s_Storage(kMemAssetReference, 16, "Managers", "AssetReferenceStorage");

void MarkStorageReferences(void* storage, GenericSlowGarbageCollector& collector)
{
    static_cast<AssetReferenceStorage*>(storage)->MarkReferencedAssets(collector);
}
}

AssetReferenceStorage::AssetReferenceStorage()
    : m_Counts(kMemAssetReference)
{
    GetCollectRootsCallbacks().Register(nullptr, MarkStorageReferences, this);
}

AssetReferenceStorage::~AssetReferenceStorage()
{
    GetCollectRootsCallbacks().Unregister(MarkStorageReferences, this);
}

void AssetReferenceStorage::Retain(InstanceID id)
{
    if (id == 0)
        return;
    if (int32_t* count = m_Counts.FindOrAdd(id))
        ++*count;
}

void AssetReferenceStorage::Release(InstanceID id)
{
    if (id == 0)
        return;
    auto found = m_Counts.find(id);
    // Releasing an id that is not held does nothing.
    if (found == m_Counts.end())
        return;
    // A count of 2 drops to 1; at 1 the entry is erased, so the asset is no longer marked.
    if (found->value > 1)
        --found->value;
    else
        m_Counts.erase(id);
}

void AssetReferenceStorage::MarkReferencedAssets(GenericSlowGarbageCollector& collector)
{
    for (const auto& bucket : m_Counts)
        collector.MarkInstanceID(bucket.key);
}

AssetReferenceStorage* GetAssetReferenceStorage()
{
    return s_Storage.Get();
}
