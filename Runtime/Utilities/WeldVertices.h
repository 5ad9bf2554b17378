#pragma once

#include <cstdint>

#include "Runtime/Containers/DynamicArray.h"

struct Vector3f;

// Merges positions that compare equal. Positions keep the first occurrence of each value in
// order of appearance; remap receives, per original position, the welded position it became;
// triangle indices are rewritten when anything merged. An index not below the position count
// is logged and leaves the three arrays unchanged, with remap the identity. Expected linear
// time, one scratch allocation; calls on different arrays may run on any threads at once.
void WeldVertices(dynamic_array<Vector3f>& positions, dynamic_array<uint32_t>& indices, dynamic_array<int32_t>& remap);
