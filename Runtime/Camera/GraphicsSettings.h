#pragma once

#include "Runtime/BaseClasses/GameManager.h"

// The project's graphics settings.
class GraphicsSettings : public GlobalGameManager
{
    DECLARE_OBJECT_CLASS(GraphicsSettings, GlobalGameManager)
public:
    explicit GraphicsSettings(MemLabelId label) : GlobalGameManager(label) {}
};

void RegisterGraphicsSettingsType();
