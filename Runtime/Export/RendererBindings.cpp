#include "Runtime/Export/RendererBindings.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Culling/CullingGeometry.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/InternalCallRegistration.h"
#include "Runtime/Scripting/Marshalling/ScriptingMarshalling.h"
#include "Runtime/Scripting/Objects/ScriptingObjectWrapper.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Shaders/Material.h"

namespace
{
ScriptingObjectPtr WrapperOf(Material* material)
{
    return material != nullptr ? GetOrCreateScriptingWrapper(material) : nullptr;
}

// Instantiates the first material for this renderer when it is shared.
ScriptingObjectPtr Renderer_GetMaterial(ScriptingObjectPtr self)
{
    return WrapperOf(GetNativeSelfOrThrow<Renderer>(self)->GetMaterialInstance(0, false));
}

// One instance per material slot; null when the material class is not loaded.
ScriptingArrayPtr Renderer_GetMaterialArray(ScriptingObjectPtr self)
{
    Renderer* renderer = GetNativeSelfOrThrow<Renderer>(self);
    MonoManager* manager = GetMonoManager();
    ScriptingClassPtr materialClass = manager != nullptr ? manager->GetClassForNativeType(&Material::s_TypeRecord) : nullptr;
    if (materialClass == nullptr)
        return nullptr;
    const int32_t count = renderer->GetMaterialCount();
    ScriptingArrayPtr materials = CreateScriptingArray(materialClass, sizeof(ScriptingObjectPtr), count);
    for (int32_t index = 0; index < count; ++index)
        SetScriptingArrayElementPointer(materials, index, WrapperOf(renderer->GetMaterialInstance(index, false)));
    return materials;
}

// Slot 0 takes the material (0 for null); the slot list keeps its length, at least one.
void Renderer_SetMaterial(ScriptingObjectPtr self, ScriptingObjectPtr material)
{
    Renderer* renderer = GetNativeSelfOrThrow<Renderer>(self);
    if (renderer->GetMaterialCount() == 0)
        renderer->SetMaterialCount(1);
    renderer->SetMaterialIDRaw(GetInstanceIDFromScriptingWrapper(material), 0);
}

// The box of every renderer of the game object, centre and extents.
void Renderer_get_bounds_Injected(ScriptingObjectPtr self, AABB* result)
{
    *result = GetGameObjectRendererWorldAABB(GetNativeSelfOrThrow<Renderer>(self)->GetGameObject());
}

void Renderer_set_enabled(ScriptingObjectPtr self, int32_t enabled) { GetNativeSelfOrThrow<Renderer>(self)->SetEnabled(ScriptingBool(enabled)); }

void Renderer_set_shadowCastingMode(ScriptingObjectPtr self, int32_t mode)
{
    GetNativeSelfOrThrow<Renderer>(self)->SetShadowCastingMode(static_cast<uint32_t>(mode));
}

void Renderer_set_receiveShadows(ScriptingObjectPtr self, int32_t receive)
{
    GetNativeSelfOrThrow<Renderer>(self)->SetFlagBits(kReceiveShadowsShift, 1, ScriptingBool(receive) ? 1 : 0);
}

int32_t Renderer_get_sortingLayerID(ScriptingObjectPtr self) { return GetNativeSelfOrThrow<Renderer>(self)->GetSortingLayerID(); }
int32_t Renderer_get_sortingOrder(ScriptingObjectPtr self) { return GetNativeSelfOrThrow<Renderer>(self)->GetSortingOrder(); }
}

void RegisterRendererBindings()
{
    RegisterInternalCall("VorelEngine.Renderer::GetMaterial", reinterpret_cast<const void*>(&Renderer_GetMaterial));
    RegisterInternalCall("VorelEngine.Renderer::GetMaterialArray", reinterpret_cast<const void*>(&Renderer_GetMaterialArray));
    RegisterInternalCall("VorelEngine.Renderer::SetMaterial", reinterpret_cast<const void*>(&Renderer_SetMaterial));
    RegisterInternalCall("VorelEngine.Renderer::get_bounds_Injected", reinterpret_cast<const void*>(&Renderer_get_bounds_Injected));
    RegisterInternalCall("VorelEngine.Renderer::set_enabled", reinterpret_cast<const void*>(&Renderer_set_enabled));
    RegisterInternalCall("VorelEngine.Renderer::set_shadowCastingMode", reinterpret_cast<const void*>(&Renderer_set_shadowCastingMode));
    RegisterInternalCall("VorelEngine.Renderer::set_receiveShadows", reinterpret_cast<const void*>(&Renderer_set_receiveShadows));
    RegisterInternalCall("VorelEngine.Renderer::get_sortingLayerID", reinterpret_cast<const void*>(&Renderer_get_sortingLayerID));
    RegisterInternalCall("VorelEngine.Renderer::get_sortingOrder", reinterpret_cast<const void*>(&Renderer_get_sortingOrder));
}
