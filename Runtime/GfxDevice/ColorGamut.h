#pragma once

#include <cstdint>

enum ColorGamut : int32_t
{
    kColorGamutSRGB = 0,
    kColorGamutDisplayP3 = 3,
};

// sRGB always; Display P3 on a P3 screen of a device with wide-colour support; nothing else.
bool IsColorGamutSupported(int32_t gamut);
// The first supported entry of the player settings' colour-gamut list, 0 without settings or a
// supported entry. Computed once per frame of the time manager.
int32_t GetActiveColorGamut();
