/*
 * Creates and frees the records an avatar evaluation works on: input, memory, working poses,
 * output buffers and the avatar constant that ties skeletons together. Which poses and index
 * arrays exist depends on whether the avatar has a human, a skeleton or a root motion bone, so
 * readers must expect null members. Output buffers are made in two steps, first the poses that
 * depend on the avatar and then the values that depend on a binding layout, and the second step
 * can be undone and repeated alone. Whatever is created here must be freed with the same
 * allocator.
 */
#include "Runtime/Animation/AnimatorEvaluationRecords.h"

#include "Runtime/Animation/Blobs/ControllerMemory.h"
#include "Runtime/Animation/Blobs/RuntimeBaseAllocator.h"
#include "Runtime/Animation/Blobs/ValueArray.h"
#include "Runtime/Animation/Pose/AvatarConstant.h"
#include "Runtime/Animation/Pose/ClipMotionResult.h"
#include "Runtime/Animation/Pose/HumanPose.h"

namespace
{
// Lets the destroy functions pass on members that were never allocated.
void FreeRecord(void* record, RuntimeBaseAllocator& allocator)
{
    if (record != nullptr)
        allocator.Deallocate(record);
}

uint32_t NodeCount(const OffsetPtr<Skeleton>& skeleton)
{
    return skeleton.IsNull() ? 0 : skeleton->m_Count;
}

// A human without skeleton nodes counts as having none. The null test on the human must come
// first, because the skeleton is reached through it.
bool HasHumanSkeleton(const AvatarConstant& avatar)
{
    return !avatar.m_Human.IsNull() && NodeCount(avatar.m_Human->m_Skeleton) != 0;
}

// One entry per node of from: the first node of to with the same id, -1 when none (or without to).
int32_t* NewNodeIndexArray(const Skeleton& from, const Skeleton* to, RuntimeBaseAllocator& allocator)
{
    // The array starts filled with -1, so without a target skeleton each entry already reads as
    // "no match". Example: ids {7, 9} looked up in {9, 4, 7} give {2, 0}; an id missing there
    // keeps -1.
    int32_t* indices = NewRuntimeArray(allocator, from.m_Count, 4, int32_t(-1));
    if (indices != nullptr && to != nullptr)
        SkeletonBuildIndexArray(indices, from, *to);
    return indices;
}
}

AvatarEvaluationInput* CreateAvatarEvaluationInput(RuntimeBaseAllocator& allocator)
{
    return NewRuntimeRecord<AvatarEvaluationInput>(allocator, alignof(AvatarEvaluationInput));
}

void DestroyAvatarEvaluationInput(AvatarEvaluationInput* input, RuntimeBaseAllocator& allocator)
{
    FreeRecord(input, allocator);
}

AvatarMemory* CreateAvatarMemory(const AvatarConstant&, RuntimeBaseAllocator& allocator)
{
    return NewRuntimeRecord<AvatarMemory>(allocator, 16);
}

void DestroyAvatarMemory(AvatarMemory* memory, RuntimeBaseAllocator& allocator)
{
    FreeRecord(memory, allocator);
}

AvatarSkeletonPoses* CreateAvatarSkeletonPoses(const AvatarConstant& avatar, RuntimeBaseAllocator& allocator)
{
    AvatarSkeletonPoses* poses = NewRuntimeRecord<AvatarSkeletonPoses>(allocator, 16);
    // A generic avatar still gets the record, just without human poses. Null is returned only when
    // the record itself could not be allocated, so callers must test the pose pointers separately.
    if (poses == nullptr || !HasHumanSkeleton(avatar) || avatar.m_AvatarSkeleton.IsNull())
        return poses;
    const Skeleton& humanSkeleton = *avatar.m_Human->m_Skeleton;
    // All three poses are sized by the human skeleton, not the avatar skeleton, so their node
    // indices need the avatar constant's index array to reach avatar nodes.
    poses->m_HumanLocal = CreateSkeletonPose(humanSkeleton, allocator);
    poses->m_HumanGlobal = CreateSkeletonPose(humanSkeleton, allocator);
    poses->m_HumanWork = CreateSkeletonPose(humanSkeleton, allocator);
    return poses;
}

