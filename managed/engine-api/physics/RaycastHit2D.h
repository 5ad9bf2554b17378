#pragma once
// The result of a 2D ray query: 36 bytes, laid out as the 2D physics module writes it. This
// engine has no 2D physics, so no query ever fills one and the managed class stays the engine's
// placeholder; the record exists for callers written against the 2D queries, which skip them
// when they are absent.
#include <cstddef>
#include <cstdint>

#include "managed/engine-api/math/Vector2.h"

namespace VorelEngine
{
struct RaycastHit2D
{
    Vector2 m_Centroid;
    Vector2 m_Point;
    Vector2 m_Normal;
    float m_Distance;    // from the ray's origin
    float m_Fraction;    // of the query's reach
    int32_t m_Collider;  // instance id of the hit 2D collider; 0 for none

    Vector2 get_point() const { return m_Point; }
    Vector2 get_normal() const { return m_Normal; }
    float get_distance() const { return m_Distance; }
};
static_assert(sizeof(RaycastHit2D) == 36, "RaycastHit2D is written in place by native code");
static_assert(offsetof(RaycastHit2D, m_Distance) == 24 && offsetof(RaycastHit2D, m_Collider) == 32);
}
