#include "Runtime/Graphics/QualitySettings.h"

#include "Runtime/BaseClasses/ClassRegistration.h"

TypeRecord QualitySettings::s_TypeRecord {};

void RegisterQualitySettingsType()
{
    RegisterObjectClass<QualitySettings>({ "QualitySettings", "", "Core", 47, kConcreteClass });
}
