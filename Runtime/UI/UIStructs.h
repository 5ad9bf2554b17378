#pragma once

#include <cstdint>

#include "Runtime/Math/Color/PackedColorRGBA.h"
#include "Runtime/Math/Vector2f.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/Math/Vector4f.h"

// One vertex of UI geometry, laid out bit for bit as the managed UIVertex (76 bytes).
struct UIVertex
{
    Vector3f position = Vector3f(0, 0, 0);
    Vector3f normal = Vector3f(0, 0, -1);
    Vector4f tangent = Vector4f(1, 0, 0, -1);
    PackedColorRGBA color = PackedColorRGBA(255, 255, 255, 255);
    Vector2f uv0 = Vector2f(0, 0);
    Vector2f uv1 = Vector2f(0, 0);
    Vector2f uv2 = Vector2f(0, 0);
    Vector2f uv3 = Vector2f(0, 0);
};
static_assert(sizeof(UIVertex) == 76);
