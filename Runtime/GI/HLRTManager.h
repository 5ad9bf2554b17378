#pragma once

#include "Platform/GIKit/MultithreadCpuUpdateManager.h"

// The engine's GI update manager: the kit's threaded manager building AtlasedSystem objects.
// Made and freed through the kit's allocator.
class HLRTManager : public Enlighten::MultithreadCpuUpdateManager
{
public:
    explicit HLRTManager(const Enlighten::UpdateManagerProperties& properties)
        : Enlighten::MultithreadCpuUpdateManager(properties)
    {
    }

    // Null when the kit's allocator cannot serve it.
    static HLRTManager* Create(const Enlighten::UpdateManagerProperties& properties);
    // Destroys and frees the manager; null does nothing.
    static void Release(HLRTManager* manager);

    void Release() override;
    void RunUpdateStep() override;
    Enlighten::BaseSystem* CreateSystemInstance(Geo::GeoGuid guid, int32_t inputLightingPrecisionHint) override;
};
