/*
 * Keeps a sphere shape in the physics kit in step with a radius and centre given in the
 * transform's space. Create builds the shape from the world radius; later SetRadius swaps its
 * geometry and SetCenter moves it. Loading and scale changes go back through the setters with the
 * values already stored, so the setters do their kit work even when the value has not changed.
 */
#include "Runtime/Dynamics/Colliders/SphereCollider.h"

#include <algorithm>
#include <cmath>

#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Runtime/BaseClasses/Registration/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Culling/CullingGeometry.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/SerializedData/SerializeImplementation.h"
#include "Runtime/Transform/Transform.h"

TypeRecord SphereCollider::s_TypeRecord {};

SphereCollider::SphereCollider(MemLabelId label)
    : Collider(label)
    , m_Center(0.0f, 0.0f, 0.0f)
{
}

void SphereCollider::AwakeFromLoad(int32_t mode)
{
    // An existing shape takes the loaded values here; without one, Create reads them when it
    // builds the shape.
    if (m_Shape != nullptr)
    {
        SetRadius(m_Radius);
        SetCenter(m_Center);
    }
    Super::AwakeFromLoad(mode);
}

void SphereCollider::Reset()
{
    Super::Reset();
    m_Radius = 0.5f;
    m_Center = Vector3f(0.0f, 0.0f, 0.0f);
}

void SphereCollider::ResetDefaults()
{
    AABB bounds;
    if (GetGameObjectPtr() == nullptr || !GetRendererLocalAABB(GetGameObject(), bounds))
        bounds = AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.5f, 0.5f, 0.5f));
    // The largest half extent becomes the radius: extents (1, 2, 0.5) give 2, and the fallback box
    // gives 0.5.
    SetRadius(std::max(bounds.m_Extent.x, std::max(bounds.m_Extent.y, bounds.m_Extent.z)));
    SetCenter(bounds.m_Center);
}

float SphereCollider::GetWorldRadius() const
{
    const Transform* transform = GetGameObject().QueryTransform();
    const Vector3f scale = transform != nullptr ? transform->GetWorldScaleLossy() : Vector3f(1.0f, 1.0f, 1.0f);
    const float largest = std::max(std::fabs(scale.x), std::max(std::fabs(scale.y), std::fabs(scale.z)));
    // The floor keeps a zero radius or zero scale from producing an empty sphere. Radius 0.5 under
    // scale (-2, 1, 1) gives 1.
    return std::max(std::fabs(m_Radius * largest), 1e-5f);
}

Vector3f SphereCollider::GetWorldCenter() const
{
    return GetGameObject().QueryTransform()->TransformPoint(m_Center);
}

void SphereCollider::SetRadius(float radius)
{
    if (radius != m_Radius)
        m_Radius = radius;
    if (m_Shape != nullptr)
        ReplaceGeometry(PhysicsKit::SphereGeometry(GetWorldRadius()));
}

void SphereCollider::SetCenter(const Vector3f& center)
{
    if (center != m_Center)
        m_Center = center;
    PlaceShape(true);
}

void SphereCollider::Create(const Rigidbody* excluded)
{
    // An earlier shape is cleaned up before its replacement is made.
    CleanupShape();
    CreateWithGeometry(PhysicsKit::SphereGeometry(GetWorldRadius()), excluded);
}

void SphereCollider::ScaleChanged()
{
    SetRadius(m_Radius);
}

void SphereCollider::TransformChanged(bool forceMassUpdate)
{
    PlaceShape(forceMassUpdate);
}

void SphereCollider::GetShapeMatrix(const Transform& transform, Matrix4x4f& matrix) const
{
    CenteredShapeMatrix(transform, m_Center, matrix);
}

template<class TransferFunction>
void SphereCollider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    // A remapping pass is about object references, and the radius and centre hold none.
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
        return;
    transfer.Align();
    transfer.Transfer(m_Radius, "m_Radius");
    transfer.Transfer(m_Center, "m_Center");
}

IMPLEMENT_OBJECT_SERIALIZE(SphereCollider)

void RegisterSphereColliderType()
{
    RegisterObjectClass<SphereCollider>({ "SphereCollider", "", "Physics", 135, kConcreteClass });
}
