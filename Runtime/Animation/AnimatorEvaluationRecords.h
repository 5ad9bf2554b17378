#pragma once

#include <cstdint>

#include "Runtime/Animation/Pose/Xform.h"

class RuntimeBaseAllocator;
struct AvatarConstant;
struct AvatarMemory;
struct ClipMotionResult;
struct HumanPose;
struct Human;
struct Skeleton;
struct SkeletonMatrixPose;
struct SkeletonPose;
struct ValueArray;
struct ValueArrayConstant;
struct ValueArrayMask;

// The records an animator keeps for one binding of its avatar and clips, besides the playables'
// own memory. Each is made and freed through the caller's allocator; every destroy accepts null.
// The animator decides when they exist; the evaluation steps fill them.

// What the animator hands the avatar steps before each evaluation: the frame's delta time and
// its settings. The steps read it as their settings.
struct AvatarEvaluationInput
{
    float m_DeltaTime = 0.0f;
    int32_t m_UnusedIndex = -1;          // kept for the record's fixed layout; nothing reads it
    float m_UnusedWeight = 1.0f;         // likewise
    float m_FeetPivotActive = 1.0f;      // scales the horizontal pivot correction
    bool m_StabilizeFeet = false;
    bool m_LinearVelocityBlending = false;   // root motion stays in deltas, not velocities
    bool m_RootPoseValid = false;        // the state pass found a playable that moves the root
    bool m_NeedsIKOnLayer0 = false;      // set by a humanoid's pose pass
    uint8_t m_UnusedFlags[4] = {};
};
static_assert(sizeof(AvatarEvaluationInput) == 24 && alignof(AvatarEvaluationInput) == 4);

// The working poses of a humanoid (three poses of the human skeleton, null for any other
// avatar), the root's global pose and the bytes the write half steers by.
struct AvatarSkeletonPoses
{
    SkeletonPose* m_HumanLocal = nullptr;
    SkeletonPose* m_HumanGlobal = nullptr;
    SkeletonPose* m_HumanWork = nullptr;
    xform m_RootX;
    bool m_IKFirstPass = false;       // handed to the IK step
    bool m_IKSolvePending = false;    // the IK and skeleton-output steps must run
    bool m_NeedsWrite = false;        // a skeleton pose waits to be written to the scene
};

// What an evaluation writes and the animator copies to the scene. Values, mask and motion are
// remade around every rebinding; the rest lives as long as the avatar records.
struct AvatarOutputBuffers
{
    ValueArray* m_Values = nullptr;
    ValueArrayMask* m_ValueMask = nullptr;
    SkeletonPose* m_SkeletonPose = nullptr;           // of the avatar skeleton
    SkeletonMatrixPose* m_GlobalMatrices = nullptr;   // of the avatar skeleton
    ClipMotionResult* m_Motion = nullptr;
    HumanPose* m_HumanPoses[3] = {};
};

AvatarEvaluationInput* CreateAvatarEvaluationInput(RuntimeBaseAllocator& allocator);
void DestroyAvatarEvaluationInput(AvatarEvaluationInput* input, RuntimeBaseAllocator& allocator);

// Root and feet at identity, pivot weight one half, first evaluation pending.
AvatarMemory* CreateAvatarMemory(const AvatarConstant& avatar, RuntimeBaseAllocator& allocator);
void DestroyAvatarMemory(AvatarMemory* memory, RuntimeBaseAllocator& allocator);

// With the three human poses only when the avatar has a human with a skeleton of at least one
// node and an avatar skeleton.
AvatarSkeletonPoses* CreateAvatarSkeletonPoses(const AvatarConstant& avatar, RuntimeBaseAllocator& allocator);
void DestroyAvatarSkeletonPoses(AvatarSkeletonPoses* poses, RuntimeBaseAllocator& allocator);

// genericOnly: only a humanoid gets the skeleton pose, and nobody the global matrices; without
// it every avatar with a skeleton node gets both. Humanoids get three reset human poses.
AvatarOutputBuffers* CreateAvatarOutputBuffers(const AvatarConstant& avatar, bool genericOnly, RuntimeBaseAllocator& allocator);
void DestroyAvatarOutputBuffers(AvatarOutputBuffers* buffers, RuntimeBaseAllocator& allocator);
// After every binding build: values and mask for the layout, and with withMotion the root-motion
// record. FreeAvatarOutputValues undoes it before a rebinding; both accept null buffers.
void AllocateAvatarOutputValues(AvatarOutputBuffers* buffers, bool withMotion, const ValueArrayConstant* layout, RuntimeBaseAllocator& allocator);
void FreeAvatarOutputValues(AvatarOutputBuffers* buffers, RuntimeBaseAllocator& allocator);

// An avatar constant over records the caller owns (any may be null): the index maps between the
// human and avatar skeletons, or without a human those of the root-motion skeleton when
// rootMotionBoneIndex is not -1. With every record null it is the empty avatar an animator uses
// when it has none. Null when the allocator has no room.
AvatarConstant* CreateAvatarConstant(Skeleton* avatarSkeleton, SkeletonPose* avatarSkeletonPose, SkeletonPose* defaultPose, Human* human,
    Skeleton* rootMotionSkeleton, int32_t rootMotionBoneIndex, const xform& rootMotionBoneX, RuntimeBaseAllocator& allocator);
// Frees the index maps and the record, not the records it points to.
void DestroyAvatarConstant(AvatarConstant* constant, RuntimeBaseAllocator& allocator);
