#include "Modules/PerformanceReporting/PerformanceReportingManager.h"

#include "Runtime/BaseClasses/ClassRegistration.h"

TypeRecord PerformanceReportingManager::s_TypeRecord {};

void RegisterPerformanceReportingManagerType()
{
    RegisterObjectClass<PerformanceReportingManager>({ "PerformanceReportingManager", "", "PerformanceReporting", 305, kConcreteClass });
}
