/*
 * Turns an obstacle's local shape and its transform into a world-space carving volume, and decides
 * when that volume is out of date. Transform and shape changes only set flags; UpdateMovementState
 * later weighs them against a stored pose snapshot, advances the carve version and switches the
 * moving state. TakeSnapshot clears the flags, so motion too small to count stays pending and adds
 * up across steps. Joining the manager registers interest in transform changes and marks the shape
 * changed, so the next update starts from a fresh snapshot.
 */
#include "Modules/AI/NavMeshObstacle.h"

#include <cmath>

#include "Modules/AI/NavMeshManager.h"
#include "Modules/AI/carving/ObstacleShapes.h"
#include "Runtime/BaseClasses/Registration/ClassRegistration.h"
#include "Runtime/BaseClasses/Registration/EngineRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Messaging/MessageHandler.h"
#include "Runtime/BaseClasses/Messaging/MessageIdentifiers.h"
#include "Runtime/Camera/Culling/CullingGeometry.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Math/Matrix3x3f.h"
#include "Runtime/SerializedData/SerializeImplementation.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformChangeDispatch.h"
#include "Runtime/Transform/TransformHierarchy.h"

TypeRecord NavMeshObstacle::s_TypeRecord {};

namespace
{
// Keeps clamped extents above zero, so no axis of the shape collapses completely.
constexpr float kMinimumExtent = 1e-5f;
// Floor for movement tests: with a threshold of 0, a pose must still differ by more than this to
// count as moved.
constexpr float kMinimumDistance = 1e-5f;

// Shared by all obstacles; a negative value means no registered system, and SetTransformInterest
// then does nothing.
TransformChangeSystemHandle s_TRSInterest = -1;

// Round to a thousandth, as the fitted shape is shown and stored.
float RoundToThousandth(float value)
{
    // Adding a half before the floor rounds to nearest, also below zero: 0.1234 gives 123.9, then
    // 123, then 0.123; -0.0016 gives -1.1, then -2, then -0.002.
    return std::floor(value / 0.001f + 0.5f) * 0.001f;
}

Vector3f RoundToThousandth(const Vector3f& value)
{
    return Vector3f(RoundToThousandth(value.x), RoundToThousandth(value.y), RoundToThousandth(value.z));
}

void OnVelocityMessage(void* receiver, int32_t, MessageData& data)
{
    // The payload is read as a pointer to a vector, matching the Vector3f type given at
    // registration; a null one leaves the last velocity in place.
    const Vector3f* velocity = data.GetData<const Vector3f*>();
    if (velocity != nullptr)
        static_cast<NavMeshObstacle*>(receiver)->OnDidVelocityChange(*velocity);
}
}

template<class TransferFunction>
void NavMeshObstacle::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(3);
    transfer.Transfer(m_Shape, "m_Shape");
    transfer.Transfer(m_Extents, "m_Extents");
    transfer.Transfer(m_MoveThreshold, "m_MoveThreshold");
    transfer.Transfer(m_Carve, "m_Carve");
    transfer.Transfer(m_CarveOnlyStationary, "m_CarveOnlyStationary");
    // Two one-byte bools precede this point, so padding is needed before the next floats; moving
    // it would change the stored layout.
    transfer.Align();
    transfer.Transfer(m_Center, "m_Center");
    transfer.Transfer(m_TimeToStationary, "m_TimeToStationary");

    if constexpr (TransferFunction::IsConvertingRead())
    {
        // Conversion runs after the current fields are read, so what it assigns replaces them. The
        // defaults here, radius 0.5 and height 2, give extents (0.5, 1, 0.5) and a centre raised
        // to y = 1.
        if (transfer.IsStoredVersionAtMost(1))
        {
            float radius = 0.5f;
            float height = 2.0f;
            transfer.Transfer(radius, "m_Radius");
            transfer.Transfer(height, "m_Height");
            m_Extents = Vector3f(radius, height * 0.5f, radius);
            m_Center.y = height * 0.5f;
            m_Shape = kCapsule;
            m_CarveOnlyStationary = false;
        }
        else if (transfer.IsStoredVersionAtMost(2))
        {
            Vector3f size(1.0f, 2.0f, 1.0f);
            transfer.Transfer(size, "m_Size");
            if (m_Shape == kBox)
                m_Extents = size * 0.5f;
            else
            {
                m_Extents = Vector3f(size.x, size.y * 0.5f, size.z);
                m_Center.y = size.y * 0.5f;
            }
            // Data this old keeps carving while it moves, instead of taking the newer default of
            // waiting until stationary.
            m_CarveOnlyStationary = false;
        }
    }
}

