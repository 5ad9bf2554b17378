#pragma once

#include <cstddef>

#include "Runtime/Math/Float4.h"

// Four boxes side by side: centres and half-extents per axis, one lane per box.
struct FourBoxes
{
    Float4 centerX, centerY, centerZ;
    Float4 extentX, extentY, extentZ;
};

// One box of a list: centre x, y, z, then half-extents x, y, z.
struct BoxCenterExtent
{
    float center[3];
    float extent[3];
};

// True when some listed box overlaps some of the four on all three axes (the centres at most the
// sum of the half-extents apart); false for an empty list.
bool AnyBoxOverlapsFourBoxes(const FourBoxes& four, const BoxCenterExtent* boxes, size_t count);
