/*
 * Lets managed code turn a shader property name into its interned id, through an internal call
 * registered by name.
 */
#include "Runtime/Shaders/ShaderScripting.h"

#include "Runtime/Scripting/InternalCallRegistration.h"
#include "Runtime/Scripting/Marshalling/ScriptingStrings.h"
#include "Runtime/Shaders/FastPropertyName.h"

int32_t ShaderScripting::PropertyToID(ScriptingStringPtr name)
{
    if (name == nullptr)
        return -1;
    FastPropertyName property;
    // The converted string is a temporary that lives until Init returns.
    property.Init(ScriptingStringToEngineString(name).c_str());
    return property.index;
}

void RegisterShaderScriptingBindings()
{
    RegisterInternalCall("VorelEngine.Shader::PropertyToID", reinterpret_cast<const void*>(&ShaderScripting::PropertyToID));
}
