/*
 * Gives a mesh collider its kit shape and keeps that shape in step with the mesh, the world scale
 * and the settings. Create and ScaleChanged both get their kit mesh from CookMeshForShape, which
 * picks the mesh's shared cook or a private one held by one reference. The setters store a value
 * and ask for a rebuild where the shape depends on it, and AwakeFromLoad runs loaded values
 * through them. While a shape is in use the collider sits in the mesh's user list, through which
 * edits mark it for rebuilding and deletion drops the shape.
 */
#include "Runtime/Dynamics/Colliders/MeshCollider.h"

#include <algorithm>
#include <cmath>

#include "Platform/PhysicsKit/PhysicsKitCooking.h"
#include "Runtime/BaseClasses/Registration/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Messaging/MessageIdentifiers.h"
#include "Runtime/Dynamics/Colliders/CollisionMeshCooking.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Math/Matrix3x3f.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/SerializedData/SerializeImplementation.h"
#include "Runtime/Transform/Transform.h"

TypeRecord MeshCollider::s_TypeRecord {};

namespace
{
// Both limits are positive and finite, so clamping turns zero or a negative width into 1e-20.
constexpr float kMinSkinWidth = 1e-20f;
constexpr float kMaxSkinWidth = 3.4028233e38f;
// Shear or mirroring below this much stays in the kit's mesh scale.
constexpr float kShearTolerance = 0.01f;

// The setters log this one at once; the two refusals below are queued when Create meets the
// combination.
const char* const kConcaveTriggerError = "Triggers on concave MeshColliders are not supported";
const char* const kConcaveTriggerRefusal =
    "Non-convex MeshCollider cannot be used as a trigger in Vorel 5.\nIf you want to use this mesh as a trigger you have to make the MeshCollider convex.";
const char* const kConcaveBodyRefusal =
    "Non-convex MeshCollider with non-kinematic Rigidbody is no longer supported in Vorel 5.\nIf you want to use a non-convex mesh either make the "
    "Rigidbody kinematic or remove the Rigidbody component.";

// Tells whether a per-axis scale can't express the matrix. A scale of (1, 2, -1) needs baking for
// its negative diagonal, and so does an off-diagonal value of 0.02; (1, 3, 2) without shear does
// not.
bool NeedsBakedScale(const Matrix3x3f& scale, uint32_t scaleKind)
{
    if ((scaleKind & kCookingNonUniformScale) == 0)
        return false;
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
        {
            const float value = scale.Get(row, column);
            if (row == column ? value < 0.0f : std::fabs(value) > kShearTolerance)
                return true;
        }
    return false;
}

Matrix4x4f ToMatrix4x4(const Matrix3x3f& m)
{
    Matrix4x4f result = Matrix4x4f::identity;
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            result.Get(row, column) = m.Get(row, column);
    return result;
}

// The pointer is tested first, so a collider without a game object counts as inactive.
bool IsActiveAndEnabled(const Collider& collider)
{
    return collider.GetGameObjectPtr() != nullptr && collider.GetGameObject().IsActive() && collider.GetEnabled();
}

void OnMeshDeleted(void* receiver, int32_t, MessageData&)
{
    static_cast<MeshCollider*>(receiver)->CleanupShape();
}
}

MeshCollider::MeshCollider(MemLabelId label)
    : Collider(label)
    , m_CookingOptions(kCookingDefaultOptions)
    , m_ShapeCookingOptions(kCookingDefaultOptions)
{
    m_Refusal.collider = this;
    m_Refusal.warning = false;
}

MeshCollider::~MeshCollider()
{
    // The refusal entry is a member of this object, so it has to leave the manager's list before
    // its memory goes.
    m_Refusal.RemoveFromList();
    ReleasePrivateMesh();
}

void MeshCollider::CleanupBeforeDestroy()
{
    m_Refusal.RemoveFromList();
    m_MeshUser.Clear();
    Super::CleanupBeforeDestroy();
}

// Gives up the collider's one reference. Clearing the pointer lets the cleanup paths call this
// repeatedly without a second release.
void MeshCollider::ReleasePrivateMesh()
{
    if (m_PrivateMesh != nullptr)
        m_PrivateMesh->release();
    m_PrivateMesh = nullptr;
}

