/*
 * Gives avatar constants their defaults, streams them and checks their indices. One templated
 * Transfer visits the fields for the different transfer kinds; on a converting read it then fills
 * in what older versions lacked, using the allocator carried as the transfer's user data. The
 * rebuild steps work on fields already read, so they come after the last one. Throughout, -1 in an
 * index array means that there is no node, and IsAvatarConstantValid checks every other index
 * against the node count of the skeleton it points into.
 */
#include "Runtime/Animation/Pose/AvatarConstant.h"

#include <algorithm>

#include "Runtime/Animation/Blobs/BlobStreamTransfer.h"
#include "Runtime/SerializedData/SerializeImplementation.h"

const float kHumanBoneDefaultMass[kHumanBoneCount] = {
    12.0f, 10.0f, 10.0f, 4.0f, 4.0f, 0.8f, 0.8f, 2.5f, 12.0f, 12.0f, 1.0f, 4.0f, 0.5f,
    0.5f, 2.0f, 2.0f, 1.5f, 1.5f, 0.5f, 0.5f, 0.2f, 0.2f, 0.0f, 0.0f, 0.0f,
};

namespace
{
// Sum of the table above; the two have to change together, or the default masses of a Human no
// longer add up to one.
const float kHumanBoneMassSum = 82.5f;

// Accepts -1 and anything below limit: with a limit of 3, the values -1 to 2 pass while -2 and 3
// fail. An empty array may be null, but a count without an array is refused.
bool IndicesInRange(const int32_t* indices, uint32_t count, uint32_t limit)
{
    if (count != 0 && indices == nullptr)
        return false;
    for (uint32_t i = 0; i < count; ++i)
    {
        // The sign is tested before the cast, because -1 as unsigned would be 4294967295 and fail
        // against any limit.
        if (indices[i] < -1 || (indices[i] >= 0 && static_cast<uint32_t>(indices[i]) >= limit))
            return false;
    }
    return true;
}

// A missing skeleton counts as zero nodes, which leaves -1 as the only index that can pass against
// it.
uint32_t NodeCount(const OffsetPtr<Skeleton>& skeleton)
{
    return skeleton.IsNull() ? 0 : skeleton->m_Count;
}

bool SkeletonValidOrNull(const OffsetPtr<Skeleton>& skeleton)
{
    return skeleton.IsNull() || IsSkeletonValid(*skeleton);
}

template<class TransferFunction>
void TransferHandField(TransferFunction& transfer, OffsetPtr<Hand>& hand, const char* name)
{
    TransferStreamOffsetPtr(transfer, hand, name, "Hand", 1, [](RuntimeBaseAllocator& allocator) { return NewRuntimeRecord<Hand>(allocator, 4); },
        [&](Hand& target) { TransferStaticValues(transfer, target.m_HandBoneIndex, kHandBoneCount, "m_HandBoneIndex"); });
}

// Humans of version 1 had no upper chest: the bones from it on sat one place lower.
void InsertUpperChest(Human& human)
{
    // Runs downwards so that each place is read before it is overwritten; upwards, the first index
    // would spread into all later places. If the places from the upper chest on hold 7, 8, 9, -1,
    // they end as -1, 7, 8, 9.
    for (int32_t i = kHumanBoneCount - 1; i > kHumanUpperChestBone; --i)
        human.m_HumanBoneIndex[i] = human.m_HumanBoneIndex[i - 1];
    human.m_HumanBoneIndex[kHumanUpperChestBone] = -1;
}

template<class TransferFunction>
void TransferHumanStream(TransferFunction& transfer, Human& human)
{
    TransferXform(transfer, human.m_RootX, "m_RootX");
    TransferSkeletonField(transfer, human.m_Skeleton, "m_Skeleton");
    TransferSkeletonPoseField(transfer, human.m_SkeletonPose, "m_SkeletonPose");
    TransferHandField(transfer, human.m_LeftHand, "m_LeftHand");
    TransferHandField(transfer, human.m_RightHand, "m_RightHand");
    // Receives the number of bones stored; if it is still -1 after the transfer, the upgrade below
    // is skipped.
    int32_t boneCount = -1;
    TransferStaticValues(transfer, human.m_HumanBoneIndex, kHumanBoneCount, "m_HumanBoneIndex", &boneCount);
    TransferStaticValues(transfer, human.m_HumanBoneMass, kHumanBoneCount, "m_HumanBoneMass");
    transfer.Transfer(human.m_Scale, "m_Scale");
    transfer.Transfer(human.m_ArmTwist, "m_ArmTwist");
    transfer.Transfer(human.m_ForeArmTwist, "m_ForeArmTwist");
    transfer.Transfer(human.m_UpperLegTwist, "m_UpperLegTwist");
    transfer.Transfer(human.m_LegTwist, "m_LegTwist");
    transfer.Transfer(human.m_ArmStretch, "m_ArmStretch");
    transfer.Transfer(human.m_LegStretch, "m_LegStretch");
    transfer.Transfer(human.m_FeetSpacing, "m_FeetSpacing");
    transfer.Transfer(human.m_HasLeftHand, "m_HasLeftHand");
    transfer.Transfer(human.m_HasRightHand, "m_HasRightHand");
    transfer.Transfer(human.m_HasTDoF, "m_HasTDoF");
    transfer.Align();
    if constexpr (TransferFunction::IsConvertingRead())
    {
        // The stored length is tested besides the version: an array of full length already has a
        // place for the upper chest, and shifting it would misplace the bones.
        if (transfer.IsStoredVersionAtMost(1) && boneCount >= 0 && boneCount <= kHumanBoneCount - 1)
            InsertUpperChest(human);
    }
}

template<class TransferFunction>
void TransferIndexArray(TransferFunction& transfer, uint32_t& count, OffsetPtr<int32_t>& indices, const char* name)
{
    TransferStoredArray<int32_t>(transfer, count, indices, name, 0, int32_t(0));
}

// Constants of version 1 kept no root-motion skeleton of their own: it is the avatar skeleton.
void RebuildRootMotionSkeleton(AvatarConstant& constant, RuntimeBaseAllocator& allocator)
{
    if (constant.m_AvatarSkeleton.IsNull())
        return;
    const Skeleton& avatarSkeleton = *constant.m_AvatarSkeleton;
    Skeleton* skeleton = CreateSkeleton(avatarSkeleton.m_Count, avatarSkeleton.m_AxesCount, allocator);
    if (skeleton == nullptr)
        return;
    SkeletonCopy(avatarSkeleton, *skeleton);
    SkeletonPose* pose = CreateSkeletonPose(*skeleton, allocator);
    if (pose != nullptr && !constant.m_AvatarSkeletonPose.IsNull())
    {
        const SkeletonPose& source = *constant.m_AvatarSkeletonPose;
        // Bounded by the smaller of the two counts, as the stored pose need not have as many nodes
        // as the skeleton.
        std::copy(source.m_X.Get(), source.m_X.Get() + std::min(source.m_Count, pose->m_Count), pose->m_X.Get());
    }
    // The new skeleton is a node-for-node copy, so the map to the avatar skeleton is the identity:
    // entry i holds i.
    int32_t* indices = NewRuntimeArray(allocator, skeleton->m_Count, 4, int32_t(0));
    for (uint32_t i = 0; indices != nullptr && i < skeleton->m_Count; ++i)
        indices[i] = static_cast<int32_t>(i);
    constant.m_RootMotionSkeleton.Set(skeleton);
    constant.m_RootMotionSkeletonPose.Set(pose);
    // The count drops to zero if the array couldn't be allocated, since validation refuses a count
    // without an array.
    constant.m_RootMotionSkeletonIndexCount = indices != nullptr ? skeleton->m_Count : 0;
    constant.m_RootMotionSkeletonIndexArray.Set(indices);
}

// Constants of version 2 or older may lack the avatar-to-human map; it is the inverse of the
// human-to-avatar one.
void RebuildReverseIndexArray(AvatarConstant& constant, RuntimeBaseAllocator& allocator)
{
    if (constant.m_Human.IsNull() || NodeCount(constant.m_Human->m_Skeleton) == 0)
        return;
    const Skeleton& humanSkeleton = *constant.m_Human->m_Skeleton;
    const uint32_t avatarCount = NodeCount(constant.m_AvatarSkeleton);
    // An index map that does not fit the skeletons is left for the validation to refuse.
    if (constant.m_HumanSkeletonIndexCount < humanSkeleton.m_Count
        || !IndicesInRange(constant.m_HumanSkeletonIndexArray.Get(), humanSkeleton.m_Count, avatarCount))
        return;
    // Avatar nodes that no human node maps to keep the -1. With four avatar nodes and a human map
    // of 2, 0, the inverse is 1, -1, 0, -1.
    int32_t* reverse = NewRuntimeArray(allocator, avatarCount, 4, int32_t(-1));
    // A null array is a failure only if there are nodes to map; in that case the constant keeps
    // what it had.
    if (avatarCount != 0 && reverse == nullptr)
        return;
    if (reverse != nullptr)
        SkeletonBuildReverseIndexArray(reverse, constant.m_HumanSkeletonIndexArray.Get(), humanSkeleton, *constant.m_AvatarSkeleton);
    constant.m_HumanSkeletonReverseIndexCount = avatarCount;
    constant.m_HumanSkeletonReverseIndexArray.Set(reverse);
}
}

