#include "Runtime/Shaders/Shader.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Misc/BuiltinResourceManager.h"

namespace
{
const char* const kErrorShaderName = "Hidden/InternalErrorShader";
const char* const kErrorShaderResourceName = "Internal-ErrorShader.shader";
const uint32_t kHideAndDontSave = 61;

PPtr<Shader> s_ErrorShader;

Shader* LoadOrCreateErrorShader()
{
    BuiltinResourceManager& resources = GetBuiltinResourceManager();
    if (resources.GetResourceInstanceID(&Shader::s_TypeRecord, kErrorShaderResourceName) != 0)
    {
        if (Object* builtin = resources.GetResource(&Shader::s_TypeRecord, kErrorShaderResourceName))
            return static_cast<Shader*>(builtin);
    }
    Object* produced = Object::Produce(&Shader::s_TypeRecord, &Shader::s_TypeRecord, 0, kMemShader, kCreateObjectDefault);
    if (produced == nullptr)
        return nullptr;
    produced->SetName(kErrorShaderName);
    produced->SetHideFlags(kHideAndDontSave);
    return static_cast<Shader*>(produced);
}
}

TypeRecord Shader::s_TypeRecord {};

void RegisterShaderType()
{
    RegisterObjectClass<Shader>({ "Shader", "", "Core", 48, kConcreteClass });
}

Shader* GetErrorShader()
{
    Shader* shader = s_ErrorShader;
    if (shader != nullptr)
        return shader;
    shader = LoadOrCreateErrorShader();
    s_ErrorShader = shader;
    return shader;
}
