#pragma once

#include "Runtime/Animation/Pose/HumanPose.h"

// The root-motion and feet record of one clip evaluation; a fresh one is ClipMotionResultInit's.
// Masked operations take a root-motion flag, a humanoid flag and a HumanPoseMask: bit 0 selects
// the root group, bits 56 and 57 (the foot goals) the left- and right-foot groups.
struct ClipMotionResult
{
    float m_DeltaTime = 0.0f;
    Float4 m_Velocity = {0.0f, 0.0f, 0.0f, 0.0f};
    Float4 m_AngularVelocity = {0.0f, 0.0f, 0.0f, 0.0f};
    xform m_RootX;
    xform m_MotionX;
    xform m_LeftFootX;
    xform m_RightFootX;
    xform m_LeftFootDeltaX;
    xform m_RightFootDeltaX;
    float m_LeftFootSpeedT = 0.0f;
    float m_LeftFootSpeedQ = 0.0f;
    float m_RightFootSpeedT = 0.0f;
    float m_RightFootSpeedQ = 0.0f;
    float m_GravityWeight = 0.0f;
    float m_MotionXZWeight = 0.0f;
    xform m_AuxiliaryX;
};

void ClipMotionResultInit(ClipMotionResult& result);
// As the init, keeping the root and motion transforms and both weights.
void ClipMotionResultReset(ClipMotionResult& result);
// The zero accumulator: zero translations and rotations, unit scales; the delta time is kept.
void ClipMotionResultClearForSum(ClipMotionResult& result);
void ClipMotionResultCopy(ClipMotionResult& destination, const ClipMotionResult& source, bool rootMotion, bool humanoid, const HumanPoseMask& mask);
void ClipMotionResultAddWeighted(ClipMotionResult& destination, const ClipMotionResult& source, bool rootMotion, bool humanoid, const HumanPoseMask& mask, float weight);
void ClipMotionResultNormalizeSum(ClipMotionResult& destination, bool rootMotion, bool humanoid, const HumanPoseMask& mask, float weightSum);
void ClipMotionResultBlend(ClipMotionResult& destination, const ClipMotionResult& source, bool rootMotion, bool humanoid, const HumanPoseMask& mask, float weight);
Float4 ClipMotionResultDeltaTranslation(const ClipMotionResult& result);
Float4 ClipMotionResultDeltaRotation(const ClipMotionResult& result);
xform ClipMotionResultDeltaX(const ClipMotionResult& result);
void ClipMotionResultSetVelocity(ClipMotionResult& result, Float4 translation);
