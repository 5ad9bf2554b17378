/*
 * Keeps two lists of shared caches, created on first use and released together by a callback
 * registered with the static-init registry.
 */
#include "Runtime/Misc/CachingManager.h"

#include "Runtime/Allocator/Memory.h"
#include "Runtime/Callbacks/StaticInitRegistry.h"

namespace
{
dynamic_array<Cache*>* s_Caches = nullptr;
dynamic_array<Cache*>* s_PendingRelease = nullptr;

dynamic_array<Cache*>& GetOrCreate(dynamic_array<Cache*>*& list)
{
    if (list == nullptr)
        list = NewObjectWithLabel<dynamic_array<Cache*> >(kMemCachingManager, kMemCachingManager);
    return *list;
}

// Resetting the pointer makes a second call harmless and lets GetOrCreate build a fresh list
// later.
void ReleaseList(dynamic_array<Cache*>*& list)
{
    if (list == nullptr)
        return;
    for (Cache* cache : *list)
    {
        if (cache != nullptr)
            cache->Release();
    }
    DeleteObjectWithLabel(list, kMemCachingManager);
    list = nullptr;
}

void ReleaseFromRegistry(void*)
{
    ReleaseSharedCachesAtExit();
}

StaticInitRegistration s_Registration(nullptr, ReleaseFromRegistry, 0);
}

void Cache::Release()
{
    // fetch_sub returns the count before the decrement, so 1 marks the last reference.
    if (m_ReferenceCount.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    // The label is a member, so it must be copied before the destructor ends the object's
    // lifetime.
    const MemLabelId label = m_Label;
    this->~Cache();
    FreeWithLabel(this, label);
}

dynamic_array<Cache*>& GetSharedCacheList()
{
    return GetOrCreate(s_Caches);
}

dynamic_array<Cache*>& GetPendingCacheReleaseList()
{
    return GetOrCreate(s_PendingRelease);
}

void ReleaseSharedCachesAtExit()
{
    ReleaseList(s_Caches);
    ReleaseList(s_PendingRelease);
}
