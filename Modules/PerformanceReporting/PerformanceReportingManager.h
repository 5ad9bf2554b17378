#pragma once

#include "Runtime/BaseClasses/GameManager.h"

// Reports performance data to the online service.
class PerformanceReportingManager : public GlobalGameManager
{
    DECLARE_OBJECT_CLASS(PerformanceReportingManager, GlobalGameManager)
public:
    explicit PerformanceReportingManager(MemLabelId label) : GlobalGameManager(label) {}
};

void RegisterPerformanceReportingManagerType();
