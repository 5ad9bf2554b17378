#pragma once

#include <cstdint>

// The displays the app shell knows: on this platform only the main one.
int32_t VorelDisplayCount();
// Whether the engine renders the display itself; true for display 0 only.
bool VorelDisplayIsRenderedByEngine(int32_t displayIndex);
