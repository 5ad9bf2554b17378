/*
 * Holds the manager's static type record and registers the class as concrete, under the number
 * 303.
 */
#include "Modules/VorelAnalytics/VorelAnalyticsManager.h"

#include "Runtime/BaseClasses/Registration/ClassRegistration.h"

TypeRecord VorelAnalyticsManager::s_TypeRecord {};

void RegisterVorelAnalyticsManagerType()
{
    RegisterObjectClass<VorelAnalyticsManager>({ "VorelAnalyticsManager", "", "VorelAnalytics", 303, kConcreteClass });
}
