#pragma once

#include "Runtime/Math/Animation/CurveCache.h"
#include "Runtime/Math/Animation/Keyframe.h"

// The cubic that evaluation caches for the segment from lhs to rhs, starting at lhs's time; a
// stepping segment is constant (float, Vector3f and Quaternionf).
template<class T>
void ComputeCurveSegment(const KeyframeTpl<T>& lhs, const KeyframeTpl<T>& rhs, CurveCacheTpl<T>& cache);
