#pragma once

#include <cstdint>
#include <cstring>

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Jobs/JobFence.h"
#include "Runtime/Math/Float4.h"
#include "Runtime/Math/Float4Conversion.h"
#include "Runtime/Math/Matrix4x4f.h"

class Transform;
struct Matrix3x3f;

// Scale-kind bits cached per slot for the local scale, and combined up the parent chain for the
// world scale: kUniformScale (1) and kNonUniformScale (2) of MatrixScaleKind, plus the mirrored
// bit. Possible local values: 0 (unit), 1 (uniform), 2 (non-uniform), 6 (mirrored).
enum TransformScaleKind : uint32_t
{
    kMirroredScale = 4,
};

// Local position (x, y, z, unused), rotation quaternion (x, y, z, w) and scale (x, y, z, unused)
// of one slot, each one SIMD register.
struct TransformTRS
{
    Float4 position;
    Float4 rotation;
    Float4 scale;
};

// The index of the four change kinds whose interested systems each hierarchy keeps a copy of.
enum TransformKindSystemMask : uint32_t
{
    kKindMaskLocalTRS = 0,
    kKindMaskPosition = 1,
    kKindMaskRotation = 2,
    kKindMaskScale = 3,
    kKindSystemMaskCount = 4,
};

// Every transform of one tree, stored as parallel per-slot arrays in a single block behind this
// header. Used slots are chained through nextIndices/prevIndices in depth-first pre-order starting
// at slot 0 (the root); free slots are chained through the same arrays from firstFree.
struct TransformHierarchy
{
    JobFence fence;           // jobs that may read or write this hierarchy
    uint32_t capacity;        // number of slots, at least 1
    int32_t firstFree;        // head of the free list, -1 when none is free

    TransformTRS* localTransforms;       // 16-byte aligned
    int32_t* parentIndices;              // -1 for the root
    uint32_t* deepChildCount;            // sub-tree size, the slot itself included
    Transform** transforms;              // owning transform of each used slot
    uint32_t* scaleKind;                 // TransformScaleKind bits of the local scale
    uint64_t* hasChangedMask;            // per change-dispatch system: unconsumed change
    uint64_t* interestMask;              // per change-dispatch system: wants changes
    uint32_t* hierarchySystemInterest;   // per hierarchy-event system: wants events
    int32_t* nextIndices;
    int32_t* prevIndices;

    int32_t pendingListIndex;            // place in the dispatcher's pending list, -1 when not queued
    uint64_t combinedChangedMask;        // OR of hasChangedMask bits set since the last consumption
    uint64_t kindSystemMasks[kKindSystemMaskCount];  // systems interested in local TRS, position, rotation, scale
    uint64_t combinedInterestMask;       // OR of every interestMask value written
    MemLabelId memLabel;                 // the label the block was allocated with

    static TransformHierarchy* Create(uint32_t capacity, MemLabelId label);
    static void Destroy(TransformHierarchy* hierarchy);

    static uint32_t ComputeScaleKind(const TransformHierarchy& hierarchy, uint32_t slot);
    static void UpdateScaleKind(TransformHierarchy& hierarchy, uint32_t slot);
    static void SetLocalTRS(TransformHierarchy& hierarchy, uint32_t slot, const Vector3f& position, const Quaternionf& rotation, const Vector3f& scale);

    // Link primitives over the next/prev chains.
    static void TakeFreeRun(TransformHierarchy& hierarchy, int32_t lastSlot);
    static void InsertRunAfter(TransformHierarchy& hierarchy, int32_t after, int32_t first, int32_t last);
    static void UnlinkRun(TransformHierarchy& hierarchy, int32_t first, int32_t last);
    static void FreeRun(TransformHierarchy& hierarchy, int32_t first, int32_t last);
    static void AddToDeepChildCount(TransformHierarchy& hierarchy, int32_t slot, int32_t delta);

