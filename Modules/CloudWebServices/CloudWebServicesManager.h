#pragma once

#include "Runtime/BaseClasses/GameManager.h"

// Drives the online service sessions.
class CloudWebServicesManager : public GlobalGameManager
{
    DECLARE_OBJECT_CLASS(CloudWebServicesManager, GlobalGameManager)
public:
    explicit CloudWebServicesManager(MemLabelId label) : GlobalGameManager(label) {}
};

void RegisterCloudWebServicesManagerType();
