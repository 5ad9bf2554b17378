#include "Runtime/UI/CanvasRendererBindings.h"

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Scripting/InternalCallRegistration.h"
#include "Runtime/Scripting/ScriptingGCHandle.h"
#include "Runtime/Scripting/ScriptingMarshalling.h"
#include "Runtime/UI/CanvasRenderer.h"

namespace
{
using UI::CanvasRenderer;

// The native object of an argument; null for a null or destroyed one.
template<class T>
T* NativeArgument(ScriptingObjectPtr object)
{
    return object != nullptr ? static_cast<T*>(GetCachedPtrFromScriptingWrapper(object)) : nullptr;
}

InstanceID InstanceIDOf(ScriptingObjectPtr object)
{
    Object* native = NativeArgument<Object>(object);
    return native != nullptr ? native->GetInstanceID() : 0;
}

void CanvasRenderer_SetColor(ScriptingObjectPtr self, const ColorRGBAf* color)
{
    GetNativeSelfOrThrow<CanvasRenderer>(self)->SetColor(*color);
}

void CanvasRenderer_GetColor(ScriptingObjectPtr self, ColorRGBAf* color)
{
    *color = GetNativeSelfOrThrow<CanvasRenderer>(self)->GetColor();
}

void CanvasRenderer_set_cull(ScriptingObjectPtr self, int32_t cull)
{
    GetNativeSelfOrThrow<CanvasRenderer>(self)->SetCull(ScriptingBool(cull));
}

int32_t CanvasRenderer_get_cull(ScriptingObjectPtr self)
{
    return GetNativeSelfOrThrow<CanvasRenderer>(self)->GetCull();
}

void CanvasRenderer_EnableRectClipping(ScriptingObjectPtr self, const float* rect)
{
    GetNativeSelfOrThrow<CanvasRenderer>(self)->EnableRectClipping(rect);
}

void CanvasRenderer_DisableRectClipping(ScriptingObjectPtr self)
{
    GetNativeSelfOrThrow<CanvasRenderer>(self)->DisableRectClipping();
}

void CanvasRenderer_SetMaterial(ScriptingObjectPtr self, ScriptingObjectPtr material, int32_t index)
{
    GetNativeSelfOrThrow<CanvasRenderer>(self)->SetMaterial(InstanceIDOf(material), index);
}

void CanvasRenderer_SetPopMaterial(ScriptingObjectPtr self, ScriptingObjectPtr material, int32_t index)
{
    GetNativeSelfOrThrow<CanvasRenderer>(self)->SetPopMaterial(InstanceIDOf(material), index);
}

void CanvasRenderer_set_materialCount(ScriptingObjectPtr self, int32_t count)
{
    GetNativeSelfOrThrow<CanvasRenderer>(self)->SetMaterialCount(count);
}

int32_t CanvasRenderer_get_materialCount(ScriptingObjectPtr self)
{
    return GetNativeSelfOrThrow<CanvasRenderer>(self)->GetMaterialCount();
}

void CanvasRenderer_set_popMaterialCount(ScriptingObjectPtr self, int32_t count)
{
    GetNativeSelfOrThrow<CanvasRenderer>(self)->SetPopMaterialCount(count);
}

void CanvasRenderer_SetTexture(ScriptingObjectPtr self, ScriptingObjectPtr texture)
{
    GetNativeSelfOrThrow<CanvasRenderer>(self)->SetTexture(NativeArgument<Texture>(texture));
}

void CanvasRenderer_SetAlphaTexture(ScriptingObjectPtr self, ScriptingObjectPtr texture)
{
    GetNativeSelfOrThrow<CanvasRenderer>(self)->SetAlphaTexture(NativeArgument<Texture>(texture));
}

void CanvasRenderer_SetMesh(ScriptingObjectPtr self, ScriptingObjectPtr mesh)
{
    GetNativeSelfOrThrow<CanvasRenderer>(self)->SetMesh(NativeArgument<Mesh>(mesh));
}

void CanvasRenderer_Clear(ScriptingObjectPtr self)
{
    GetNativeSelfOrThrow<CanvasRenderer>(self)->Clear();
}

void CanvasRenderer_set_hasPopInstruction(ScriptingObjectPtr self, int32_t pop)
{
    GetNativeSelfOrThrow<CanvasRenderer>(self)->SetHasPopInstruction(ScriptingBool(pop));
}

int32_t CanvasRenderer_get_absoluteDepth(ScriptingObjectPtr self)
{
    return GetNativeSelfOrThrow<CanvasRenderer>(self)->GetAbsoluteDepth();
}

int32_t CanvasRenderer_get_hasMoved(ScriptingObjectPtr self)
{
    CanvasRenderer* renderer = GetNativeSelfOrThrow<CanvasRenderer>(self);
    CanvasRenderer::FlushTransformChanges();
    const uint16_t moved = UI::kSyncWhileInactive | UI::kMeshBoundsDirty | UI::kTransformDirty | UI::kRectBoundsDirty;
    return (renderer->GetDirtyFlags() & moved) != 0;
}
}

