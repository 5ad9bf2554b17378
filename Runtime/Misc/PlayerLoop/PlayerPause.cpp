/*
 * Carries pause, focus, low-memory and quit events from the application to engine managers, native
 * callbacks and scripts. Pause and focus each remember their last value, so repeated events are
 * not announced twice. Quitting is a negotiation: the input manager's quit flag is raised, scripts
 * may veto, and only an accepted or forced quit releases resources. Managers reached through
 * pointers are checked for null, and script calls need a scripting domain.
 */
#include "Runtime/Misc/PlayerLoop/PlayerPause.h"

#include "Modules/Audio/Public/IAudio.h"
#include "PlatformDependent/iPhonePlayer/Input/TouchInput.h"
#include "Runtime/BaseClasses/Registration/EngineRegistration.h"
#include "Runtime/Director/Core/DirectorManager.h"
#include "Runtime/BaseClasses/Messaging/MessageHandler.h"
#include "Runtime/BaseClasses/Messaging/MessageIdentifiers.h"
#include "Runtime/BaseClasses/Registration/ModuleInterfaceSlots.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/Settings/BuildSettings.h"
#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/PreloadManager/PreloadManager.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/Scripting/ClassHandles/CoreScriptingClasses.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/BaseClasses/Managers/ManagerContext.h"

namespace
{
int32_t s_PauseState = kPlayerRunning;
// Starting at false means a first loss of focus sends no message, while a first gain does.
bool s_LastFocus = false;

void SendBoolToEveryone(const MessageIdentifier& message, bool value)
{
    MessageData data;
    data.SetData(value, &PlainTypes::Bool);
    SendMessageToEveryone(message, data);
}

bool IsScriptingRuntimeUp()
{
    return GetScriptingDomain() != nullptr;
}

// What the engine gives up when a quit goes ahead: the cursor, the pending loads and the scenes
// they were loading.
void ReleaseForQuit()
{
    if (ScreenManager* screen = GetScreenManager())
    {
        screen->SetCursorVisible(true);
        screen->SetMouseInWindow(false);
        screen->SetCursorLockState(0);
        screen->SetCursorLockBlocked(false, kCursorLockBlockedByQuit);
    }
    // Preloading stops before the scenes it was loading are aborted.
    if (PreloadManager* preload = GetPreloadManagerPtr())
        preload->Stop();
    GetSceneManager().AbortLoadingScenes();
}
}

int32_t GetPlayerPause()
{
    return s_PauseState;
}

void SetPlayerPause(int32_t state, bool invokeCallbacks)
{
    // An ordinary pause cannot replace one made by the application; only kPlayerRunning ends that.
    if (state == s_PauseState || (state == kPlayerPaused && s_PauseState == kPlayerPausedByApplication))
        return;
    // Leaves the stored state untouched, so the same request can still take effect later.
    if (GetBuildSettings() == nullptr)
        return;
    const bool paused = state != kPlayerRunning;
    if (IAudio* audio = GetIAudio())
        audio->SetPlayerPause(paused);
    if (TimeManager* time = GetTimeManager())
        time->OnPauseChanged(paused);
    if (DirectorManager* director = GetDirectorManagerPtr())
        director->SetPaused(paused);
    if (state == kPlayerPausedByApplication)
    {
        if (ScreenManager* screen = GetScreenManager())
        {
            screen->SetMouseInWindow(false);
            screen->SetCursorLockBlocked(false, kCursorLockBlockedByQuit);
        }
    }
    // Stored before the callbacks run, so they read the new state, and a nested call with the same
    // state returns early.
    s_PauseState = state;
    // Entering kPlayerPaused is not announced. Listeners get true for an application pause and
    // false on any return to running.
    if (state != kPlayerPaused && invokeCallbacks)
        GetGlobalCallbacks().pauseChanged.Invoke(state == kPlayerPausedByApplication);
}

void HandleApplicationFocusChange(bool focused)
{
    // Done before the checks below, so it happens even when the focus value repeats.
    if (ScreenManager* screen = GetScreenManager())
        screen->SetCursorLockBlocked(focused, kCursorLockBlockedByFocusLoss);
    if (GetBuildSettings() == nullptr || focused == s_LastFocus)
        return;
    s_LastFocus = focused;
    // Touches are reset before handlers hear of the lost focus.
    if (!focused)
        ResetTouchesForFrame();
    SendBoolToEveryone(kApplicationFocus, focused);
}

void NotifyLowMemory()
{
    GetGlobalCallbacks().lowMemory.Invoke();
    if (IsScriptingRuntimeUp())
        InvokeApplicationCallLowMemory();
}

// Returns true when the quit may go ahead. Without player settings it agrees at once and notifies
// nobody.
bool RequestApplicationQuit(bool force)
{
    if (!HasManagerInContext(kPlayerSettingsSlot))
        return true;
    InputManager* input = GetInputManager();
    // Raised before the message goes out, so the flag read further down reflects any change made
    // meanwhile.
    if (input != nullptr)
        input->SetShouldQuit(true);
    MessageData none;
    SendMessageToEveryone(kApplicationQuit, none);
    if (IsScriptingRuntimeUp())
    {
        ScriptingExceptionPtr exception = nullptr;
        // The call comes first because it fills in the exception, and an exception counts as a
        // refusal. A forced quit still asks but ignores the answer.
        const bool wantsToQuit = InvokeApplicationWantsToQuit(&exception) && exception == nullptr;
        if (!wantsToQuit && !force && input != nullptr)
            input->SetShouldQuit(false);
    }
    // An unforced quit needs an input manager whose flag is still set; a refusal ends here, before
    // anything is released.
    if (!force && (input == nullptr || !input->ShouldQuit()))
        return false;
    if (IsScriptingRuntimeUp())
        InvokeApplicationQuit();
    ReleaseForQuit();
    return true;
}

// Only sends the message; the stored pause state does not change.
void SendApplicationPauseMessage(bool paused)
{
    SendBoolToEveryone(kApplicationPause, paused);
}
