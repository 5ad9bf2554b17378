#pragma once

#include "Runtime/Input/InputManager.h"
#include "Runtime/Testing/Managers/ScopedManager.h"

// A fresh input manager in the manager table for the extent of a scope.
using ScopedInputManager = ScopedManager<InputManager, kInputManagerSlot>;
