#include "PlatformDependent/iPhonePlayer/PlatformEvents.h"

#include "Runtime/Misc/PlayerPause.h"

namespace
{
bool s_PauseEventPending = false;
bool s_ResumeEventPending = false;
}

void RequestPauseEvent()
{
    s_PauseEventPending = true;
}

void RequestResumeEvent()
{
    s_ResumeEventPending = true;
}

bool IsPauseEventPending()
{
    return s_PauseEventPending;
}

bool IsResumeEventPending()
{
    return s_ResumeEventPending;
}

void DeliverPlatformEvents()
{
    if (s_PauseEventPending)
    {
        s_PauseEventPending = false;
        SendApplicationPauseMessage(true);
    }
    if (s_ResumeEventPending)
    {
        s_ResumeEventPending = false;
        SendApplicationPauseMessage(false);
    }
}
