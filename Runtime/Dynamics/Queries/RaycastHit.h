#pragma once

#include <cstdint>

#include "Runtime/Math/Vector2f.h"
#include "Runtime/Math/Vector3f.h"

// A ray query's result, laid out bit for bit as the managed VorelEngine.RaycastHit.
struct RaycastHit
{
    Vector3f point { 0.0f, 0.0f, 0.0f };
    Vector3f normal { 0.0f, 0.0f, 0.0f };
    int32_t faceID = -1;             // triangle of a mesh; -1 for primitives
    float distance = 0.0f;
    Vector2f uv { 0.0f, 0.0f };                   // barycentric coordinates on the triangle
    int32_t colliderInstanceID = 0;  // 0 when the shape has no collider
};
static_assert(sizeof(RaycastHit) == 44, "RaycastHit is shared with managed code");
