#pragma once

#include <cstdint>

#include "Runtime/Animation/Pose/Skeleton.h"

namespace anvora::memory { class ChainedAllocator; }

// The run-time description of a character rig: one blob of the avatar skeleton and its poses,
// the humanoid description and the index maps between them, and the root-motion data.

enum
{
    kHumanBoneCount = 25,
    kHandBoneCount = 15,
    kHumanUpperChestBone = 9,
};

// The mass of each human bone before normalisation; they sum to 82.5.
extern const float kHumanBoneDefaultMass[kHumanBoneCount];

// The human-skeleton node of each hand bone: bone i is finger i / 3 (thumb to little), phalanx
// i % 3 (proximal to distal); -1 for none.
struct Hand
{
    int32_t m_HandBoneIndex[kHandBoneCount];

    Hand();
};
static_assert(sizeof(Hand) == 60);

struct Human
{
    Human();

    xform m_RootX;
    OffsetPtr<Skeleton> m_Skeleton;
    OffsetPtr<SkeletonPose> m_SkeletonPose;
    OffsetPtr<Hand> m_LeftHand;
    OffsetPtr<Hand> m_RightHand;
    int32_t m_HumanBoneIndex[kHumanBoneCount];   // human-skeleton node of each human bone, or -1
    float m_HumanBoneMass[kHumanBoneCount];      // normalised: they sum to 1
    float m_Scale = 1.0f;
    float m_ArmTwist = 0.5f;
    float m_ForeArmTwist = 0.5f;
    float m_UpperLegTwist = 0.5f;
    float m_LegTwist = 0.5f;
    float m_ArmStretch = 0.05f;
    float m_LegStretch = 0.05f;
    float m_FeetSpacing = 0.0f;
    bool m_HasLeftHand = false;
    bool m_HasRightHand = false;
    bool m_HasTDoF = false;
};
static_assert(sizeof(Human) == 320 && alignof(Human) == 16);

struct AvatarConstant
{
    OffsetPtr<Skeleton> m_AvatarSkeleton;             // the whole transform hierarchy
    OffsetPtr<SkeletonPose> m_AvatarSkeletonPose;
    OffsetPtr<SkeletonPose> m_DefaultPose;
    uint32_t m_SkeletonNameIDCount = 0;
    OffsetPtr<uint32_t> m_SkeletonNameIDArray;
    OffsetPtr<Human> m_Human;                          // null for a generic avatar
    uint32_t m_HumanSkeletonIndexCount = 0;
    OffsetPtr<int32_t> m_HumanSkeletonIndexArray;      // per human node: its avatar node, or -1
    uint32_t m_HumanSkeletonReverseIndexCount = 0;
    OffsetPtr<int32_t> m_HumanSkeletonReverseIndexArray;   // per avatar node: its human node, or -1
    int32_t m_RootMotionBoneIndex = -1;                // avatar node carrying root motion, or -1
    xform m_RootMotionBoneX;
    OffsetPtr<Skeleton> m_RootMotionSkeleton;
    OffsetPtr<SkeletonPose> m_RootMotionSkeletonPose;
    uint32_t m_RootMotionSkeletonIndexCount = 0;
    OffsetPtr<int32_t> m_RootMotionSkeletonIndexArray;    // per root-motion node: its avatar node

    static const char* GetTypeString() { return "AvatarConstant"; }
    // The stored form (version 3), for the stream serializers; records are made in the
    // serializer's blob allocator (its user data).
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};
static_assert(sizeof(AvatarConstant) == 176 && alignof(AvatarConstant) == 16);

// True when every index the evaluators follow stays in range: the three skeletons, the human and
// hand bone indices, the index maps and the root-motion bone.
bool IsAvatarConstantValid(const AvatarConstant& constant);
