#pragma once

#include "Runtime/BaseClasses/GameManager.h"

// The scenes and settings of the build.
class BuildSettings : public GlobalGameManager
{
    DECLARE_OBJECT_CLASS(BuildSettings, GlobalGameManager)
public:
    explicit BuildSettings(MemLabelId label) : GlobalGameManager(label) {}
};

void RegisterBuildSettingsType();
