/*
 * Forwards the colour-space query to the player settings, fetched afresh on every call.
 */
#include "Runtime/Math/ColorSpaceConversion.h"

#include "Runtime/Misc/PlayerSettings.h"

int32_t GetActiveColorSpace()
{
    const PlayerSettings* settings = GetPlayerSettings();
    if (settings == nullptr)
        return -1;
    return settings->GetActiveColorSpace();
}
