#pragma once
// The size of the screen the player draws to.
#include <cstdint>

#include "Platform/ManagedRuntime/OrvaneObject.h"

namespace VorelEngine
{
struct Screen : OrvaneObject
{
    // Pixels.
    static int32_t get_width();
    static int32_t get_height();
};
}
