#pragma once

#include <cstdint>

#include "Runtime/Scripting/ScriptingTypes.h"

// The native side of the managed VorelEngine.Shader's static functions.
namespace ShaderScripting
{
// The interned shader property id of the name; -1 for null. Equal names give equal ids.
int32_t PropertyToID(ScriptingStringPtr name);
}

// Registers "VorelEngine.Shader::PropertyToID".
void RegisterShaderScriptingBindings();
