/*
 * Registers the player settings class and resets the splash screen settings after the base class's
 * own reset.
 */
#include "Runtime/Misc/PlayerSettings.h"

#include "Runtime/BaseClasses/ClassRegistration.h"

TypeRecord PlayerSettings::s_TypeRecord {};

void PlayerSettings::Reset()
{
    Super::Reset();
    m_SplashScreenSettings.Reset();
}

PlayerSettings* GetPlayerSettings()
{
    return nullptr;
}

void RegisterPlayerSettingsType()
{
    RegisterObjectClass<PlayerSettings>({ "PlayerSettings", "", "Core", 129, kConcreteClass });
}
