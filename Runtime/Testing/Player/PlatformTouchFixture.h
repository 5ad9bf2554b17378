#pragma once

#include "PlatformDependent/iPhonePlayer/Input/TouchInput.h"

// A direct platform touch at (x, y) of the view, one tap, that has not moved since its previous event.
inline PlatformTouch MakePlatformTouch(uint64_t identity, int32_t phase, float x, float y, double time)
{
    PlatformTouch touch {};
    touch.identity = identity;
    touch.phase = phase;
    touch.locationX = x;
    touch.locationY = y;
    touch.previousLocationX = x;
    touch.previousLocationY = y;
    touch.timestamp = time;
    touch.tapCount = 1;
    return touch;
}