IMPLEMENT_OBJECT_SERIALIZE(NavMeshObstacle)

void NavMeshObstacle::AwakeFromLoad(int32_t mode)
{
    Super::AwakeFromLoad(mode);
    MarkShapeChanged();
}

void NavMeshObstacle::CheckConsistency()
{
    Super::CheckConsistency();
    if (m_Shape != kBox)
        m_Shape = kCapsule;
    // fmax returns the other operand when one is NaN, so a NaN extent also becomes the minimum.
    m_Extents.x = std::fmax(m_Extents.x, kMinimumExtent);
    m_Extents.y = std::fmax(m_Extents.y, kMinimumExtent);
    m_Extents.z = std::fmax(m_Extents.z, kMinimumExtent);
    // Written as a negated comparison so that NaN, which fails every comparison, is reset to 0
    // along with negative values.
    if (!(m_MoveThreshold > 0.0f))
        m_MoveThreshold = 0.0f;
    if (!(m_TimeToStationary > 0.0f))
        m_TimeToStationary = 0.0f;
}

void NavMeshObstacle::Reset()
{
    Super::Reset();
    m_Shape = kBox;
    m_Center = Vector3f(0.0f, 0.0f, 0.0f);
    m_Extents = Vector3f(0.5f, 1.0f, 0.5f);
    m_Carve = false;
    m_CarveOnlyStationary = true;
    m_MoveThreshold = 0.1f;
    m_TimeToStationary = 0.5f;
}

// Overwrites centre and extents together. Without renderer bounds, a box falls back to a unit cube
// and a capsule to radius 0.5 and half height 1, both centred on the origin.
void NavMeshObstacle::FitToRenderer()
{
    if (m_Shape != kBox && m_Shape != kCapsule)
    {
        LogFormatted(kLogModeError, GetInstanceID(), __LINE__, "Unknown NavMeshObstacle shape");
        return;
    }
    AABB bounds;
    const bool fitted = GetRendererLocalAABB(GetGameObject(), bounds);
    if (m_Shape == kBox)
    {
        m_Center = fitted ? RoundToThousandth(bounds.m_Center) : Vector3f(0.0f, 0.0f, 0.0f);
        m_Extents = fitted ? RoundToThousandth(bounds.m_Extent) : Vector3f(0.5f, 0.5f, 0.5f);
    }
    else if (fitted)
    {
        const Vector3f extent = RoundToThousandth(bounds.m_Extent);
        // The wider horizontal half-size becomes the radius, so extents (0.3, 1, 0.5) give (0.5,
        // 1, 0.5).
        const float radius = std::fmax(extent.x, extent.z);
        m_Center = RoundToThousandth(bounds.m_Center);
        m_Extents = Vector3f(radius, extent.y, radius);
    }
    else
    {
        m_Center = Vector3f(0.0f, 0.0f, 0.0f);
        m_Extents = Vector3f(0.5f, 1.0f, 0.5f);
    }
    MarkShapeChanged();
}

uint32_t NavMeshObstacle::GetSupportedMessages()
{
    return kDidVelocityChange.messageIndex >= 0 ? 1u << (kDidVelocityChange.messageIndex & 31) : 0u;
}

