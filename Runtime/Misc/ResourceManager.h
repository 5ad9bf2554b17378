#pragma once

#include "Runtime/BaseClasses/GameManager.h"

// The assets that scripts load by path.
class ResourceManager : public GlobalGameManager
{
    DECLARE_OBJECT_CLASS(ResourceManager, GlobalGameManager)
public:
    explicit ResourceManager(MemLabelId label) : GlobalGameManager(label) {}
};

void RegisterResourceManagerType();
