/*
 * Fixed answers for one display, index 0, rendered by the engine.
 */
#include "PlatformDependent/iPhonePlayer/Displays.h"

int32_t VorelDisplayCount()
{
    return 1;
}

bool VorelDisplayIsRenderedByEngine(int32_t displayIndex)
{
    return displayIndex == 0;
}
