#pragma once

#include "Runtime/Scripting/ScriptingTypes.h"

class Material;
class Shader;

// The native side of the managed VorelEngine.Material constructors. Each makes a material and
// binds it to the managed object being constructed.
namespace MaterialScripting
{
Material* CreateWithShader(ScriptingObjectPtr self, Shader* shader);
Material* CreateWithMaterial(ScriptingObjectPtr self, const Material& source);
// The retired form from shader source: logs an error and makes a material of the error shader.
Material* CreateWithString(ScriptingObjectPtr self);
}

// Registers the three "VorelEngine.Material" constructors and the property and keyword calls
// ("::HasProperty", "::EnableKeyword", "::DisableKeyword", "::SetFloatImpl",
// "::SetColorImpl_Injected", "::GetFloatImpl", "::GetColorImpl_Injected", "::GetTextureImpl").
void RegisterMaterialScriptingBindings();
