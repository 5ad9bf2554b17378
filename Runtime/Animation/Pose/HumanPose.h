#pragma once

#include <cstdint>

#include "Runtime/Animation/Pose/Xform.h"

// The humanoid pose and its algebra. Bit k of a HumanPoseMask is bit k % 32 of word k / 32: bit 0
// the root, bit m + 1 muscle m, bits 56-59 the goals' transforms, 60 and 61 the left and right
// fingers, 62 + i translation degree of freedom i.

enum
{
    kHumanGoalCount = 4,
    kHumanMuscleCount = 55,
    kHumanFingerDoFCount = 20,
    kHumanTDoFCount = 21,
    kHumanMaskRootBit = 0,
    kHumanMaskFirstMuscleBit = 1,
    kHumanMaskFirstGoalBit = 56,
    kHumanMaskLeftHandBit = 60,
    kHumanMaskRightHandBit = 61,
    kHumanMaskFirstTDoFBit = 62,
};

// An IK target of one limb end.
struct HumanGoal
{
    xform m_X;
    float m_WeightT = 0.0f;
    float m_WeightR = 0.0f;
    Float4 m_HintT = {0.0f, 0.0f, 0.0f, 0.0f};
    float m_HintWeightT = 0.0f;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferBlobField(transfer, m_X, "m_X");
        TransferBlobField(transfer, m_WeightT, "m_WeightT");
        TransferBlobField(transfer, m_WeightR, "m_WeightR");
        TransferBlobField(transfer, m_HintT, "m_HintT");
        TransferBlobField(transfer, m_HintWeightT, "m_HintWeightT");
    }
};
static_assert(sizeof(HumanGoal) == 96);

// Finger muscle values (four per finger: Thumb, Index, Middle, Ring, Little) and the grab state.
struct HandPose
{
    xform m_GrabX;
    float m_DoFArray[kHumanFingerDoFCount] = {};
    float m_Override = 0.0f;
    float m_CloseOpen = 0.0f;
    float m_InOut = 0.0f;
    float m_Grab = 0.0f;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferBlobField(transfer, m_GrabX, "m_GrabX");
        TransferBlobField(transfer, m_DoFArray, "m_DoFArray");
        TransferBlobField(transfer, m_Override, "m_Override");
        TransferBlobField(transfer, m_CloseOpen, "m_CloseOpen");
        TransferBlobField(transfer, m_InOut, "m_InOut");
        TransferBlobField(transfer, m_Grab, "m_Grab");
    }
};
static_assert(sizeof(HandPose) == 144);

// Goals: 0 left foot, 1 right foot, 2 left hand, 3 right hand. A fresh pose is HumanPoseInit's.
struct HumanPose
{
    xform m_RootX;
    Float4 m_LookAtPosition = {0.0f, 0.0f, 0.0f, 0.0f};
    Float4 m_LookAtWeight = {0.0f, 0.0f, 0.0f, 0.0f};
    HumanGoal m_GoalArray[kHumanGoalCount];
    HandPose m_LeftHandPose;
    HandPose m_RightHandPose;
    float m_DoFArray[kHumanMuscleCount] = {};
    Float4 m_TDoFArray[kHumanTDoFCount] = {};

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferBlobField(transfer, m_RootX, "m_RootX");
        TransferBlobField(transfer, m_LookAtPosition, "m_LookAtPosition");
        TransferBlobField(transfer, m_LookAtWeight, "m_LookAtWeight");
        TransferBlobField(transfer, m_GoalArray, "m_GoalArray");
        TransferBlobField(transfer, m_LeftHandPose, "m_LeftHandPose");
        TransferBlobField(transfer, m_RightHandPose, "m_RightHandPose");
        TransferBlobField(transfer, m_DoFArray, "m_DoFArray");
        TransferBlobField(transfer, m_TDoFArray, "m_TDoFArray");
    }
};
static_assert(sizeof(HumanPose) == 1312);

struct HumanPoseMask
{
    uint32_t word0 = 0;
    uint32_t word1 = 0;
    uint32_t word2 = 0;

    bool Test(uint32_t bit) const
    {
        const uint32_t word = bit < 32 ? word0 : bit < 64 ? word1 : word2;
        return ((word >> (bit & 31)) & 1) != 0;
    }
};

HumanPoseMask FullHumanPoseMask();
Float4 HumanGoalOrientationOffset(int goalIndex);

void HandPoseInit(HandPose& hand);
void HandPoseCopyDoF(HandPose& destination, const HandPose& source);

void HumanPoseInit(HumanPose& pose);
// The rest pose; goal weights, hints and the hands' other fields keep their values.
void HumanPoseReset(HumanPose& pose);
// The zero accumulator of a weighted sum: zero rotations, unit scales.
void HumanPoseClear(HumanPose& pose);
void HumanPoseCopyAll(HumanPose& destination, const HumanPose& source, bool skipRoot);
// The masked channels copied, the others at rest; only an exactly full mask copies everything.
void HumanPoseCopyMasked(HumanPose& destination, const HumanPose& source, const HumanPoseMask& mask);
void HumanPoseApplyMask(HumanPose& pose, const HumanPoseMask& mask);
void HumanPoseAdd(HumanPose& destination, const HumanPose& a, const HumanPose& b);
void HumanPoseSub(HumanPose& destination, const HumanPose& a, const HumanPose& b);
void HumanPoseWeight(HumanPose& destination, const HumanPose& source, float weight);
void HumanPoseMirror(HumanPose& pose);
void HumanPoseAddWeighted(HumanPose& destination, const HumanPose& source, float weight);
void HumanPoseNormalizeWeighted(HumanPose& pose, const float* weightSum);
void HumanPoseBlendMasked(HumanPose& destination, const HumanPose& source, const HumanPoseMask& mask, float weight);
void HumanPoseAddMasked(HumanPose& destination, const HumanPose& source, const HumanPoseMask& mask, float weight);
