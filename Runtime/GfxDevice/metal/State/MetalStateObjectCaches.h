#pragma once

#include "Runtime/Allocator/Memory.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/GfxDoubleCache.h"

// The device's blend, depth, stencil and raster state objects: one heap copy per distinct
// description (compared byte for byte, filler included), so equal descriptions give one pointer
// and pointers serve as key parts. Look-ups of known descriptions take no lock; any thread may
// ask. The objects live until the caches are destroyed.
class MetalStateObjectCaches
{
public:
    MetalStateObjectCaches() = default;
    MetalStateObjectCaches(const MetalStateObjectCaches&) = delete;
    MetalStateObjectCaches& operator=(const MetalStateObjectCaches&) = delete;

    const DeviceBlendState* GetBlendState(const BlendStateDesc& desc) { return m_Blend.Get(desc); }
    const DeviceDepthState* GetDepthState(const DepthStateDesc& desc) { return m_Depth.Get(desc); }
    const DeviceStencilState* GetStencilState(const StencilStateDesc& desc) { return m_Stencil.Get(desc); }
    const DeviceRasterState* GetRasterState(const RasterStateDesc& desc) { return m_Raster.Get(desc); }

private:
    template <class Desc, class State>
    class Cache
    {
    public:
        Cache() = default;
        ~Cache()
        {
            for (State* state : m_States)
                DeleteObjectWithLabel(state, kMemGfxDevice);
        }
        Cache(const Cache&) = delete;
        Cache& operator=(const Cache&) = delete;

        const State* Get(const Desc& desc) { return *m_Cache.Get(desc, *this); }
        // For the double cache, under its mutex.
        const State* CreateValue(const Desc& desc)
        {
            m_States.push_back(NewObjectWithLabel<State>(kMemGfxDevice, State{desc}));
            return m_States.back();
        }

    private:
        GfxDoubleCache<Desc, const State*> m_Cache;
        dynamic_array<State*> m_States{kMemGfxDevice};
    };

    Cache<BlendStateDesc, DeviceBlendState> m_Blend;
    Cache<DepthStateDesc, DeviceDepthState> m_Depth;
    Cache<StencilStateDesc, DeviceStencilState> m_Stencil;
    Cache<RasterStateDesc, DeviceRasterState> m_Raster;
};