Hand::Hand()
{
    // Zero would name the first skeleton node, so unassigned bones have to start at -1.
    std::fill(m_HandBoneIndex, m_HandBoneIndex + kHandBoneCount, -1);
}

// Starts with no bone assigned and with masses as fractions of the whole body: the first entry is
// 12 / 82.5, about 0.145.
Human::Human()
{
    std::fill(m_HumanBoneIndex, m_HumanBoneIndex + kHumanBoneCount, -1);
    for (int i = 0; i < kHumanBoneCount; ++i)
        m_HumanBoneMass[i] = kHumanBoneDefaultMass[i] / kHumanBoneMassSum;
}

// Checks the skeletons first, then every index against the skeleton it refers to. Absent parts are
// allowed, but an index into an absent skeleton is not.
bool IsAvatarConstantValid(const AvatarConstant& constant)
{
    if (!SkeletonValidOrNull(constant.m_AvatarSkeleton) || !SkeletonValidOrNull(constant.m_RootMotionSkeleton))
        return false;
    const uint32_t avatarCount = NodeCount(constant.m_AvatarSkeleton);
    // Stays zero without a human, so a reverse map may then hold nothing but -1.
    uint32_t humanCount = 0;
    if (!constant.m_Human.IsNull())
    {
        const Human& human = *constant.m_Human;
        if (!SkeletonValidOrNull(human.m_Skeleton))
            return false;
        humanCount = NodeCount(human.m_Skeleton);
        if (!IndicesInRange(human.m_HumanBoneIndex, kHumanBoneCount, humanCount))
            return false;
        for (const OffsetPtr<Hand>* hand : { &human.m_LeftHand, &human.m_RightHand })
        {
            if (!hand->IsNull() && !IndicesInRange((*hand)->m_HandBoneIndex, kHandBoneCount, humanCount))
                return false;
        }
    }
    if (constant.m_RootMotionBoneIndex < -1 || (constant.m_RootMotionBoneIndex >= 0 && static_cast<uint32_t>(constant.m_RootMotionBoneIndex) >= avatarCount))
        return false;
    // The limit is the size of the target skeleton, not of the one that the array is indexed by:
    // the human and root-motion maps lead to avatar nodes, the reverse map to human nodes.
    return IndicesInRange(constant.m_HumanSkeletonIndexArray.Get(), constant.m_HumanSkeletonIndexCount, avatarCount)
        && IndicesInRange(constant.m_HumanSkeletonReverseIndexArray.Get(), constant.m_HumanSkeletonReverseIndexCount, humanCount)
        && IndicesInRange(constant.m_RootMotionSkeletonIndexArray.Get(), constant.m_RootMotionSkeletonIndexCount, avatarCount);
}

