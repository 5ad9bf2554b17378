#include "Runtime/Export/RendererBindings.h"

#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/InternalCallRegistration.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/ScriptingMarshalling.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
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
}

void RegisterRendererBindings()
{
    RegisterInternalCall("VorelEngine.Renderer::GetMaterial", reinterpret_cast<const void*>(&Renderer_GetMaterial));
    RegisterInternalCall("VorelEngine.Renderer::GetMaterialArray", reinterpret_cast<const void*>(&Renderer_GetMaterialArray));
}
