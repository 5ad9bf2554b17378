#pragma once

#include "Runtime/BaseClasses/GameManager.h"

// A scene's navigation mesh.
class NavMeshSettings : public LevelGameManager
{
    DECLARE_OBJECT_CLASS(NavMeshSettings, LevelGameManager)
public:
    explicit NavMeshSettings(MemLabelId label) : LevelGameManager(label) {}
};

void RegisterNavMeshSettingsType();
