#include "Modules/VorelConnect/VorelConnectSettings.h"

#include "Runtime/BaseClasses/ClassRegistration.h"

TypeRecord VorelConnectSettings::s_TypeRecord {};

void RegisterVorelConnectSettingsType()
{
    RegisterObjectClass<VorelConnectSettings>({ "VorelConnectSettings", "", "VorelConnect", 310, kConcreteClass });
}
