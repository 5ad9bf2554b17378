#pragma once

#include "Runtime/BaseClasses/GameManager.h"

// The managed methods to call when the game loads.
class RuntimeInitializeOnLoadManager : public GlobalGameManager
{
    DECLARE_OBJECT_CLASS(RuntimeInitializeOnLoadManager, GlobalGameManager)
public:
    explicit RuntimeInitializeOnLoadManager(MemLabelId label) : GlobalGameManager(label) {}
};

void RegisterRuntimeInitializeOnLoadManagerType();
