/*
 * Picks the colour gamut to output by testing the player settings' list against the device, then
 * holds the answer so that repeated queries within a frame skip the walk.
 */
#include "Runtime/GfxDevice/ColorGamut.h"

#include "PlatformDependent/iPhonePlayer/System/DeviceInfo.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/Settings/PlayerSettings.h"

namespace
{
// The answer of the frame it was computed in; the display code asks several times a frame.
// Main thread only.
int32_t s_CachedFrame = -2;
int32_t s_CachedGamut = kColorGamutSRGB;

int32_t ComputeActiveColorGamut()
{
    const PlayerSettings* settings = GetPlayerSettings();
    if (settings == nullptr)
        return kColorGamutSRGB;
    // List order is the preference: 3, 0 gives 3 on a P3-capable device and 0 elsewhere, while 0,
    // 3 gives 0 everywhere because sRGB always passes.
    for (int32_t gamut : settings->m_ColorGamuts)
    {
        if (IsColorGamutSupported(gamut))
            return gamut;
    }
    return kColorGamutSRGB;
}
}

bool IsColorGamutSupported(int32_t gamut)
{
    if (gamut == kColorGamutSRGB)
        return true;
    if (gamut == kColorGamutDisplayP3)
        return IsWideColorGamut() && GetGraphicsCaps().metal[7];
    return false;
}

int32_t GetActiveColorGamut()
{
    const TimeManager* time = GetTimeManager();
    // The fallback -1 differs from the initial -2, so a first call without a time manager still
    // computes; later ones reuse that result while the frame stays -1.
    const int32_t frame = time != nullptr ? time->GetFrameCount() : -1;
    if (frame != s_CachedFrame)
    {
        s_CachedGamut = ComputeActiveColorGamut();
        s_CachedFrame = frame;
    }
    return s_CachedGamut;
}
