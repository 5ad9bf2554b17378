#pragma once

#include <cstdint>

#include "Runtime/Math/Vector3f.h"

namespace PhysicsKit
{
class Shape;
}
class Transform;

// A capsule's settings and the world sizes the physics module describes capsule-shaped
// colliders with. No component class is registered for it.
class CapsuleCollider
{
public:
    // Radius and cylinder length in world units (each at least 1e-5) under the transform's scale:
    // the length axis takes its own scale, the radius the larger of the other two.
    void GetWorldRadiusAndLength(const Transform& transform, float& radius, float& length) const;
    Vector3f GetWorldCenter(const Transform& transform) const;
    // Stores the height; a capsule shape, when given, takes the new half height.
    void SetHeight(float height, const Transform& transform, PhysicsKit::Shape* shape);

    float m_Radius = 0.5f;
    float m_Height = 2.0f;
    int32_t m_Direction = 1;  // length axis: 0 x, 1 y, 2 z
    Vector3f m_Center { 0.0f, 0.0f, 0.0f };
};
