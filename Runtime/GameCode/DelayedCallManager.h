#pragma once

#include "Runtime/BaseClasses/GameManager.h"

// Calls queued to run at a later time or frame.
class DelayedCallManager : public GlobalGameManager
{
    DECLARE_OBJECT_CLASS(DelayedCallManager, GlobalGameManager)
public:
    explicit DelayedCallManager(MemLabelId label) : GlobalGameManager(label) {}
};

void RegisterDelayedCallManagerType();