// Leaves the message with the physics manager instead of logging it here. The collider has a
// single entry, so a later refusal replaces an earlier one; without a manager the message is
// dropped.
void MeshCollider::QueueRefusal(const char* message, Mesh& mesh)
{
    PhysicsManager* manager = GetPhysicsManager();
    if (manager == nullptr)
        return;
    m_Refusal.prefix = message;
    m_Refusal.hasMesh = true;
    m_Refusal.meshName = mesh.GetName();
    manager->QueueMeshDiagnostic(m_Refusal);
}

// On null, the private mesh already held is untouched and scale and usesShared may be unset, so
// callers test the result before using either. ScaleChanged relies on this to keep its old
// geometry.
PhysicsKit::BaseMesh* MeshCollider::CookMeshForShape(Vector3f& scale, bool& usesShared)
{
    Mesh* mesh = m_Mesh;
    if (mesh == nullptr || mesh->GetVertexCount() == 0 || mesh->GetTotalIndexCount() == 0)
        return nullptr;
    // The width matters to the shape only when inflating; SetSkinWidth compares against this value
    // under the same option.
    if (m_CookingOptions & kCookingInflateConvex)
        m_ShapeSkinWidth = m_SkinWidth;

    const Transform& transform = *GetGameObject().QueryTransform();
    const Matrix3x3f worldScale = transform.GetWorldScaleMatrix();
    const uint32_t scaleKind = transform.GetWorldScaleKind();
    CollisionMeshData& cache = mesh->GetCollisionMeshData();
    // The shared mesh is cooked with the default options and no scale, so other options or a scale
    // needing baking rule it out. A dirty cache means the geometry was edited since.
    const bool cookPrivately = m_CookingOptions != kCookingDefaultOptions || NeedsBakedScale(worldScale, scaleKind) || cache.IsDirty();

    PhysicsKit::BaseMesh* cooked = nullptr;
    if (cookPrivately)
    {
        // Cooking reads the vertices, which the shared path can do without once its mesh exists.
        if (!mesh->CanAccess())
        {
            LogFormatted(kLogModeError, GetInstanceID(), __LINE__,
                "This MeshCollider (GameObject: '%s' Mesh: '%s') requires the mesh to be marked as readable in order to be usable with the given transform.",
                GetGameObject().GetName(), mesh->GetName());
            return nullptr;
        }
        cooked = CookCollisionMesh(*mesh, m_Convex, m_CookingOptions, ToMatrix4x4(worldScale), scaleKind, m_SkinWidth);
        // The vertices carry the scale now; another value here would apply it twice.
        scale = Vector3f(1.0f, 1.0f, 1.0f);
        usesShared = false;
    }
    else
    {
        cooked = m_Convex ? static_cast<PhysicsKit::BaseMesh*>(cache.GetSharedConvexMesh()) : cache.GetSharedTriangleMesh();
        // The diagonal is enough here, because NeedsBakedScale let through no shear above the
        // tolerance.
        scale = Vector3f(worldScale.Get(0, 0), worldScale.Get(1, 1), worldScale.Get(2, 2));
        usesShared = true;
    }
    // A shape keeps its own reference to the mesh it was given; ours can go.
    if (cooked != nullptr)
        ReleasePrivateMesh();
    // A shared mesh stays with the mesh's cache and must not be released from here.
    if (cooked != nullptr && !usesShared)
        m_PrivateMesh = cooked;
    return cooked;
}

