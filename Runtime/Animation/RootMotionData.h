#pragma once

#include "Runtime/Math/Quaternionf.h"
#include "Runtime/Math/Vector3f.h"

// The animator's root motion of one update, handed to the component that moves the object
// ("OnAnimatorMoveBuiltin"); the first taker marks it consumed.
struct RootMotionData
{
    Vector3f deltaPosition;
    Quaternionf targetRotation;
    float gravityWeight;  // 1: gravity alone moves the body vertically; 0: the animation does
    bool didApply;        // consumed
};
