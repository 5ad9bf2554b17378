#pragma once

#include "Runtime/BaseClasses/GameManager.h"

// The managed assemblies and script classes of the game.
class MonoManager : public GlobalGameManager
{
    DECLARE_OBJECT_CLASS(MonoManager, GlobalGameManager)
public:
    explicit MonoManager(MemLabelId label) : GlobalGameManager(label) {}
};

void RegisterMonoManagerType();
