/*
 * Keeps a box's size and center in local space and turns them into kit geometry and a pose. Size
 * and scale changes pass through GetWorldExtents into ReplaceGeometry, while center and transform
 * changes pass through PlaceShape. The setters push to the shape even when the value is unchanged,
 * and AwakeFromLoad and ScaleChanged depend on that. Two warning entries live inside the collider
 * and are linked into the physics manager's list, so they have to be unlinked before the collider
 * or its shape goes away.
 */
#include "Runtime/Dynamics/Colliders/BoxCollider.h"

#include <algorithm>
#include <cmath>

#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Runtime/BaseClasses/Registration/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Culling/CullingGeometry.h"
#include "Runtime/Dynamics/PhysicsKitConversions.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/SerializedData/SerializeImplementation.h"
#include "Runtime/Transform/Transform.h"

TypeRecord BoxCollider::s_TypeRecord {};

namespace
{
// Floor for a half extent, so that a zero size or scale still gives the kit a box with positive
// edges.
constexpr float kMinHalfExtent = 1.1920929e-7f;

const char* const kNegativeScaleWarning =
    "BoxColliders does not support negative scale or size.\nThe effective box size has been forced positive and is likely to give unexpected "
    "collision geometry.\nIf you absolutely need to use negative scaling you can use the convex MeshCollider.";
const char* const kStaticBatchWarning =
    "BoxColliders created at Runtime does not work well with Statically Combined meshes.\nStatically Combined meshes cannot be expected to have the "
    "same size as the original Mesh.\nPlease either add the BoxColliders in the Editor or avoid setting the GameObject to Static.";
}

BoxCollider::BoxCollider(MemLabelId label)
    : Collider(label)
    , m_Center(0.0f, 0.0f, 0.0f)
    , m_Size(1.0f, 1.0f, 1.0f)
{
    m_NegativeScaleWarning.collider = this;
    m_NegativeScaleWarning.warning = true;
    m_StaticBatchWarning.collider = this;
    m_StaticBatchWarning.warning = true;
}

BoxCollider::~BoxCollider()
{
    UnlinkWarnings();
}

void BoxCollider::UnlinkWarnings()
{
    m_NegativeScaleWarning.RemoveFromList();
    m_StaticBatchWarning.RemoveFromList();
}

// The text is set when first queued, so colliders that never warn hold none.
void BoxCollider::QueueWarning(PhysicsMeshDiagnostic& entry, const char* message)
{
    PhysicsManager* manager = GetPhysicsManager();
    if (manager == nullptr)
        return;
    if (entry.prefix.empty())
        entry.prefix = message;
    manager->QueueMeshDiagnostic(entry);
}

void BoxCollider::CleanupBeforeDestroy()
{
    UnlinkWarnings();
    Super::CleanupBeforeDestroy();
}

void BoxCollider::CleanupShape()
{
    UnlinkWarnings();
    Super::CleanupShape();
}

// Loading may have changed the fields behind a live shape, so both are pushed to it again. Without
// a shape there is nothing to refresh, and the base class creates one if the collider is active
// and enabled.
void BoxCollider::AwakeFromLoad(int32_t mode)
{
    if (m_Shape != nullptr)
    {
        SetSize(m_Size);
        SetCenter(m_Center);
    }
    Super::AwakeFromLoad(mode);
}

void BoxCollider::Reset()
{
    Super::Reset();
    m_Center = Vector3f(0.0f, 0.0f, 0.0f);
    m_Size = Vector3f(1.0f, 1.0f, 1.0f);
}

void BoxCollider::ResetDefaults()
{
    AABB bounds;
    if (GetGameObjectPtr() == nullptr || !GetRendererLocalAABB(GetGameObject(), bounds))
    {
        SetSize(Vector3f(1.0f, 1.0f, 1.0f));
        SetCenter(Vector3f(0.0f, 0.0f, 0.0f));
        return;
    }
    // The bounds hold half extents and m_Size holds full edges: an extent of 0.5 becomes a size of
    // 1.
    SetSize(bounds.m_Extent * 2.0f);
    SetCenter(bounds.m_Center);
    m_StaticBatchWarning.RemoveFromList();
    const MeshRenderer* renderer = static_cast<const MeshRenderer*>(GetGameObject().QueryComponentByType(&MeshRenderer::s_TypeRecord));
    if (renderer != nullptr && renderer->GetCachedStreamMesh() != nullptr && m_Shape != nullptr)
        QueueWarning(m_StaticBatchWarning, kStaticBatchWarning);
}

