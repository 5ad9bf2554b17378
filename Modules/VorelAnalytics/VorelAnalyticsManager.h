/*
 * Declares a global manager that adds nothing to its base class except the object class
 * declaration.
 */
#pragma once

#include "Runtime/BaseClasses/Managers/GameManager.h"

// Sends analytics events.
class VorelAnalyticsManager : public GlobalGameManager
{
    DECLARE_OBJECT_CLASS(VorelAnalyticsManager, GlobalGameManager)
public:
    explicit VorelAnalyticsManager(MemLabelId label) : GlobalGameManager(label) {}
};

void RegisterVorelAnalyticsManagerType();
