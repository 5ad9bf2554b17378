#include "Modules/CloudWebServices/CloudWebServicesManager.h"

#include "Runtime/BaseClasses/ClassRegistration.h"

TypeRecord CloudWebServicesManager::s_TypeRecord {};

void RegisterCloudWebServicesManagerType()
{
    RegisterObjectClass<CloudWebServicesManager>({ "CloudWebServicesManager", "", "CloudWebServices", 301, kConcreteClass });
}
