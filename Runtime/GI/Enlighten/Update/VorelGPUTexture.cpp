/*
 * Frees an output texture together with the updater it owns; the updater goes first, while the
 * texture still holds its pointer.
 */
#include "Runtime/GI/Enlighten/Update/VorelGPUTexture.h"

#include "Platform/GIKit/GeoAllocator.h"

void VorelGPUTexture::Release()
{
    if (m_Updater != nullptr)
        m_Updater->Release();
    m_Updater = nullptr;
    GeoDelete(this, "VorelGPUTexture this");
}

VorelGPUTexture* CreateVorelGPUTexture(VorelGPUTextureUpdater* updater)
{
    return updater != nullptr ? GeoNew<VorelGPUTexture>("VorelGPUTexture", updater) : nullptr;
}
