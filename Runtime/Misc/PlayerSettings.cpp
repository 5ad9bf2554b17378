#include "Runtime/Misc/PlayerSettings.h"

PlayerSettings* GetPlayerSettings()
{
    return nullptr;
}
