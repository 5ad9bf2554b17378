#pragma once

#include <cstdint>

#include "Platform/GIKit/GIKitTypes.h"
#include "Runtime/GI/Enlighten/Update/VorelGPUTextureUpdater.h"

// An output texture owning its updater.
class VorelGPUTexture : public Enlighten::IGpuTexture
{
public:
    explicit VorelGPUTexture(VorelGPUTextureUpdater* updater) : m_Updater(updater) {}
    ~VorelGPUTexture() override {}

    // Releases the updater, then the texture.
    void Release() override;
    Enlighten::IGpuTextureUpdater* GetTextureUpdater() override { return m_Updater; }

private:
    VorelGPUTextureUpdater* m_Updater;  // owned
};

// Null, allocating nothing, for a null updater.
VorelGPUTexture* CreateVorelGPUTexture(VorelGPUTextureUpdater* updater);