// Handles a shape change first, then follows one of two policies: carve again after each
// sufficient move, or track moving and stationary phases.
void NavMeshObstacle::UpdateMovementState(float deltaTime)
{
    // The snapshot clears the flags, so the movement tests below see no motion in this step and
    // the change isn't counted again as a move.
    if (m_ChangeFlags & kChangedShape)
    {
        ++m_CarveVersion;
        TakeSnapshot();
    }
    const float threshold = std::fmax(m_MoveThreshold, kMinimumDistance);
    if (!m_CarveOnlyStationary)
    {
        // The snapshot is replaced only once the limit is passed, so slow drift counts: at 0.04 a
        // step with a threshold of 0.1, the third step reaches 0.12 and triggers.
        if (HasMovedBeyond(threshold))
        {
            ++m_CarveVersion;
            TakeSnapshot();
        }
        // Clears leftovers from the other policy, in case the option was switched while the
        // obstacle was moving.
        m_Moving = 0;
        m_StationaryTime = 0.0f;
        return;
    }
    if (m_Moving != 0)
    {
        // While moving, any motion above a tenth of the threshold restarts the wait.
        if (!HasMovedBeyond(std::fmax(0.1f * m_MoveThreshold, kMinimumDistance)))
        {
            m_StationaryTime += deltaTime;
            // The wait must be exceeded, not just reached: with 0.5 to wait and steps of 0.2, the
            // third still step ends the movement. The version advances so that the resting pose is
            // carved.
            if (m_StationaryTime > m_TimeToStationary)
            {
                m_Moving = 0;
                ++m_CarveVersion;
            }
        }
        else
        {
            m_StationaryTime = 0.0f;
            // Re-basing here makes the next step measure motion since this one, not since the
            // movement began.
            TakeSnapshot();
        }
        return;
    }
    if (HasMovedBeyond(threshold))
    {
        m_Moving = 1;
        m_StationaryTime = 0.0f;
        // The version advances at the start of movement as well as at its end, because the moving
        // state itself changes how the obstacle is treated.
        ++m_CarveVersion;
        TakeSnapshot();
    }
}

// The flags only say what may have changed, so each flagged part is compared with the snapshot; a
// shape change counts whatever the distance. Lengths are compared squared, which avoids square
// roots.
bool NavMeshObstacle::HasMovedBeyond(float distance) const
{
    if (m_ChangeFlags == 0)
        return false;
    if (m_ChangeFlags & kChangedShape)
        return true;
    const Transform* transform = GetGameObject().QueryTransform();
    if (transform == nullptr)
        return false;
    const float limit = distance * distance;
    if ((m_ChangeFlags & kChangedPosition) && SqrMagnitude(transform->GetPosition() - m_SnapshotPosition) > limit)
        return true;
    if (m_ChangeFlags & kChangedRotation)
    {
        const float angle = QuaternionAngle(m_SnapshotRotation, transform->GetRotation());
        if (angle * angle * SqrMagnitude(m_SnapshotScale) * m_SnapshotExtent > limit)
            return true;
    }
    if ((m_ChangeFlags & kChangedScale) && SqrMagnitude(m_SnapshotScale - transform->GetWorldScaleLossy()) * m_SnapshotExtent > limit)
        return true;
    return false;
}

// Without a transform the old pose is kept, but the extent is still refreshed and the flags
// cleared. Call it only after testing for movement, since pending changes are lost.
void NavMeshObstacle::TakeSnapshot()
{
    if (const Transform* transform = GetGameObject().QueryTransform())
    {
        m_SnapshotPosition = transform->GetPosition();
        m_SnapshotRotation = transform->GetRotation();
        m_SnapshotScale = transform->GetWorldScaleLossy();
    }
    m_SnapshotExtent = SqrMagnitude(GetScaledExtents());
    m_ChangeFlags = 0;
}

// Mirrored scales are made positive. A capsule stays round by using the larger horizontal scale
// and m_Extents.x alone: scale (2, 1, -3) with extents (0.5, 1, 0.5) gives (1.5, 1, 1.5), where a
// box gives (1, 1, 1.5).
Vector3f NavMeshObstacle::GetScaledExtents() const
{
    const Transform* transform = GetGameObject().QueryTransform();
    const Vector3f scale = transform != nullptr ? transform->GetWorldScaleLossy() : Vector3f(1.0f, 1.0f, 1.0f);
    const Vector3f absolute(std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z));
    if (m_Shape == kBox)
        return Vector3f(absolute.x * m_Extents.x, absolute.y * m_Extents.y, absolute.z * m_Extents.z);
    const float radius = std::fmax(absolute.x, absolute.z) * m_Extents.x;
    return Vector3f(radius, absolute.y * m_Extents.y, radius);
}

