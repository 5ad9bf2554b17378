/*
 * Forwards the script-side renderer calls to native engine functions. Each method pairs a static
 * function pointer with the managed signature of the native function and passes the object itself
 * as first argument. The material properties in the header all go through the three material
 * methods here, and the registration at the end makes the listed members known to the managed
 * runtime by name.
 */
#include "managed/engine-api/graphics/Renderer.h"

#include "Platform/ManagedRuntime/Calls/OrvaneInternalCalls.h"
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"
#include "managed/engine-api/core/CoreModule.h"
#include "managed/engine-api/graphics/Material.h"

namespace
{
using VorelEngine::Material;
using VorelEngine::Renderer;

// Each pointer starts null and belongs to one signature. Its C++ type has to agree with the native
// function in arguments and result, since the lookup goes by text and the compiler can't compare
// the two.
Material* (*s_GetMaterial)(Renderer*) = nullptr;
void (*s_SetMaterial)(Renderer*, Material*) = nullptr;
OrvaneArrayOf<Material*>* (*s_GetMaterials)(Renderer*) = nullptr;
void (*s_SetEnabled)(Renderer*, bool) = nullptr;
void (*s_SetShadowCastingMode)(Renderer*, VorelEngine::Rendering::ShadowCastingMode) = nullptr;
void (*s_SetReceiveShadows)(Renderer*, bool) = nullptr;
int32_t (*s_GetSortingLayerID)(Renderer*) = nullptr;
int32_t (*s_GetSortingOrder)(Renderer*) = nullptr;
void (*s_GetBounds)(Renderer*, VorelEngine::Bounds*) = nullptr;
}

namespace VorelEngine
{
Material* Renderer::GetMaterial() { return OrvaneInternalCall(s_GetMaterial, "VorelEngine.Renderer::GetMaterial()")(this); }

void Renderer::SetMaterial(Material* material)
{
    // Parameter types in the signature are full managed names, so this text has to change together
    // with the native registration. A null material is passed on as it is.
    OrvaneInternalCall(s_SetMaterial, "VorelEngine.Renderer::SetMaterial(VorelEngine.Material)")(this, material);
}

OrvaneArrayOf<Material*>* Renderer::GetMaterialArray()
{
    return OrvaneInternalCall(s_GetMaterials, "VorelEngine.Renderer::GetMaterialArray()")(this);
}

void Renderer::set_enabled(bool value) { OrvaneInternalCall(s_SetEnabled, "VorelEngine.Renderer::set_enabled(System.Boolean)")(this, value); }

void Renderer::set_shadowCastingMode(Rendering::ShadowCastingMode value)
{
    OrvaneInternalCall(s_SetShadowCastingMode, "VorelEngine.Renderer::set_shadowCastingMode(VorelEngine.Rendering.ShadowCastingMode)")(this, value);
}

void Renderer::set_receiveShadows(bool value)
{
    OrvaneInternalCall(s_SetReceiveShadows, "VorelEngine.Renderer::set_receiveShadows(System.Boolean)")(this, value);
}

int32_t Renderer::get_sortingLayerID() { return OrvaneInternalCall(s_GetSortingLayerID, "VorelEngine.Renderer::get_sortingLayerID()")(this); }
int32_t Renderer::get_sortingOrder() { return OrvaneInternalCall(s_GetSortingOrder, "VorelEngine.Renderer::get_sortingOrder()")(this); }

void Renderer::get_bounds_Injected(Bounds* result)
{
    // The trailing & marks a by-reference parameter: the native side writes the box through the
    // pointer instead of returning the struct.
    OrvaneInternalCall(s_GetBounds, "VorelEngine.Renderer::get_bounds_Injected(VorelEngine.Bounds&)")(this, result);
}

Bounds Renderer::get_bounds()
{
    // Zeroed first, so the result is defined even where the native call writes nothing.
    Bounds bounds {};
    get_bounds_Injected(&bounds);
    return bounds;
}
}

ORVANE_CLASS(VorelEngine::Renderer, "VorelEngine", "Renderer", kCoreModule, VorelEngine::Component)
{
    using VorelEngine::Renderer;
    ORVANE_METHOD("set_enabled", &Renderer::set_enabled, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_bounds", &Renderer::get_bounds, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_material", &Renderer::get_material, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("set_material", &Renderer::set_material, kOrvaneInstance, kOrvaneNotVirtual);
    // Does the same as set_material: both setters end in SetMaterial, and assigning through either
    // makes no copy on this side.
    ORVANE_METHOD("set_sharedMaterial", &Renderer::set_sharedMaterial, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_materials", &Renderer::get_materials, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_sortingLayerID", &Renderer::get_sortingLayerID, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_sortingOrder", &Renderer::get_sortingOrder, kOrvaneInstance, kOrvaneNotVirtual);
}