// Builds the shape from scratch: the old one is dropped first, then the mesh is cooked and checked
// against the body and trigger rules. A convex shape skips those checks.
void MeshCollider::Create(const Rigidbody* excluded)
{
    CleanupShape();
    // SetSharedMesh compares against this to skip needless rebuilds.
    m_ShapeMesh = m_Mesh;
    m_ShapeCookingOptions = m_CookingOptions;
    Vector3f scale;
    bool usesShared = false;
    PhysicsKit::BaseMesh* mesh = CookMeshForShape(scale, usesShared);
    if (mesh == nullptr)
        return;
    m_UsesSharedMesh = usesShared;
    Mesh& source = *static_cast<Mesh*>(m_Mesh);
    // Joined before the refusal checks, so even a refused collider hears of changes to its mesh.
    m_MeshUser.SetTarget(source.GetUserList());

    PhysicsKit::MeshScale meshScale;
    meshScale.scale = { scale.x, scale.y, scale.z };
    if (m_Convex)
        CreateWithGeometry(PhysicsKit::ConvexMeshGeometry(static_cast<PhysicsKit::ConvexMesh*>(mesh), meshScale), excluded);
    else
    {
        // The body's registration of its concave colliders belongs to the Rigidbody.
        const Rigidbody* body = FindNewAttachedRigidbody(excluded);
        // The body is tested first, so a concave trigger on a moving body reports the body alone.
        if (body != nullptr && !body->IsKinematic())
            QueueRefusal(kConcaveBodyRefusal, source);
        else if (GetIsTrigger())
            QueueRefusal(kConcaveTriggerRefusal, source);
        else
            CreateWithGeometry(PhysicsKit::TriangleMeshGeometry(static_cast<PhysicsKit::TriangleMesh*>(mesh), meshScale), excluded);
    }
    // With no shape made, nothing uses the private mesh any longer.
    if (m_Shape == nullptr)
        ReleasePrivateMesh();
    m_NeedsRebuild = false;
}

void MeshCollider::CleanupShape()
{
    // Withdraws a refusal that is still waiting, so a rebuild that succeeds before the report
    // leaves no outdated message.
    m_Refusal.RemoveFromList();
    m_MeshUser.Clear();
    Super::CleanupShape();
    // After the shape, which held its own reference.
    ReleasePrivateMesh();
    m_NeedsRebuild = false;
}

// Swaps the geometry inside the existing shape instead of making a new one. If cooking fails, the
// shape keeps its previous mesh and scale.
void MeshCollider::ScaleChanged()
{
    if (m_Shape == nullptr)
        return;
    Vector3f scale;
    bool usesShared = false;
    PhysicsKit::BaseMesh* mesh = CookMeshForShape(scale, usesShared);
    if (mesh == nullptr)
    {
        LogFormatted(kLogModeScriptingWarning, GetInstanceID(), __LINE__, "Setting scale failed, ignoring request. Please check all scaling axes are non-zero.");
        return;
    }
    m_UsesSharedMesh = usesShared;
    // Works on a copy so that the remaining geometry fields carry over. The shape's own type
    // decides which pointer is replaced.
    PhysicsKit::Geometry geometry = m_Shape->getGeometry();
    if (geometry.type == PhysicsKit::kGeometryConvexMesh)
        geometry.convexMesh = static_cast<PhysicsKit::ConvexMesh*>(mesh);
    else
        geometry.triangleMesh = static_cast<PhysicsKit::TriangleMesh*>(mesh);
    geometry.meshScale.scale = { scale.x, scale.y, scale.z };
    ReplaceGeometry(geometry);
}

// A collider without a shape, perhaps because its mesh could not be cooked at the old scale, gets
// another try when it moves.
void MeshCollider::TransformChanged(bool forceMassUpdate)
{
    if (m_Shape != nullptr)
        PlaceShape(forceMassUpdate);
    else if (IsActiveAndEnabled(*this))
        Create(nullptr);
}

// Loading writes the fields directly, so an existing shape may no longer match them. Handing the
// setters their own values rebuilds it where it differs.
void MeshCollider::AwakeFromLoad(int32_t mode)
{
    if (m_Shape != nullptr)
    {
        if (m_Convex != (m_Shape->getGeometry().type == PhysicsKit::kGeometryConvexMesh))
            SetConvex(m_Convex);
        // Not a no-op: the setter compares with the mesh the shape was made from, not with m_Mesh.
        SetSharedMesh(m_Mesh);
        SetSkinWidth(m_SkinWidth);
    }
    Super::AwakeFromLoad(mode);
}

void MeshCollider::CheckConsistency()
{
    Super::CheckConsistency();
    m_SkinWidth = std::clamp(m_SkinWidth, kMinSkinWidth, kMaxSkinWidth);
}

