#pragma once

#include "Runtime/BaseClasses/GameManager.h"

// A scene's lightmaps and their settings.
class LightmapSettings : public LevelGameManager
{
    DECLARE_OBJECT_CLASS(LightmapSettings, LevelGameManager)
public:
    explicit LightmapSettings(MemLabelId label) : LevelGameManager(label) {}
};

void RegisterLightmapSettingsType();
