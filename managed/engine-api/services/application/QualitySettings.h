#pragma once
// The rendering quality choices scripts read.
#include <cstdint>

#include "Platform/ManagedRuntime/OrvaneObject.h"

namespace VorelEngine
{
enum ColorSpace : int32_t
{
    ColorSpace_Uninitialized = -1,
    ColorSpace_Gamma = 0,
    ColorSpace_Linear = 1,
};

struct QualitySettings : OrvaneObject
{
    // The player settings' colour space.
    static ColorSpace get_activeColorSpace();
};
}
