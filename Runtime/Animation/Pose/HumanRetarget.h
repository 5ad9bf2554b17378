#pragma once

#include <cstdint>

#include "Runtime/Animation/Pose/AvatarConstant.h"
#include "Runtime/Animation/Pose/HumanPose.h"

// Retargeting: a HumanPose (body root, muscles, goals) onto one avatar's human skeleton, the
// translation degrees of freedom, the twist distribution, hint positions and the humanoid IK. Pure
// functions over caller-owned poses of the human's skeleton; nothing allocates.

// Fills local from pose (the limbs from secondPose's muscles when given, the body placement
// always from pose's) and leaves in work the pose with root and goals in avatar space (avatarX ·).
// global is scratch.
void HumanRetargetTo(const Human& human, const HumanPose& pose, const HumanPose* secondPose, const xform& avatarX, HumanPose& work, SkeletonPose& local, SkeletonPose& global);
// Offsets every bone with a translation degree of freedom from its reference position, in its
// parent bone's muscle frame, scaled by the avatar.
void HumanPoseApplyTDoF(const Human& human, const HumanPose& pose, const SkeletonPose& reference, SkeletonPose& local, SkeletonPose& global);
// Moves each limb bone's twist partly to its child by the human's twist factors.
void HumanTwistDistribution(const Human& human, SkeletonPose& local, SkeletonPose& global);
// The bone keeps the fraction factor of its twist; its swing and the child's rotation in the
// bone's parent frame are unchanged.
void HumanTwistBone(const Human& human, SkeletonPose& local, SkeletonPose& global, int32_t bone, int32_t childBone, float factor);
// Turns rotation so that the node's twist axis points as it did under previous.
void TwistAlign(const Skeleton& skeleton, Float4 previous, Float4& rotation, int32_t node);
// The knee or elbow position that bends the goal's limb.
Float4 HumanGoalHintPosition(const Human& human, const SkeletonPose& global, int32_t goal);

// Solves look-at, limb positions and end rotations of the weighted goals of pose (avatar space)
// into local, keeping global current along every changed chain. Weights are read, not cleared.
void HumanIK(const Human& human, const HumanPose& pose, SkeletonPose& local, SkeletonPose& global);