template<class TransferFunction>
void AvatarConstant::Transfer(TransferFunction& transfer)
{
    // A remap pass visits no field of the constant.
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
        return;
    else
    {
        // Has to rise with each change of the stored layout, because the upgrades below are chosen
        // by comparing the stored version.
        transfer.SetVersion(3);
        TransferSkeletonField(transfer, m_AvatarSkeleton, "m_AvatarSkeleton");
        TransferSkeletonPoseField(transfer, m_AvatarSkeletonPose, "m_AvatarSkeletonPose");
        TransferSkeletonPoseField(transfer, m_DefaultPose, "m_DefaultPose");
        TransferStoredArray<uint32_t>(transfer, m_SkeletonNameIDCount, m_SkeletonNameIDArray, "m_SkeletonNameIDArray", 0, 0u);
        TransferStreamOffsetPtr(transfer, m_Human, "m_Human", "Human", 2, [](RuntimeBaseAllocator& allocator) { return NewRuntimeRecord<Human>(allocator, 16); },
            [&](Human& human) { TransferHumanStream(transfer, human); });
        TransferIndexArray(transfer, m_HumanSkeletonIndexCount, m_HumanSkeletonIndexArray, "m_HumanSkeletonIndexArray");
        TransferIndexArray(transfer, m_HumanSkeletonReverseIndexCount, m_HumanSkeletonReverseIndexArray, "m_HumanSkeletonReverseIndexArray");
        transfer.Transfer(m_RootMotionBoneIndex, "m_RootMotionBoneIndex");
        TransferXform(transfer, m_RootMotionBoneX, "m_RootMotionBoneX");
        TransferSkeletonField(transfer, m_RootMotionSkeleton, "m_RootMotionSkeleton");
        TransferSkeletonPoseField(transfer, m_RootMotionSkeletonPose, "m_RootMotionSkeletonPose");
        TransferIndexArray(transfer, m_RootMotionSkeletonIndexCount, m_RootMotionSkeletonIndexArray, "m_RootMotionSkeletonIndexArray");
        transfer.Align();
        if constexpr (TransferFunction::IsConvertingRead())
        {
            RuntimeBaseAllocator* allocator = static_cast<RuntimeBaseAllocator*>(transfer.GetUserData());
            // Without an allocator there is nowhere to put rebuilt arrays, so old data stays as it
            // was read.
            if (allocator == nullptr)
                return;
            // An avatar without a root-motion bone needs no such skeleton. Version 1 data can pass
            // through both rebuilds, version 2 only through the second.
            if (transfer.IsStoredVersionAtMost(1) && m_RootMotionBoneIndex != -1)
                RebuildRootMotionSkeleton(*this, *allocator);
            if (transfer.IsStoredVersionAtMost(2))
                RebuildReverseIndexArray(*this, *allocator);
        }
    }
}

// The body of Transfer is defined only in this source, so its instantiations have to be made here
// for other sources to link against.
VOREL_INSTANTIATE_TRANSFERS(AvatarConstant);
