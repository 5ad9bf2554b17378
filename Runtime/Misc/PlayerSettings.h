#pragma once

#include <cstdint>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Misc/SplashScreenSettings.h"

// The project's player settings, held in slot 0 of the manager table.
class PlayerSettings : public GlobalGameManager
{
    DECLARE_OBJECT_CLASS(PlayerSettings, GlobalGameManager)
public:
    explicit PlayerSettings(MemLabelId label) : GlobalGameManager(label), m_SplashScreenSettings(this) {}

    void Reset() override;

    // 0 gamma, 1 linear.
    int32_t GetActiveColorSpace() const { return m_ActiveColorSpace; }
    SplashScreenSettings& GetSplashScreenSettings() { return m_SplashScreenSettings; }
    const SplashScreenSettings& GetSplashScreenSettings() const { return m_SplashScreenSettings; }

private:
    int32_t m_ActiveColorSpace = 0;
    SplashScreenSettings m_SplashScreenSettings;
};

// The loaded player settings, or null before they are loaded.
PlayerSettings* GetPlayerSettings();

void RegisterPlayerSettingsType();
