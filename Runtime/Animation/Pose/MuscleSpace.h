#pragma once

#include <cstdint>

#include "Runtime/Animation/Pose/AvatarConstant.h"
#include "Runtime/Animation/Pose/HumanPose.h"

// The human bone model and the conversions between a node's local rotation and its three muscle
// values. Muscle vectors are float4 with x (twist), y, z used. Pure functions over caller-owned
// records; nothing allocates.

enum HumanBone
{
    kHumanBoneHips = 0,
    kHumanBoneLeftUpperLeg,
    kHumanBoneRightUpperLeg,
    kHumanBoneLeftLowerLeg,
    kHumanBoneRightLowerLeg,
    kHumanBoneLeftFoot,
    kHumanBoneRightFoot,
    kHumanBoneSpine,
    kHumanBoneChest,
    kHumanBoneUpperChest,
    kHumanBoneNeck,
    kHumanBoneHead,
    kHumanBoneLeftShoulder,
    kHumanBoneRightShoulder,
    kHumanBoneLeftUpperArm,
    kHumanBoneRightUpperArm,
    kHumanBoneLeftLowerArm,
    kHumanBoneRightLowerArm,
    kHumanBoneLeftHand,
    kHumanBoneRightHand,
    kHumanBoneLeftToes,
    kHumanBoneRightToes,
    kHumanBoneLeftEye,
    kHumanBoneRightEye,
    kHumanBoneJaw,
};

// The parent bone of each human bone, -1 for the hips.
extern const int32_t kHumanBoneParent[kHumanBoneCount];
// The HumanPose muscle index of each bone's x (twist), y and z muscle, -1 for none.
extern const int32_t kHumanBoneMuscle[kHumanBoneCount][3];
// The top, middle and end bone of each goal's limb.
extern const int32_t kHumanGoalChain[kHumanGoalCount][3];

// Writes the node's local rotation from its muscle vector through its axes; a node without axes
// takes normalize(x, y, z, 1).
void MusclesToRotation(const Skeleton& skeleton, SkeletonPose& local, Float4 muscles, int32_t node);
// The inverse of MusclesToRotation (exact inside the limits except for Euler axes, type 3, whose
// forward direction takes radians).
Float4 RotationToMuscles(const Skeleton& skeleton, const SkeletonPose& local, int32_t node);

// Moves the muscles of absent optional bones (neck, upper chest, chest, shoulders) onto present ones.
void HumanFoldMissingBones(const Human& human, HumanPose& pose);
// Local rotations of every mapped bone and finger from the pose's muscles.
void HumanPoseToSkeletonRotations(const Human& human, const HumanPose& pose, SkeletonPose& local);
// Finger phalanx rotations from a hand pose's 20 finger values.
void HandPoseToSkeleton(const Hand& hand, const Skeleton& skeleton, const float* fingerValues, SkeletonPose& local);

// The point whose mass the bone carries, from global translations; unmapped bones read as the origin.
Float4 HumanBoneMassPoint(const Human& human, const SkeletonPose& global, int32_t bone);
// The body root: the centre of mass of the mapped bones, oriented by hips and shoulders, unit scale.
xform HumanComputeRoot(const Human& human, const SkeletonPose& global);
// Fills out[b] with the raw mass of b's subtree for the bone and every bone below it; returns out[bone].
float HumanSubtreeMass(int32_t bone, float* out);
