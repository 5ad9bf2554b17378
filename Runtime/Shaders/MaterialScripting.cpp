/*
 * Turns managed material calls into calls on engine objects. A constructor call resolves the
 * managed argument to a native object, has Material make the new one, and ties that to the managed
 * object under construction. The property and keyword calls run the other way: they fetch the
 * native material behind the wrapper, raising an exception if there is none, and forward to it.
 * RegisterMaterialScriptingBindings publishes the entry points by name and has to run before
 * managed code can look them up.
 */
#include "Runtime/Shaders/MaterialScripting.h"

#include "Runtime/Graphics/Textures/Texture.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Scripting/InternalCallRegistration.h"
#include "Runtime/Scripting/Marshalling/ScriptingMarshalling.h"
#include "Runtime/Scripting/Objects/ScriptingObjectWrapper.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"

namespace
{
// Both null checks matter: a failed creation leaves the wrapper untouched, and a null self yields
// a material with no managed side, which native callers and the tests use. The material is
// returned either way.
Material* BindToWrapper(ScriptingObjectPtr self, Material* material)
{
    if (material != nullptr && self != nullptr)
        ConnectScriptingWrapperToObject(self, material);
    return material;
}

// The engine object of a managed wrapper when it is of type, else null.
template<class T>
T* ObjectFromWrapper(ScriptingObjectPtr wrapper)
{
    Object* object = Object::IDToPointer(GetInstanceIDFromScriptingWrapper(wrapper));
    // The type check has to come before the static_cast. A wrapper of another class, say a texture
    // passed as the shader, gives null here and so ends in the same exception as a null argument.
    return object != nullptr && object->IsDerivedFrom(&T::s_TypeRecord) ? static_cast<T*>(object) : nullptr;
}

void Material_CreateWithShader(ScriptingObjectPtr self, ScriptingObjectPtr shader)
{
    Shader* native = ObjectFromWrapper<Shader>(shader);
    // The raise has to leave the function, because CreateWithMaterial below follows the same
    // pattern and dereferences its pointer straight after the check.
    if (native == nullptr)
        RaiseArgumentNullException("shader");
    MaterialScripting::CreateWithShader(self, native);
}

void Material_CreateWithMaterial(ScriptingObjectPtr self, ScriptingObjectPtr source)
{
    Material* native = ObjectFromWrapper<Material>(source);
    if (native == nullptr)
        RaiseArgumentNullException("source");
    MaterialScripting::CreateWithMaterial(self, *native);
}

void Material_CreateWithString(ScriptingObjectPtr self)
{
    MaterialScripting::CreateWithString(self);
}

bool Material_HasProperty(ScriptingObjectPtr self, int32_t name)
{
    return GetNativeSelfOrThrow<Material>(self)->HasProperty(name);
}

void Material_EnableKeyword(ScriptingObjectPtr self, ScriptingStringPtr keyword)
{
    Material* material = GetNativeSelfOrThrow<Material>(self);
    // A named local keeps the converted text alive while the material reads the pointer from
    // c_str(); self is resolved first, so a dead wrapper raises before the string is converted.
    ScriptingStringMarshaller name(keyword);
    material->EnableKeyword(name.EngineString().c_str());
}

void Material_DisableKeyword(ScriptingObjectPtr self, ScriptingStringPtr keyword)
{
    Material* material = GetNativeSelfOrThrow<Material>(self);
    ScriptingStringMarshaller name(keyword);
    material->DisableKeyword(name.EngineString().c_str());
}

void Material_SetFloatImpl(ScriptingObjectPtr self, int32_t name, float value)
{
    GetNativeSelfOrThrow<Material>(self)->SetFloat(name, value);
}

// The colour crosses the managed boundary by address, not by value; the matching getter likewise
// writes through a result pointer instead of returning the struct.
void Material_SetColorImpl_Injected(ScriptingObjectPtr self, int32_t name, const ColorRGBAf* value)
{
    GetNativeSelfOrThrow<Material>(self)->SetColor(name, *value);
}

float Material_GetFloatImpl(ScriptingObjectPtr self, int32_t name)
{
    return GetNativeSelfOrThrow<Material>(self)->GetFloat(name);
}

void Material_GetColorImpl_Injected(ScriptingObjectPtr self, int32_t name, ColorRGBAf* result)
{
    *result = GetNativeSelfOrThrow<Material>(self)->GetColor(name);
}

ScriptingObjectPtr Material_GetTextureImpl(ScriptingObjectPtr self, int32_t name)
{
    Texture* texture = GetNativeSelfOrThrow<Material>(self)->GetTexture(name);
    // A missing texture reaches managed code as a plain null reference, with no wrapper made for
    // it.
    return texture != nullptr ? GetOrCreateScriptingWrapper(texture) : nullptr;
}
}

Material* MaterialScripting::CreateWithShader(ScriptingObjectPtr self, Shader* shader)
{
    return BindToWrapper(self, Material::CreateMaterial(shader, 0));
}

Material* MaterialScripting::CreateWithMaterial(ScriptingObjectPtr self, const Material& source)
{
    return BindToWrapper(self, Material::CreateMaterialCopy(source, 0));
}

Material* MaterialScripting::CreateWithString(ScriptingObjectPtr self)
{
    LogEntry entry;
    entry.message = "Trying to create a material from string - this is no longer supported.";
    entry.mode = kLogModeError;
    LogMessage(entry);
    // Execution goes on after the logged error, so the managed constructor still ends up with a
    // bound material, named after the error shader.
    return CreateWithShader(self, GetErrorShader());
}

void RegisterMaterialScriptingBindings()
{
    // The cast drops the signature, so the compiler cannot notice a mismatch with the managed
    // declaration. Changing a parameter list above means changing the managed side and the
    // typedefs in the tests together with it.
    RegisterInternalCall("VorelEngine.Material::CreateWithShader", reinterpret_cast<const void*>(&Material_CreateWithShader));
    RegisterInternalCall("VorelEngine.Material::CreateWithMaterial", reinterpret_cast<const void*>(&Material_CreateWithMaterial));
    RegisterInternalCall("VorelEngine.Material::CreateWithString", reinterpret_cast<const void*>(&Material_CreateWithString));
    RegisterInternalCall("VorelEngine.Material::HasProperty", reinterpret_cast<const void*>(&Material_HasProperty));
    RegisterInternalCall("VorelEngine.Material::EnableKeyword", reinterpret_cast<const void*>(&Material_EnableKeyword));
    RegisterInternalCall("VorelEngine.Material::DisableKeyword", reinterpret_cast<const void*>(&Material_DisableKeyword));
    RegisterInternalCall("VorelEngine.Material::SetFloatImpl", reinterpret_cast<const void*>(&Material_SetFloatImpl));
    RegisterInternalCall("VorelEngine.Material::SetColorImpl_Injected", reinterpret_cast<const void*>(&Material_SetColorImpl_Injected));
    RegisterInternalCall("VorelEngine.Material::GetFloatImpl", reinterpret_cast<const void*>(&Material_GetFloatImpl));
    RegisterInternalCall("VorelEngine.Material::GetColorImpl_Injected", reinterpret_cast<const void*>(&Material_GetColorImpl_Injected));
    RegisterInternalCall("VorelEngine.Material::GetTextureImpl", reinterpret_cast<const void*>(&Material_GetTextureImpl));
}
