/*
 * Holds requests as plain flags until the shell's repaint or the player loop's step acts on them.
 * A flag keeps no count, so raising it twice before then leads to one action.
 */
#include "PlatformDependent/iPhonePlayer/PlatformEvents.h"

#include "PlatformDependent/iPhonePlayer/Display/DisplayListCache.h"
#include "Runtime/Misc/PlayerLoop/PlayerPause.h"

namespace
{
bool s_PauseEventPending = false;
bool s_ResumeEventPending = false;
bool s_DisplayListChanged = false;
bool s_KeyboardShowRequested = false;
void (*s_KeyboardShow)() = nullptr;
}

void RequestKeyboardShow()
{
    s_KeyboardShowRequested = true;
}

void SetKeyboardShowAction(void (*show)())
{
    s_KeyboardShow = show;
}

void RunDeferredUIActions()
{
    if (!s_KeyboardShowRequested)
        return;
    // Cleared before the action runs, so a request the action itself makes stays for the next
    // repaint.
    s_KeyboardShowRequested = false;
    if (s_KeyboardShow != nullptr)
        s_KeyboardShow();
}

void MarkDisplayListChanged()
{
    s_DisplayListChanged = true;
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
    if (s_DisplayListChanged)
    {
        s_DisplayListChanged = false;
        NotifyManagedDisplaysChanged();
    }
    if (s_PauseEventPending)
    {
        s_PauseEventPending = false;
        SendApplicationPauseMessage(true);
    }
    // Tested after the pause message has gone out, so a resume requested during that message is
    // still sent in this step.
    if (s_ResumeEventPending)
    {
        s_ResumeEventPending = false;
        SendApplicationPauseMessage(false);
    }
}
