#pragma once

#include <cstdint>

#include "Runtime/Containers/DynamicArray.h"

struct RenderSurfaceBase;

// What the registry announces to the device: the scale factors and the quality level's vSync
// count. Handed over by address, so the record stays valid for four further announcements.
struct GfxDynamicResolutionHint
{
    float widthScale;
    float heightScale;
    int32_t vSyncCount;
};
static_assert(sizeof(GfxDynamicResolutionHint) == 12);

// The surfaces that follow the process-wide dynamic-resolution factors (flag kSurfaceDynamicScale).
// The factors stay 1.0 here. Surfaces are registered and unregistered on the main thread.
class DynamicScaleSurfaceRegistry
{
public:
    enum { kHintRecordCount = 5 };

    // Announces the factors to the current device, when there is one.
    DynamicScaleSurfaceRegistry();

    float GetWidthScale() const { return m_WidthScale; }
    float GetHeightScale() const { return m_HeightScale; }
    // No effect for a surface that is already (or not) registered.
    void RegisterSurface(RenderSurfaceBase* surface);
    void UnregisterSurface(RenderSurfaceBase* surface);
    bool IsRegistered(const RenderSurfaceBase* surface) const;
    // Fills the next record of the ring with the present factors and returns it.
    const GfxDynamicResolutionHint* NextHintRecord();

private:
    float m_WidthScale = 1.0f;
    float m_HeightScale = 1.0f;
    dynamic_array<RenderSurfaceBase*> m_Surfaces;   // sorted by address
    GfxDynamicResolutionHint m_HintRecords[kHintRecordCount] = {};
    uint32_t m_NextHint = 0;
};

// Created on first use; any thread may be first.
DynamicScaleSurfaceRegistry& GetDynamicScaleSurfaceRegistry();
void EnsureDynamicScaleSurfaceRegistry();