    // Copies the sub-tree at sourceSlot into slots 0..n-1 of a freshly created target.
    static void CopySubtree(const TransformHierarchy& source, uint32_t sourceSlot, TransformHierarchy& target, uint64_t permanentMask, uint64_t extraChangedMask, uint32_t hierarchySystemMask, bool clone);
    // Copies the sub-tree at sourceSlot into free slots of target; returns the first and last slot used.
    static void MoveSubtree(const TransformHierarchy& source, uint32_t sourceSlot, TransformHierarchy& target, uint64_t permanentMask, uint64_t extraChangedMask, uint32_t hierarchySystemMask, bool clone, int32_t& firstOut, int32_t& lastOut);

    // Marks the slot with selfMask and the rest of its sub-tree with descendantMask, each ANDed with
    // the interest of the marked slot.
    static void MarkChanged(TransformHierarchy& hierarchy, uint32_t slot, uint64_t selfMask, uint64_t descendantMask);
};

// A point of the slot's local space in its parent's space: position + rotate(rotation, scale * p).
inline Float4 ApplyLocalTRS(const TransformTRS& level, Float4 point)
{
    return level.position + RotateFloat4(level.rotation, level.scale * point);
}

// A point of slot parent's local space carried up to the world through parent and every ancestor of
// it; a parent of -1 leaves the point as it is. Nothing is cached.
inline Float4 PositionFromParent(const TransformHierarchy& hierarchy, int32_t parent, Float4 position)
{
    for (int32_t ancestor = parent; ancestor != -1; ancestor = hierarchy.parentIndices[ancestor])
        position = ApplyLocalTRS(hierarchy.localTransforms[ancestor], position);
    return position;
}

// World position of a slot, carried up through every ancestor; nothing is cached. Inline, since
// callers read many transforms in a row.
inline Float4 ComputeWorldPosition(const TransformHierarchy& hierarchy, uint32_t slot)
{
    return PositionFromParent(hierarchy, hierarchy.parentIndices[slot], hierarchy.localTransforms[slot].position);
}

// The transform's conversion rules of one level. The mirror rule flips the vector part of a
// rotation by the signs of the level's scale: x when the y and z signs differ, y for x and z, z
// for x and y. A scale component below 1e-9 in size inverts to 0.
inline Quaternionf Mirrored(const Quaternionf& q, const Vector3f& scale)
{
    const bool sx = __builtin_signbit(scale.x), sy = __builtin_signbit(scale.y), sz = __builtin_signbit(scale.z);
    return Quaternionf((sy != sz) ? -q.x : q.x, (sx != sz) ? -q.y : q.y, (sx != sy) ? -q.z : q.z, q.w);
}

inline float InverseScale(float s)
{
    return __builtin_fabsf(s) < 1e-9f ? 0.0f : 1.0f / s;
}

inline Vector3f InverseScale(const Vector3f& s)
{
    return Vector3f(InverseScale(s.x), InverseScale(s.y), InverseScale(s.z));
}

// The slot's world rotation: its local rotation turned up through every ancestor by the mirror
// rule. Not renormalised.
inline Quaternionf WorldRotation(const TransformHierarchy& hierarchy, int32_t slot)
{
    Quaternionf q = ToQuaternion(hierarchy.localTransforms[slot].rotation);
    for (int32_t a = hierarchy.parentIndices[slot]; a != -1; a = hierarchy.parentIndices[a])
        q = ToQuaternion(hierarchy.localTransforms[a].rotation) * Mirrored(q, ToVector3(hierarchy.localTransforms[a].scale));
    return q;
}

// A world point and a world rotation in the slot's local space, converted from the root down.
inline Vector3f InversePoint(const TransformHierarchy& hierarchy, int32_t slot, Vector3f point)
{
    if (hierarchy.parentIndices[slot] != -1)
        point = InversePoint(hierarchy, hierarchy.parentIndices[slot], point);
    const TransformTRS& level = hierarchy.localTransforms[slot];
    const Vector3f turned = RotateVectorByQuat(Conjugate(ToQuaternion(level.rotation)), point - ToVector3(level.position));
    const Vector3f inverse = InverseScale(ToVector3(level.scale));
    return Vector3f(inverse.x * turned.x, inverse.y * turned.y, inverse.z * turned.z);
}

