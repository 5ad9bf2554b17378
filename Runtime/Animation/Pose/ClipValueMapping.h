#pragma once

#include <cstdint>

#include "Runtime/Animation/Pose/Xform.h"

struct ClipMuscleConstant;
struct HumanPose;
struct ValueDelta;

// A clip constant's m_IndexArray names, for each of 200 fixed channels, the sampled value that
// carries it (-1: none). An unbound channel reads 0, or 1 for the w of a rotation.
enum
{
    kClipMotionChannel = 0,        // motion t x y z, q x y z w
    kClipRootChannel = 7,          // body root t, q
    kClipGoalChannel = 14,         // four goals of 7 channels: left foot, right foot, left hand, right hand
    kClipChannelsPerX = 7,
    kClipMuscleChannel = 42,       // 55 body muscles
    kClipLeftFingerChannel = 97,   // 20 finger values each
    kClipRightFingerChannel = 117,
    kClipTDoFChannel = 137,        // 21 translation degrees of freedom of 3 channels
};

// The wrap of a clip time into its cycle: with loop, time + cycleOffset split into whole cycles and
// the fraction (plus one when currentTimeNegative); without loop, time clamped to [0, 1] and no
// whole cycles. A speed with its sign bit set (-0 included) reverses the fraction to 1 - n.
float ClipTimeWrap(float time, float cycleOffset, bool loop, bool currentTimeNegative, float speed, float& wholeCycles);
// ClipTimeWrap's fraction and whole cycles, and the clip time in seconds at that fraction.
float NormalizedClipTime(bool loop, float& normalizedTime, float& wholeCycles, bool currentTimeNegative, float time, float startTime, float stopTime, float cycleOffset, float speed);

// The transform of channels first .. first + 6: t with w 0, q normalised (a zero rotation is the
// identity), unit scale.
xform ClipValuesToX(const ClipMuscleConstant& clip, const float* values, int32_t first);
// The same from the values at the clip's start or stop.
xform ClipDeltaStartX(const ClipMuscleConstant& clip, int32_t first);
xform ClipDeltaStopX(const ClipMuscleConstant& clip, int32_t first);

// Root, goal transforms, muscles, fingers and translation degrees of freedom of pose from the
// values; goal weights and hints, look-at and the hands' other fields are kept.
void ClipValuesToHumanPose(const ClipMuscleConstant& clip, const float* values, HumanPose& pose);
void ClipDeltaStartToHumanPose(const ClipMuscleConstant& clip, const ValueDelta* deltas, HumanPose& pose);

bool ClipHasMotionCurves(const ClipMuscleConstant& clip);
bool ClipHasRootCurves(const ClipMuscleConstant& clip);
// Any goal, muscle, finger or translation degree of freedom bound.
bool ClipHasHumanCurves(const ClipMuscleConstant& clip);
// The values the sampler writes for the constant's clip; 0 without a clip.
uint32_t ClipCurveCount(const ClipMuscleConstant& clip);
