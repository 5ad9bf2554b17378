#pragma once

#include "Runtime/BaseClasses/GameManager.h"

// The project's quality levels.
class QualitySettings : public GlobalGameManager
{
    DECLARE_OBJECT_CLASS(QualitySettings, GlobalGameManager)
public:
    explicit QualitySettings(MemLabelId label) : GlobalGameManager(label) {}
};

void RegisterQualitySettingsType();