inline Quaternionf InverseRotation(const TransformHierarchy& hierarchy, int32_t slot, Quaternionf rotation)
{
    if (hierarchy.parentIndices[slot] != -1)
        rotation = InverseRotation(hierarchy, hierarchy.parentIndices[slot], rotation);
    const TransformTRS& level = hierarchy.localTransforms[slot];
    return Mirrored(Conjugate(ToQuaternion(level.rotation)) * rotation, ToVector3(level.scale));
}

// The same conversions of one level for up to four slots side by side, one per lane, a rotation or
// a point held one component per Float4. Every lane's result is bit for bit the one-slot form's:
// q = level rotation * Mirrored(q) (a step of WorldRotation), and a step of InverseRotation and
// of InversePoint.
inline void ApplyLevelRotationLanes(const TransformTRS& level, Float4& x, Float4& y, Float4& z, Float4& w)
{
    const Vector3f scale = ToVector3(level.scale);
    const bool sx = __builtin_signbit(scale.x), sy = __builtin_signbit(scale.y), sz = __builtin_signbit(scale.z);
    const Float4 bx = sy != sz ? -x : x, by = sx != sz ? -y : y, bz = sx != sy ? -z : z, bw = w;
    const Quaternionf a = ToQuaternion(level.rotation);
    x = a.w * bx + a.x * bw + a.y * bz - a.z * by;
    y = a.w * by - a.x * bz + a.y * bw + a.z * bx;
    z = a.w * bz + a.x * by - a.y * bx + a.z * bw;
    w = a.w * bw - a.x * bx - a.y * by - a.z * bz;
}

inline void InverseLevelRotationLanes(const TransformTRS& level, Float4& x, Float4& y, Float4& z, Float4& w)
{
    const Quaternionf a = Conjugate(ToQuaternion(level.rotation));
    const Float4 rx = a.w * x + a.x * w + a.y * z - a.z * y;
    const Float4 ry = a.w * y - a.x * z + a.y * w + a.z * x;
    const Float4 rz = a.w * z + a.x * y - a.y * x + a.z * w;
    w = a.w * w - a.x * x - a.y * y - a.z * z;
    const Vector3f scale = ToVector3(level.scale);
    const bool sx = __builtin_signbit(scale.x), sy = __builtin_signbit(scale.y), sz = __builtin_signbit(scale.z);
    x = sy != sz ? -rx : rx;
    y = sx != sz ? -ry : ry;
    z = sx != sy ? -rz : rz;
}

inline void InverseLevelPointLanes(const TransformTRS& level, Float4& x, Float4& y, Float4& z)
{
    const Vector3f position = ToVector3(level.position), inverseScale = InverseScale(ToVector3(level.scale));
    const Quaternionf rotation = ToQuaternion(level.rotation);
    const Float4 dx = x - position.x, dy = y - position.y, dz = z - position.z;
    const float ux = -rotation.x, uy = -rotation.y, uz = -rotation.z, w = rotation.w;
    const Float4 tx = (uy * dz - uz * dy) * 2.0f;
    const Float4 ty = (uz * dx - ux * dz) * 2.0f;
    const Float4 tz = (ux * dy - uy * dx) * 2.0f;
    x = inverseScale.x * ((dx + tx * w) + (uy * tz - uz * ty));
    y = inverseScale.y * ((dy + ty * w) + (uz * tx - ux * tz));
    z = inverseScale.z * ((dz + tz * w) + (ux * ty - uy * tx));
}

// World rotation of a slot, turned up through every ancestor; an ancestor whose scale mirrors an
// odd number of axes pairs flips the matching quaternion components first. Not renormalised.
inline Float4 ComputeWorldRotation(const TransformHierarchy& hierarchy, uint32_t slot)
{
    Float4 rotation = hierarchy.localTransforms[slot].rotation;
    for (int32_t ancestor = hierarchy.parentIndices[slot]; ancestor != -1; ancestor = hierarchy.parentIndices[ancestor])
    {
        const TransformTRS& level = hierarchy.localTransforms[ancestor];
        const bool x = __builtin_signbit(level.scale[0]), y = __builtin_signbit(level.scale[1]), z = __builtin_signbit(level.scale[2]);
        const Float4 flip = { y != z ? -1.0f : 1.0f, x != z ? -1.0f : 1.0f, x != y ? -1.0f : 1.0f, 1.0f };
        rotation = QuaternionMultiplyFloat4(level.rotation, rotation * flip);
    }
    return rotation;
}

