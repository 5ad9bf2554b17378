/*
 * Makes and frees texture updaters through the kit's allocator; the texels they point at are not
 * freed with them.
 */
#include "Runtime/GI/Enlighten/Update/VorelGPUTextureUpdater.h"

#include "Platform/GIKit/GeoAllocator.h"

void VorelGPUTextureUpdater::Release()
{
    GeoDelete(this, "VorelGPUTextureUpdater this");
}

VorelGPUTextureUpdater* CreateVorelGPUTextureUpdater(int32_t formatCode, int32_t rowPitch, void* texels, int32_t, int32_t, int32_t, int32_t)
{
    return GeoNew<VorelGPUTextureUpdater>("VorelGPUTextureUpdater", formatCode, rowPitch, texels);
}
