#pragma once

#include <cstdint>

// The project's colour space: 0 gamma, 1 linear; -1 before the player settings are loaded.
int32_t GetActiveColorSpace();
