#pragma once
// An infinite plane: points p with Dot(m_UnitNormal, p) + m_DistanceTerm = 0. Laid out as native
// code's Plane; used to meet camera rays with a flat surface.
#include "managed/engine-api/math/Ray.h"

namespace VorelEngine
{
struct Plane
{
    Vector3 m_UnitNormal;
    float m_DistanceTerm;

    // From a normal of any length and a point on the plane.
    void ctor(Vector3 inNormal, Vector3 inPoint)
    {
        m_UnitNormal = Vector3::Normalize(inNormal);
        m_DistanceTerm = -Vector3::Dot(m_UnitNormal, inPoint);
    }
    // True when the ray meets the plane in front of its origin; enter is the distance along the
    // ray, written even when behind, and 0 for a ray parallel to the plane.
    bool Raycast(Ray ray, float* enter) const;
    OrvaneString* ToString() const;
};
static_assert(sizeof(Plane) == 16, "Plane is native code's Plane");
}
