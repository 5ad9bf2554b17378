/*
 * Forwards the engine's display questions to a table of function pointers held in s_Shell.
 * SetDisplayShellCalls replaces the whole table, and an entry left null makes its function fall
 * back to a default or do nothing.
 */
#include "PlatformDependent/iPhonePlayer/Display/Displays.h"

namespace
{
DisplayShellCalls s_Shell = {};
}

void SetDisplayShellCalls(const DisplayShellCalls& calls)
{
    s_Shell = calls;
}

int32_t VorelDisplayCount()
{
    if (s_Shell.displayCount == nullptr)
        return 1;
    return static_cast<int32_t>(s_Shell.displayCount());
}

bool VorelDisplayIsRenderedByEngine(int32_t displayIndex)
{
    return displayIndex == 0;
}

// Without a screen or an installed entry both outputs keep their old values, so callers should
// initialise them.
void VorelDisplaySize(const void* screen, int32_t* width, int32_t* height)
{
    if (screen != nullptr && s_Shell.displaySize != nullptr)
        s_Shell.displaySize(screen, width, height);
}

void VorelDisplayRenderingSize(const void* screen, int32_t* width, int32_t* height)
{
    if (screen != nullptr && s_Shell.displayRenderingSize != nullptr)
        s_Shell.displayRenderingSize(screen, width, height);
}

int32_t VorelMainDisplayIndex()
{
    return 0;
}

void VorelStartFrameRendering()
{
    if (s_Shell.startFrameRendering != nullptr)
        s_Shell.startFrameRendering();
}
