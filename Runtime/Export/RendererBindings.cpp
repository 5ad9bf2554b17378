/*
 * Carries script calls on a renderer over to the native Renderer. An entry point resolves the
 * managed `self` first, then asks RendererScripting for materials and bounds or the Renderer
 * itself for switches, shadows and sorting. Materials go back to script as managed wrappers. The
 * entry points have internal linkage, so script reaches them only by the names registered at the
 * end.
 */
#include "Runtime/Export/RendererBindings.h"

#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Graphics/RendererScripting.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/InternalCallRegistration.h"
#include "Runtime/Scripting/Marshalling/ScriptingMarshalling.h"
#include "Runtime/Scripting/Objects/ScriptingObjectWrapper.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Shaders/Material.h"

namespace
{
// Maps null to null, so a slot without a material reads as null in script and no wrapper is
// requested for it.
ScriptingObjectPtr WrapperOf(Material* material)
{
    return material != nullptr ? GetOrCreateScriptingWrapper(material) : nullptr;
}

// Instantiates the first material for this renderer when it is shared.
ScriptingObjectPtr Renderer_GetMaterial(ScriptingObjectPtr self)
{
    return WrapperOf(RendererScripting::GetMaterial(*GetNativeSelfOrThrow<Renderer>(self)));
}

// One instance per material slot; null when the material class is not loaded.
ScriptingArrayPtr Renderer_GetMaterialArray(ScriptingObjectPtr self)
{
    // Resolved before the class look-up, so a bad `self` raises even when the result would have
    // been null.
    Renderer* renderer = GetNativeSelfOrThrow<Renderer>(self);
    MonoManager* manager = GetMonoManager();
    ScriptingClassPtr materialClass = manager != nullptr ? manager->GetClassForNativeType(&Material::s_TypeRecord) : nullptr;
    // A managed array needs its element class. Leaving here also means that
    // RendererScripting::GetMaterialArray has not run yet, so a call that cannot return an array
    // does not touch the renderer's materials.
    if (materialClass == nullptr)
        return nullptr;
    const dynamic_array<Material*> instances = RendererScripting::GetMaterialArray(*renderer);
    // The elements are object references, so the element size is that of a pointer and not of a
    // Material.
    ScriptingArrayPtr materials = CreateScriptingArray(materialClass, sizeof(ScriptingObjectPtr), static_cast<int32_t>(instances.size()));
    // Element order follows slot order, and a null entry stays null instead of being dropped, so
    // script indices still match the renderer's slots.
    for (size_t index = 0; index < instances.size(); ++index)
        SetScriptingArrayElementPointer(materials, static_cast<int32_t>(index), WrapperOf(instances[index]));
    return materials;
}

void Renderer_SetMaterial(ScriptingObjectPtr self, ScriptingObjectPtr material)
{
    // The material travels as an instance ID inside a PPtr, so the wrapper is not resolved to a
    // Material pointer here.
    RendererScripting::SetMaterial(*GetNativeSelfOrThrow<Renderer>(self), PPtr<Material>(GetInstanceIDFromScriptingWrapper(material)));
}

// The box is written to storage that the caller supplies. If `self` raises, `result` is left
// untouched.
void Renderer_get_bounds_Injected(ScriptingObjectPtr self, AABB* result)
{
    *result = RendererScripting::GetBounds(*GetNativeSelfOrThrow<Renderer>(self));
}

void Renderer_set_enabled(ScriptingObjectPtr self, int32_t enabled) { GetNativeSelfOrThrow<Renderer>(self)->SetEnabled(ScriptingBool(enabled)); }

void Renderer_set_shadowCastingMode(ScriptingObjectPtr self, int32_t mode)
{
    // The mode arrives as a signed integer and the setter takes it unsigned; values from 0 up are
    // unchanged by the cast.
    GetNativeSelfOrThrow<Renderer>(self)->SetShadowCastingMode(static_cast<uint32_t>(mode));
}

void Renderer_set_receiveShadows(ScriptingObjectPtr self, int32_t receive)
{
    // This switch is kept in the renderer's packed flags. The value is reduced to exactly 1 or 0
    // before it is handed over for that position.
    GetNativeSelfOrThrow<Renderer>(self)->SetFlagBits(kReceiveShadowsShift, 1, ScriptingBool(receive) ? 1 : 0);
}

int32_t Renderer_get_sortingLayerID(ScriptingObjectPtr self) { return GetNativeSelfOrThrow<Renderer>(self)->GetSortingLayerID(); }
int32_t Renderer_get_sortingOrder(ScriptingObjectPtr self) { return GetNativeSelfOrThrow<Renderer>(self)->GetSortingOrder(); }
}

// The casts to const void* drop the signatures, so the compiler cannot compare them with the
// managed declarations. A change to a parameter list or a name must be made on both sides
// together.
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
