#include "Runtime/Shaders/MaterialScripting.h"

#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Scripting/InternalCallRegistration.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"

namespace
{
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
    return object != nullptr && object->IsDerivedFrom(&T::s_TypeRecord) ? static_cast<T*>(object) : nullptr;
}

void Material_CreateWithShader(ScriptingObjectPtr self, ScriptingObjectPtr shader)
{
    Shader* native = ObjectFromWrapper<Shader>(shader);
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

void Material_CreateWithString(ScriptingObjectPtr self, ScriptingStringPtr contents)
{
    (void)contents;
    MaterialScripting::CreateWithString(self);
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
    return CreateWithShader(self, GetErrorShader());
}

void RegisterMaterialScriptingBindings()
{
    RegisterInternalCall("VorelEngine.Material::CreateWithShader", reinterpret_cast<const void*>(&Material_CreateWithShader));
    RegisterInternalCall("VorelEngine.Material::CreateWithMaterial", reinterpret_cast<const void*>(&Material_CreateWithMaterial));
    RegisterInternalCall("VorelEngine.Material::CreateWithString", reinterpret_cast<const void*>(&Material_CreateWithString));
}
