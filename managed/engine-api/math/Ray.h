#pragma once
// A half-line from an origin along a direction, laid out as native code's ray record: the tap ray
// from a camera and the argument of physics queries.
#include "managed/engine-api/math/Vector3.h"

namespace VorelEngine
{
struct Ray
{
    Vector3 m_Origin;
    Vector3 m_Direction;  // unit length or zero when built here; native code may write any direction

    void ctor(Vector3 origin, Vector3 direction)
    {
        m_Origin = origin;
        m_Direction = direction.get_normalized();
    }
    Vector3 get_origin() const { return m_Origin; }
    Vector3 get_direction() const { return m_Direction; }
    Vector3 GetPoint(float distance) const { return m_Origin + m_Direction * distance; }
    OrvaneString* ToString() const;
};
static_assert(sizeof(Ray) == 24, "Ray crosses into native code by reference");
}
