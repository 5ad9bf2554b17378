#pragma once
// The size and pixel density of the screen the player draws to.
#include <cstdint>

#include "Platform/ManagedRuntime/OrvaneObject.h"

namespace VorelEngine
{
struct Screen : OrvaneObject
{
    // Pixels.
    static int32_t get_width();
    static int32_t get_height();
    // Dots per inch; 0 when unknown.
    static float get_dpi();
};
}