void DestroyAvatarSkeletonPoses(AvatarSkeletonPoses* poses, RuntimeBaseAllocator& allocator)
{
    if (poses == nullptr)
        return;
    DestroySkeletonPose(poses->m_HumanWork, allocator);
    DestroySkeletonPose(poses->m_HumanGlobal, allocator);
    DestroySkeletonPose(poses->m_HumanLocal, allocator);
    allocator.Deallocate(poses);
}

// Builds only the part that depends on the avatar. Values, mask and motion wait for
// AllocateAvatarOutputValues, since their size comes from a binding layout.
AvatarOutputBuffers* CreateAvatarOutputBuffers(const AvatarConstant& avatar, bool genericOnly, RuntimeBaseAllocator& allocator)
{
    AvatarOutputBuffers* buffers = NewRuntimeRecord<AvatarOutputBuffers>(allocator, 8);
    if (buffers == nullptr)
        return nullptr;
    const bool hasSkeleton = NodeCount(avatar.m_AvatarSkeleton) != 0;
    const bool hasHuman = !avatar.m_Human.IsNull();
    // A human avatar needs the skeleton pose even when only generic values are asked for; a
    // generic one then gets neither pose nor matrices. With genericOnly false, any avatar with
    // skeleton nodes gets both.
    if (hasSkeleton && (!genericOnly || hasHuman))
        buffers->m_SkeletonPose = CreateSkeletonPose(*avatar.m_AvatarSkeleton, allocator);
    if (hasSkeleton && !genericOnly)
        buffers->m_GlobalMatrices = CreateSkeletonMatrixPose(*avatar.m_AvatarSkeleton, allocator);
    for (HumanPose*& pose : buffers->m_HumanPoses)
    {
        if (!hasHuman)
            break;
        pose = NewRuntimeRecord<HumanPose>(allocator, 16);
        // The reset gives each pose a defined starting state before anything is evaluated into it.
        if (pose != nullptr)
            HumanPoseReset(*pose);
    }
    return buffers;
}

// Frees both halves, so it can be called whether or not the output values are currently allocated.
void DestroyAvatarOutputBuffers(AvatarOutputBuffers* buffers, RuntimeBaseAllocator& allocator)
{
    if (buffers == nullptr)
        return;
    DestroyValueArray(buffers->m_Values, allocator);
    DestroyValueArrayMask(buffers->m_ValueMask, allocator);
    DestroySkeletonPose(buffers->m_SkeletonPose, allocator);
    DestroySkeletonMatrixPose(buffers->m_GlobalMatrices, allocator);
    FreeRecord(buffers->m_Motion, allocator);
    FreeRecord(buffers->m_HumanPoses[1], allocator);
    FreeRecord(buffers->m_HumanPoses[0], allocator);
    FreeRecord(buffers->m_HumanPoses[2], allocator);
    allocator.Deallocate(buffers);
}

// Overwrites the pointers without freeing what they held, so FreeAvatarOutputValues must run
// before a second call on the same buffers.
void AllocateAvatarOutputValues(AvatarOutputBuffers* buffers, bool withMotion, const ValueArrayConstant* layout, RuntimeBaseAllocator& allocator)
{
    if (buffers == nullptr)
        return;
    if (withMotion)
    {
        // Without withMotion the motion pointer is left as it was, and code using the buffers has
        // to check it for null.
        buffers->m_Motion = NewRuntimeRecord<ClipMotionResult>(allocator, 16);
        if (buffers->m_Motion != nullptr)
            ClipMotionResultInit(*buffers->m_Motion);
    }
    // Values and mask come from the same layout, so a slot index means the same value in both.
    buffers->m_Values = CreateValueArray(layout, allocator);
    buffers->m_ValueMask = CreateValueArrayMask(layout, allocator);
}

