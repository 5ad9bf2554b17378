#pragma once

#include "Runtime/BaseClasses/GameManager.h"

// A scene's fog, ambient light and skybox.
class RenderSettings : public LevelGameManager
{
    DECLARE_OBJECT_CLASS(RenderSettings, LevelGameManager)
public:
    explicit RenderSettings(MemLabelId label) : LevelGameManager(label) {}
};

void RegisterRenderSettingsType();
