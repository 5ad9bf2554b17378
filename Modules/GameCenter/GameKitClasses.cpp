#include "Modules/GameCenter/GameKitClasses.h"

namespace
{
bool s_LoadAttempted = false;
GameKitClass* s_GKLocalPlayer = nullptr;

// This host carries no GameKit framework, so the attempt finds no classes and every request
// takes the "not supported" path.
void LoadGameKit()
{
    s_LoadAttempted = true;
}
}

GameKitClass* GetGKLocalPlayerClass()
{
    if (s_GKLocalPlayer == nullptr && !s_LoadAttempted)
        LoadGameKit();
    return s_GKLocalPlayer;
}
