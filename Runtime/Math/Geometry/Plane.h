#pragma once

#include "Runtime/Math/Vector3f.h"

// The points p with Dot(normal, p) + distance == 0.
struct Plane
{
    Vector3f normal;
    float distance;

    Plane() = default;
    constexpr Plane(const Vector3f& inNormal, float inDistance) : normal(inNormal), distance(inDistance) {}
};
