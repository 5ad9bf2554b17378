#pragma once

#include "Runtime/BaseClasses/GameManager.h"

class Shader;

// Maps shader names to the shaders the build includes.
class ScriptMapper : public GlobalGameManager
{
    DECLARE_OBJECT_CLASS(ScriptMapper, GlobalGameManager)
public:
    explicit ScriptMapper(MemLabelId label) : GlobalGameManager(label) {}

    // The loaded shader of that name; null when none is loaded.
    static Shader* FindShader(const char* name);
};

void RegisterScriptMapperType();
