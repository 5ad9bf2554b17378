#pragma once

#include <cstdint>

struct ClipMotionResult;
struct HumanPose;
struct HumanPoseMask;
struct ValueArray;
struct ValueArrayConstant;
struct ValueArrayMask;
class RuntimeBaseAllocator;

// What one animation pass writes: the values of every bound property with the mask of those
// written, the root motion and, for humanoids, one or two human poses.
struct EvaluationBuffer
{
    ValueArray* m_Values = nullptr;
    ValueArrayMask* m_Mask = nullptr;
    ClipMotionResult* m_Motion = nullptr;      // null without root motion and humanoid
    uint8_t m_MotionValid = 0;
    HumanPose* m_HumanPose = nullptr;          // null unless humanoid
    HumanPose* m_SecondHumanPose = nullptr;    // null unless humanoid without single pose
    uint8_t m_HumanValid = 0;
};

EvaluationBuffer* CreateEvaluationBuffer(const ValueArrayConstant* layout, bool rootMotion, bool humanoid, bool singlePose, RuntimeBaseAllocator& allocator);
void DestroyEvaluationBuffer(EvaluationBuffer* buffer, RuntimeBaseAllocator& allocator);
void ResetBufferMotion(EvaluationBuffer& buffer);
void ResetBufferHumanPoses(EvaluationBuffer& buffer);
void CopyBufferMotion(const EvaluationBuffer& source, EvaluationBuffer& destination, bool rootMotion, bool humanoid, const HumanPoseMask& mask);
void CopyBufferHumanPoses(const EvaluationBuffer& source, EvaluationBuffer& destination, const HumanPoseMask& mask);
void CopyEvaluationBuffer(const EvaluationBuffer& source, EvaluationBuffer& destination, bool rootMotion, bool humanoid, const HumanPoseMask& mask);
