#pragma once

#include <cstdint>

#include "Runtime/Animation/Pose/AvatarConstant.h"
#include "Runtime/Animation/Pose/HumanPose.h"

struct AvatarEvaluationInput;
struct AvatarMemory;
struct ClipMotionResult;
struct ValueArray;

// The steps the animator runs between the phases of an avatar evaluation: root-motion
// accumulation, the feet pivot, retargeting with foot stabilisation, IK, the skeleton output and
// the moves between skeleton poses and value arrays. A generic avatar (no human, or a human
// skeleton without nodes) leaves every humanoid step without effect. Nothing allocates.

// The value indices of one skeleton node's position, rotation and scale; -1 for none.
struct SkeletonValueIndex
{
    int32_t m_Position = -1;
    int32_t m_Rotation = -1;
    int32_t m_Scale = -1;
};

bool IsHumanoidAvatar(const AvatarConstant& avatar);

// avatarX = avatarX · the motion's root delta, whose translation humanoids scale by m_Scale.
void AccumulateAvatarRootMotion(const AvatarConstant& avatar, const ClipMotionResult& motion, xform& avatarX);
// Corrects the motion's root delta so the pivot between the feet stays put (not on the first
// evaluation), moves the pivot toward the slower foot and writes outputRoot = m_AvatarX · delta.
void ComputeFeetPivot(const AvatarConstant& avatar, const AvatarEvaluationInput& settings, AvatarMemory& memory, xform& outputRoot, ClipMotionResult& motion);
// Retargets pose (or, with copySecond, a copy of secondPose) onto the human skeleton poses and
// writes goalPose with root and goals placed by m_AvatarX and every weight cleared; stabilises
// the feet when the settings ask for it.
void EvaluateAvatarRetarget(const AvatarConstant& avatar, const AvatarEvaluationInput& settings, HumanPose& pose, const HumanPose& secondPose, bool copySecond,
    AvatarMemory& memory, const xform& outputRoot, const ClipMotionResult& motion, HumanPose& goalPose, SkeletonPose& humanLocal, SkeletonPose& humanGlobal);
// Limits the move of one foot goal (0 left, 1 right) from the stored foot by the speeds the frame
// allows, then spaces the feet.
void StabilizeFootGoal(int32_t side, const AvatarConstant& avatar, const AvatarEvaluationInput& settings, AvatarMemory& memory, const xform& outputRoot,
    const ClipMotionResult& motion, HumanPose& goalPose);
// Places the human root, solves the weighted goals (or all when forced), stores the feet and
// clears the pose's goal, hint and look-at weights.
void EvaluateAvatarIK(const AvatarConstant& avatar, HumanPose& pose, AvatarMemory& memory, SkeletonPose& humanLocal, SkeletonPose& humanGlobal, bool force, bool setHints);
// The avatar skeleton pose from the human one: the avatar's default pose rooted at m_AvatarX, with
// the twist-distributed human bones placed under the avatar node of the human root.
void EvaluateAvatarSkeletonOutput(const AvatarConstant& avatar, const AvatarMemory& memory, const SkeletonPose& humanLocal, SkeletonPose& humanWork,
    SkeletonPose& humanGlobal, SkeletonPose& avatarPose, SkeletonPose& avatarGlobal);

void SkeletonPoseToValues(const Skeleton& skeleton, const SkeletonPose& pose, const SkeletonValueIndex* indices, ValueArray& values);
// The other way: each node from 0 (from 1 with skipRoot) that nodeFilter leaves open (null, or an
// entry of -1) takes each component from the values at its index, or from the default pose's
// node where the index is -1. Closed nodes keep their output.
void ValuesToSkeletonPose(const Skeleton& skeleton, const SkeletonPose& defaultPose, const ValueArray& values, const SkeletonValueIndex* indices,
    SkeletonPose& output, const int32_t* nodeFilter, bool skipRoot);
// The chain from node up to (not including) stopNode, or the root when stopNode is -1: written
// root-first into the values, or filled from them with defaults[defaultIndex[i]] (defaults[i]
// without an index array) for components that have no value.
void ParentChainToValues(const Skeleton& skeleton, const SkeletonPose& pose, const SkeletonValueIndex* indices, ValueArray& values, int32_t node, int32_t stopNode);
void ValuesToParentChain(const Skeleton& skeleton, const ValueArray& values, const SkeletonValueIndex* indices, const SkeletonPose& defaults,
    const int32_t* defaultIndex, SkeletonPose& pose, int32_t node, int32_t stopNode);
// Re-expresses the root-motion bone of the values (indices per root-motion skeleton node) against
// root; local and global are poses of the root-motion skeleton.
void EvaluateRootMotionNode(const AvatarConstant& avatar, const SkeletonValueIndex* indices, const xform& root, ValueArray& values, SkeletonPose& local, SkeletonPose& global);

// Names used to build muscle names; an index out of range gives "".
const char* GetFingerName(int32_t finger);
const char* GetPhalangeName(int32_t phalange);
const char* GetFingerDoFName(int32_t dof);

// m_FirstEval stays set only while value is 0.
void ClearAvatarFirstEval(AvatarMemory& memory, int32_t value);