void MeshCollider::Reset()
{
    Super::Reset();
    // A mesh already assigned survives the reset; an empty reference takes the one from the
    // object's MeshFilter.
    if (m_Mesh.GetInstanceID() == 0 && GetGameObjectPtr() != nullptr)
    {
        if (const MeshFilter* filter = static_cast<const MeshFilter*>(GetGameObject().QueryComponentByType(&MeshFilter::s_TypeRecord)))
        {
            m_Mesh = filter->GetMesh();
            CreateIfActive(nullptr);
        }
    }
    m_Convex = false;
    m_CookingOptions = kCookingDefaultOptions;
    m_ShapeCookingOptions = kCookingDefaultOptions;
    m_SkinWidth = 0.01f;
    m_NeedsRebuild = true;
}

void MeshCollider::SetConvex(bool convex)
{
    // Together with the check in SetIsTrigger this keeps the setters from producing a concave
    // trigger, whichever is called first.
    if (!convex && GetIsTrigger())
    {
        LogFormatted(kLogModeError, GetInstanceID(), __LINE__, "%s", kConcaveTriggerError);
        return;
    }
    m_Convex = convex;
    CreateIfActive(nullptr);
}

void MeshCollider::SetSharedMesh(PPtr<Mesh> mesh)
{
    // Assigning the same mesh again still rebuilds once an edit has marked the collider.
    if (mesh == m_ShapeMesh && !m_NeedsRebuild)
        return;
    m_Mesh = mesh;
    CreateIfActive(nullptr);
}

void MeshCollider::SetSkinWidth(float width)
{
    m_SkinWidth = std::clamp(width, kMinSkinWidth, kMaxSkinWidth);
    // The width shapes an inflated hull alone; in other cases it is stored without a rebuild.
    if (m_Convex && (m_CookingOptions & kCookingInflateConvex) && m_SkinWidth != m_ShapeSkinWidth)
        CreateIfActive(nullptr);
}

void MeshCollider::SetIsTrigger(bool trigger)
{
    if (trigger && !m_Convex)
    {
        LogFormatted(kLogModeError, GetInstanceID(), __LINE__, "%s", kConcaveTriggerError);
        return;
    }
    Super::SetIsTrigger(trigger);
}

template<class TransferFunction>
void MeshCollider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(3);
    // A pass that remaps references has no use for the plain values.
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
    {
        transfer.Transfer(m_Mesh, "m_Mesh");
        return;
    }
    transfer.Transfer(m_Convex, "m_Convex");
    transfer.Align();
    bool converted = false;
    if constexpr (TransferFunction::IsConvertingRead())
    {
        if (transfer.IsStoredVersionAtMost(2))
        {
            bool inflate = false;
            transfer.Transfer(inflate, "m_InflateMesh");
            // Sets bit 0 on top of the options already there: the default 14 becomes 15.
            if (inflate)
                m_CookingOptions |= kCookingInflateConvex;
            converted = true;
        }
    }
    // Old data has no such field, so the converted value must not be read over.
    if (!converted)
        transfer.Transfer(m_CookingOptions, "m_CookingOptions", 0x800000);
    transfer.Align();
    transfer.Transfer(m_SkinWidth, "m_SkinWidth");
    transfer.Transfer(m_Mesh, "m_Mesh");
}

IMPLEMENT_OBJECT_SERIALIZE(MeshCollider)

void MeshCollider::InitializeClass()
{
    GetMessageHandler().RegisterMessageCallback(&s_TypeRecord, kDidModifyMeshDelete, OnMeshDeleted, nullptr);
    // An edit just sets the mark; the current shape keeps its old geometry until something
    // rebuilds it.
    GetMessageHandler().RegisterMessageCallback(
        &s_TypeRecord, kDidModifyMesh, [](void* receiver, int32_t, MessageData&) { static_cast<MeshCollider*>(receiver)->MarkNeedsRebuild(); }, nullptr);
}

void RegisterMeshColliderType()
{
    ClassCallbacks callbacks;
    callbacks.initialize = MeshCollider::InitializeClass;
    RegisterObjectClass<MeshCollider>({ "MeshCollider", "", "Physics", 64, kConcreteClass }, callbacks);
}