// Half extents are |size * scale| / 2 per axis, raised to the floor. Size (2, 1, 0) under scale
// (-3, 1, 1) gives (-6, 1, 0), so the result is (3, 0.5, 1.1920929e-7) and the warning is queued.
// The sign test uses the product, so a negative size under a negative scale does not warn.
Vector3f BoxCollider::GetWorldExtents()
{
    const Transform* transform = GetGameObject().QueryTransform();
    const Vector3f scale = transform != nullptr ? transform->GetWorldScaleLossy() : Vector3f(1.0f, 1.0f, 1.0f);
    const Vector3f scaled(m_Size.x * scale.x, m_Size.y * scale.y, m_Size.z * scale.z);
    // Drops the entry of an earlier call first, so a scale that has become positive again
    // withdraws its warning.
    m_NegativeScaleWarning.RemoveFromList();
    if (m_Shape != nullptr && (scaled.x < 0.0f || scaled.y < 0.0f || scaled.z < 0.0f))
        QueueWarning(m_NegativeScaleWarning, kNegativeScaleWarning);
    return Vector3f(std::max(std::fabs(scaled.x) * 0.5f, kMinHalfExtent), std::max(std::fabs(scaled.y) * 0.5f, kMinHalfExtent),
        std::max(std::fabs(scaled.z) * 0.5f, kMinHalfExtent));
}

Vector3f BoxCollider::GetWorldCenter() const
{
    return GetGameObject().QueryTransform()->TransformPoint(m_Center);
}

void BoxCollider::SetSize(const Vector3f& size)
{
    if (size != m_Size)
        m_Size = size;
    // Stands outside the comparison because the world extents also depend on the scale, which can
    // change while m_Size stays the same.
    if (m_Shape != nullptr)
        ReplaceGeometry(PhysicsKit::BoxGeometry(ToKit(GetWorldExtents())));
}

void BoxCollider::SetCenter(const Vector3f& center)
{
    if (center != m_Center)
        m_Center = center;
    // Mass is recomputed even for a box on the body's own game object, since moving the center
    // shifts the shape relative to the body.
    PlaceShape(true);
}

void BoxCollider::Create(const Rigidbody* excluded)
{
    // The old shape has to go first: CreateWithGeometry stores a new one in m_Shape without
    // releasing what was there.
    CleanupShape();
    CreateWithGeometry(PhysicsKit::BoxGeometry(ToKit(GetWorldExtents())), excluded);
    // The extents were computed before the shape existed; a negative scale warns now.
    if (m_Shape != nullptr)
        GetWorldExtents();
}

void BoxCollider::ScaleChanged()
{
    SetSize(m_Size);
}

void BoxCollider::TransformChanged(bool forceMassUpdate)
{
    PlaceShape(forceMassUpdate);
}

void BoxCollider::GetShapeMatrix(const Transform& transform, Matrix4x4f& matrix) const
{
    CenteredShapeMatrix(transform, m_Center, matrix);
}

// The order of the calls is the stored layout, so fields cannot be swapped without changing the
// version. The box adds no object references, so a remap pass ends after the base class.
template<class TransferFunction>
void BoxCollider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
        return;
    transfer.Align();
    if constexpr (TransferFunction::IsConvertingRead())
    {
        if (transfer.IsStoredVersionAtMost(1))
        {
            // Version 1 data holds half extents: a stored 0.5 becomes a size of 1. The local
            // starts from the current size, and the early return keeps the version 2 fields from
            // being read as well.
            Vector3f extents = m_Size * 0.5f;
            transfer.Transfer(extents, "m_Extents");
            m_Size = extents * 2.0f;
            transfer.Transfer(m_Center, "m_Center");
            return;
        }
    }
    transfer.Transfer(m_Size, "m_Size");
    transfer.Transfer(m_Center, "m_Center");
}

IMPLEMENT_OBJECT_SERIALIZE(BoxCollider)

void RegisterBoxColliderType()
{
    RegisterObjectClass<BoxCollider>({ "BoxCollider", "", "Physics", 65, kConcreteClass });
}
