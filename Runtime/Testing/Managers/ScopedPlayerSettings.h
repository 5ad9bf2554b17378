#pragma once

#include "Runtime/Misc/Settings/PlayerSettings.h"
#include "Runtime/Testing/Managers/ScopedManager.h"

// Fresh player settings in the manager table for the extent of a scope.
using ScopedPlayerSettings = ScopedManager<PlayerSettings, kPlayerSettingsSlot>;
