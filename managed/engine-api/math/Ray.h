#pragma once
// A half-line from an origin along a direction, laid out as native code's ray record: the tap ray
// from a camera and the argument of physics queries.
#include "managed/engine-api/ValueTypes.h"

namespace VorelEngine
{
struct Ray
{
    Vector3 m_Origin;
    Vector3 m_Direction;  // unit length when built here; native code may write any direction

    Vector3 get_origin() const { return m_Origin; }
    Vector3 get_direction() const { return m_Direction; }
};
static_assert(sizeof(Ray) == 24, "Ray crosses into native code by reference");
}
