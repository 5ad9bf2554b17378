#pragma once

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Containers/DynamicArray.h"

class Shader;

// Maps shader names to the shaders the build includes.
class ScriptMapper : public GlobalGameManager
{
    DECLARE_OBJECT_CLASS(ScriptMapper, GlobalGameManager)
public:
    explicit ScriptMapper(MemLabelId label) : GlobalGameManager(label) {}

    // The loaded shader of that name, chosen as ChooseShaderOfName does; when none has it, the
    // one of the name's replacement in the legacy table. Null when neither is loaded.
    static Shader* FindShader(const char* name);
    // The newer name of a shader name used by older content; null when the name has none. Exact
    // comparison, applied once.
    static const char* GetLegacyShaderName(const char* name);
};

// The choice among shaders registered under one name, in registration order: references that do
// not resolve are skipped; a later shader replaces the choice unless its hide flags hold all of
// the bits of 61 (built-in, hidden and unsaved). Null when none resolves.
Shader* ChooseShaderOfName(const dynamic_array<PPtr<Shader> >& candidates);

void RegisterScriptMapperType();
