#pragma once

#include "Runtime/BaseClasses/GameManager.h"

// Maps shader names to the shaders the build includes.
class ScriptMapper : public GlobalGameManager
{
    DECLARE_OBJECT_CLASS(ScriptMapper, GlobalGameManager)
public:
    explicit ScriptMapper(MemLabelId label) : GlobalGameManager(label) {}
};

void RegisterScriptMapperType();
