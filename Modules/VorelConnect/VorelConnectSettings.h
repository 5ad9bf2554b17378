#pragma once

#include "Runtime/BaseClasses/GameManager.h"

// Settings of the connected online services.
class VorelConnectSettings : public GlobalGameManager
{
    DECLARE_OBJECT_CLASS(VorelConnectSettings, GlobalGameManager)
public:
    explicit VorelConnectSettings(MemLabelId label) : GlobalGameManager(label) {}
};

void RegisterVorelConnectSettingsType();
