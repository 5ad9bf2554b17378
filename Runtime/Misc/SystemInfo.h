#pragma once

#include <cstdint>

#include "Runtime/Containers/CoreString.h"

// What platform the player runs on and which language the device uses.

// The platform code of this player, as the managed Application.platform reports it.
int32_t GetRuntimePlatform();
// "iPhonePlayer".
core::string GetPlayerPlatformName();
// The ISO code of one of the engine's 42 language values; empty for any other value.
core::string SystemLanguageToCode(int32_t language);

namespace systeminfo
{
// 0, the "other" family.
int32_t GetOperatingSystemFamily();
}
