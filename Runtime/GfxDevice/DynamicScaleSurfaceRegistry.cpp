/*
 * Keeps the dynamically scaled surfaces in an array sorted by address, so that adding, removing
 * and looking up all use a binary search. Scale factors reach the device through a small ring of
 * records handed over by address. The shared registry is created on first use under a mutex; later
 * callers get it with one atomic load.
 */
#include "Runtime/GfxDevice/DynamicScaleSurfaceRegistry.h"

#include <algorithm>
#include <atomic>

#include "Runtime/Allocator/Memory.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Threads/Mutex.h"

namespace
{
// Holds the registry until the process exits.
struct RegistryHolder
{
    std::atomic<DynamicScaleSurfaceRegistry*> registry{nullptr};
    Mutex creation;

    ~RegistryHolder() { DeleteObjectWithLabel(registry.exchange(nullptr), kMemManager); }
};

RegistryHolder& GetRegistryHolder()
{
    static RegistryHolder s_Holder;
    return s_Holder;
}
}

DynamicScaleSurfaceRegistry::DynamicScaleSurfaceRegistry()
    : m_Surfaces(kMemManager)
{
    // The members already have their initial values here, so the first record carries valid
    // factors.
    if (IsGfxDevice())
        GetGfxDevice().SetDynamicResolutionHint(NextHintRecord());
}

void DynamicScaleSurfaceRegistry::RegisterSurface(RenderSurfaceBase* surface)
{
    // Inserting at the lower bound keeps the order that every search relies on and exposes a
    // duplicate.
    auto position = std::lower_bound(m_Surfaces.begin(), m_Surfaces.end(), surface);
    if (position == m_Surfaces.end() || *position != surface)
        m_Surfaces.insert(position, surface);
}

void DynamicScaleSurfaceRegistry::UnregisterSurface(RenderSurfaceBase* surface)
{
    auto position = std::lower_bound(m_Surfaces.begin(), m_Surfaces.end(), surface);
    if (position != m_Surfaces.end() && *position == surface)
        m_Surfaces.erase(position);
}

bool DynamicScaleSurfaceRegistry::IsRegistered(const RenderSurfaceBase* surface) const
{
    return std::binary_search(m_Surfaces.begin(), m_Surfaces.end(), const_cast<RenderSurfaceBase*>(surface));
}

const GfxDynamicResolutionHint* DynamicScaleSurfaceRegistry::NextHintRecord()
{
    GfxDynamicResolutionHint& record = m_HintRecords[m_NextHint];
    const QualitySettings* quality = GetQualitySettings();
    record.widthScale = m_WidthScale;
    record.heightScale = m_HeightScale;
    record.vSyncCount = quality != nullptr ? quality->GetCurrent().vSyncCount : 0;
    // Wraps from 4 to 0, so a record is overwritten by the fifth call after the one that returned
    // it.
    m_NextHint = (m_NextHint + 1) % kHintRecordCount;
    return &record;
}

DynamicScaleSurfaceRegistry& GetDynamicScaleSurfaceRegistry()
{
    RegistryHolder& holder = GetRegistryHolder();
    DynamicScaleSurfaceRegistry* registry = holder.registry.load(std::memory_order_acquire);
    if (registry != nullptr)
        return *registry;
    // Another thread may have created the registry while this one waited, hence the second look
    // under the lock. The release store publishes the finished object to the acquire load above.
    ScopedMutexLock lock(holder.creation);
    registry = holder.registry.load(std::memory_order_relaxed);
    if (registry == nullptr)
    {
        registry = NewObjectWithLabel<DynamicScaleSurfaceRegistry>(kMemManager);
        holder.registry.store(registry, std::memory_order_release);
    }
    return *registry;
}

void EnsureDynamicScaleSurfaceRegistry()
{
    GetDynamicScaleSurfaceRegistry();
}
