#pragma once

#include "Runtime/BaseClasses/GameManager.h"

// The project's physics settings.
class PhysicsManager : public GlobalGameManager
{
    DECLARE_OBJECT_CLASS(PhysicsManager, GlobalGameManager)
public:
    explicit PhysicsManager(MemLabelId label) : GlobalGameManager(label) {}
};

void RegisterPhysicsManagerType();
