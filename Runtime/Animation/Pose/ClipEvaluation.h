#pragma once

#include <cstdint>

#include "Runtime/Animation/Pose/Xform.h"

struct ClipMotionResult;
struct ClipMuscleConstant;
struct HumanPose;

// One clip evaluation's request, filled by the clip playable.
struct ClipEvalInput
{
    float m_Time = 0.0f;           // in clip cycles, not wrapped: 1.5 is the middle of the second cycle
    float m_PreviousTime = 0.0f;   // the same at the previous evaluation
    float m_Speed = 1.0f;          // signed playback speed; its sign, magnitude and zero-ness are used
    bool m_Mirror = false;
    float m_CycleOffset = 0.0f;    // added to the clip's own
    bool m_UnrollLoops = false;    // report m_MotionX with every whole cycle since time 0 carried in
    bool m_RelativeToStart = false;
};

// The motion at the current time, the clip's stop and its start, before mirroring, loop unrolling
// and relative-to-start.
struct ClipMotionReference
{
    xform m_MotionX;
    xform m_MotionStopX;
    xform m_MotionStartX;
};

// Root motion of one clip evaluation from the values sampled at the previous and the current
// wrapped times: elapsed time, velocities, the body root in motion space, the motion transform and,
// for humanoids, the feet. A clip with neither motion nor root curves (non-humanoid) leaves the
// reset result and does not write reference, which may be null. Allocates nothing.
void EvaluateClipPose(const ClipMuscleConstant& clip, const ClipEvalInput& input, const float* previousValues, const float* currentValues, ClipMotionResult& result,
    bool humanoid, ClipMotionReference* reference);

// The humanoid pose at the current time, after EvaluateClipPose with the same input and values:
// loop-blended, mirrored on request, root and goals in motion space. The caller initialises pose.
void EvaluateClipHumanPose(const ClipMuscleConstant& clip, const ClipEvalInput& input, const float* currentValues, const ClipMotionResult& result, HumanPose& pose);

// x carried across n whole cycles of the clip's motion from start S to stop E: forward (n and the
// speed of one sign, -0 counting as positive) continues from the stop, backward from the start.
xform UnrollClipLoops(const xform& x, const xform& start, const xform& stop, int32_t cycles, float speed);
// x multiplied by itself n times; the identity for n <= 0.
xform XformPower(const xform& x, int32_t n);
// x offset by (translation, rotation), then the baked parts taken from reference.
void ApplyMotionOffset(xform& x, Float4 offsetT, Float4 offsetQ, const xform& reference, bool bakeOrientation, bool bakePositionY, bool bakePositionXZ);
// The velocity and angular velocity of a motion delta over result.m_DeltaTime (zero for no time).
void MotionDeltaToVelocity(ClipMotionResult& result, const xform& delta);
// The rotation as axis times angle over result.m_DeltaTime, always taking the short way.
void QuaternionToAngularVelocity(ClipMotionResult& result, Float4 q);
// The turn about y left of q once its tilt away from up is removed; the identity for a degenerate
// rotation (upside down, zero or not a number).
Float4 QuaternionYaw(Float4 q);
// The rotation about +y by the given degrees (wrapped into [-180, 180]).
Float4 OrientationOffsetRotation(float degrees);
