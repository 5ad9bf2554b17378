#pragma once
// The result of a ray query, written in place by the engine: 44 bytes, shared bit for bit with
// native code.
#include <cstddef>
#include <cstdint>

#include "managed/engine-api/math/Vector2.h"
#include "managed/engine-api/math/Vector3.h"

namespace VorelEngine
{
struct Collider;

struct RaycastHit
{
    Vector3 m_Point;
    Vector3 m_Normal;
    uint32_t m_FaceID;   // triangle of a mesh shape; 0xFFFFFFFF for primitives
    float m_Distance;    // from the ray's origin
    Vector2 m_UV;        // barycentric position inside the hit triangle
    int32_t m_Collider;  // instance id of the hit collider; 0 for none

    Vector3 get_point() const { return m_Point; }
    Vector3 get_normal() const { return m_Normal; }
    float get_distance() const { return m_Distance; }
    // Looked up afresh on every call, so it is null once the collider is destroyed.
    Collider* get_collider() const;
};
static_assert(sizeof(RaycastHit) == 44, "RaycastHit is written in place by native code");
static_assert(offsetof(RaycastHit, m_FaceID) == 24 && offsetof(RaycastHit, m_Distance) == 28);
static_assert(offsetof(RaycastHit, m_UV) == 32 && offsetof(RaycastHit, m_Collider) == 40);
}