void RegisterCanvasRendererBindings()
{
    RegisterInternalCall("VorelEngine.CanvasRenderer::SetColor_Injected", reinterpret_cast<const void*>(&CanvasRenderer_SetColor));
    RegisterInternalCall("VorelEngine.CanvasRenderer::GetColor_Injected", reinterpret_cast<const void*>(&CanvasRenderer_GetColor));
    RegisterInternalCall("VorelEngine.CanvasRenderer::set_cull", reinterpret_cast<const void*>(&CanvasRenderer_set_cull));
    RegisterInternalCall("VorelEngine.CanvasRenderer::get_cull", reinterpret_cast<const void*>(&CanvasRenderer_get_cull));
    RegisterInternalCall("VorelEngine.CanvasRenderer::EnableRectClipping_Injected", reinterpret_cast<const void*>(&CanvasRenderer_EnableRectClipping));
    RegisterInternalCall("VorelEngine.CanvasRenderer::DisableRectClipping", reinterpret_cast<const void*>(&CanvasRenderer_DisableRectClipping));
    RegisterInternalCall("VorelEngine.CanvasRenderer::SetMaterial", reinterpret_cast<const void*>(&CanvasRenderer_SetMaterial));
    RegisterInternalCall("VorelEngine.CanvasRenderer::SetPopMaterial", reinterpret_cast<const void*>(&CanvasRenderer_SetPopMaterial));
    RegisterInternalCall("VorelEngine.CanvasRenderer::set_materialCount", reinterpret_cast<const void*>(&CanvasRenderer_set_materialCount));
    RegisterInternalCall("VorelEngine.CanvasRenderer::get_materialCount", reinterpret_cast<const void*>(&CanvasRenderer_get_materialCount));
    RegisterInternalCall("VorelEngine.CanvasRenderer::set_popMaterialCount", reinterpret_cast<const void*>(&CanvasRenderer_set_popMaterialCount));
    RegisterInternalCall("VorelEngine.CanvasRenderer::SetTexture", reinterpret_cast<const void*>(&CanvasRenderer_SetTexture));
    RegisterInternalCall("VorelEngine.CanvasRenderer::SetAlphaTexture", reinterpret_cast<const void*>(&CanvasRenderer_SetAlphaTexture));
    RegisterInternalCall("VorelEngine.CanvasRenderer::SetMesh", reinterpret_cast<const void*>(&CanvasRenderer_SetMesh));
    RegisterInternalCall("VorelEngine.CanvasRenderer::Clear", reinterpret_cast<const void*>(&CanvasRenderer_Clear));
    RegisterInternalCall("VorelEngine.CanvasRenderer::set_hasPopInstruction", reinterpret_cast<const void*>(&CanvasRenderer_set_hasPopInstruction));
    RegisterInternalCall("VorelEngine.CanvasRenderer::get_absoluteDepth", reinterpret_cast<const void*>(&CanvasRenderer_get_absoluteDepth));
    RegisterInternalCall("VorelEngine.CanvasRenderer::get_hasMoved", reinterpret_cast<const void*>(&CanvasRenderer_get_hasMoved));
}
