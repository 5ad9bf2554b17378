#pragma once

#include <cstdint>

// The player's pause state, focus, low-memory notice and quit request, driven by the platform
// layer's life-cycle events. Main thread only.
enum PlayerPauseState : int32_t
{
    kPlayerRunning = 0,
    kPlayerPaused = 1,
    kPlayerPausedByApplication = 2,  // also held while a quit is under way
};

int32_t GetPlayerPause();
// Entering 0 or 2 invokes the pause list when invokeCallbacks is set; 2 -> 1 is refused, and
// nothing changes before the build settings are loaded.
void SetPlayerPause(int32_t state, bool invokeCallbacks);
// Sends "OnApplicationFocus" only when the focus really changed.
void HandleApplicationFocusChange(bool focused);
void NotifyLowMemory();
// True when the quit goes ahead; managed code may refuse one that is not forced.
bool RequestApplicationQuit(bool force);
// "OnApplicationPause" with paused, to every active game object.
void SendApplicationPauseMessage(bool paused);
