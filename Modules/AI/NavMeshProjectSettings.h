#pragma once

#include "Runtime/BaseClasses/GameManager.h"

// The project's navigation agent and area settings.
class NavMeshProjectSettings : public GlobalGameManager
{
    DECLARE_OBJECT_CLASS(NavMeshProjectSettings, GlobalGameManager)
public:
    explicit NavMeshProjectSettings(MemLabelId label) : GlobalGameManager(label) {}
};

void RegisterNavMeshProjectSettingsType();