void NavMeshObstacle::GetWorldCenterAndAxes(Vector3f& center, Vector3f& xAxis, Vector3f& yAxis, Vector3f& zAxis) const
{
    const Transform* transform = GetGameObject().QueryTransform();
    if (transform == nullptr)
    {
        center = m_Center;
        xAxis = Vector3f(1.0f, 0.0f, 0.0f);
        yAxis = Vector3f(0.0f, 1.0f, 0.0f);
        zAxis = Vector3f(0.0f, 0.0f, 1.0f);
        return;
    }
    center = transform->TransformPoint(m_Center);
    Matrix3x3f rotation;
    QuaternionToMatrix(transform->GetRotation(), &rotation);
    // The axes are the columns of the rotation matrix and carry no scale; scale enters the volume
    // through GetScaledExtents, so applying it here too would count it twice.
    xAxis = Vector3f(rotation.Get(0, 0), rotation.Get(1, 0), rotation.Get(2, 0));
    yAxis = Vector3f(rotation.Get(0, 1), rotation.Get(1, 1), rotation.Get(2, 1));
    zAxis = Vector3f(rotation.Get(0, 2), rotation.Get(1, 2), rotation.Get(2, 2));
}

// Uses the current pose, not the snapshot. The bounds are world-aligned and enclose the rotated
// shape, so the half-size is computed from the axes as well as the extents.
void NavMeshObstacle::FillCarveShape(CarvingVolume& shape) const
{
    shape.kind = m_Shape;
    shape.extents = GetScaledExtents();
    GetWorldCenterAndAxes(shape.position, shape.xAxis, shape.yAxis, shape.zAxis);
    const Vector3f half = m_Shape == kBox ? BoxBounds(shape.extents, shape.xAxis, shape.yAxis, shape.zAxis)
                                          : CapsuleBounds(shape.extents, shape.xAxis, shape.yAxis, shape.zAxis);
    shape.bounds = MinMaxAABB(shape.position - half, shape.position + half);
}

void NavMeshObstacle::SetTransformInterest(bool interested)
{
    Transform* transform = GetGameObject().QueryTransform();
    if (s_TRSInterest < 0 || transform == nullptr || (!interested && !transform->HasHierarchy()))
        return;
    const TransformAccess access = interested ? transform->GetTransformAccess() : transform->GetTransformAccessNoSync();
    TransformChangeDispatch::SetSystemInterested(*access.hierarchy, access.index, s_TRSInterest, interested);
}

void NavMeshObstacle::AddToManager()
{
    SetTransformInterest(true);
    if (NavMeshManager* manager = GetNavMeshManager())
        manager->RegisterObstacle(*this);
    // Changes made while unregistered may have gone unreported, so this forces a new snapshot and
    // carve version at the next update.
    MarkShapeChanged();
}

void NavMeshObstacle::RemoveFromManager()
{
    SetTransformInterest(false);
    // The manager finds the entry by index, so m_ManagerIndex must be kept current through
    // SetManagerIndex while registered.
    if (NavMeshManager* manager = GetNavMeshManager())
        manager->UnregisterObstacle(m_ManagerIndex);
}

void NavMeshObstacle::InitializeClass()
{
    // Without the dispatcher the handle stays -1 and transform changes aren't tracked, but
    // velocity messages are still hooked up.
    if (gTransformChangeDispatch != nullptr)
        s_TRSInterest = TransformChangeDispatch::RegisterSystem("s_NavMeshObstacleTRSInterest",
            TransformChangeFlag(kChangePosition) | TransformChangeFlag(kChangeRotation) | TransformChangeFlag(kChangeScale));
    GetMessageHandler().RegisterMessageCallback(&s_TypeRecord, kDidVelocityChange, OnVelocityMessage, &PlainTypes::Vector3f);
}

void NavMeshObstacle::CleanupClass()
{
    TransformChangeDispatch::UnregisterSystem(s_TRSInterest);
}

int32_t NavMeshObstacle::GetTransformInterest()
{
    return s_TRSInterest;
}

void RegisterNavMeshObstacleType()
{
    // The callbacks tie the transform system and message hook to the class's own setup and
    // teardown.
    ClassCallbacks callbacks;
    callbacks.initialize = NavMeshObstacle::InitializeClass;
    callbacks.cleanup = NavMeshObstacle::CleanupClass;
    RegisterObjectClass<NavMeshObstacle>({ "NavMeshObstacle", "", "AI", 208, kConcreteClass }, callbacks);
}
