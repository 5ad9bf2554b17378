/*
 * Carries out the managed material and bounds calls on a renderer. Reads hand out per-slot
 * material instances, SetMaterial writes slot 0 by instance ID, and the bounds are taken from the
 * game object.
 */
#include "Runtime/Graphics/RendererScripting.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Culling/CullingGeometry.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Shaders/Material.h"

namespace RendererScripting
{
Material* GetMaterial(Renderer& renderer)
{
    return renderer.GetMaterialInstance(0, false);
}

void SetMaterial(Renderer& renderer, PPtr<Material> material)
{
    if (renderer.GetMaterialCount() == 0)
        renderer.SetMaterialCount(1);
    renderer.SetMaterialIDRaw(material.GetInstanceID(), 0);
}

dynamic_array<Material*> GetMaterialArray(Renderer& renderer)
{
    const int32_t count = renderer.GetMaterialCount();
    dynamic_array<Material*> materials(kMemDynamicArray);
    materials.reserve(static_cast<size_t>(count));
    // Null results are pushed as well, so an entry's index stays equal to its slot number.
    for (int32_t index = 0; index < count; ++index)
        materials.push_back(renderer.GetMaterialInstance(index, false));
    return materials;
}

AABB GetBounds(Renderer& renderer)
{
    return GetGameObjectRendererWorldAABB(renderer.GetGameObject());
}
}
