/*
 * Computes a capsule's world radius, cylinder length and center from its settings and a transform,
 * and can put a new height into an existing kit shape.
 */
#include "Runtime/Dynamics/Colliders/CapsuleCollider.h"

#include <algorithm>
#include <cmath>

#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Transform/Transform.h"

// Radius 0.5 and height 2 along y under scale (1, 2, 3) give height 4 and radius 0.5 * 3 = 1.5,
// leaving a cylinder of 4 - 2 * 1.5 = 1.
void CapsuleCollider::GetWorldRadiusAndLength(const Transform& transform, float& radius, float& length) const
{
    const Vector3f scale = transform.GetWorldScaleLossy();
    const float axes[3] = { scale.x, scale.y, scale.z };
    const int32_t axis = std::clamp(m_Direction, 0, 2);
    const float height = std::fabs(m_Height * axes[axis]);
    const float across = m_Radius * std::max(std::fabs(axes[(axis + 1) % 3]), std::fabs(axes[(axis + 2) % 3]));
    // The caps can use up the whole height; the cylinder then shrinks to 1e-5 instead of going
    // negative.
    length = std::max(std::max(height, 1e-5f) - 2.0f * across, 1e-5f);
    radius = std::max(across, 1e-5f);
}

Vector3f CapsuleCollider::GetWorldCenter(const Transform& transform) const
{
    return transform.TransformPoint(m_Center);
}

void CapsuleCollider::SetHeight(float height, const Transform& transform, PhysicsKit::Shape* shape)
{
    if (height != m_Height)
        m_Height = height;
    if (shape == nullptr || shape->getGeometry().type != PhysicsKit::kGeometryCapsule)
        return;
    if (PhysicsManager* manager = GetPhysicsManager())
        manager->CompletePendingFences();
    float radius = 0.0f, length = 0.0f;
    GetWorldRadiusAndLength(transform, radius, length);
    // Starts from a copy of the current geometry, so the shape's radius stays as it was.
    PhysicsKit::Geometry geometry = shape->getGeometry();
    geometry.halfHeight = length * 0.5f;
    shape->setGeometry(geometry);
}
