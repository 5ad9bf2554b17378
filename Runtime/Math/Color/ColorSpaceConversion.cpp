/*
 * Converts single colour components between sRGB encoding and linear light, piece by piece, and
 * passes on the colour space of the player settings.
 */
#include "Runtime/Math/Color/ColorSpaceConversion.h"

#include <cmath>

#include "Runtime/Misc/Settings/PlayerSettings.h"

int32_t GetActiveColorSpace()
{
    const PlayerSettings* settings = GetPlayerSettings();
    if (settings == nullptr)
        return -1;
    return settings->GetActiveColorSpace();
}

float GammaToLinearSpace(float value)
{
    // The two directions split at the same point: 0.04045 / 12.92 is about 0.0031308, the limit in
    // LinearToGammaSpace.
    if (value <= 0.04045f)
        return value / 12.92f;
    if (value < 1.0f)
        return std::pow((value + 0.055f) / 1.055f, 2.4f);
    if (value == 1.0f)
        return 1.0f;
    return std::pow(value, 2.2f);
}

float LinearToGammaSpace(float value)
{
    if (value <= 0.0f)
        return 0.0f;
    if (value <= 0.0031308f)
        return value * 12.92f;
    if (value < 1.0f)
        return std::pow(value, 0.41666667f) * 1.055f - 0.055f;
    if (value == 1.0f)
        return 1.0f;
    return std::pow(value, 0.45454547f);
}
