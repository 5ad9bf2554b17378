/*
 * Chooses how an attachment's contents leave a pass, from the engine's store action, the surface
 * flags, the presence of a resolve texture and one device capability.
 */
#include "Runtime/GfxDevice/metal/Frame/MetalStoreAction.h"

#include "Platform/Metal/MTLRenderPass.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/metal/Frame/RenderSurfaceMetal.h"
#include "Runtime/GfxDevice/metal/MetalGraphicsCaps.h"

uint32_t StoreActionFor(uint8_t store, uint32_t renderFlags, bool hasResolve)
{
    const bool storeAndResolve = GetGraphicsCaps().metal[kMetalCapsStoreAndResolve];
    if ((renderFlags & kSurfaceMetalRenderSingleSample) != 0 && !storeAndResolve)
        return MTLStoreActionStore;
    if (hasResolve)
    {
        // Actions 0 and 2 want the samples afterwards; 1 and 3 need only the resolved image.
        const bool keepSamples = store == 0 || store == 2;
        if (keepSamples)
            return storeAndResolve ? MTLStoreActionStoreAndMultisampleResolve : MTLStoreActionMultisampleResolve;
        return MTLStoreActionMultisampleResolve;
    }
    return store == 3 ? MTLStoreActionDontCare : MTLStoreActionStore;
}
