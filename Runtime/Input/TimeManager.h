#pragma once

#include "Runtime/BaseClasses/GameManager.h"

// The game and fixed-step clocks.
class TimeManager : public GlobalGameManager
{
    DECLARE_OBJECT_CLASS(TimeManager, GlobalGameManager)
public:
    explicit TimeManager(MemLabelId label) : GlobalGameManager(label) {}
};

void RegisterTimeManagerType();
