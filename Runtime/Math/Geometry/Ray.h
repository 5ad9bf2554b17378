#pragma once

#include "Runtime/Math/Vector3f.h"

// A half-line from the origin along the direction (not necessarily of unit length).
struct Ray
{
    Vector3f origin;
    Vector3f direction;

    Ray() = default;
    constexpr Ray(const Vector3f& inOrigin, const Vector3f& inDirection) : origin(inOrigin), direction(inDirection) {}
};