// Columns of translation x rotation x scale of one level.
struct TransformAffineColumns
{
    Float4 column[4];
};

inline TransformAffineColumns LevelColumns(const TransformTRS& level)
{
    const Float4 q = level.rotation;
    const float x = q[0], y = q[1], z = q[2], w = q[3];
    TransformAffineColumns m;
    m.column[0] = Float4{1.0f - 2.0f * (y * y + z * z), 2.0f * (x * y + w * z), 2.0f * (x * z - w * y), 0.0f} * level.scale[0];
    m.column[1] = Float4{2.0f * (x * y - w * z), 1.0f - 2.0f * (x * x + z * z), 2.0f * (y * z + w * x), 0.0f} * level.scale[1];
    m.column[2] = Float4{2.0f * (x * z + w * y), 2.0f * (y * z - w * x), 1.0f - 2.0f * (x * x + y * y), 0.0f} * level.scale[2];
    m.column[3] = Float4{level.position[0], level.position[1], level.position[2], 1.0f};
    return m;
}

// parent x child for affine matrices.
inline TransformAffineColumns MultiplyColumns(const TransformAffineColumns& parent, const TransformAffineColumns& child)
{
    TransformAffineColumns result;
    for (int c = 0; c < 4; ++c)
    {
        const Float4 v = child.column[c];
        result.column[c] = parent.column[0] * v[0] + parent.column[1] * v[1] + parent.column[2] * v[2] + parent.column[3] * v[3];
    }
    return result;
}

// Local-to-world matrix of a slot, multiplied up through every ancestor; nothing is cached.
inline void ComputeWorldMatrix(const TransformHierarchy& hierarchy, uint32_t slot, Matrix4x4f& matrix)
{
    TransformAffineColumns columns = LevelColumns(hierarchy.localTransforms[slot]);
    for (int32_t ancestor = hierarchy.parentIndices[slot]; ancestor != -1; ancestor = hierarchy.parentIndices[ancestor])
        columns = MultiplyColumns(LevelColumns(hierarchy.localTransforms[ancestor]), columns);
    static_assert(sizeof(matrix.m_Data) == sizeof(columns.column));
    memcpy(matrix.m_Data, columns.column, sizeof(matrix.m_Data));
}

// A transform's place: its tree's hierarchy and its slot there.
struct TransformAccess
{
    TransformHierarchy* hierarchy = nullptr;
    uint32_t index = 0;

    bool operator==(const TransformAccess& other) const { return hierarchy == other.hierarchy && index == other.index; }
    bool operator!=(const TransformAccess& other) const { return !(*this == other); }

    static uint32_t GetWorldScaleKind(const TransformAccess& access);

    // World-to-local conversions from the root down to the slot.
    static Vector3f InverseTransformPoint(const TransformAccess& access, const Vector3f& point);
    static Quaternionf InverseTransformRotation(const TransformAccess& access, const Quaternionf& rotation);
    static void InverseTransformPose(const TransformAccess& access, Vector3f& position, Quaternionf& rotation);
    static Vector3f InverseTransformDirection(const TransformAccess& access, const Vector3f& direction);
    static Matrix4x4f GetWorldToLocalMatrix(const TransformAccess& access);
    // World setters that mark but do not queue; SetPositionAndRotation answers whether anything changed.
    static bool SetPositionAndRotation(const TransformAccess& access, const Vector3f& position, const Quaternionf& rotation);
    static void SetWorldPoseKeepScale(const TransformAccess& access, const Vector3f& position, const Quaternionf& rotation, const Matrix3x3f& worldScale);
};
