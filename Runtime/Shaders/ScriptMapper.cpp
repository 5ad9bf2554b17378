#include "Runtime/Shaders/ScriptMapper.h"

#include <cstring>

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Shaders/Shader.h"

TypeRecord ScriptMapper::s_TypeRecord {};

void RegisterScriptMapperType()
{
    RegisterObjectClass<ScriptMapper>({ "ScriptMapper", "", "Core", 94, kConcreteClass });
}

Shader* ScriptMapper::FindShader(const char* name)
{
    if (name == nullptr)
        return nullptr;
    dynamic_array<Object*> shaders(kMemTempAlloc);
    Object::FindAllDerivedObjects(&Shader::s_TypeRecord, shaders, true);
    for (Object* shader : shaders)
    {
        if (strcmp(shader->GetName(), name) == 0)
            return static_cast<Shader*>(shader);
    }
    return nullptr;
}
