/*
 * Caches the framework's local player: the first GetGKLocalPlayer call loads it, and later calls
 * return that same result, null included, until ForgetGameKitLoadAttempt clears both statics.
 */
#include "Modules/GameCenter/GameKitClasses.h"

#include "Platform/iOS/Games/GameKit.h"

namespace
{
bool s_LoadAttempted = false;
GKLocalPlayer* s_LocalPlayer = nullptr;

// A failed load is not retried.
void LoadGameKit()
{
    s_LoadAttempted = true;
    s_LocalPlayer = GKLocalPlayerInstance();
}
}

GKLocalPlayer* GetGKLocalPlayer()
{
    if (s_LocalPlayer == nullptr && !s_LoadAttempted)
        LoadGameKit();
    return s_LocalPlayer;
}

void ForgetGameKitLoadAttempt()
{
    s_LoadAttempted = false;
    s_LocalPlayer = nullptr;
}
