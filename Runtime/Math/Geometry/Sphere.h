#pragma once

#include "Runtime/Math/Vector3f.h"

// A ball: the points within radius of the centre.
struct Sphere
{
    Vector3f center;
    float radius;

    Sphere() = default;
    constexpr Sphere(const Vector3f& inCenter, float inRadius) : center(inCenter), radius(inRadius) {}
};
