#pragma once

#include "Runtime/BaseClasses/GameManager.h"

// The project's input axes and their state.
class InputManager : public GlobalGameManager
{
    DECLARE_OBJECT_CLASS(InputManager, GlobalGameManager)
public:
    explicit InputManager(MemLabelId label) : GlobalGameManager(label) {}
};

void RegisterInputManagerType();
