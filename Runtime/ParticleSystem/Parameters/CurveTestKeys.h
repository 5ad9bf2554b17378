#pragma once

#include <initializer_list>

#include "Runtime/Math/Animation/AnimationCurve.h"

// Replaces a test curve's keys with a braced list.
inline void AssignKeys(AnimationCurve& curve, std::initializer_list<Keyframe> keys)
{
    curve.Assign(keys.begin(), keys.end());
}
