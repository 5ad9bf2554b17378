/*
 * Makes and frees the engine's GI update manager and supplies its systems as AtlasedSystem
 * objects. The static Release forwards to the virtual one, which deletes the object itself, so the
 * pointer is dead afterwards. Update steps go straight to the kit.
 */
#include "Runtime/GI/HLRTManager.h"

#include "Platform/GIKit/GeoAllocator.h"
#include "Runtime/GI/AtlasedSystem.h"

HLRTManager* HLRTManager::Create(const Enlighten::UpdateManagerProperties& properties)
{
    return GeoNew<HLRTManager>("HLRTManager (properties)", properties);
}

void HLRTManager::Release(HLRTManager* manager)
{
    if (manager != nullptr)
        manager->Release();
}

void HLRTManager::Release()
{
    GeoDelete(this, "HLRTManager this");
}

void HLRTManager::RunUpdateStep()
{
    RunKitUpdateStep();
}

Enlighten::BaseSystem* HLRTManager::CreateSystemInstance(Geo::GeoGuid guid, int32_t)
{
    // The engine's systems ignore the properties' precision hint.
    return GeoNew<AtlasedSystem>("AtlasedSystem", guid);
}