void FreeAvatarOutputValues(AvatarOutputBuffers* buffers, RuntimeBaseAllocator& allocator)
{
    if (buffers == nullptr)
        return;
    FreeRecord(buffers->m_Motion, allocator);
    DestroyValueArray(buffers->m_Values, allocator);
    DestroyValueArrayMask(buffers->m_ValueMask, allocator);
    // The buffers live on after this call. Cleared pointers keep DestroyAvatarOutputBuffers from
    // freeing the records a second time and let a new layout be allocated.
    buffers->m_Motion = nullptr;
    buffers->m_Values = nullptr;
    buffers->m_ValueMask = nullptr;
}

// Ties existing blobs together and allocates only the constant and its index arrays. The
// skeletons, poses and human stay with the caller, must outlive the constant and are not freed
// with it.
AvatarConstant* CreateAvatarConstant(Skeleton* avatarSkeleton, SkeletonPose* avatarSkeletonPose, SkeletonPose* defaultPose, Human* human,
    Skeleton* rootMotionSkeleton, int32_t rootMotionBoneIndex, const xform& rootMotionBoneX, RuntimeBaseAllocator& allocator)
{
    AvatarConstant* constant = NewRuntimeRecord<AvatarConstant>(allocator, 16);
    if (constant == nullptr)
        return nullptr;
    constant->m_AvatarSkeleton.Set(avatarSkeleton);
    constant->m_AvatarSkeletonPose.Set(avatarSkeletonPose);
    constant->m_DefaultPose.Set(defaultPose);
    constant->m_Human.Set(human);
    constant->m_RootMotionSkeleton.Set(rootMotionSkeleton);
    constant->m_RootMotionBoneIndex = rootMotionBoneIndex;
    constant->m_RootMotionBoneX = rootMotionBoneX;

    const uint32_t avatarCount = avatarSkeleton != nullptr ? avatarSkeleton->m_Count : 0;
    // A human takes precedence: when one is given, the root motion index array is not built, even
    // if the human has no skeleton or a root motion bone was passed.
    if (human != nullptr)
    {
        if (!human->m_Skeleton.IsNull())
        {
            const Skeleton& humanSkeleton = *human->m_Skeleton;
            int32_t* indices = NewNodeIndexArray(humanSkeleton, avatarSkeleton, allocator);
            // Each count drops to 0 when its array could not be allocated, so a loop bounded by
            // the count does not touch a null array.
            constant->m_HumanSkeletonIndexCount = indices != nullptr ? humanSkeleton.m_Count : 0;
            constant->m_HumanSkeletonIndexArray.Set(indices);
            // Maps the other way, from avatar node to human node, and is therefore sized by the
            // avatar skeleton. Avatar nodes outside the human keep -1.
            int32_t* reverse = NewRuntimeArray(allocator, avatarCount, 4, int32_t(-1));
            if (reverse != nullptr && indices != nullptr)
                SkeletonBuildReverseIndexArray(reverse, indices, humanSkeleton, *avatarSkeleton);
            constant->m_HumanSkeletonReverseIndexCount = reverse != nullptr ? avatarCount : 0;
            constant->m_HumanSkeletonReverseIndexArray.Set(reverse);
        }
    }
    else if (rootMotionBoneIndex != -1 && rootMotionSkeleton != nullptr)
    {
        // Generic root motion needs both a bone, where -1 means none, and a skeleton to map from.
        int32_t* indices = NewNodeIndexArray(*rootMotionSkeleton, avatarSkeleton, allocator);
        constant->m_RootMotionSkeletonIndexCount = indices != nullptr ? rootMotionSkeleton->m_Count : 0;
        constant->m_RootMotionSkeletonIndexArray.Set(indices);
    }
    return constant;
}

void DestroyAvatarConstant(AvatarConstant* constant, RuntimeBaseAllocator& allocator)
{
    if (constant == nullptr)
        return;
    // Only the arrays built in CreateAvatarConstant are released. They must go before the
    // constant, because their pointers are stored in it.
    FreeRecord(constant->m_HumanSkeletonIndexArray.Get(), allocator);
    FreeRecord(constant->m_HumanSkeletonReverseIndexArray.Get(), allocator);
    FreeRecord(constant->m_RootMotionSkeletonIndexArray.Get(), allocator);
    allocator.Deallocate(constant);
}
