/*
 * Maps camera ids to their lists and holds the engine-wide registry, which a static init
 * registration makes and destroys. GetOrCreateList is where lists are made; the other calls look
 * up or walk what exists. Clearing empties a list but keeps it in the map, while RemoveCamera and
 * the destructor delete it.
 */
#include "Runtime/Camera/Culling/IntermediateRendererRegistry.h"

#include "Runtime/Allocator/Memory.h"
#include "Runtime/Callbacks/StaticInitRegistry.h"
#include "Runtime/Camera/Culling/IntermediateRendererList.h"

namespace
{
IntermediateRendererRegistry* s_Registry = nullptr;

void CreateRegistry(void*)
{
    s_Registry = NewObjectWithLabel<IntermediateRendererRegistry>(kMemRenderer);
}

void DestroyRegistry(void*)
{
    DeleteObjectWithLabel(s_Registry, kMemRenderer);
    // With the pointer reset, GetIntermediateRendererManager answers null after shutdown instead
    // of a dead object.
    s_Registry = nullptr;
}

StaticInitRegistration s_RegistryLifetime(&CreateRegistry, &DestroyRegistry, 0);
}

IntermediateRendererRegistry* GetIntermediateRendererManager()
{
    return s_Registry;
}

IntermediateRendererRegistry::IntermediateRendererRegistry()
    : m_Lists(kMemRenderer)
{
}

IntermediateRendererRegistry::~IntermediateRendererRegistry()
{
    for (auto& entry : m_Lists)
        DeleteObjectWithLabel(entry.value, kMemRenderer);
    m_Lists.clear();
}

IntermediateRendererList* IntermediateRendererRegistry::GetOrCreateList(int32_t cameraID)
{
    // The cast gives negative ids a key of their own: -1 becomes 0xFFFFFFFF.
    IntermediateRendererList** slot = m_Lists.FindOrAdd(static_cast<uint32_t>(cameraID));
    if (slot == nullptr)
        return nullptr;
    // A null slot marks the first use of this id.
    if (*slot == nullptr)
        *slot = NewObjectWithLabel<IntermediateRendererList>(kMemRenderer);
    return *slot;
}

IntermediateRendererList* IntermediateRendererRegistry::FindList(int32_t cameraID)
{
    return m_Lists.Get(static_cast<uint32_t>(cameraID), nullptr);
}

void IntermediateRendererRegistry::ClearCameraList(int32_t cameraID, uint32_t newLength)
{
    if (IntermediateRendererList* list = FindList(cameraID))
        list->ClearFrom(newLength);
}

void IntermediateRendererRegistry::ClearAllLists()
{
    for (auto& entry : m_Lists)
        entry.value->ClearFrom(0);
}

void IntermediateRendererRegistry::RemoveCamera(int32_t cameraID)
{
    IntermediateRendererList* list = FindList(cameraID);
    if (list == nullptr)
        return;
    // Erasing drops only the map's pointer, so the list was fetched beforehand and is deleted
    // separately.
    m_Lists.erase(static_cast<uint32_t>(cameraID));
    DeleteObjectWithLabel(list, kMemRenderer);
}
